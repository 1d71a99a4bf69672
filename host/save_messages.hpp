#pragma once
// What the pupil reads when a save fails: one Greek sentence naming the file and the reason.

#include <glib.h>

#include <string>

namespace vex::host {

// "Το αρχείο «name» δεν αποθηκεύτηκε: <reason>." and, when the file was there before the save,
// that it was left as it was. `error` is a GIO or a file error; an unknown one keeps its own text.
std::string saveFailureMessage(const std::string& name, const GError* error, bool existed);

}  // namespace vex::host
