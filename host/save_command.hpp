#pragma once
// The save command: checks the page's request, asks for the file with the system's save
// dialog and writes it off the interface thread.

#include <gtk/gtk.h>
#include <jsc/jsc.h>

#include "command_bridge.hpp"

namespace vex::host {

inline constexpr const char* kSaveFilterName = "Αρχεία Διερμηνευτή";
inline constexpr const char* kTableFilterName = "Πίνακες τιμών (CSV)";

// Answers `reply` with the saved file's {name, file} (its number for the next save), null when
// the dialog is cancelled, or the failure's Greek sentence. With the number of a file `parent`
// opened or saved (args.file) and no args.ask, writes that file without a dialog; otherwise the
// dialog, modal to `parent`, starts in the current file's folder and confirms replacing a file.
// Bad arguments are refused before any dialog opens.
void startSaveCommand(GtkWindow* parent, JSCValue* args, CommandReply reply);

}  // namespace vex::host
