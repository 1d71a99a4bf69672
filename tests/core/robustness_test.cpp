// Hostile program texts must end in a VEXError or a checked program: never a crash, a stack
// overflow or an exception of another kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "machine/output.hpp"
#include "session/engine.hpp"
#include "text/lines.hpp"
#include "source/source_file.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

enum class Outcome { Checked, Refused };

// Runs the text as the run engine would; any escape other than a VEXError fails the test there.
Outcome analyse(std::u16string_view source, std::string* message = nullptr, LanguageMode mode = LanguageMode::Glossa) {
    // Stands outside the try, so a VEXError from the normalising itself would count as an escape,
    // not as a refusal.
    std::u16string text = normaliseSource(source);
    try {
        // The checked program is dropped at once, so freeing a very deep or long tree is put to
        // the test here too.
        parseAndAnalyse(text, mode);
        return Outcome::Checked;
    } catch (const VEXError& e) {
        if (message) *message = utf16ToUtf8(e.message());
        return Outcome::Refused;
    }
}

std::u16string repeat(std::u16string_view piece, size_t times) {
    std::u16string out;
    out.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// The head declares α and β as integers and κ as text, which the bodies below rely on, and it ends
// where the body starts. The tail opens with a newline, so a body need not end its last line.
const std::u16string kHead = u"ΠΡΟΓΡΑΜΜΑ Τ\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α, β\nΧΑΡΑΚΤΗΡΕΣ: κ\nΑΡΧΗ\n";
const std::u16string kTail = u"\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";

std::u16string program(const std::u16string& body) { return kHead + body + kTail; }

TEST(Robustness, DeepNestingIsRefusedNotOverflowed) {
    struct Case {
        const char* name;
        std::u16string text;
    };
    // With 10,000 to 100,000 levels, a parser that calls itself per level would run out of stack
    // unless it stops at a depth limit. The unclosed forms would be refused at a small depth as
    // well; they check that the end of the text is met, or the limit reached, without a crash.
    const Case cases[] = {
        {"parentheses", program(u"α <- " + repeat(u"(", 100000) + u"1" + repeat(u")", 100000))},
        {"unclosed parentheses", program(u"α <- " + repeat(u"(", 100000))},
        {"prefix operators", program(u"α <- " + repeat(u"- ", 100000) + u"1")},
        {"negations", program(u"α <- " + repeat(u"ΟΧΙ ", 100000) + u"1")},
        {"nested calls", program(u"α <- " + repeat(u"Α_Τ(", 50000) + u"1" + repeat(u")", 50000))},
        {"nested indices", program(u"α <- " + repeat(u"Π[", 50000) + u"1" + repeat(u"]", 50000))},
        {"nested ifs", program(repeat(u"ΑΝ α > 0 ΤΟΤΕ\n", 10000) + repeat(u"ΤΕΛΟΣ_ΑΝ\n", 10000))},
        {"nested loops", program(repeat(u"ΟΣΟ α > 0 ΕΠΑΝΑΛΑΒΕ\n", 10000) + repeat(u"ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n", 10000))},
        {"nested repeats", program(repeat(u"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n", 10000) + repeat(u"ΜΕΧΡΙΣ_ΟΤΟΥ α > 0\n", 10000))},
        {"unclosed ifs", program(repeat(u"ΑΝ α > 0 ΤΟΤΕ\n", 10000))},
    };
    for (const Case& c : cases) EXPECT_EQ(analyse(c.text), Outcome::Refused) << c.name;
}

std::u16string algorithm(const std::u16string& body) { return u"Αλγόριθμος Α\n" + body + u"\nΤέλος Α\n"; }

Outcome analysePseudo(std::u16string_view source, std::string* message = nullptr) {
    return analyse(source, message, LanguageMode::Pseudo);
}

TEST(Robustness, DeepPseudoNestingIsRefusedNotOverflowed) {
    struct Case {
        const char* name;
        std::u16string text;
    };
    // The ifs sit on one line with no closing words: 100,000 conditions lead to a single
    // assignment. The loops take the other form, with a line and a closing word per level.
    const Case cases[] = {
        {"one-line ifs", algorithm(repeat(u"Αν α > 0 τότε ", 100000) + u"α ← 1")},
        {"parentheses", algorithm(u"α ← " + repeat(u"(", 100000) + u"1" + repeat(u")", 100000))},
        {"nested loops", algorithm(repeat(u"Όσο α > 0 επανάλαβε\n", 10000) + repeat(u"Τέλος_επανάληψης\n", 10000))},
        {"indices", algorithm(u"α ← " + repeat(u"Π[", 50000) + u"1" + repeat(u"]", 50000))},
    };
    for (const Case& c : cases) EXPECT_EQ(analysePseudo(c.text), Outcome::Refused) << c.name;
}

TEST(Robustness, LongPseudoChainsEndCleanly) {
    // Neither outcome is asserted for these two: a sum of 100,001 terms and 20,000 swaps, each
    // with a temporary of its own, may be accepted or refused as long as the analysis ends.
    analysePseudo(algorithm(u"α ← 1\nβ ← α" + repeat(u" + α", 100000)));
    analysePseudo(algorithm(u"α ← 1\n" + repeat(u"Αντιμετάθεσε α, β\n", 20000)));
    // Operands of unknown type in a long comparison chain once cost time exponential in its length.
    std::u16string chain = u"β ← α0";
    // Builds α0 > α1 = α2 > α3 and so on up to α299, with odd numbers after > and even ones after
    // =. If the work doubled per operator, 299 of them would never finish.
    for (int i = 1; i < 300; ++i) chain += (i % 2 ? u" > α" : u" = α") + utf8ToUtf16(std::to_string(i));
    EXPECT_EQ(analysePseudo(algorithm(chain)), Outcome::Refused);
    EXPECT_EQ(analysePseudo(algorithm(u"Π[1] ← 1\n" + repeat(u"Π[1] ← Π[1] + 1\n", 100000))), Outcome::Checked);
    EXPECT_EQ(analysePseudo(algorithm(u"Δεδομένα // α" + repeat(u", α", 1000) + u" //")), Outcome::Refused);
}

TEST(Robustness, LongFlatChainsEndCleanly) {
    struct Case {
        const char* name;
        std::u16string text;
    };
    // These texts show no nesting, but a left-to-right chain such as α + α + α can still build a
    // tree one level deeper per operator, so later walks over it may recurse as far as with
    // brackets.
    const Case cases[] = {
        {"sum", program(u"α <- α" + repeat(u" + α", 100000))},
        {"powers", program(u"α <- 2" + repeat(u" ^ 1", 100000))},
        {"comparisons", program(u"α <- 1" + repeat(u" < 1", 100000))},
        {"disjunction", program(u"α <- α > 0" + repeat(u" Η α > 0", 100000))},
        {"else-if branches",
         program(u"ΑΝ α = 0 ΤΟΤΕ\nα <- 1\n" + repeat(u"ΑΛΛΙΩΣ_ΑΝ α = 1 ΤΟΤΕ\nα <- 2\n", 5000) + u"ΤΕΛΟΣ_ΑΝ")},
        {"select cases",
         program(u"ΕΠΙΛΕΞΕ α\n" + repeat(u"ΠΕΡΙΠΤΩΣΗ 1\nα <- 2\n", 5000) + u"ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ")},
        {"case items", program(u"ΕΠΙΛΕΞΕ α\nΠΕΡΙΠΤΩΣΗ 1" + repeat(u", 1", 100000) + u"\nα <- 2\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ")},
    };
    for (const Case& c : cases) {
        // Made afresh per case, so a message left from an earlier refusal cannot satisfy the check
        // below.
        std::string message;
        Outcome outcome = analyse(c.text, &message);
        // Either is acceptable; a refusal must come with a message for the user.
        if (outcome == Outcome::Refused) {
            EXPECT_FALSE(message.empty()) << c.name;
        }
    }
}

TEST(Robustness, WideButShallowProgramsAreAccepted) {
    // Width alone is no reason to refuse: long argument lists and long bodies pass the checks.
    EXPECT_EQ(analyse(program(u"ΓΡΑΨΕ α" + repeat(u", α + 1", 100000))), Outcome::Checked);
    EXPECT_EQ(analyse(program(repeat(u"α <- α + 1\n", 100000))), Outcome::Checked);
    EXPECT_EQ(analyse(program(u"ΔΙΑΒΑΣΕ α" + repeat(u", β", 100000))), Outcome::Checked);
}

TEST(Robustness, MegabyteLines) {
    const size_t kMegabyte = 1 << 20;
    EXPECT_EQ(analyse(program(u"κ <- '" + std::u16string(kMegabyte, u'ω') + u"'")), Outcome::Checked);
    EXPECT_EQ(analyse(program(u"α <- 1 ! " + std::u16string(kMegabyte, u'!'))), Outcome::Checked);
    // Leading zeros add digits but no value, so the number stays 0 and is accepted; compare the
    // non-zero literals in the next test.
    EXPECT_EQ(analyse(program(u"α <- 0" + std::u16string(kMegabyte, u'0'))), Outcome::Checked);
    EXPECT_EQ(analyse(program(std::u16string(kMegabyte, u'ψ') + u" <- 1")), Outcome::Refused);  // undeclared
    EXPECT_EQ(analyse(program(u"κ <- '" + std::u16string(kMegabyte, u'ω'))), Outcome::Refused);  // unterminated
    EXPECT_EQ(analyse(std::u16string(kMegabyte, u' ') + u";"), Outcome::Refused);
}

TEST(Robustness, HugeLiterals) {
    std::string message;
    // 1 followed by 299 zeros is 1e299, below the largest double of about 1.8e308; with 400 zeros
    // it is beyond that and is refused as not finite.
    EXPECT_EQ(analyse(program(u"α <- 1" + std::u16string(299, u'0'))), Outcome::Checked);
    EXPECT_EQ(analyse(program(u"α <- 1" + std::u16string(400, u'0')), &message), Outcome::Refused);
    EXPECT_EQ(message, "Μη πεπερασμένο αριθμητικό αποτέλεσμα.");
    EXPECT_EQ(analyse(program(u"α <- 1" + std::u16string(400, u'0') + u".5"), &message), Outcome::Refused);
    // The value, 1e-100001, lies below the smallest positive double, yet such a literal is
    // accepted.
    EXPECT_EQ(analyse(program(u"ΓΡΑΨΕ 0." + std::u16string(100000, u'0') + u"1")), Outcome::Checked);
}

TEST(Robustness, RandomBytes) {
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failure can be reproduced. Outcomes are ignored: an escaping exception or a crash is what
    // fails.
    std::mt19937 generator(20240611);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> length(0, 400);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(static_cast<size_t>(length(generator)), '\0');
        for (char& b : bytes) b = static_cast<char>(byte(generator));
        analyse(utf8ToUtf16(bytes));
        analyse(kHead + utf8ToUtf16(bytes) + kTail);
        analysePseudo(utf8ToUtf16(bytes));
        analysePseudo(algorithm(utf8ToUtf16(bytes)));
        try {
            // The raw bytes also go the way of a source file, where decoding may fail with
            // SourceFileError before the analysis starts; that ending is allowed too.
            analyse(splitSourceAndInput(decodeSource(bytes)).code);
        } catch (const SourceFileError&) {
        }
    }
}

// Random sequences of real tokens reach much deeper into the parser and the checks than bytes do.
TEST(Robustness, RandomTokenSoup) {
    // The newline stands three times and so is drawn three times as often as a token listed once,
    // which breaks the soup into more lines. __vex_swap_1 is a name the analysis gives to a swap's
    // temporary, here met in user text.
    const std::vector<std::u16string> vocabulary = {
        u"ΠΡΟΓΡΑΜΜΑ", u"ΜΕΤΑΒΛΗΤΕΣ", u"ΣΤΑΘΕΡΕΣ", u"ΑΡΧΗ", u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", u"ΑΚΕΡΑΙΕΣ:", u"ΠΡΑΓΜΑΤΙΚΕΣ:",
        u"ΛΟΓΙΚΕΣ:", u"ΧΑΡΑΚΤΗΡΕΣ:", u"ΔΙΑΔΙΚΑΣΙΑ", u"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ", u"ΣΥΝΑΡΤΗΣΗ", u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ",
        u"ΑΚΕΡΑΙΑ", u"ΠΡΑΓΜΑΤΙΚΗ", u"ΑΝ", u"ΤΟΤΕ", u"ΑΛΛΙΩΣ_ΑΝ", u"ΑΛΛΙΩΣ", u"ΤΕΛΟΣ_ΑΝ", u"ΕΠΙΛΕΞΕ", u"ΠΕΡΙΠΤΩΣΗ",
        u"ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ", u"ΓΙΑ", u"ΑΠΟ", u"ΜΕΧΡΙ", u"ΜΕ_ΒΗΜΑ", u"ΟΣΟ", u"ΕΠΑΝΑΛΑΒΕ", u"ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ",
        u"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ", u"ΜΕΧΡΙΣ_ΟΤΟΥ", u"ΚΑΛΕΣΕ", u"ΔΙΑΒΑΣΕ", u"ΓΡΑΨΕ", u"ΚΑΙ", u"Η", u"ΟΧΙ", u"DIV",
        u"MOD", u"ΑΛΗΘΗΣ", u"ΨΕΥΔΗΣ", u"<-", u"+", u"-", u"*", u"/", u"^", u"(", u")", u"[", u"]", u"..", u":",
        u",", u"=", u"<>", u"<", u">", u"<=", u">=", u"0", u"1", u"2", u"2.5", u"0.0", u"'α'", u"\n", u"\n", u"\n",
        u"α", u"β", u"Π", u"Φ", u"Δ", u"Τ", u"ΗΜ", u"Τ_Α", u"Ε",
        // Ψευδογλώσσα spellings; plain names in ΓΛΩΣΣΑ.
        u"Αλγόριθμος", u"Τέλος", u"Δεδομένα", u"Αποτελέσματα", u"Αντιμετάθεσε", u"Εμφάνισε", u"//", u"←", u"≠",
        u"≤", u"__vex_swap_1",
    };
    // A frame that declares the names the soup uses, so the checks get past the declarations.
    const std::u16string head =
        u"ΠΡΟΓΡΑΜΜΑ Τ\nΣΤΑΘΕΡΕΣ\nΝ = 3\nΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α, β, Π[Ν, 2]\nΑΡΧΗ\n";
    std::mt19937 generator(7);
    std::uniform_int_distribution<size_t> pick(0, vocabulary.size() - 1);
    std::uniform_int_distribution<int> length(1, 60);
    for (int round = 0; round < 4000; ++round) {
        std::u16string soup;
        for (int n = length(generator); n > 0; --n) soup += vocabulary[pick(generator)] + u" ";
        // The frames move the soup to other parts of the grammar: bare, as a body, after ΓΡΑΨΕ,
        // and as the condition of an ΑΝ.
        analyse(soup);
        analyse(head + soup + kTail);
        analyse(head + u"ΓΡΑΨΕ " + soup + kTail);
        analyse(kHead + u"ΑΝ " + soup + u" ΤΟΤΕ\nΤΕΛΟΣ_ΑΝ" + kTail);
        analysePseudo(soup);
        analysePseudo(algorithm(soup));
        // Π and α are assigned before the soup starts, so later uses of them meet types already
        // known.
        analysePseudo(algorithm(u"Π[1] ← 1\nα ← 2\n" + soup));
    }
}

TEST(Robustness, FuzzRegressions) {
    const std::filesystem::path folder = std::filesystem::path(VEX_SOURCE_DIR) / "tests" / "fuzz-regressions";
    // The directory iterator throws on a missing folder; this check turns that into a plain
    // failure that names the path.
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        // Binary mode keeps the bytes as stored; a text-mode read could change line ends on
        // Windows.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        SCOPED_TRACE(entry.path().filename().string());
        try {
            analyse(splitSourceAndInput(decodeSource(bytes)).code);
        } catch (const SourceFileError&) {
        }
        analyse(utf8ToUtf16(bytes));
        analysePseudo(utf8ToUtf16(bytes));
        ++files;
    }
    // An empty folder would otherwise pass without testing a thing.
    EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace vex
