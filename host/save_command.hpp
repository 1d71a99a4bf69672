#pragma once
// The save command: checks the page's request, asks for the file with the system's save
// dialog and writes it off the interface thread.

#include <gtk/gtk.h>
#include <jsc/jsc.h>

#include "command_bridge.hpp"

namespace vex::host {

inline constexpr const char* kSaveFilterName = "Αρχεία Διερμηνευτή";

// Answers `reply` with the saved file's name, null when the dialog is cancelled, or the
// failure's message. Bad arguments are refused before any dialog opens; the dialog is modal to
// `parent` and confirms replacing an existing file.
void startSaveCommand(GtkWindow* parent, JSCValue* args, CommandReply reply);

}  // namespace vex::host
