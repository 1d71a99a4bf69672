#pragma once
// The web context every view of the host shares: the asset scheme and the page's storage.

#include <webkit2/webkit2.h>

#include <string>

namespace vex::host {

// A context whose local storage lives in `dataDirectory`, so the page's settings survive a
// restart, and which serves the bundle under the host's scheme.
WebKitWebContext* createWebContext(const std::string& dataDirectory, const std::string& cacheDirectory);

}  // namespace vex::host
