#pragma once
// The web view's context menu, kept to what belongs in the workbench.

#include <webkit2/webkit2.h>

namespace vex::host {

// Drops the browser's navigation, link, media and inspector items, which would lead out of the
// workbench; editing and input-method items stay.
void trimPageMenu(WebKitWebView* view);

}  // namespace vex::host
