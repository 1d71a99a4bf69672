/*
 * Checks the path from a source file's raw bytes to program text, language mode and input lines,
 * and the path back to bytes. Most tests are tables of cases run through a small parameterized
 * check, with helpers that build exact byte strings and catch SourceFileError to compare its
 * message. Decoding yields text with LF line ends only; splitting, mode choice and input lines
 * work on that text, while encoding writes UTF-16LE with a byte-order mark and CR LF. The
 * round-trip tests chain the steps in the order join, encode, decode, split.
 */
#include "source/source_file.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/utf.hpp"

namespace vex {
namespace {

// The tests compare whole messages, so a change to the wording shown to the user must be made here
// too.
const std::u16string ENCODING_MESSAGE =
    u"Δεν αναγνωρίστηκε η κωδικοποίηση. Χρειάζεται UTF-8 ή UTF-16.";
const std::u16string UNKNOWN_LANGUAGE_MESSAGE =
    u"Δεν αναγνωρίστηκε η γλώσσα. Επίλεξε αρχείο .vex για ΓΛΩΣΣΑ ή .psg για Ψευδογλώσσα.";

// Raw bytes from a list of byte values.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    // The list holds ints because a value such as 0xFF in a braced list of char is a narrowing
    // error where char is signed. The cast then keeps the eight bits.
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}

// Writes each code unit low byte first, so Α (U+0391) becomes 91 03. It works on units and checks
// nothing: a surrogate pair comes out as two units in order.
std::string utf16le(std::u16string_view text, bool bom) {
    std::string out = bom ? bytes({0xFF, 0xFE}) : std::string();
    for (char16_t u : text) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    }
    return out;
}

// The same with the high byte first, so Α becomes 03 91.
std::string utf16be(std::u16string_view text, bool bom) {
    std::string out = bom ? bytes({0xFE, 0xFF}) : std::string();
    for (char16_t u : text) {
        out.push_back(static_cast<char>(u >> 8));
        out.push_back(static_cast<char>(u & 0xFF));
    }
    return out;
}

// Gives the message of a refused decode. When nothing is thrown it gives a text that equals no
// expected message, so a missing error shows up as an ordinary mismatch.
std::u16string errorMessageOf(std::string_view raw) {
    try {
        decodeSource(raw);
    } catch (const SourceFileError& e) {
        return e.message;
    }
    return u"<no failure>";
}

// The two-argument overload does the same for sourceMode and discards the mode it returns.
std::u16string errorMessageOf(std::u16string_view fileName, std::u16string_view code) {
    try {
        sourceMode(fileName, code);
    } catch (const SourceFileError& e) {
        return e.message;
    }
    return u"<no failure>";
}

// ---------------------------------------------------------------------------------------------
// decodeSource

struct DecodeCase {
    const char* name;
    // Holds bytes, not characters, and may contain NUL. A literal with NULs inside must be passed
    // with its length, as in the detection cases, or the string would end at the first one.
    std::string raw;
    // Read only by the cases that decode; the refused cases fill it with an empty text.
    std::u16string expected;
};

// An empty fixture. Separate class names let the same case type run through two different checks,
// one for decoded text and one for refusals.
class DecodeSourceOk : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeSourceOk, Decodes) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(decodeSource(c.raw), c.expected) << c.name;
}

// Uses LF alone, because decoding changes other line ends and the text would no longer come back
// equal. Its Greek letters all have the high byte 03, which is what detection without a byte-order
// mark has to recognize besides zero.
const std::u16string GREEK = u"ΠΡΟΓΡΑΜΜΑ Δοκιμή\nΑΡΧΗ\n  ΓΡΑΨΕ 'γειά'\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";

// Up to two leading byte-order marks are dropped and a third stays as U+FEFF; one after text stays
// too. The four bytes F0 9F 98 80 carry the bits 000 011111 011000 000000, which is U+1F600. In
// the case just above the threshold, the last pairs are the bytes 41 42, read low byte first as
// U+4241. In "CR CR LF" the first CR is a line end of its own and the CR LF after it is one more,
// hence two LFs.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeSourceOk,
    ::testing::Values(
        DecodeCase{"empty file", "", u""},
        DecodeCase{"plain ascii", "PROGRAM x", u"PROGRAM x"},
        DecodeCase{"utf-8 greek without bom", utf16ToUtf8(GREEK), GREEK},
        DecodeCase{"utf-8 with bom", bytes({0xEF, 0xBB, 0xBF}) + utf16ToUtf8(u"ΑΛΓΟΡΙΘΜΟΣ α"),
                   u"ΑΛΓΟΡΙΘΜΟΣ α"},
        DecodeCase{"utf-8 bom only", bytes({0xEF, 0xBB, 0xBF}), u""},
        DecodeCase{"utf-8 double bom", bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}) + "x", u"x"},
        DecodeCase{"utf-8 triple bom keeps the third",
                   bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF}) + "x",
                   u"\uFEFFx"},
        DecodeCase{"utf-8 four-byte sequence", bytes({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"},
        DecodeCase{"utf-8 highest code point", bytes({0xF4, 0x8F, 0xBF, 0xBF}), u"\U0010FFFF"},
        DecodeCase{"utf-8 last before surrogates", bytes({0xED, 0x9F, 0xBF}), u"\uD7FF"},
        DecodeCase{"utf-16le with bom", utf16le(GREEK, true), GREEK},
        DecodeCase{"utf-16be with bom", utf16be(GREEK, true), GREEK},
        DecodeCase{"utf-16le bom only", bytes({0xFF, 0xFE}), u""},
        DecodeCase{"utf-16le double bom", utf16le(u"\uFEFFx", true), u"x"},
        DecodeCase{"utf-16be double bom", utf16be(u"\uFEFFx", true), u"x"},
        DecodeCase{"utf-16le surrogate pair", utf16le(u"a\U0001F600b", true), u"a\U0001F600b"},
        DecodeCase{"utf-16be surrogate pair", utf16be(u"a\U0001F600b", true), u"a\U0001F600b"},
        DecodeCase{"utf-16le greek without bom detected", utf16le(GREEK, false), GREEK},
        DecodeCase{"utf-16be greek without bom detected", utf16be(GREEK, false), GREEK},
        DecodeCase{"utf-16le ascii without bom detected", utf16le(u"PROGRAM x\r\n", false),
                   u"PROGRAM x\n"},
        DecodeCase{"utf-16le exactly 8 bytes detected", utf16le(u"ΑΒΓΔ", false), u"ΑΒΓΔ"},
        // 8 pairs of 10 with a zero second byte (0.8 > 0.7): UTF-16LE.
        DecodeCase{"detection just above threshold",
                   std::string("A\0A\0A\0A\0A\0A\0A\0A\0ABAB", 20),
                   u"AAAAAAAA\u4241\u4241"},
        // 7 pairs of 10 (exactly 0.7, not above): UTF-8, where NUL is valid.
        DecodeCase{"detection at threshold stays utf-8",
                   std::string("A\0A\0A\0A\0A\0A\0A\0ABABAB", 20),
                   std::u16string(u"A\0A\0A\0A\0A\0A\0A\0ABABAB", 20)},
        // Both counts high: neither UTF-16 variant, so UTF-8.
        DecodeCase{"all zero bytes stay utf-8", std::string(8, '\0'), std::u16string(8, u'\0')},
        // Odd length is never examined.
        DecodeCase{"odd length not examined", std::string("A\0B\0C\0D\0E", 9),
                   std::u16string(u"A\0B\0C\0D\0E", 9)},
        DecodeCase{"line ends CRLF, CR and LF mixed", "a\r\nb\rc\nd\r", u"a\nb\nc\nd\n"},
        DecodeCase{"CR CR LF", "a\r\r\nb", u"a\n\nb"},
        DecodeCase{"utf-16 line ends", utf16le(u"α\r\nβ\rγ", true), u"α\nβ\nγ"},
        DecodeCase{"bom after text stays", bytes({0x61, 0xEF, 0xBB, 0xBF}), u"a\uFEFF"}));

class DecodeSourceFails : public ::testing::TestWithParam<DecodeCase> {};

// Every refusal must carry the same message, whether the bytes fail as UTF-8 or as UTF-16.
TEST_P(DecodeSourceFails, RefusedWithEncodingMessage) {
    const DecodeCase& c = GetParam();
    EXPECT_EQ(errorMessageOf(c.raw), ENCODING_MESSAGE) << c.name;
}

// The overlong forms spell a small code point in too many bytes: C0 80 would be U+0000, and both
// E0 80 AF and F0 80 80 AF would be U+002F. ED A0 80 would be U+D800, the first surrogate, and F4
// 90 80 80 would be U+110000, one past the last code point. In the final case four pairs of five
// have a Greek high byte (0.8 > 0.7), so the text is still taken as UTF-16LE and then fails at
// U+DC00.
INSTANTIATE_TEST_SUITE_P(
    Cases, DecodeSourceFails,
    ::testing::Values(
        // "ΠΡΟΓΡΑΜΜΑ Α\r\n" in Windows-1253 / ISO-8859-7.
        DecodeCase{"legacy windows-1253 greek",
                   bytes({0xD0, 0xD1, 0xCF, 0xC3, 0xD1, 0xC1, 0xCC, 0xCC, 0xC1, 0x20, 0xC1, 0x0D,
                          0x0A}),
                   u""},
        DecodeCase{"legacy greek lower case", bytes({0xE1, 0xEB, 0xE3, 0xFC, 0xF1, 0xE9, 0xE8, 0xEC}),
                   u""},
        // Greek UTF-16LE shorter than 8 bytes: not examined, decoded as UTF-8, which fails.
        DecodeCase{"short utf-16le greek (4 bytes)", utf16le(u"Αβ", false), u""},
        DecodeCase{"short utf-16le greek (6 bytes)", utf16le(u"Αβγ", false), u""},
        DecodeCase{"lone continuation byte", bytes({0x61, 0x80}), u""},
        DecodeCase{"overlong two bytes C0", bytes({0xC0, 0x80}), u""},
        DecodeCase{"overlong two bytes C1", bytes({0xC1, 0xBF}), u""},
        DecodeCase{"overlong three bytes", bytes({0xE0, 0x80, 0xAF}), u""},
        DecodeCase{"overlong four bytes", bytes({0xF0, 0x80, 0x80, 0xAF}), u""},
        DecodeCase{"utf-8 encoded high surrogate", bytes({0xED, 0xA0, 0x80}), u""},
        DecodeCase{"utf-8 encoded low surrogate", bytes({0xED, 0xBF, 0xBF}), u""},
        DecodeCase{"above U+10FFFF", bytes({0xF4, 0x90, 0x80, 0x80}), u""},
        DecodeCase{"lead byte F5", bytes({0xF5, 0x80, 0x80, 0x80}), u""},
        DecodeCase{"byte FF", bytes({0x61, 0xFF}), u""},
        DecodeCase{"truncated at end", bytes({0x61, 0xE2, 0x82}), u""},
        DecodeCase{"missing continuation", bytes({0xE2, 0x82, 0x61}), u""},
        DecodeCase{"utf-16le odd trailing byte", utf16le(u"ab", true) + "c", u""},
        DecodeCase{"utf-16be odd trailing byte", utf16be(u"ab", true) + "c", u""},
        DecodeCase{"utf-16le lone high surrogate at end", utf16le(u"a", true) + bytes({0x00, 0xD8}),
                   u""},
        DecodeCase{"utf-16le high surrogate before letter",
                   utf16le(u"a", true) + bytes({0x00, 0xD8, 0x61, 0x00}), u""},
        DecodeCase{"utf-16le lone low surrogate", utf16le(u"a", true) + bytes({0x00, 0xDC}), u""},
        DecodeCase{"utf-16be lone low surrogate", utf16be(u"a", true) + bytes({0xDC, 0x00}), u""},
        DecodeCase{"utf-16be reversed pair", utf16be(u"a", true) + bytes({0xDC, 0x00, 0xD8, 0x00}),
                   u""},
        // Detected as UTF-16LE without a byte-order mark, then an unpaired surrogate.
        DecodeCase{"detected utf-16le with lone surrogate",
                   utf16le(u"ΑΒΓΔ", false) + bytes({0x00, 0xDC}), u""}));

TEST(DecodeSource, Utf8BomGivesNoStrayCharacter) {
    // The narrow Greek literal gives UTF-8 bytes only while the compiler's execution character set
    // is UTF-8.
    const std::u16string text = decodeSource(bytes({0xEF, 0xBB, 0xBF}) + "ΠΡΟΓΡΑΜΜΑ");
    // Calling front() on an empty string is undefined, so this must stop the test first.
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front(), u'Π');
}

TEST(DecodeSource, DetectionLooksAtFirst256PairsOnly) {
    // 256 pairs of UTF-16LE Greek, then bytes that are anything but UTF-16-like pairs; the
    // first 256 pairs decide, so the whole file is UTF-16LE.
    std::u16string text(256, u'α');
    // Written low byte first these are the bytes 42 41 44 43 46 45, all plain ASCII letters. They
    // must still be read as pairs, because the encoding is chosen once for the whole file.
    text += u"\u4142\u4344\u4546";
    EXPECT_EQ(decodeSource(utf16le(text, false)), text);
}

// ---------------------------------------------------------------------------------------------
// sourceMode

struct ModeCase {
    // Only the part after the last point matters, compared without regard to case:
    // "archive.psg.vex" counts as .vex.
    std::u16string fileName;
    std::u16string code;
    LanguageMode expected;
};

class SourceModeOk : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SourceModeOk, Decides) {
    const ModeCase& c = GetParam();
    EXPECT_EQ(sourceMode(c.fileName, c.code), c.expected)
        << utf16ToUtf8(c.fileName) << " / " << utf16ToUtf8(c.code);
}

// A known extension decides when the code is empty or opens with neither keyword. Otherwise the
// first line that is neither blank nor a comment decides by its first word, with case and accents
// ignored, even an accent given as a separate combining character. The word must end at white
// space or at the end of the text, and U+00A0 and U+3000 count as white space. "x.ΓΛΩΣΣΑ" is no
// known extension, so its code alone makes it Pseudo.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceModeOk,
    ::testing::Values(
        ModeCase{u"prog.vex", u"ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ", LanguageMode::Glossa},
        ModeCase{u"prog.psg", u"ΑΛΓΟΡΙΘΜΟΣ Α\nΤΕΛΟΣ Α", LanguageMode::Pseudo},
        ModeCase{u"prog.vex", u"", LanguageMode::Glossa},
        ModeCase{u"prog.psg", u"", LanguageMode::Pseudo},
        ModeCase{u"prog.psg", u"ΜΕΤΑΒΛΗΤΕΣ", LanguageMode::Pseudo},
        ModeCase{u"Prog.VEX", u"", LanguageMode::Glossa},
        ModeCase{u"PROG.Psg", u"αλγόριθμος α", LanguageMode::Pseudo},
        ModeCase{u"archive.psg.vex", u"ΠΡΟΓΡΑΜΜΑ", LanguageMode::Glossa},
        ModeCase{u"vex", u"", LanguageMode::Glossa},  // no point: the whole name
        ModeCase{u"x.txt", u"ΠΡΟΓΡΑΜΜΑ Α", LanguageMode::Glossa},
        ModeCase{u"x.txt", u"! σχόλιο\n\n   \n\tΠΡΟΓΡΑΜΜΑ Α\n", LanguageMode::Glossa},
        ModeCase{u"x.txt", u"   ! indented comment\nΑΛΓΟΡΙΘΜΟΣ α", LanguageMode::Pseudo},
        ModeCase{u"x.txt", u"αλγόριθμος Α", LanguageMode::Pseudo},
        ModeCase{u"x.txt", u"Αλγόριθμος Α", LanguageMode::Pseudo},
        ModeCase{u"x.txt", u"αλγοριθμος Α", LanguageMode::Pseudo},
        ModeCase{u"x.txt", u"Αλγο\u0301ριθμος Α", LanguageMode::Pseudo},  // decomposed accent
        ModeCase{u"x.txt", u"ΑΛΓΌΡΙΘΜΟΣ", LanguageMode::Pseudo},
        ModeCase{u"x.txt", u"ΑΛΓΟΡΙΘΜΟΣ\tΑ", LanguageMode::Pseudo},
        ModeCase{u"x.txt", u"\u00A0ΠΡΟΓΡΑΜΜΑ\u3000Α", LanguageMode::Glossa},
        ModeCase{u"x.txt", u"πρόγραμμα α", LanguageMode::Glossa},
        ModeCase{u"x.γλώσσα", u"Πρόγραμμα Α", LanguageMode::Glossa},
        ModeCase{u"x.ΓΛΩΣΣΑ", u"ΑΛΓΟΡΙΘΜΟΣ Α", LanguageMode::Pseudo},
        ModeCase{u"noext", u"ΠΡΟΓΡΑΜΜΑ", LanguageMode::Glossa},
        ModeCase{u"prog.", u"ΑΛΓΟΡΙΘΜΟΣ", LanguageMode::Pseudo}));

// The comment line is skipped before the opening word is compared with the extension. A known
// extension does not override code that plainly opens in the other language; the two must agree.
TEST(SourceMode, MismatchVexWithAlgorithm) {
    EXPECT_EQ(errorMessageOf(u"prog.vex", u"! σχόλιο\nΑλγόριθμος Α\nΤέλος Α"),
              u"Η επέκταση .vex αντιστοιχεί σε ΓΛΩΣΣΑ, αλλά ο κώδικας είναι σε Ψευδογλώσσα. "
              u"Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά.");
}

// The file name is in capitals but the message must name ".psg", so the extension is lowered
// before it is put into the text.
TEST(SourceMode, MismatchPsgWithProgramUsesLowerCaseExtension) {
    EXPECT_EQ(errorMessageOf(u"PROG.PSG", u"πρόγραμμα α"),
              u"Η επέκταση .psg αντιστοιχεί σε Ψευδογλώσσα, αλλά ο κώδικας είναι σε ΓΛΩΣΣΑ. "
              u"Διόρθωσε την επέκταση του αρχείου και άνοιξέ το ξανά.");
}

struct UnknownCase {
    std::u16string fileName;
    std::u16string code;
};

class SourceModeUnknown : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(SourceModeUnknown, FailsWithLanguageMessage) {
    const UnknownCase& c = GetParam();
    EXPECT_EQ(errorMessageOf(c.fileName, c.code), UNKNOWN_LANGUAGE_MESSAGE)
        << utf16ToUtf8(c.fileName) << " / " << utf16ToUtf8(c.code);
}

// These have no known extension and no opening keyword to fall back on. A keyword followed
// directly by "_1" or ":" is another word, Latin letters do not match the Greek ones, and ".vexx"
// is not accepted for its first letters. An empty name with empty code must fail with the same
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, SourceModeUnknown,
    ::testing::Values(UnknownCase{u"x.txt", u""},
                      UnknownCase{u"x.txt", u"! only a comment\n   \n\t\n"},
                      UnknownCase{u"x.γλώσσα", u"ΜΕΤΑΒΛΗΤΕΣ\nΠΡΟΓΡΑΜΜΑ Α"},  // first line decides
                      UnknownCase{u"x.txt", u"ΠΡΟΓΡΑΜΜΑ_1"},
                      UnknownCase{u"x.txt", u"ΠΡΟΓΡΑΜΜΑ:"},
                      UnknownCase{u"x.txt", u"PROGRAMMA x"},
                      UnknownCase{u"prog.vexx", u""},
                      UnknownCase{u"prog.", u""},
                      UnknownCase{u"", u""}));

// ---------------------------------------------------------------------------------------------
// splitSourceAndInput / joinSourceAndInput

struct SplitCase {
    std::u16string text;
    std::u16string code;
    std::u16string input;
    // Tells a marker with nothing after it from no marker at all, since input is empty in both
    // cases.
    bool hasInput;
};

class SplitSourceAndInput : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSourceAndInput, Splits) {
    const SplitCase& c = GetParam();
    const SplitSource s = splitSourceAndInput(c.text);
    EXPECT_EQ(s.code, c.code) << utf16ToUtf8(c.text);
    EXPECT_EQ(s.input, c.input) << utf16ToUtf8(c.text);
    EXPECT_EQ(s.hasInput, c.hasInput) << utf16ToUtf8(c.text);
}

// The marker must stand alone on its line in exactly this letter case, though blanks may surround
// it. The first one splits, and later ones belong to the input. All line ends just before it are
// dropped from the code, but trimming stops at any other character, so "a\n \n" keeps "a\n ". The
// one line end after the marker belongs to the marker: with two, the input is "\n".
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitSourceAndInput,
    ::testing::Values(
        SplitCase{u"", u"", u"", false},
        SplitCase{u"a\nb\n", u"a\nb\n", u"", false},
        SplitCase{u"ΠΡΟΓΡΑΜΜΑ Α\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n\n\n!ArxeioEisodou\n1\n2\n",
                  u"ΠΡΟΓΡΑΜΜΑ Α\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", u"1\n2\n", true},
        SplitCase{u"a\n  \t!ArxeioEisodou \u00A0\nx", u"a", u"x", true},
        SplitCase{u"a\n!arxeioeisodou\nx", u"a\n!arxeioeisodou\nx", u"", false},
        SplitCase{u"a\n!ARXEIOEISODOU\nx", u"a\n!ARXEIOEISODOU\nx", u"", false},
        SplitCase{u"a\n!ArxeioEisodouX\nx", u"a\n!ArxeioEisodouX\nx", u"", false},
        SplitCase{u"a !ArxeioEisodou\nx", u"a !ArxeioEisodou\nx", u"", false},
        SplitCase{u"a\n!ArxeioEisodou\n1\n!ArxeioEisodou\n2", u"a", u"1\n!ArxeioEisodou\n2", true},
        SplitCase{u"!ArxeioEisodou\n5", u"", u"5", true},
        SplitCase{u"\n\n!ArxeioEisodou\n5", u"", u"5", true},
        SplitCase{u"a\n!ArxeioEisodou", u"a", u"", true},
        SplitCase{u"a\n!ArxeioEisodou\n", u"a", u"", true},
        SplitCase{u"a\n!ArxeioEisodou\n\n", u"a", u"\n", true},
        SplitCase{u"a\n \n!ArxeioEisodou\n 1 \n\n2", u"a\n ", u" 1 \n\n2", true}));

struct JoinCase {
    std::u16string code;
    std::u16string input;
    std::u16string joined;
};

class JoinSourceAndInput : public ::testing::TestWithParam<JoinCase> {};

// Compares the exact joined text, then splits it again to show that the input comes back
// unchanged, blanks and empty lines included.
TEST_P(JoinSourceAndInput, JoinsAndSplitsBack) {
    const JoinCase& c = GetParam();
    const std::u16string joined = joinSourceAndInput(c.code, c.input);
    EXPECT_EQ(joined, c.joined);

    const SplitSource back = splitSourceAndInput(joined);
    EXPECT_EQ(back.input, c.input);
    // With no input no marker is written, so there is nothing to split at and the code must return
    // whole.
    if (c.input.empty()) {
        EXPECT_FALSE(back.hasInput);
        EXPECT_EQ(back.code, c.code);  // trailing line ends kept
    } else {
        EXPECT_TRUE(back.hasInput);
        // With input, the line ends closing the code are lost in joining, so the expected code is
        // trimmed the same way. Only LF is removed; trailing blanks would have to come back.
        std::u16string trimmedCode = c.code;
        while (!trimmedCode.empty() && trimmedCode.back() == u'\n') trimmedCode.pop_back();
        EXPECT_EQ(back.code, trimmedCode);
    }
}

// Empty code still gets a line end before the marker, so "5" alone gives "\n!ArxeioEisodou\n5". An
// input that itself contains a marker line survives, because splitting uses the first marker,
// which is the one joining wrote.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoinSourceAndInput,
    ::testing::Values(
        JoinCase{u"", u"", u""},
        JoinCase{u"a\n\n\n", u"", u"a\n\n\n"},
        JoinCase{u"a\n\n\n", u"1\n2", u"a\n!ArxeioEisodou\n1\n2"},
        JoinCase{u"a", u"1\n2\n", u"a\n!ArxeioEisodou\n1\n2\n"},
        JoinCase{u"a", u"\n", u"a\n!ArxeioEisodou\n\n"},
        JoinCase{u"", u"5", u"\n!ArxeioEisodou\n5"},
        JoinCase{u"ΠΡΟΓΡΑΜΜΑ Α\n  ΓΡΑΨΕ 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n", u" 3 \n\n4\n",
                 u"ΠΡΟΓΡΑΜΜΑ Α\n  ΓΡΑΨΕ 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n!ArxeioEisodou\n 3 \n\n4\n"},
        JoinCase{u"a", u"1\n!ArxeioEisodou\n2", u"a\n!ArxeioEisodou\n1\n!ArxeioEisodou\n2"}));

// Runs the whole path of saving and opening. The three line ends closing the code are gone
// afterwards, while the empty line within the input stays and counts as a value of its own.
TEST(SourceFileRoundTrip, SavedAndReopened) {
    const std::u16string code = u"ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ χ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n\n\n";
    const std::u16string input = u"5\n\n7\n";
    const std::string file = encodeSource(joinSourceAndInput(code, input));
    const SplitSource back = splitSourceAndInput(decodeSource(file));
    EXPECT_TRUE(back.hasInput);
    EXPECT_EQ(back.code, u"ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ χ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ");
    EXPECT_EQ(back.input, input);
    // The mode is taken from the split code, so the input lines play no part in it.
    EXPECT_EQ(sourceMode(u"prog.vex", back.code), LanguageMode::Glossa);
    EXPECT_EQ(inputLines(back.input), (std::vector<std::u16string>{u"5", u"", u"7"}));
}

// Four line ends after x shrink to the single one that puts the marker on its own line, and each
// LF is saved as CR LF.
TEST(SourceFileRoundTrip, MarkerDirectlyAfterLastCodeLine) {
    const std::string file = encodeSource(joinSourceAndInput(u"x\n\n\n\n", u"1"));
    EXPECT_EQ(file, utf16le(u"x\r\n!ArxeioEisodou\r\n1", true));
}

// The counterpart without input: no trimming takes place, so all three line ends are saved and
// read back.
TEST(SourceFileRoundTrip, TrailingLinesKeptWithoutInput) {
    const std::string file = encodeSource(joinSourceAndInput(u"x\n\n\n", u""));
    EXPECT_EQ(file, utf16le(u"x\r\n\r\n\r\n", true));
    EXPECT_EQ(decodeSource(file), u"x\n\n\n");
}

// ---------------------------------------------------------------------------------------------
// inputLines

struct LinesCase {
    std::u16string input;
    std::vector<std::u16string> values;
};

class InputLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(InputLines, Values) {
    const LinesCase& c = GetParam();
    EXPECT_EQ(inputLines(c.input), c.values) << utf16ToUtf8(c.input);
}

using V = std::vector<std::u16string>;

// A line end closes a value rather than separating two. "1\n2\n" therefore gives two values and
// not a third empty one, while "1\n\n" gives "1" and an empty one. Text after the last line end
// still counts as a value, an empty input gives none, and blanks are kept as typed.
INSTANTIATE_TEST_SUITE_P(
    Cases, InputLines,
    ::testing::Values(LinesCase{u"", V{}},
                      LinesCase{u"1\n2\n", V{u"1", u"2"}},
                      LinesCase{u"1\n\n", V{u"1", u""}},
                      LinesCase{u"5\n\n7\n", V{u"5", u"", u"7"}},
                      LinesCase{u"1\n2", V{u"1", u"2"}},
                      LinesCase{u"42", V{u"42"}},
                      LinesCase{u" 3 \n\tα\n", V{u" 3 ", u"\tα"}},
                      LinesCase{u"\n", V{u""}},
                      LinesCase{u"\n\n", V{u"", u""}},
                      LinesCase{u"a\n\n\n", V{u"a", u"", u""}},
                      LinesCase{u"  ", V{u"  "}},
                      LinesCase{u"1\n\n", V{u"1", u""}}));

// ---------------------------------------------------------------------------------------------
// encodeSource

struct EncodeCase {
    std::u16string text;
    // The full expected file, byte-order mark included, so even empty text gives two bytes.
    std::string raw;
};

class EncodeSource : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeSource, Bytes) {
    const EncodeCase& c = GetParam();
    EXPECT_EQ(encodeSource(c.text), c.raw) << utf16ToUtf8(c.text);
}

// CR LF counts as one line end, and so does a lone CR or LF. "\r\r\n\n" splits into CR, CR LF and
// LF, three line ends of four bytes each after the mark. U+1F600 is the pair D83D DE00, written as
// 3D D8 00 DE. A U+FEFF in the text is written as a character of its own after the mark.
INSTANTIATE_TEST_SUITE_P(
    Cases, EncodeSource,
    ::testing::Values(
        EncodeCase{u"", bytes({0xFF, 0xFE})},
        EncodeCase{u"a", bytes({0xFF, 0xFE, 0x61, 0x00})},
        EncodeCase{u"a\nb", bytes({0xFF, 0xFE, 0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x62, 0x00})},
        EncodeCase{u"a\r\nb",
                   bytes({0xFF, 0xFE, 0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x62, 0x00})},
        EncodeCase{u"a\rb", bytes({0xFF, 0xFE, 0x61, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x62, 0x00})},
        EncodeCase{u"\r\r\n\n",
                   bytes({0xFF, 0xFE, 0x0D, 0x00, 0x0A, 0x00, 0x0D, 0x00, 0x0A, 0x00, 0x0D, 0x00,
                          0x0A, 0x00})},
        EncodeCase{u"Αω", bytes({0xFF, 0xFE, 0x91, 0x03, 0xC9, 0x03})},
        EncodeCase{u"\U0001F600", bytes({0xFF, 0xFE, 0x3D, 0xD8, 0x00, 0xDE})},
        EncodeCase{u"\uFEFF", bytes({0xFF, 0xFE, 0xFF, 0xFE})}));

TEST(EncodeSourceProperties, LengthAndRoundTrip) {
    // U+1D11E takes two code units. Since size() counts units and not characters, the length
    // formula below holds for it as well.
    const std::u16string text = u"ΠΡΟΓΡΑΜΜΑ Α\nΑΡΧΗ\n  ΓΡΑΨΕ 'ε\U0001D11E'\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    const std::string raw = encodeSource(text);
    // Must match the number of "\n" in the text above. Each adds one CR, which is two more bytes,
    // and the leading 2 in the sum is the byte-order mark.
    const size_t lineEnds = 4;
    EXPECT_EQ(raw.size(), 2 + 2 * (text.size() + lineEnds));  // each LF became CR LF
    // Where char is signed the byte FF reads as -1 and would not equal 0xFF without the cast.
    EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(raw[1]), 0xFE);
    EXPECT_EQ(decodeSource(raw), text);
}

TEST(EncodeSourceProperties, EveryLineEndIsCrLf) {
    const std::string raw = encodeSource(u"a\nb\r\nc\rd\n\n");
    // This alone cannot prove the line ends, because decoding turns a lone CR or LF into the same
    // LF as CR LF.
    EXPECT_EQ(decodeSource(raw), u"a\nb\nc\nd\n\n");
    // Look at the code units directly: every CR is followed by LF and every LF preceded by CR.
    std::u16string direct;
    // Starts at 2 to pass over the byte-order mark. The casts to unsigned char matter: a byte of
    // 80 or more would otherwise be sign-extended and fill the upper byte with ones. The bytes 0D
    // 00 give U+000D.
    for (size_t i = 2; i + 1 < raw.size(); i += 2)
        direct.push_back(static_cast<char16_t>(static_cast<unsigned char>(raw[i]) |
                                               (static_cast<unsigned char>(raw[i + 1]) << 8)));
    EXPECT_EQ(direct, u"a\r\nb\r\nc\r\nd\r\n\r\n");
}

}  // namespace
}  // namespace vex
