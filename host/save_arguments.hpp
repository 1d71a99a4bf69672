#pragma once
// The save command's argument record as the page sends it, checked before any dialog opens.

#include <jsc/jsc.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace vex::host {

struct SaveRequest {
    std::string proposedName;  // the last component of `suggestedName`
    std::string extension;     // ".vex" or ".psg", or ".csv" for the trace table
    std::vector<std::uint8_t> bytes;
};

inline constexpr const char* kBadBytesMessage =
    "Program error: the file's bytes must be a list of whole numbers from 0 to 255.";
inline constexpr const char* kBadRecordMessage =
    "Program error: the save command takes one record of suggestedName, extension and bytes.";

// The request, or the message the command fails with: the extension is checked first, then the
// name, then the size of the bytes (at most maxFileBytes, before any is unpacked), then the
// bytes (base64 text, as the page's bridge sends them; a Uint8Array; or an array whose every
// element is a whole number 0–255).
std::variant<SaveRequest, std::string> readSaveArguments(JSCValue* args);

}  // namespace vex::host
