/*
 * Turns the bytes of a source file into text, a language mode and separate code and input, and
 * turns text back into bytes for saving. On opening, decodeSource picks an encoding, decodes
 * strictly and leaves LF as the sole line end; the mode and split functions rely on that form,
 * because splitLines looks for LF alone. Decoding and language failures leave as SourceFileError
 * with a Greek message. On saving, joinSourceAndInput builds the text and encodeSource writes it
 * in a form decodeSource recognises by its byte-order mark.
 */
#include "source/source_file.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "text/folding.hpp"
#include "text/lines.hpp"

namespace vex {
namespace {

constexpr std::u16string_view ENCODING_MESSAGE =
    u"Δεν αναγνωρίστηκε η κωδικοποίηση. Χρειάζεται UTF-8 ή UTF-16.";
constexpr std::u16string_view UNKNOWN_LANGUAGE_MESSAGE =
    u"Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .vex για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα.";

// Must not return: the last branch in decodeUtf8Strict leaves extra and cp unset and relies on
// control stopping here.
[[noreturn]] void failEncoding() { throw SourceFileError{std::u16string(ENCODING_MESSAGE)}; }

// Code points from U+10000 up become a surrogate pair: U+1F600 less 0x10000 is 0xF600, whose top
// bits 0x3D give D83D and low ten bits 0x200 give DE00. The caller has already ruled out
// surrogates and values above U+10FFFF.
void appendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

// Strict UTF-8 (as a fatal decoder): no overlong forms, no surrogates, nothing above
// U+10FFFF, no stray or missing continuation bytes.
std::u16string decodeUtf8Strict(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    const size_t n = s.size();
    size_t i = 0;
    auto byteAt = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < n) {
        const unsigned char c = byteAt(i);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        size_t extra;
        char32_t cp;
        // Narrowing just the first continuation byte is enough: after E0 the lowest accepted
        // sequence is E0 A0 80, U+0800, and after F4 the highest is F4 8F BF BF, U+10FFFF.
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first continuation byte
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
            if (c == 0xE0) lo = 0xA0;  // overlong
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
            if (c == 0xF0) lo = 0x90;  // overlong
            if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
        } else {
            failEncoding();  // continuation byte, C0, C1, F5..FF
        }
        // The last byte of the sequence sits at i + extra, so this check must come before the loop
        // reads ahead.
        if (i + extra >= n) failEncoding();  // truncated sequence
        for (size_t k = 1; k <= extra; ++k) {
            const unsigned char b = byteAt(i + k);
            const unsigned char min = k == 1 ? lo : 0x80;
            const unsigned char max = k == 1 ? hi : 0xBF;
            if (b < min || b > max) failEncoding();
            // Each continuation byte adds six bits: CE B1 starts as 0x0E, shifts to 0x380 and
            // takes in 0x31 to give U+03B1.
            cp = (cp << 6) | (b & 0x3F);
        }
        appendCodePoint(out, cp);
        i += extra + 1;
    }
    return out;
}

// Strict UTF-16: an odd trailing byte or an unpaired surrogate fails.
std::u16string decodeUtf16Strict(std::string_view s, bool littleEndian) {
    if (s.size() % 2 != 0) failEncoding();
    std::u16string out;
    out.reserve(s.size() / 2);
    auto unitAt = [&](size_t k) {
        // Through unsigned char, because plain char may be signed and a byte such as 0xCE would
        // then fill the upper bits of the unit.
        const auto a = static_cast<unsigned char>(s[2 * k]);
        const auto b = static_cast<unsigned char>(s[2 * k + 1]);
        return static_cast<char16_t>(littleEndian ? (a | (b << 8)) : ((a << 8) | b));
    };
    const size_t units = s.size() / 2;
    for (size_t k = 0; k < units; ++k) {
        const char16_t u = unitAt(k);
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (k + 1 >= units) failEncoding();
            const char16_t next = unitAt(k + 1);
            if (next < 0xDC00 || next > 0xDFFF) failEncoding();
            out.push_back(u);
            out.push_back(next);
            // The low half was consumed with its high half; visiting it again would reject it as
            // unpaired.
            ++k;
        } else if (u >= 0xDC00 && u <= 0xDFFF) {
            failEncoding();
        } else {
            out.push_back(u);
        }
    }
    return out;
}

enum class Encoding { Utf8, Utf16LE, Utf16BE };

// A byte-order mark decides at once and stays in the bytes for decodeSource to drop. Without one,
// the high byte of a UTF-16 unit is 00 for ASCII and 03 for common Greek letters, so the side of
// the pairs on which those values gather gives the byte order. Anything unclear goes to UTF-8,
// whose decoder still rejects malformed bytes.
Encoding chooseEncoding(std::string_view bytes) {
    auto byteAt = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    if (bytes.size() >= 2) {
        if (byteAt(0) == 0xFF && byteAt(1) == 0xFE) return Encoding::Utf16LE;
        if (byteAt(0) == 0xFE && byteAt(1) == 0xFF) return Encoding::Utf16BE;
    }
    if (bytes.size() >= 8 && bytes.size() % 2 == 0) {
        // A sample of at most 256 pairs bounds the work. With 10 pairs, one side needs at least 8
        // hits and the other at most 1.
        const size_t pairs = std::min<size_t>(bytes.size() / 2, 256);
        size_t low = 0, high = 0;
        for (size_t p = 0; p < pairs; ++p) {
            const unsigned char first = byteAt(2 * p);
            const unsigned char second = byteAt(2 * p + 1);
            if (first == 0x00 || first == 0x03) ++low;
            if (second == 0x00 || second == 0x03) ++high;
        }
        // high / pairs > 0.7 and low / pairs < 0.2, in whole numbers.
        if (high * 10 > pairs * 7 && low * 10 < pairs * 2) return Encoding::Utf16LE;
        if (low * 10 > pairs * 7 && high * 10 < pairs * 2) return Encoding::Utf16BE;
    }
    return Encoding::Utf8;
}

// The result is a view into the caller's text and must not outlive it.
std::u16string_view withoutTrailingLineFeeds(std::u16string_view text) {
    size_t e = text.size();
    while (e > 0 && text[e - 1] == u'\n') --e;
    return text.substr(0, e);
}

// Keeps the length, one unit for one unit. U+03A2 is skipped because no letter is assigned there,
// and accented capitals need their own offsets: U+0388 plus 0x25 is U+03AD.
std::u16string lowerAsciiAndGreek(std::u16string_view text) {
    std::u16string out(text);
    for (char16_t& c : out) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 0x20);
        else if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) c = static_cast<char16_t>(c + 0x20);
        else if (c == 0x0386) c = 0x03AC;
        else if (c >= 0x0388 && c <= 0x038A) c = static_cast<char16_t>(c + 0x25);
        else if (c == 0x038C) c = 0x03CC;
        else if (c == 0x038E || c == 0x038F) c = static_cast<char16_t>(c + 0x3F);
        else if (c == 0x03AA || c == 0x03AB) c = static_cast<char16_t>(c + 0x20);
    }
    return out;
}

std::optional<LanguageMode> modeOfExtension(std::u16string_view extension) {
    if (extension == u"vex") return LanguageMode::Glossa;
    if (extension == u"psg") return LanguageMode::Pseudo;
    return std::nullopt;
}

// Only the first word of the first line that is neither blank nor starts with ! is considered. It
// is compared through wordKey, so Πρόγραμμα matches ΠΡΟΓΡΑΜΜΑ; any other word ends the search with
// no answer, even if a keyword follows later.
std::optional<LanguageMode> modeOfHeader(std::u16string_view code) {
    for (std::u16string_view line : splitLines(code)) {
        const std::u16string_view t = trim(line);
        if (t.empty() || t.front() == u'!') continue;
        size_t end = 0;
        while (end < t.size() && !isUnicodeSpace(t[end])) ++end;
        const std::u16string key = wordKey(t.substr(0, end));
        if (key == u"ΠΡΟΓΡΑΜΜΑ") return LanguageMode::Glossa;
        if (key == u"ΑΛΓΟΡΙΘΜΟΣ") return LanguageMode::Pseudo;
        return std::nullopt;
    }
    return std::nullopt;
}

std::u16string_view languageName(LanguageMode mode) {
    return mode == LanguageMode::Glossa ? u"ΓΛΩΣΣΑ" : u"Ψευδογλώσσα";
}

}  // namespace

std::u16string decodeSource(std::string_view bytes) {
    std::u16string text;
    switch (chooseEncoding(bytes)) {
        case Encoding::Utf16LE: text = decodeUtf16Strict(bytes, true); break;
        case Encoding::Utf16BE: text = decodeUtf16Strict(bytes, false); break;
        case Encoding::Utf8: text = decodeUtf8Strict(bytes); break;
    }
    // encodeSource adds a mark of its own, so text that already began with one comes back with
    // two.
    size_t skip = 0;
    if (!text.empty() && text[0] == 0xFEFF) {
        skip = 1;
        if (text.size() > 1 && text[1] == 0xFEFF) skip = 2;
    }
    return normalizeLineEnds(std::u16string_view(text).substr(skip));
}

LanguageMode sourceMode(std::u16string_view fileName, std::u16string_view code) {
    // The last dot counts, so a.psg.VEX gives vex. A name without a dot is taken whole, so a file
    // named just psg counts as having that extension.
    const size_t dot = fileName.rfind(u'.');
    const std::u16string extension =
        lowerAsciiAndGreek(dot == std::u16string_view::npos ? fileName : fileName.substr(dot + 1));
    const std::optional<LanguageMode> byExtension = modeOfExtension(extension);
    const std::optional<LanguageMode> byHeader = modeOfHeader(code);
    if (byExtension && byHeader && *byExtension != *byHeader) {
        std::u16string message = u"Η επέκταση .";
        message += extension;
        message += u" αντιστοιχεί σε ";
        message += languageName(*byExtension);
        message += u", αλλά ο κώδικας είναι σε ";
        message += languageName(*byHeader);
        message += u". Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά.";
        throw SourceFileError{std::move(message)};
    }
    if (byExtension) return *byExtension;
    if (byHeader) return *byHeader;
    throw SourceFileError{std::u16string(UNKNOWN_LANGUAGE_MESSAGE)};
}

// The marker's offset is a pointer distance, which works because splitLines returns views into the
// same buffer. For "a\n\n!ArxeioEisodou\n5\n" the marker starts at 3 and ends at 17, giving code
// "a" and input "5\n". Later marker lines stay in the input.
SplitSource splitSourceAndInput(std::u16string_view normalized) {
    const std::vector<std::u16string_view> lines = splitLines(normalized);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (trim(lines[i]) != INPUT_MARKER) continue;
        SplitSource result;
        result.hasInput = true;
        // The lines before the marker joined with LF are exactly the text before the marker
        // line (without the LF that ends the last of them); likewise for the lines after it.
        const size_t markerStart = static_cast<size_t>(lines[i].data() - normalized.data());
        const size_t markerEnd = markerStart + lines[i].size();
        // With the marker on the first line markerStart is 0, and subtracting 1 would wrap around;
        // the code stays empty instead.
        if (i > 0) {
            const std::u16string_view before = normalized.substr(0, markerStart - 1);
            result.code = std::u16string(withoutTrailingLineFeeds(before));
        }
        // When the marker is the last line, markerEnd is the text length and substr from one past
        // it would throw. The input stays empty while hasInput is true.
        if (i + 1 < lines.size()) result.input = std::u16string(normalized.substr(markerEnd + 1));
        return result;
    }
    return SplitSource{std::u16string(normalized), std::u16string(), false};
}

// If the code holds no marker line of its own, splitting a result with non-empty input gives that
// input back exactly, but the code without its trailing LFs.
std::u16string joinSourceAndInput(std::u16string_view code, std::u16string_view input) {
    if (input.empty()) return std::u16string(code);
    std::u16string out(withoutTrailingLineFeeds(code));
    out += u'\n';
    out += INPUT_MARKER;
    out += u'\n';
    out += input;
    return out;
}

std::vector<std::u16string> inputLines(std::u16string_view input) {
    std::vector<std::u16string> values;
    if (input.empty()) return values;
    std::vector<std::u16string_view> pieces = splitLines(input);
    // splitLines returns at least one piece, so back() is valid. Just one empty piece goes:
    // "5\n\n" gives "5" and an empty value.
    if (pieces.back().empty()) pieces.pop_back();
    values.reserve(pieces.size());
    for (std::u16string_view piece : pieces) values.emplace_back(piece);
    return values;
}

std::string encodeSource(std::u16string_view text) {
    std::string out;
    out.reserve(2 + 2 * text.size() + 16);
    out.push_back(static_cast<char>(0xFF));
    out.push_back(static_cast<char>(0xFE));
    auto put = [&out](char16_t u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r' || c == u'\n') {
            put(u'\r');
            put(u'\n');
            // Skips the LF of a CR LF pair, which would otherwise be written as a second line end.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            put(c);
        }
    }
    return out;
}

}  // namespace vex
