// The chain of active calls at every pause, and each activation's own variables fetched on
// demand: recursion, a procedure called from a function, copy-in/copy-out per activation.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "session/run_session.hpp"
#include "pausing.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

// "name:line" for each activation, outermost first, lines 1-based as in the editor.
std::string chainText(const std::vector<FrameInfo>& frames) {
    std::string out;
    for (const FrameInfo& f : frames) out += (out.empty() ? "" : " ") + utf16ToUtf8(f.name) + ":" + std::to_string(f.line + 1);
    return out;
}

// "name=value" for each scalar row of a snapshot; a function's result is marked "→".
std::string rowsText(const Snapshot& s) {
    std::string out = utf16ToUtf8(s.name) + ":";
    for (const SnapshotRow& r : s.rows) {
        if (!r.array) out += " " + std::string(r.result ? "→" : "") + utf16ToUtf8(r.name) + "=" + utf16ToUtf8(r.value);
    }
    return out;
}

RunSession debugRun(const std::u16string& code, LanguageMode mode = LanguageMode::Glossa) {
    RunOptions options;
    options.code = code;
    options.mode = mode;
    options.debug = true;
    return RunSession(options);
}

const std::u16string kFactorial =
    u"ΠΡΟΓΡΑΜΜΑ Παραγοντικό\n"          // 1
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                     // 2
    u"  ΑΚΕΡΑΙΕΣ: χ\n"                  // 3
    u"ΑΡΧΗ\n"                           // 4
    u"  χ <- Π(3)\n"                    // 5
    u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"             // 6
    u"ΣΥΝΑΡΤΗΣΗ Π(ν): ΑΚΕΡΑΙΑ\n"        // 7
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                     // 8
    u"  ΑΚΕΡΑΙΕΣ: ν, κ\n"               // 9
    u"ΑΡΧΗ\n"                           // 10
    u"  κ <- ν * 10\n"                  // 11
    u"  ΑΝ ν <= 1 ΤΟΤΕ\n"               // 12
    u"    Π <- 1\n"                     // 13
    u"  ΑΛΛΙΩΣ\n"                       // 14
    u"    Π <- ν * Π(ν - 1)\n"          // 15
    u"  ΤΕΛΟΣ_ΑΝ\n"                     // 16
    u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";              // 17

TEST(CallStack, RecursionShowsEveryActivationWithItsOwnVariables) {
    RunSession session = debugRun(kFactorial);
    const PausedEvent deepest = pauseAt(session, 13, 1);
    EXPECT_EQ(chainText(deepest.frames), "Παραγοντικό:5 Π:15 Π:15 Π:13");
    EXPECT_EQ(deepest.depth, 4);
    const std::vector<std::string> expected = {"Παραγοντικό: χ=", "Π: ν=3 κ=30", "Π: ν=2 κ=20", "Π: ν=1 κ=10"};
    for (size_t k = 0; k < expected.size(); ++k) EXPECT_EQ(rowsText(session.frameSnapshot(k)), expected[k]) << k;
    EXPECT_EQ(rowsText(deepest.snapshot), expected.back());
    EXPECT_THROW(session.frameSnapshot(4), std::out_of_range);
    // The popover's whole value comes from the activation shown, the innermost by default.
    EXPECT_EQ(session.fullValue(u"κ", {}, 1), u"30");
    EXPECT_EQ(session.fullValue(u"κ", {}), u"10");

    // Going on, the chain shortens as the calls return, and each result shows once assigned.
    const PausedEvent back = pauseAt(session, 16, 1);
    EXPECT_EQ(chainText(back.frames), "Παραγοντικό:5 Π:15 Π:15 Π:16");
    EXPECT_EQ(rowsText(back.snapshot), "Π: ν=1 κ=10 →Π=1");
    EXPECT_EQ(rowsText(session.frameSnapshot(2)), "Π: ν=2 κ=20");
    const PausedEvent outer = pauseAt(session, 16, 1);
    EXPECT_EQ(rowsText(outer.snapshot), "Π: ν=2 κ=20 →Π=2");
    EXPECT_EQ(session.fullValue(u"Π", {}), u"2");
}

TEST(CallStack, AFunctionCalledFromAProcedureAndTheProcedureCopyBack) {
    // ΓΛΩΣΣΑ lets a procedure call a function, not the other way round.
    const std::u16string code =
        u"ΠΡΟΓΡΑΜΜΑ Αλυσίδα\n"               // 1
        u"ΜΕΤΑΒΛΗΤΕΣ\n"                      // 2
        u"  ΑΚΕΡΑΙΕΣ: α\n"                   // 3
        u"ΑΡΧΗ\n"                            // 4
        u"  α <- 5\n"                        // 5
        u"  ΚΑΛΕΣΕ Αύξηση(α)\n"              // 6
        u"  α <- α + 1\n"                    // 7
        u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"              // 8
        u"ΔΙΑΔΙΚΑΣΙΑ Αύξηση(ψ)\n"            // 9
        u"ΜΕΤΑΒΛΗΤΕΣ\n"                      // 10
        u"  ΑΚΕΡΑΙΕΣ: ψ\n"                   // 11
        u"ΑΡΧΗ\n"                            // 12
        u"  ψ <- Διπλό(ψ)\n"                 // 13
        u"  ψ <- ψ + 1\n"                    // 14
        u"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"               // 15
        u"ΣΥΝΑΡΤΗΣΗ Διπλό(τ): ΑΚΕΡΑΙΑ\n"     // 16
        u"ΜΕΤΑΒΛΗΤΕΣ\n"                      // 17
        u"  ΑΚΕΡΑΙΕΣ: τ\n"                   // 18
        u"ΑΡΧΗ\n"                            // 19
        u"  Διπλό <- 2 * τ\n"                // 20
        u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";               // 21
    RunSession session = debugRun(code);
    const PausedEvent inner = pauseAt(session, 20, 1);
    EXPECT_EQ(chainText(inner.frames), "Αλυσίδα:6 Αύξηση:13 Διπλό:20");
    EXPECT_EQ(rowsText(session.frameSnapshot(2)), "Διπλό: τ=5");
    EXPECT_EQ(rowsText(session.frameSnapshot(1)), "Αύξηση: ψ=5");
    EXPECT_EQ(rowsText(session.frameSnapshot(0)), "Αλυσίδα: α=5");
    // Copy-in gave the procedure its own ψ; the program's α changes only at the copy-back.
    const PausedEvent last = pauseAt(session, 15, 1);
    EXPECT_EQ(chainText(last.frames), "Αλυσίδα:6 Αύξηση:15");
    EXPECT_EQ(rowsText(session.frameSnapshot(1)), "Αύξηση: ψ=11");
    EXPECT_EQ(rowsText(session.frameSnapshot(0)), "Αλυσίδα: α=5");
    const PausedEvent back = pauseAt(session, 7, 1);
    EXPECT_EQ(chainText(back.frames), "Αλυσίδα:7");
    EXPECT_EQ(rowsText(back.snapshot), "Αλυσίδα: α=11");
}

TEST(CallStack, TheProgramAloneAndNoPause) {
    RunSession session = debugRun(u"Αλγόριθμος Ένα\nα <- 1\nΤέλος Ένα\n", LanguageMode::Pseudo);
    const PausedEvent first = pauseAt(session, 2, 1);
    EXPECT_EQ(chainText(first.frames), "Ένα:2");
    EXPECT_EQ(eventToJson(first).find("\"frames\":[{\"name\":\"Ένα\",\"line\":1}]") != std::string::npos, true)
        << eventToJson(first);
    session.resume(StepMode::Run);
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(session.next()));
    EXPECT_THROW(session.frameSnapshot(0), std::logic_error);
}

}  // namespace
}  // namespace vex
