#pragma once
// The workbench window "main": the page in a web view, kept inside the workbench; other links
// go to the system's handler or to a plain text window, and closing asks the page first.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace vex::host {

struct WindowServices {
    // Shows a web or mail address with the system's handler.
    std::function<void(GtkWindow* parent, const std::string& uri)> openExternal;
};

// The system's handler for web and mail addresses.
void openWithSystem(GtkWindow* parent, const std::string& uri);

// Creates and shows the window with the document loading; `icons` (GdkPixbuf, may be empty) are
// the window's icons.
GtkWindow* createMainWindow(WebKitWebContext* context, GList* icons, WindowServices services);

WebKitWebView* mainWebView(GtkWindow* window);
// The window that shows the packaged texts, when one is open.
GtkWindow* textWindow(GtkWindow* window);

}  // namespace vex::host
