// What a run holds of text: pauses show long texts shortened and give the whole one on demand,
// and the texts a run reads are bounded, line by line and in all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/machine.hpp"
#include "session/run_session.hpp"
#include "values/arith.hpp"

namespace vex {
namespace {

// Runs until the first pause, error or end; answers every READ with `answer(n)` (n from 0).
template <class Answer>
Event runUntilStop(RunSession& session, Answer answer, int* reads = nullptr) {
    int n = 0;
    for (;;) {
        Event event = session.next();
        if (std::holds_alternative<ReadEvent>(event)) {
            session.answer(answer(n++));
            continue;
        }
        if (std::holds_alternative<PausedEvent>(event) || std::holds_alternative<ErrorEvent>(event) ||
            std::holds_alternative<DoneEvent>(event)) {
            if (reads) *reads = n;
            return event;
        }
    }
}

RunSession session(const std::u16string& code, std::vector<int> breakpoints = {}) {
    RunOptions options;
    options.code = code;
    options.breakpoints = std::move(breakpoints);
    options.arrayChanges = true;
    return RunSession(options);
}

const std::u16string kLongTexts =
    u"ΠΡΟΓΡΑΜΜΑ Κείμενα\n"                  // 1
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                         // 2
    u"  ΧΑΡΑΚΤΗΡΕΣ: κ, Π[3], Μ[2, 2]\n"     // 3
    u"  ΑΚΕΡΑΙΕΣ: ν\n"                      // 4
    u"ΑΡΧΗ\n"                               // 5
    u"  ΔΙΑΒΑΣΕ κ, Π[2], Μ[2, 1]\n"         // 6
    u"  ν <- 5\n"                           // 7
    u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";                // 8

TEST(PausedValues, LongTextsAreShortenedAndFetchedWhole) {
    // Letters up to the cut and a character beyond the basic plane across it, which it must not split.
    const std::u16string pair = std::u16string(kShownTextLength - 1, u'α') + u"😀" + std::u16string(300, u'β');
    const std::u16string exact = std::u16string(kShownTextLength, u'γ');
    const std::u16string longer = std::u16string(5000, u'δ');
    const std::vector<std::u16string> answers = {pair, exact, longer};
    RunSession run = session(kLongTexts, {6});  // the pause after the READ, at line 7
    ASSERT_FALSE(run.fullValue(u"κ", {}).has_value()) << "not paused yet";
    Event event = runUntilStop(run, [&](int n) { return answers[static_cast<size_t>(n)]; });
    const auto* paused = std::get_if<PausedEvent>(&event);
    ASSERT_NE(paused, nullptr) << eventToJson(event);
    const std::vector<SnapshotRow>& rows = paused->snapshot.rows;
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].value, std::u16string(kShownTextLength - 1, u'α') + u"…");
    ASSERT_EQ(rows[1].values.size(), 1u);
    EXPECT_EQ(rows[1].values[0].value, exact);
    ASSERT_EQ(rows[2].values.size(), 1u);
    EXPECT_EQ(rows[2].values[0].value, std::u16string(kShownTextLength, u'δ') + u"…");

    struct Ask {
        std::u16string name;
        std::vector<int64_t> indices;
        std::optional<std::u16string> whole;
    };
    const std::vector<Ask> asks = {
        {u"κ", {}, pair},
        {u"Π", {2}, exact},
        {u"Μ", {2, 1}, longer},
        {u"Π", {1}, std::nullopt},     // never assigned
        {u"Π", {4}, std::nullopt},     // past the end
        {u"Π", {0}, std::nullopt},
        {u"Μ", {2}, std::nullopt},     // too few indices
        {u"κ", {1}, std::nullopt},     // a scalar has none
        {u"ν", {}, std::nullopt},      // not assigned yet
        {u"λ", {}, std::nullopt},      // no such name
    };
    for (size_t i = 0; i < asks.size(); ++i) EXPECT_EQ(run.fullValue(asks[i].name, asks[i].indices), asks[i].whole) << "ask " << i;
    run.resume(StepMode::Run);
    EXPECT_FALSE(run.fullValue(u"κ", {}).has_value()) << "no longer paused";
}

const std::u16string kReadInto =
    u"ΠΡΟΓΡΑΜΜΑ Ανάγνωση\n"                // 1
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                        // 2
    u"  ΧΑΡΑΚΤΗΡΕΣ: κ, Π[100]\n"           // 3
    u"  ΑΚΕΡΑΙΕΣ: ι\n"                     // 4
    u"ΑΡΧΗ\n"                              // 5
    u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 100\n"           // 6
    u"    ΔΙΑΒΑΣΕ TARGET\n"                // 7
    u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"                // 8
    u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";               // 9

std::u16string reading(const std::u16string& target) {
    std::u16string code = kReadInto;
    code.replace(code.find(u"TARGET"), 6, target);
    return code;
}

std::u16string message(const Event& event) {
    const auto* e = std::get_if<ErrorEvent>(&event);
    return e ? e->message + u" @" + std::u16string(1, static_cast<char16_t>(u'0' + (e->at ? e->at->line + 1 : 0)))
             : u"(no error)";
}

TEST(RunText, TheTextsARunHoldsAreBounded) {
    const std::u16string line(kMaxInputLine, u'x');
    const std::u16string over = u"Τα κείμενα που διάβασε το πρόγραμμα ξεπέρασαν το όριο μνήμης των 16777216 χαρακτήρων. @7";

    // Kept in the array's cells, the texts cross the bound at the read that would pass it.
    RunSession kept = session(reading(u"Π[ι]"));
    int reads = 0;
    EXPECT_EQ(message(runUntilStop(kept, [&](int) { return line; }, &reads)), over);
    EXPECT_EQ(static_cast<uint64_t>(reads), kMaxRunText / StringObject::charge(kMaxInputLine) + 1);

    // Read again and again into one variable, each text gives its place back.
    RunSession replaced = session(reading(u"κ"));
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(runUntilStop(replaced, [&](int) { return line; })));
}

TEST(RunText, AnInputLineLongerThanTheLimitEndsTheRun) {
    RunSession atLimit = session(reading(u"κ"));
    EXPECT_TRUE(std::holds_alternative<DoneEvent>(
        runUntilStop(atLimit, [](int) { return std::u16string(kMaxInputLine, u'x'); })));

    RunSession past = session(reading(u"κ"));
    EXPECT_EQ(message(runUntilStop(past, [](int) { return std::u16string(kMaxInputLine + 1, u'x'); })),
              u"Η γραμμή εισόδου ξεπερνά τους 1048576 χαρακτήρες. @7");
}

}  // namespace
}  // namespace vex
