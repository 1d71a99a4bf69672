#pragma once
// The licence and notices texts: a plain window of their own, with no scripts and no bridge.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "navigation.hpp"

namespace vex::host {

// A window that shows packaged texts from `context`; its links to other packaged texts stay in
// it, web and mail links go to `openExternal`.
GtkWindow* createTextWindow(WebKitWebContext* context, GList* icons, OpenExternal openExternal);

// Shows `uri` in a window made by createTextWindow and brings it to the front.
void showTextIn(GtkWindow* window, const char* uri);

}  // namespace vex::host
