// Editing a value at a pause: the text is read as a ΔΙΑΒΑΣΕ answer for the variable's type, with
// the same refusals; the run goes on with the new value.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "machine/machine.hpp"
#include "machine/trace.hpp"
#include "session/run_session.hpp"
#include "pausing.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

// The session has pauses turned on and still has to be driven to its first one with pauseAt.
// kAutoDecimals prints values without added zeros, so an edit to 42 can be compared as "42".
RunSession debugRun(const std::u16string& code, LanguageMode mode = LanguageMode::Glossa, bool arrayChanges = false) {
    RunOptions options;
    options.code = code;
    options.mode = mode;
    options.debug = true;
    options.arrayChanges = arrayChanges;
    options.decimals = kAutoDecimals;
    return RunSession(options);
}

// Runs on without stopping, answering READs in turn; the console's text, and the error if any.
std::string finish(RunSession& session, std::vector<std::u16string> answers = {}) {
    // The session must stand at a pause when this is called. From here the loop acts only on
    // writes, reads and the two ways to end; it has no bound and relies on the program ending.
    session.resume(StepMode::Run);
    std::string out;
    size_t next = 0;
    for (;;) {
        const Event event = session.next();
        if (const auto* w = std::get_if<WriteEvent>(&event)) {
            out += utf16ToUtf8(w->text) + (w->newline ? "\n" : "");
        } else if (std::holds_alternative<ReadEvent>(event)) {
            // One read too many returns at once with a visible mark, behind the output gathered so
            // far.
            if (next == answers.size()) return out + "[no answer left]";
            session.answer(answers[next++]);
        } else if (const auto* e = std::get_if<ErrorEvent>(&event)) {
            return out + "[" + utf16ToUtf8(e->message) + "]";
        } else if (std::holds_alternative<DoneEvent>(event)) {
            return out;
        }
    }
}

// The printed value of a row of a snapshot, or of an element of an array row.
std::string shown(const Snapshot& s, const std::u16string& name, const std::vector<long long>& indices = {}) {
    for (const SnapshotRow& r : s.rows) {
        if (r.name != name) continue;
        if (!r.array) return utf16ToUtf8(r.value);
        for (const auto& e : r.values)
            if (e.indices == indices) return utf16ToUtf8(e.value);
        // An element that has no value, or does not exist, gives an empty text, while an unknown
        // name gives "(none)", so the two cannot be mixed up.
        return "";
    }
    return "(none)";
}

const std::u16string kEveryType =
    u"ΠΡΟΓΡΑΜΜΑ Τιμές\n"                       // 1
    u"ΣΤΑΘΕΡΕΣ\n"                              // 2
    u"  Μ = 3\n"                               // 3
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                            // 4
    u"  ΑΚΕΡΑΙΕΣ: α, Π[2, 3]\n"                // 5
    u"  ΠΡΑΓΜΑΤΙΚΕΣ: ρ, Τ[2]\n"                // 6
    u"  ΧΑΡΑΚΤΗΡΕΣ: κ, Λέξεις[2]\n"            // 7
    u"  ΛΟΓΙΚΕΣ: λ\n"                          // 8
    u"ΑΡΧΗ\n"                                  // 9
    u"  α <- 1\n"                              // 10
    u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";                   // 11

// Takes the text as the message quotes it, that is after trimming: the edit " " is refused as ''.
std::u16string integerRefusal(const std::u16string& name, const std::u16string& text) {
    return u"Περίμενα να διαβάσω ακέραια τιμή στη μεταβλητή " + name + u" αλλά έλαβα μη έγκυρη ακέραια τιμή '" + text + u"'";
}

std::u16string realRefusal(const std::u16string& name, const std::u16string& text) {
    return u"Περίμενα να διαβάσω πραγματική τιμή στη μεταβλητή " + name + u" αλλά έλαβα μη έγκυρη πραγματική τιμή '" +
           text + u"'";
}

TEST(ValueEdit, EveryTypeIsReadAsAReadAnswerAndARefusalLeavesTheValue) {
    // One character over the limit of 1048576, the shortest text that is refused for its length.
    const std::u16string tooLong(kMaxInputLine + 1, u'ω');
    struct Case {
        std::u16string name;
        std::vector<long long> indices;
        std::u16string text;
        std::u16string refusal;  // empty: done
        std::string after;       // the row's value afterwards, as the panel shows it
    };
    // In order, on one pause: a refusal leaves what the case before it gave.
    const std::vector<Case> cases = {
        {u"α", {}, u"  42 ", u"", "42"},
        {u"α", {}, u"+007", u"", "7"},
        {u"α", {}, u"4.0", integerRefusal(u"α", u"4.0"), "7"},
        {u"α", {}, u" ", integerRefusal(u"α", u""), "7"},
        {u"α", {}, u"1e3", integerRefusal(u"α", u"1e3"), "7"},
        {u"ρ", {}, u"5.", u"", "5"},
        {u"ρ", {}, u"+.5", u"", "0.5"},
        {u"ρ", {}, u".", realRefusal(u"ρ", u"."), "0.5"},
        {u"ρ", {}, u"4,2", realRefusal(u"ρ", u"4,2"), "0.5"},
        {u"κ", {}, u"  Καλημέρα ", u"", "  Καλημέρα "},
        {u"κ", {}, u"", u"", ""},
        {u"κ", {}, tooLong, u"Η γραμμή εισόδου ξεπερνά τους 1048576 χαρακτήρες.", ""},
        {u"λ", {}, u" αληθής ", u"", "ΑΛΗΘΗΣ"},
        {u"λ", {}, u"Ψευδής", u"", "ΨΕΥΔΗΣ"},
        {u"λ", {}, u"ναι", u"Περίμενα Αληθής ή Ψευδής για το λογικό δεδομένο.", "ΨΕΥΔΗΣ"},
        {u"Π", {2, 3}, u"9", u"", "9"},
        {u"Π", {2, 3}, u"9.5", integerRefusal(u"Π", u"9.5"), "9"},
        {u"Π", {3, 1}, u"1", u"Δείκτης πίνακα εκτός ορίων.", ""},
        {u"Π", {1, 0}, u"1", u"Δείκτης πίνακα εκτός ορίων.", ""},
        {u"Τ", {2}, u"3", u"", "3"},
        {u"Τ", {1}, u"x", realRefusal(u"Τ", u"x"), ""},
        {u"Λέξεις", {1}, u" α ", u"", " α "},
        {u"Μ", {}, u"4", u"Δεν μπορώ να αναθέσω τιμή σε σταθερά", "3"},
    };
    // A single session serves the whole list, so the cases depend on their order: the 7 from
    // "+007" has to survive the three refusals that follow it.
    RunSession session = debugRun(kEveryType);
    pauseAt(session, 10);
    for (const Case& c : cases) {
        // Cut to 20 characters, or the over-long text would flood the failure output.
        const std::string label = utf16ToUtf8(c.name + u" ← «" + c.text.substr(0, 20) + u"»");
        std::vector<int64_t> at(c.indices.begin(), c.indices.end());
        const ValueEdit edit = session.setValue(0, c.name, at, c.text);
        EXPECT_EQ(utf16ToUtf8(edit.refusal), utf16ToUtf8(c.refusal)) << label;
        // edit.shown is compared only after a success. The snapshot below is read in both cases
        // and shows that a refusal stored nothing; for Π[3,1], which does not exist, it finds no
        // element and gives an empty text.
        if (edit.done()) {
            EXPECT_EQ(utf16ToUtf8(edit.shown), c.after) << label;
        }
        EXPECT_EQ(shown(session.frameSnapshot(0), c.name, c.indices), c.after) << label;
    }
}

TEST(ValueEdit, TheRunGoesOnWithTheNewValue) {
    const std::u16string code =
        u"ΠΡΟΓΡΑΜΜΑ Άθροισμα\n"              // 1
        u"ΜΕΤΑΒΛΗΤΕΣ\n"                     // 2
        u"  ΑΚΕΡΑΙΕΣ: ι, σ\n"               // 3
        u"  ΠΡΑΓΜΑΤΙΚΕΣ: μ\n"               // 4
        u"ΑΡΧΗ\n"                           // 5
        u"  σ <- 0\n"                       // 6
        u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3\n"          // 7
        u"    σ <- σ + ι\n"                 // 8
        u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"             // 9
        u"  μ <- σ / 4\n"                   // 10
        u"  ΓΡΑΨΕ σ, ' ', μ\n"              // 11
        u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";            // 12
    RunSession session = debugRun(code);
    pauseAt(session, 8, 2);  // σ = 1, ι = 2
    EXPECT_TRUE(session.setValue(0, u"σ", {}, u"100").done());
    const PausedEvent next = pauseAt(session, 9);
    EXPECT_EQ(shown(next.snapshot, u"σ"), "102");
    // The counter too: the loop ends after this pass.
    EXPECT_TRUE(session.setValue(0, u"ι", {}, u"3").done());
    // ι was set to 3 at the end of a pass, so the counter steps to 4 and the loop ends without
    // adding again: σ stays 102, and 102 / 4 is 25.5.
    EXPECT_EQ(finish(session), "102 25.5\n");
}

TEST(ValueEdit, TheTraceTableShowsTheValueGivenInARowOfItsOwn) {
    RunOptions options;
    options.code =
        u"ΠΡΟΓΡΑΜΜΑ Ίχνος\n"                // 1
        u"ΜΕΤΑΒΛΗΤΕΣ\n"                     // 2
        u"  ΑΚΕΡΑΙΕΣ: σ, Α[2]\n"            // 3
        u"ΑΡΧΗ\n"                           // 4
        u"  σ <- 1\n"                       // 5
        u"  σ <- σ + 1\n"                   // 6
        u"  ΓΡΑΨΕ σ, Α[2]\n"                // 7
        u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";            // 8
    // debugRun has no switch for the trace, so this test sets up its own session.
    options.debug = true;
    options.trace = true;
    RunSession session(options);
    TraceTable table;
    for (int guard = 0; guard < 1000; ++guard) {
        Event event = session.next();
        if (auto* e = std::get_if<TraceEvent>(&event)) {
            table.add(std::move(*e));
        } else if (const auto* e = std::get_if<PausedEvent>(&event)) {
            // Before line 6 the pupil gives σ and Α[2] values; line 6 then adds to the new σ.
            if (e->line == 5) {
                EXPECT_TRUE(session.setValue(0, u"σ", {}, u"40").done());
                EXPECT_TRUE(session.setValue(0, u"Α", {2}, u"7").done());
            }
            session.resume(StepMode::Into);
        } else if (std::holds_alternative<DoneEvent>(event) || std::holds_alternative<ErrorEvent>(event)) {
            break;
        }
    }
    EXPECT_EQ(traceCsv(table),
              "\xEF\xBB\xBF" "Γραμμή,σ,Α[2],Συνθήκη,Έξοδος\r\n"
              "5,1,,,\r\n"
              "6,40,7,,\r\n"
              "6,41,,,\r\n"
              "7,,,,41 7\r\n");
}

TEST(ValueEdit, AnOuterActivationIsEditedAsChosen) {
    const std::u16string code =
        u"ΠΡΟΓΡΑΜΜΑ Παραγοντικό\n"          // 1
        u"ΜΕΤΑΒΛΗΤΕΣ\n"                     // 2
        u"  ΑΚΕΡΑΙΕΣ: χ\n"                  // 3
        u"ΑΡΧΗ\n"                           // 4
        u"  χ <- Π(3)\n"                    // 5
        u"  ΓΡΑΨΕ χ\n"                      // 6
        u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"             // 7
        u"ΣΥΝΑΡΤΗΣΗ Π(ν): ΑΚΕΡΑΙΑ\n"        // 8
        u"ΜΕΤΑΒΛΗΤΕΣ\n"                     // 9
        u"  ΑΚΕΡΑΙΕΣ: ν, κ\n"               // 10
        u"ΑΡΧΗ\n"                           // 11
        u"  κ <- ν\n"                       // 12
        u"  ΑΝ ν <= 1 ΤΟΤΕ\n"               // 13
        u"    Π <- 1\n"                     // 14
        u"  ΑΛΛΙΩΣ\n"                       // 15
        u"    Π <- Π(ν - 1) * κ\n"          // 16
        u"  ΤΕΛΟΣ_ΑΝ\n"                     // 17
        u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";              // 18
    RunSession session = debugRun(code);
    const PausedEvent deepest = pauseAt(session, 14);
    // Frame 0 is the main program and higher numbers lie deeper: 1 is Π(3), 2 is Π(2) and 3 is
    // Π(1). The frame numbers below rely on this depth.
    ASSERT_EQ(deepest.frames.size(), 4u);
    // The outermost call of Π multiplies by its own κ once the inner ones return.
    EXPECT_TRUE(session.setValue(1, u"κ", {}, u"10").done());
    // Each activation has a κ of its own, so the two inner ones must keep 2 and 1.
    EXPECT_EQ(shown(session.frameSnapshot(1), u"κ"), "10");
    EXPECT_EQ(shown(session.frameSnapshot(2), u"κ"), "2");
    EXPECT_EQ(shown(session.frameSnapshot(3), u"κ"), "1");
    // Π(1) = 1, Π(2) = 1 * 2 = 2 and Π(3) = 2 * 10 = 20; without the edit the result would be 6.
    EXPECT_EQ(finish(session), "20\n");
}

TEST(ValueEdit, AnEditedElementIsNoChangeOfTheNextStep) {
    // A pause that reports changes only lists what the step changed: the pupil saw the edit.
    // Arrays of declared size are remembered cell by cell, Ψευδογλώσσα's by assigned cells.
    struct Case {
        LanguageMode mode;
        std::u16string code;
        // An element the program itself never assigns: if it were listed as changed, the edit
        // would be the only possible reason.
        std::vector<long long> edited;
        std::string output;
    };
    const std::vector<Case> cases = {
        {LanguageMode::Glossa,
         u"ΠΡΟΓΡΑΜΜΑ Πίνακας\n"           // 1
         u"ΜΕΤΑΒΛΗΤΕΣ\n"                 // 2
         u"  ΑΚΕΡΑΙΕΣ: Α[10], ι\n"       // 3
         u"ΑΡΧΗ\n"                       // 4
         u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 8\n"      // 5
         u"    Α[ι] <- ι\n"              // 6
         u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"         // 7
         u"  Α[9] <- 9\n"                // 8
         u"  ΓΡΑΨΕ Α[9] + Α[10]\n"       // 9
         u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",        // 10
         {10}, "49\n"},
        {LanguageMode::Pseudo,
         u"Αλγόριθμος Αραιός\n"           // 1
         u"Για ι από 1 μέχρι 8\n"         // 2
         u"  Α[ι] <- ι\n"                 // 3
         u"Τέλος_επανάληψης\n"            // 4
         u"Α[5] <- 0\n"                   // 5 (a pause point before line 8's)
         u"Α[6] <- 0\n"                   // 6
         u"Α[7] <- 0\n"                   // 7
         u"Α[9] <- 9\n"                   // 8
         u"Γράψε Α[9] + Α[20]\n"          // 9
         u"Τέλος Αραιός\n",               // 10
         {20}, "49\n"},
    };
    for (const Case& c : cases) {
        RunSession session = debugRun(c.code, c.mode, true);
        pauseAt(session, 8);
        std::vector<int64_t> at(c.edited.begin(), c.edited.end());
        EXPECT_TRUE(session.setValue(0, u"Α", at, u"40").done());
        const PausedEvent next = pauseAt(session, 9);
        const SnapshotRow& row = next.snapshot.rows[0];
        ASSERT_EQ(utf16ToUtf8(row.name), "Α");
        EXPECT_TRUE(row.changesOnly);
        // The one entry is Α[9] from the step. A second one would be the edited element, 10 or 20.
        ASSERT_EQ(row.values.size(), 1u);
        EXPECT_EQ(row.values[0].indices, std::vector<long long>{9});
        // 49 is 9 + 40, so the edit was stored even though the pause did not list it.
        EXPECT_EQ(finish(session), c.output);
    }
}

TEST(ValueEdit, AnOpenPseudoTypeIsDecidedAsTheFirstReadWouldDecideIt) {
    const std::u16string code =
        u"Αλγόριθμος Ανοιχτό\n"             // 1
        u"Διάβασε χ\n"                      // 2
        u"Γράψε χ\n"                        // 3
        u"Τέλος Ανοιχτό\n";                 // 4
    struct Case {
        std::u16string edit;    // at the pause before the read
        std::u16string answer;  // then read
        std::string output;
    };
    const std::vector<Case> cases = {
        // A number makes χ real for the rest of the run: text read later is refused.
        {u"5", u"abc", "[" + utf16ToUtf8(realRefusal(u"χ", u"abc")) + "]"},
        {u"5", u"5.50", "5.5\n"},
        // Text makes it text: a number read later stays as typed.
        {u"Γιάννης", u"5.50", "5.50\n"},
    };
    for (const Case& c : cases) {
        RunSession session = debugRun(code, LanguageMode::Pseudo);
        // At this pause χ has neither a value nor a settled type, so the edit decides the type
        // before the read can.
        pauseAt(session, 2);
        EXPECT_TRUE(session.setValue(0, u"χ", {}, c.edit).done());
        EXPECT_EQ(finish(session, {c.answer}), c.output) << utf16ToUtf8(c.edit);
    }
    // Once read, the type is settled and an edit follows it.
    RunSession session = debugRun(code, LanguageMode::Pseudo);
    pauseAt(session, 2);
    session.resume(StepMode::Into);
    ASSERT_TRUE(std::holds_alternative<ReadEvent>(session.next()));
    session.answer(u"7");
    pauseAt(session, 3);
    EXPECT_EQ(session.setValue(0, u"χ", {}, u"abc").refusal, realRefusal(u"χ", u"abc"));
    // The answer 7 made χ real, so 2.5 is accepted here, while the α below, an integer through its
    // assignment of 5, refuses the same text.
    EXPECT_EQ(session.setValue(0, u"χ", {}, u"2.5").shown, u"2.5");
    // A variable whose type the algorithm settles is read as that type.
    RunSession typed = debugRun(u"Αλγόριθμος Τύπος\nα <- 5\nΓράψε α\nΤέλος Τύπος\n", LanguageMode::Pseudo);
    pauseAt(typed, 3);
    EXPECT_EQ(typed.setValue(0, u"α", {}, u"2.5").refusal, integerRefusal(u"α", u"2.5"));
}

// A refusal answers text that a pupil may well type. An exception answers a request that does not
// fit the pause at all: a frame or name that does not exist, or a wrong number of indices.
TEST(ValueEdit, RequestsOutsideThePauseAreFaultsOfTheDriver) {
    RunSession session = debugRun(kEveryType);
    pauseAt(session, 10);
    EXPECT_THROW(session.setValue(1, u"α", {}, u"1"), std::out_of_range);
    EXPECT_THROW(session.setValue(0, u"ω", {}, u"1"), std::invalid_argument);
    EXPECT_THROW(session.setValue(0, u"α", {1}, u"1"), std::invalid_argument);
    // Π has two dimensions, so a single index is a wrong request. The right number of indices with
    // one out of bounds, like Π[3,1], gets a refusal with a message instead.
    EXPECT_THROW(session.setValue(0, u"Π", {1}, u"1"), std::invalid_argument);
    // The exceptions leave the session usable: it still runs to its end, writing nothing.
    EXPECT_EQ(finish(session), "");
    // After the end there is no pause, so even an edit that was possible before is an error.
    EXPECT_THROW(session.setValue(0, u"α", {}, u"1"), std::logic_error);
}

}  // namespace
}  // namespace vex
