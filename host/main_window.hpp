#pragma once
// The workbench window "main": the page in a web view, kept inside the workbench; other links
// go to the system's handler or to a plain text window, and closing asks the page first.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "navigation.hpp"

namespace vex::host {

struct WindowServices {
    OpenExternal openExternal;  // openWithSystem, or a test's recorder
};

// Creates and shows the window with the document loading; `icons` (GdkPixbuf, may be empty) are
// the window's icons.
GtkWindow* createMainWindow(WebKitWebContext* context, GList* icons, WindowServices services);

// Opens `path` in the window's page as «Άνοιγμα αρχείου» would, once the page has loaded: the
// page asks about unsaved work and reports a file it cannot open.
void openInWindow(GtkWindow* window, const std::string& path);

WebKitWebView* mainWebView(GtkWindow* window);
// The window that shows the packaged texts, when one is open.
GtkWindow* textWindow(GtkWindow* window);

}  // namespace vex::host
