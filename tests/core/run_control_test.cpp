// A run that never ends is driven in slices and can be abandoned at any point; the session
// answers input and breakpoint changes between slices.
#include <gtest/gtest.h>

#include "session/run_session.hpp"

namespace vex {
namespace {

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
    for (int i = 0; i < 200; ++i) {
        Event e = session.next(1000);
        ASSERT_NE(e.type, EventType::Done);
        ASSERT_NE(e.type, EventType::Error) << std::string(e.message.begin(), e.message.end());
        if (e.type == EventType::Slice) ++slices;
        if (e.type == EventType::Condition) {
            ++conditions;
            EXPECT_EQ(e.line, 5);
            EXPECT_EQ(e.value, u"ΑΛΗΘΗΣ");
        }
    }
    // Every slice is preceded by the one condition that was current when it ended.
    EXPECT_EQ(slices, 100);
    EXPECT_EQ(conditions, 100);
}

TEST(RunControl, BreakpointSetWhileRunningStopsTheNextPassAndResumeGoesOn) {
    RunSession session(glossa(kEndless));
    while (session.next(100).type != EventType::Slice) {
    }
    session.setBreakpoints({6});
    Event e;
    do e = session.next(100);
    while (e.type != EventType::Paused);
    EXPECT_EQ(e.line, 6);
    EXPECT_TRUE(e.breakpoint);
    EXPECT_EQ(e.depth, 1);
    // Paused runs stay paused until resumed, whatever the caller asks.
    EXPECT_EQ(session.next(100).type, EventType::Slice);
    session.setBreakpoints({});
    session.resume(StepMode::Run, e.depth);
    for (int i = 0; i < 5; ++i) {
        Event next = session.next(100);
        EXPECT_NE(next.type, EventType::Paused);
    }
}

}  // namespace
}  // namespace vex
