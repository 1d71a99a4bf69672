#pragma once
// The files a window has opened or saved. The page names them by a number the host handed out,
// never by a path: a save in place can only ever reach a file the user chose or gave the window.

#include <gtk/gtk.h>

#include <string>

namespace vex::host {

// The number the page keeps for `path`; the same number each time for the same path.
int rememberFile(GtkWindow* window, const std::string& path);

// The path behind a number `window` handed out, or null.
const std::string* knownFile(GtkWindow* window, int number);

// Where a file dialog starts: the folder of `current` when there is one, else the folder of the
// window's last file, else the user's documents folder (or home).
std::string dialogFolder(GtkWindow* window, const std::string* current);

// The file's name as the user reads it, whatever the encoding of the file system.
std::string displayName(const std::string& path);

}  // namespace vex::host
