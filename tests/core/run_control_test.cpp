// A run that never ends is driven in slices and can be abandoned at any point; the session
// answers input and breakpoint changes between slices.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "session/run_session.hpp"

namespace vex {
namespace {

// Only the code and the condition reporting are set, so every other option keeps its default.
// Latest is what lets the endless loop report a single condition per slice instead of one for each
// pass.
RunOptions glossa(std::u16string code) {
    RunOptions o;
    o.code = std::move(code);
    o.conditions = ConditionReports::Latest;
    return o;
}

const char16_t* kEndless =
    u"ΠΡΟΓΡΑΜΜΑ Ατέρμονο\n"
    u"ΜΕΤΑΒΛΗΤΕΣ\n"
    u"  ΑΚΕΡΑΙΕΣ: ι\n"
    u"ΑΡΧΗ\n"
    u"  ι <- 0\n"
    u"  ΟΣΟ ι >= 0 ΕΠΑΝΑΛΑΒΕ\n"
    u"    ι <- (ι + 1) MOD 10\n"
    u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
    u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";

TEST(RunControl, EndlessLoopYieldsSlicesWithTheLatestConditionAndCanBeAbandoned) {
    RunSession session(glossa(kEndless));
    int slices = 0, conditions = 0;
    // Each slice takes two calls, one that returns the condition and one that returns the slice,
    // so 200 calls give 100 of each. The state must stay Running through both.
    for (int i = 0; i < 200; ++i) {
        Event e = session.next(1000);
        ASSERT_EQ(session.state(), RunState::Running);
        if (std::holds_alternative<SliceEvent>(e)) ++slices;
        if (const auto* c = std::get_if<ConditionEvent>(&e)) {
            ++conditions;
            EXPECT_EQ(c->line, 5);
            EXPECT_TRUE(c->value);
        }
    }
    // Every slice is preceded by the one condition that was current when it ended.
    EXPECT_EQ(slices, 100);
    // The session is destroyed here while still Running, which is how a run is abandoned.
    EXPECT_EQ(conditions, 100);
}

TEST(RunControl, BreakpointSetWhileRunningStopsTheNextPassAndResumeGoesOn) {
    RunSession session(glossa(kEndless));
    // Condition events come back first, so this waits for a real slice end before the breakpoints
    // change in the middle of the run.
    while (!std::holds_alternative<SliceEvent>(session.next(100))) {
    }
    session.setBreakpoints({6});
    Event e;
    // Slices and conditions may still arrive before the loop body is reached again. The program
    // never ends, so only the new breakpoint can end this wait.
    do e = session.next(100);
    while (!std::holds_alternative<PausedEvent>(e));
    const auto& pause = std::get<PausedEvent>(e);
    EXPECT_EQ(pause.line, 6);
    EXPECT_TRUE(pause.breakpoint);
    EXPECT_EQ(pause.depth, 1);
    // A paused run stays paused, and says so, until it is resumed.
    EXPECT_EQ(session.state(), RunState::Paused);
    // Calling next() on a paused run yields an empty slice, not an error, and leaves the pause in
    // place.
    EXPECT_TRUE(std::holds_alternative<SliceEvent>(session.next(100)));
    session.setBreakpoints({});
    session.resume(StepMode::Run);
    for (int i = 0; i < 5; ++i) {
        EXPECT_FALSE(std::holds_alternative<PausedEvent>(session.next(100)));
        EXPECT_EQ(session.state(), RunState::Running);
    }
}

TEST(RunControl, StateFollowsInputRequestsAndAnAnswerWithoutOneIsRefused) {
    RunSession session(glossa(u"ΠΡΟΓΡΑΜΜΑ Ε\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α\nΑΡΧΗ\n  ΔΙΑΒΑΣΕ α\n  ΓΡΑΨΕ α * 2\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"));
    // No read has been requested yet, so there is nothing to answer.
    EXPECT_THROW(session.answer(u"1"), std::logic_error);
    const Event read = session.next();
    ASSERT_TRUE(std::holds_alternative<ReadEvent>(read));
    EXPECT_EQ(std::get<ReadEvent>(read).line, 4);
    EXPECT_EQ(session.state(), RunState::WaitingForInput);
    EXPECT_TRUE(std::holds_alternative<SliceEvent>(session.next()));  // nothing happens meanwhile
    session.answer(u"21");
    // The first answer used up the request, so a second is refused at once, even though next() has
    // not run since. The state is already Running for the same reason.
    EXPECT_THROW(session.answer(u"22"), std::logic_error);
    EXPECT_EQ(session.state(), RunState::Running);
    const Event write = session.next();
    ASSERT_TRUE(std::holds_alternative<WriteEvent>(write));
    EXPECT_EQ(std::get<WriteEvent>(write).text, u"42");
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(session.next()));
    EXPECT_EQ(session.state(), RunState::Finished);
}

TEST(RunControl, InvalidDecimalsAreRefusedBeforeTheCodeIsRead) {
    // The code would not parse, so getting the message about decimals proves that the options are
    // checked first. The constructor does not report the fault: the session is Running until
    // next() delivers the error and finishes it.
    for (int decimals : {-2, 16}) {
        RunOptions o = glossa(u"not a program");
        o.decimals = decimals;
        RunSession session(o);
        EXPECT_EQ(session.state(), RunState::Running);
        const Event e = session.next();
        ASSERT_TRUE(std::holds_alternative<ErrorEvent>(e));
        EXPECT_EQ(std::get<ErrorEvent>(e).message, u"Τα δεκαδικά πρέπει να είναι από 0 έως 15 ή Αυτόματα.");
        // The fault lies in the options, so there is no place in the code to point at.
        EXPECT_FALSE(std::get<ErrorEvent>(e).at.has_value());
        EXPECT_EQ(session.state(), RunState::Finished);
    }
}

// The written text of a run that draws random numbers, also in constant folding.
std::u16string randomOutput(std::optional<uint64_t> seed) {
    // ν is a constant, so its draw belongs to constant folding and repeats on all five lines,
    // while the other two values are drawn anew on each pass. The seed therefore has to govern
    // both kinds of draw.
    RunOptions o = glossa(
        u"ΠΡΟΓΡΑΜΜΑ Ζάρια\nΣΤΑΘΕΡΕΣ\n  ν = Τ_Α(1, 1000000)\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: ι\nΑΡΧΗ\n"
        u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 5\n    ΓΡΑΨΕ ν, Τ_Α(1, 6), Τ_Π(0, 1)\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n");
    o.seed = seed;
    RunSession session(o);
    std::u16string out;
    for (;;) {
        const Event e = session.next();
        if (const auto* w = std::get_if<WriteEvent>(&e)) out += w->text + u"\n";
        if (std::holds_alternative<ErrorEvent>(e)) return u"error";
        if (std::holds_alternative<DoneEvent>(e)) return out;
    }
}

TEST(RunControl, ASeedMakesTheDrawsReproducible) {
    // Two failing runs would both return "error" and pass here, but they would then fail the
    // inequality checks that follow.
    EXPECT_EQ(randomOutput(12345), randomOutput(12345));
    EXPECT_NE(randomOutput(12345), randomOutput(54321));
    EXPECT_NE(randomOutput(std::nullopt), randomOutput(std::nullopt));
}

TEST(RunControl, AnEmptyResultsSectionReportsNothing) {
    RunOptions o;
    o.mode = LanguageMode::Pseudo;
    o.code = u"Αλγόριθμος Κενό\nα ← 1\nΑποτελέσματα // //\nΤέλος\n";
    o.conditions = ConditionReports::All;
    RunSession session(o);
    // A write would arrive ahead of the end, so Done as the very first event shows that the empty
    // list printed nothing, not even a blank line.
    const Event e = session.next();
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(e)) << eventToJson(e);
}

}  // namespace
}  // namespace vex
