#pragma once
#include <string>
#include <string_view>
#include <vector>

// Lines of text. Text is normalised once, where it enters the core (a file is decoded, a run is
// given its code); everything after that works on LF line ends only.

namespace vex {

// CR LF and lone CR become LF.
std::u16string normalizeLineEnds(std::u16string_view text);

// The code of a run: one leading byte-order mark removed, line ends normalised and one LF
// appended, so that line numbers match the editor's.
std::u16string normaliseSource(std::u16string_view source);

// The lines of LF text, without their line ends; text ending in LF has a final empty line.
std::vector<std::u16string_view> splitLines(std::u16string_view text);

// Without the white space (as the lexer and the input conversions see it) at either end.
std::u16string_view trim(std::u16string_view text);

}  // namespace vex
