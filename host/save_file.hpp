#pragma once
// The parts of saving a source file that need no display: the checks of the page's request, the
// name proposed in the dialog and the write that replaces the chosen file.

#include <glib.h>
#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vex::host {

inline constexpr const char* kUnsupportedExtensionMessage = "Μη υποστηριζόμενη επέκταση αρχείου.";
inline constexpr const char* kInvalidFileNameMessage = "Μη έγκυρο όνομα αρχείου.";

// ".vex" or ".psg" exactly: no other case, no spaces, with the point.
bool isSourceExtension(std::string_view extension);

// The name shown in the dialog: the last component of the suggested name. Nothing when there is
// none (empty, only separators or ".", ending in "..", a NUL, or not valid UTF-8).
std::optional<std::string> proposedFileName(std::string_view suggested);

// The name the page is told: the last component of the written path, or the proposed name when
// that component is not valid text.
std::string savedFileName(const std::string& path, const std::string& proposed);

// How the bytes reach the temporary file; a test passes one that fails midway.
using WriteFunction = ssize_t (*)(int fd, const void* data, size_t size);

// Writes `bytes` to a new file beside `path` and renames it over `path`, so the chosen file is
// either left as it was or replaced whole; on failure the temporary file is removed and `error`
// carries the system's text. A symbolic link is followed, and the replaced file keeps its mode.
bool replaceFileContents(const std::string& path, std::span<const std::uint8_t> bytes, GError** error,
                         WriteFunction write = nullptr);

}  // namespace vex::host
