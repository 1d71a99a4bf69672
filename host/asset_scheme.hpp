#pragma once
// The host's own URI scheme: the page and everything it loads come from the compiled-in bundle.

#include <webkit2/webkit2.h>

namespace vex::host {

// Serves the bundle under kScheme on `context`, registered as secure and CORS-enabled so that
// module workers start and the WebAssembly core loads from it.
void registerAssetScheme(WebKitWebContext* context);

}  // namespace vex::host
