#pragma once
#include <string>
#include <string_view>

namespace vex {

// Conversions at the edges of the core. Both are lossless for valid input; invalid UTF-8
// becomes U+FFFD (the strict decoder of source files lives with the file reading code).
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

// ASCII-only helpers for composing messages.
inline std::u16string u16(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }
std::u16string u16(long long n);

}  // namespace vex
