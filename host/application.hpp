#pragma once
// The workbench as a GtkApplication: one instance per user session. Starting it again, or
// opening a file from the file manager, brings the files to the window that is already open.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "main_window.hpp"

namespace vex::host {

// The application with its window made on first activation or open; the files of an open go to
// the window's page, the first of them opened as «Άνοιγμα αρχείου» opens a file.
GtkApplication* createApplication(WebKitWebContext* context, GList* icons, WindowServices services);

// The application's workbench window, once made.
GtkWindow* applicationWindow(GtkApplication* application);

}  // namespace vex::host
