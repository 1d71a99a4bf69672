#pragma once
// The parts of saving a source file that need no display: the checks of the page's request, the
// name proposed in the dialog and the write that replaces the chosen file.

#include <glib.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vex::host {

inline constexpr const char* kUnsupportedExtensionMessage = "Μη υποστηριζόμενη επέκταση αρχείου.";
inline constexpr const char* kInvalidFileNameMessage = "Μη έγκυρο όνομα αρχείου.";
// The page refuses larger files too: Open could not read them back.
inline constexpr std::size_t kMaxFileBytes = 2 * 1024 * 1024;
inline constexpr const char* kTooLargeMessage = "Το αρχείο ξεπερνά τα 2 MB και δεν θα μπορούσε να ανοιχτεί ξανά.";
// A trace table's CSV file is never opened again; a long run of long texts may still fill it.
inline constexpr std::size_t kMaxTableBytes = 32 * 1024 * 1024;
inline constexpr const char* kTableTooLargeMessage = "Ο πίνακας τιμών ξεπερνά τα 32 MB και δεν αποθηκεύτηκε.";

// ".vex" or ".psg" exactly: no other case, no spaces, with the point.
bool isSourceExtension(std::string_view extension);

// ".csv" exactly: the page's trace table.
bool isTableExtension(std::string_view extension);

// The most bytes a file of that extension may have.
std::size_t maxFileBytes(std::string_view extension);

// The name shown in the dialog: the suggested name when it passes the page's own rules (valid
// UTF-8, no path parts, no control, direction-override or other character file systems refuse,
// at most 255 bytes, ending with `extension` in any case); nothing otherwise.
std::optional<std::string> proposedFileName(std::string_view suggested, std::string_view extension);

// The name the page is told: the last component of the written path, or the proposed name when
// that component is not valid text.
std::string savedFileName(const std::string& path, const std::string& proposed);

// Replaces the contents of the file at `path` (the target of a symbolic link) through GIO: a new
// file beside it put in its place, so that a failure leaves the old bytes; written in place when
// a new file could not keep the old one's owner, group, mode or hard links. A file the user may
// not write, and anything that is not a regular file, is refused. `error` is GIO's.
bool replaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes, GError** error);

}  // namespace vex::host
