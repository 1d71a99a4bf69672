/*
 * Normalises line ends and cuts text into lines and trimmed pieces. splitLines sees LF alone, so
 * text with CR must pass through normalizeLineEnds first. The views from splitLines and trim point
 * into the caller's text and must not outlive it.
 */
#include "text/lines.hpp"

#include "text/folding.hpp"

namespace vex {

std::u16string normalizeLineEnds(std::u16string_view text) {
    std::u16string out;
    // The spare unit leaves room for the LF that normaliseSource appends.
    out.reserve(text.size() + 1);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'\r') {
            out.push_back(u'\n');
            if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::u16string normaliseSource(std::u16string_view source) {
    if (!source.empty() && source.front() == 0xFEFF) source.remove_prefix(1);
    std::u16string out = normalizeLineEnds(source);
    out.push_back(u'\n');
    return out;
}

// Gives one line more than there are LFs, so empty text yields one empty line and callers may rely
// on a non-empty result.
std::vector<std::u16string_view> splitLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    size_t start = 0;
    for (;;) {
        const size_t lf = text.find(u'\n', start);
        if (lf == std::u16string_view::npos) {
            lines.push_back(text.substr(start));
            return lines;
        }
        lines.push_back(text.substr(start, lf - start));
        start = lf + 1;
    }
}

std::u16string_view trim(std::u16string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && isUnicodeSpace(text[b])) ++b;
    while (e > b && isUnicodeSpace(text[e - 1])) --e;
    return text.substr(b, e - b);
}

}  // namespace vex
