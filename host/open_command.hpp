#pragma once
// Opening a source file: the system's open dialog for the page's «Άνοιγμα αρχείου», and the files
// given on the command line or by the file manager. Either way the page receives one record
// {name, size, file, data} and opens it by its own rules (language, input data, messages).

#include <gtk/gtk.h>
#include <jsc/jsc.h>

#include <cstdint>
#include <optional>
#include <string>

#include "command_bridge.hpp"

namespace vex::host {

inline constexpr const char* kOpenFilterName = "Αρχεία Διερμηνευτή";
inline constexpr const char* kAllFilesName = "Όλα τα αρχεία";

// A file read for the page: `data` (base64) is missing when the file is too large to open
// (`size` says so) or could not be read, which the page reports with its own messages.
struct SourceFile {
    std::string name;
    std::uint64_t size = 0;
    int number = 0;  // the window's number for the file (window_files.hpp)
    std::optional<std::string> data;
};

// Reads `path` for `window`'s page and remembers it as one of the window's files.
SourceFile readSourceFile(GtkWindow* window, const std::string& path);

// Shows the open dialog, starting in the folder of the page's current file (args.file), and
// answers the chosen file's record, or null when the dialog is cancelled.
void startOpenCommand(GtkWindow* parent, JSCValue* args, CommandReply reply);

// The local path a file dialog answered with. Otherwise the reply is settled here: null for a
// cancelled dialog, a Greek refusal for a place that is no local file.
std::optional<std::string> chosenPath(GtkNativeDialog* dialog, int response, CommandReply& reply);

// The number a command's record carries in `field`, when it is a whole number.
std::optional<int> numberField(JSCValue* args, const char* field);

}  // namespace vex::host
