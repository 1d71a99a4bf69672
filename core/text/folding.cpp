/*
 * Raises characters to upper case and removes accents, one UTF-16 unit at a time, to build keys
 * for comparing names and keywords. Both key functions end up in the same upper-case tables:
 * toUpperCaseNormalizedGreek raises case first and then removes Greek marks, leaving Latin accents
 * in place, while wordKey removes marks first, Latin ones included. Their results can differ, so
 * keys from the two must not be mixed. isUnicodeSpace stands apart and serves trimming and word
 * splitting.
 */
#include "text/folding.hpp"

namespace vex {
namespace {

// Simple (one to one) upper-case mapping for the scripts pupils type: Latin, Greek, Cyrillic.
char16_t upperSimple(char16_t c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 0x20) : c;
    if (c < 0x100) {
        if (c == 0xB5) return 0x039C;  // micro sign -> Greek capital mu
        if (c == 0xFF) return 0x0178;
        // Small letters here lie 0x20 above their capitals; F7 is the division sign and has no
        // case. DF is outside the range because toUpperCase expands it.
        if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 0x20);
        return c;
    }
    if (c >= 0x0100 && c <= 0x017F) {
        // Latin Extended-A: mostly capital/small pairs on even/odd positions.
        if (c == 0x0131) return u'I';
        // Caught before the parity rule, which would turn it into U+017E.
        if (c == 0x017F) return u'S';
        // In these two stretches the capital is odd and the small letter even, so U+013A becomes
        // U+0139; elsewhere it is the reverse and U+0101 becomes U+0100.
        bool oddPairs = (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017E);
        if (oddPairs) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        // Outside the pairing: parity would turn U+0149 into the unrelated U+0148.
        if (c == 0x0138 || c == 0x0149) return c;
        return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    // Exceptions are settled before the range rules below. Subtracting 0x20 from final sigma
    // U+03C2 would give the unassigned U+03A2.
    if (c >= 0x0345 && c <= 0x03FF) {
        switch (c) {
            case 0x0345: return 0x0399;  // combining ypogegrammeni
            case 0x0371: return 0x0370;
            case 0x0373: return 0x0372;
            case 0x0377: return 0x0376;
            case 0x037B: return 0x03FD;
            case 0x037C: return 0x03FE;
            case 0x037D: return 0x03FF;
            case 0x03AC: return 0x0386;
            case 0x03AD: return 0x0388;
            case 0x03AE: return 0x0389;
            case 0x03AF: return 0x038A;
            case 0x03C2: return 0x03A3;  // final sigma
            case 0x03CA: return 0x03AA;
            case 0x03CB: return 0x03AB;
            case 0x03CC: return 0x038C;
            case 0x03CD: return 0x038E;
            case 0x03CE: return 0x038F;
            case 0x03D0: return 0x0392;
            case 0x03D1: return 0x0398;
            case 0x03D5: return 0x03A6;
            case 0x03D6: return 0x03A0;
            case 0x03D7: return 0x03CF;
            case 0x03F0: return 0x039A;
            case 0x03F1: return 0x03A1;
            case 0x03F2: return 0x03F9;
            case 0x03F3: return 0x037F;
            case 0x03F5: return 0x0395;
            case 0x03F8: return 0x03F7;
            case 0x03FB: return 0x03FA;
            default: break;
        }
        if (c >= 0x03B1 && c <= 0x03C9) return static_cast<char16_t>(c - 0x20);
        if (c >= 0x03D8 && c <= 0x03EF) return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
        return c;
    }
    if (c >= 0x0430 && c <= 0x044F) return static_cast<char16_t>(c - 0x20);
    // This row lies 0x50 above its capitals: U+0451 becomes U+0401.
    if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
    if (c >= 0x0460 && c <= 0x04FF && c != 0x04CF) {
        bool oddPairs = c >= 0x04C1 && c <= 0x04CE;
        if (oddPairs) return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
        // Units outside these ranges, such as the combining marks from U+0483, must not reach the
        // parity rule.
        if ((c >= 0x0460 && c <= 0x0481) || (c >= 0x048A && c <= 0x04BF) || c >= 0x04D0)
            return (c % 2 == 1) ? static_cast<char16_t>(c - 1) : c;
    }
    return c;
}

// The base letter of a precomposed accented letter (its canonical decomposition without the
// marks), or the letter itself.
char16_t stripPrecomposed(char16_t c) {
    // Case is kept, so ά becomes α, and ΐ loses both marks in one step.
    switch (c) {
        case 0x0386: return 0x0391;
        case 0x0388: return 0x0395;
        case 0x0389: return 0x0397;
        case 0x038A: case 0x03AA: return 0x0399;
        case 0x038C: return 0x039F;
        case 0x038E: case 0x03AB: return 0x03A5;
        case 0x038F: return 0x03A9;
        case 0x0390: case 0x03AF: case 0x03CA: return 0x03B9;
        case 0x03AC: return 0x03B1;
        case 0x03AD: return 0x03B5;
        case 0x03AE: return 0x03B7;
        case 0x03B0: case 0x03CB: case 0x03CD: return 0x03C5;
        case 0x03CC: return 0x03BF;
        case 0x03CE: return 0x03C9;
        case 0x03D3: case 0x03D4: return 0x03D2;
        default: break;
    }
    if (c >= 0xC0 && c <= 0xFF) {
        // Indexed by distance from U+00C0: é, U+00E9, reads entry 41, which is e. A zero entry
        // means no base letter and lets c through unchanged.
        static const char* latin1 =
            "AAAAAA\0CEEEEIIII\0NOOOOO\0\0UUUUY\0\0aaaaaa\0ceeeeiiii\0nooooo\0\0uuuuy\0y";
        char b = latin1[c - 0xC0];
        if (b) return static_cast<char16_t>(b);
    }
    return c;
}

}  // namespace

bool isUnicodeSpace(char16_t c) {
    switch (c) {
        case u' ': case u'\t': case u'\n': case u'\v': case u'\f': case u'\r':
        case 0x00A0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F:
        case 0x3000: case 0xFEFF:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

// The result can be longer than the text: ß becomes SS, and ΐ becomes a capital iota and two
// combining marks, as no single capital carries both.
std::u16string toUpperCase(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        switch (c) {
            case 0x00DF: out += u"SS"; break;
            case 0x0390: out += u"\u0399\u0308\u0301"; break;
            case 0x03B0: out += u"\u03A5\u0308\u0301"; break;
            default: out.push_back(upperSimple(c));
        }
    }
    return out;
}

std::u16string toUpperCaseNormalizedGreek(std::u16string_view text) {
    bool ascii = true;
    for (char16_t c : text)
        if (c >= 0x80) { ascii = false; break; }
    // This shortcut must agree with the longer path below, which for ASCII also changes nothing
    // but a to z.
    if (ascii) {
        std::u16string out(text);
        for (auto& c : out)
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
        return out;
    }
    std::u16string up = toUpperCase(text);
    std::u16string out;
    out.reserve(up.size());
    for (size_t i = 0; i < up.size(); ++i) {
        char16_t c = up[i];
        // Folds the three units toUpperCase makes from ΐ or ΰ back to the bare capital. Combining
        // marks in other arrangements are kept.
        if ((c == 0x0399 || c == 0x03A5) && i + 2 < up.size() && up[i + 1] == 0x0308 && up[i + 2] == 0x0301) {
            out.push_back(c);
            i += 2;
            continue;
        }
        switch (c) {
            case 0x0386: out.push_back(0x0391); break;
            case 0x0388: out.push_back(0x0395); break;
            case 0x0389: out.push_back(0x0397); break;
            case 0x038A: case 0x03AA: out.push_back(0x0399); break;
            case 0x038C: out.push_back(0x039F); break;
            case 0x038E: case 0x03AB: out.push_back(0x03A5); break;
            case 0x038F: out.push_back(0x03A9); break;
            default: out.push_back(c);
        }
    }
    return out;
}

// Marks must go before the case change: raised first, ΐ would expand into a letter and two marks
// that nothing later removes. Both ά and α followed by U+0301 give Α.
std::u16string wordKey(std::u16string_view text) {
    std::u16string stripped;
    stripped.reserve(text.size());
    for (char16_t c : text) {
        if (c >= 0x0300 && c <= 0x036F) continue;
        stripped.push_back(stripPrecomposed(c));
    }
    return toUpperCase(stripped);
}

}  // namespace vex
