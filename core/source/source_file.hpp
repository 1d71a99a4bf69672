#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "text/language.hpp"

// Source files: the pure functions behind opening and saving — decoding the bytes
// of a file, choosing the language mode, splitting and joining code and input data, the list
// of input values, and the bytes written on saving. No I/O happens here.

namespace vex {

// Thrown by decodeSource / sourceMode with a Greek message for the user.
struct SourceFileError {
    std::u16string message;
};

// The marker line that separates the code from the input data in a source file.
inline constexpr std::u16string_view INPUT_MARKER = u"!ArxeioEisodou";

// Bytes of a file to text with LF line ends. Strict UTF-8, UTF-16LE or UTF-16BE, chosen by
// the byte-order mark or, without one, by the byte-pair heuristic (files of at least 8 bytes
// with an even length). A leading byte-order mark is dropped, and a second one directly
// after it. Throws SourceFileError with the encoding message on any invalid sequence.
std::u16string decodeSource(std::string_view bytes);

// The language mode from the file name's extension and the header keyword of the code (LF
// line ends, as decodeSource gives it).
// Throws SourceFileError with the mismatch message or the "not recognised" message.
LanguageMode sourceMode(std::u16string_view fileName, std::u16string_view code);

struct SplitSource {
    std::u16string code;
    std::u16string input;
    bool hasInput = false;  // a marker line was found
};

// Splits a decoded file text (LF line ends) at the first marker line (surrounding blanks
// allowed, case matters).
SplitSource splitSourceAndInput(std::u16string_view text);

// The file text (LF line ends) for code and input data: the code unchanged when the input is
// empty, else the code without trailing LFs, LF, the marker, LF and the input unchanged.
std::u16string joinSourceAndInput(std::u16string_view code, std::u16string_view input);

// The input values, one per line of the LF text, exactly as written; a single final empty piece (text ending
// in a line end) is dropped. An empty text gives no values.
std::vector<std::u16string> inputLines(std::u16string_view input);

// The bytes of a saved file: FF FE, then the text in UTF-16LE with every line end as CR LF.
std::string encodeSource(std::u16string_view text);

}  // namespace vex
