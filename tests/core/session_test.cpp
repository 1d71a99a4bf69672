// What the command line cannot show: step over, continue to the next breakpoint, breakpoints
// changed during a pause, and a run cut into time slices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session/run_session.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

// One stop of the run as the tests compare it: all three fields take part in equality, so an
// expected list fixes the place, the call level and the reason of every stop. The tests fill it by
// position, so the order of the fields matters.
struct Pause {
    int line;  // 1-based, as in the editor
    // 0 at the program's header line, 1 in the program's own statements, and one more for each
    // active call: a procedure called from the program runs at 2.
    int depth;
    bool breakpoint;
    bool operator==(const Pause& o) const { return line == o.line && depth == o.depth && breakpoint == o.breakpoint; }
};

// Lets gtest print readable pauses when two lists differ, for example (15, 2, bp). It has to stay
// in the namespace of Pause, where argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Pause& p) {
    return os << "(" << p.line << ", " << p.depth << (p.breakpoint ? ", bp" : "") << ")";
}

// How one pause is answered. The constructor is not explicit, so that a test can write {kInto} or
// {kRun, {22, 9}} inside a list of commands.
struct Command {
    Command(StepMode m, std::vector<int> lines = {}) : mode(m), breakpoints(std::move(lines)) {}
    StepMode mode;
    // An empty list means "leave the breakpoints as they are", so a command can replace the set
    // but cannot clear it.
    std::vector<int> breakpoints;  // 1-based; replaces the set before resuming when not empty
};

// Runs the program, answering the n-th pause with commands[n] (step into once they run out),
// and returns the pauses met. The run must end normally.
std::vector<Pause> drive(const std::u16string& code, bool debug, std::vector<int> breakpoints,
                         const std::vector<Command>& commands) {
    RunOptions options;
    options.code = code;
    options.debug = debug;
    for (int line : breakpoints) options.breakpoints.push_back(line - 1);
    RunSession session(options);
    std::vector<Pause> pauses;
    // The bound counts events of every kind, not only pauses, and turns a run that never finishes
    // into a test failure instead of a hang. Events without a branch below, such as written text,
    // are passed over and the loop simply asks for the next one.
    for (int guard = 0; guard < 10000; ++guard) {
        const Event event = session.next();
        if (const auto* e = std::get_if<PausedEvent>(&event)) {
            // Taken before the push, so the first pause is answered by commands[0]. Commands left
            // over when the run ends are not reported.
            const size_t n = pauses.size();
            pauses.push_back({e->line + 1, e->depth, e->breakpoint});
            Command c = n < commands.size() ? commands[n] : Command(StepMode::Into);
            if (!c.breakpoints.empty()) {
                std::vector<int> lines;
                for (int line : c.breakpoints) lines.push_back(line - 1);
                // The new set is handed over while the run is still paused, before resume, so it
                // already governs the stretch up to the next stop.
                session.setBreakpoints(lines);
            }
            session.resume(c.mode);
        } else if (std::holds_alternative<ReadEvent>(event)) {
            // The programs driven here contain no ΔΙΑΒΑΣΕ, and this loop has no answers to give.
            // Returning the pauses met so far lets the test's own comparison show how far the run
            // came.
            ADD_FAILURE() << "unexpected input request";
            return pauses;
        } else if (const auto* e = std::get_if<ErrorEvent>(&event)) {
            ADD_FAILURE() << "run error: " << eventToJson(*e);
            return pauses;
        } else if (std::holds_alternative<DoneEvent>(event)) {
            // The one way out that adds no failure: an error, a read and an exhausted guard each
            // record one before returning.
            return pauses;
        }
    }
    ADD_FAILURE() << "the run did not end";
    return pauses;
}

const std::u16string kCalls =
    u"ΠΡΟΓΡΑΜΜΑ Κλήσεις\n"                 // 1
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                        // 2
    u"  ΑΚΕΡΑΙΕΣ: x\n"                     // 3
    u"ΑΡΧΗ\n"                              // 4
    u"  x <- 1\n"                          // 5
    u"  ΚΑΛΕΣΕ Διπλάσιο(x)\n"              // 6
    u"  x <- Επόμενο(x) + 1\n"             // 7
    u"  ΚΑΛΕΣΕ Διπλάσιο(x)\n"              // 8
    u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"                // 9
    u"\n"                                  // 10
    u"ΔΙΑΔΙΚΑΣΙΑ Διπλάσιο(α)\n"            // 11
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                        // 12
    u"  ΑΚΕΡΑΙΕΣ: α\n"                     // 13
    u"ΑΡΧΗ\n"                              // 14
    u"  α <- 2 * α\n"                      // 15
    u"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"                 // 16
    u"\n"                                  // 17
    u"ΣΥΝΑΡΤΗΣΗ Επόμενο(ν): ΑΚΕΡΑΙΑ\n"     // 18
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                        // 19
    u"  ΑΚΕΡΑΙΕΣ: ν\n"                     // 20
    u"ΑΡΧΗ\n"                              // 21
    u"  Επόμενο <- ν + 1\n"                // 22
    u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";                 // 23

const std::u16string kRecursion =
    u"ΠΡΟΓΡΑΜΜΑ Αναδρομή\n"                // 1
    u"ΑΡΧΗ\n"                              // 2
    u"  ΚΑΛΕΣΕ Μέτρα(2)\n"                 // 3
    u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"                // 4
    u"\n"                                  // 5
    u"ΔΙΑΔΙΚΑΣΙΑ Μέτρα(ν)\n"               // 6
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                        // 7
    u"  ΑΚΕΡΑΙΕΣ: ν\n"                     // 8
    u"ΑΡΧΗ\n"                              // 9
    u"  ΑΝ ν > 0 ΤΟΤΕ\n"                   // 10
    u"    ΚΑΛΕΣΕ Μέτρα(ν - 1)\n"           // 11
    u"  ΑΛΛΙΩΣ\n"                          // 12
    u"    ν <- 0\n"                        // 13
    u"  ΤΕΛΟΣ_ΑΝ\n"                        // 14
    u"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n";                // 15

constexpr StepMode kInto = StepMode::Into, kOver = StepMode::Over, kRun = StepMode::Run;

TEST(Stepping, OverRunsCalledSubprogramsAndLeavesThroughTheCaller) {
    // Over on a ΚΑΛΕΣΕ line skips the procedure; into a function, then over from its body
    // and its end reaches the caller's next statement.
    std::vector<Pause> got = drive(kCalls, true, {}, {{kInto}, {kInto}, {kOver}, {kInto}, {kOver}, {kOver}, {kOver}, {kRun}});
    std::vector<Pause> expected = {{1, 0, false}, {5, 1, false},  {6, 1, false},  {7, 1, false},
                                   {18, 2, false}, {22, 2, false}, {23, 2, false}, {8, 1, false}};
    EXPECT_EQ(got, expected);
}

TEST(Stepping, OverAtTheHeaderStopsOnlyAtBreakpoints) {
    std::vector<Pause> got = drive(kCalls, true, {15}, {{kOver}, {kRun}, {kRun}});
    std::vector<Pause> expected = {{1, 0, false}, {15, 2, true}, {15, 2, true}};
    EXPECT_EQ(got, expected);
}

TEST(Stepping, OverFromABreakpointInsideAProcedureStopsInItThenInTheCaller) {
    std::vector<Pause> got = drive(kCalls, false, {15}, {{kOver}, {kOver}, {kRun}, {kRun}});
    std::vector<Pause> expected = {{15, 2, true}, {16, 2, false}, {7, 1, false}, {15, 2, true}};
    EXPECT_EQ(got, expected);
}

TEST(Stepping, OverARecursiveCallStopsWhenItsLevelIsReachedAgain) {
    std::vector<Pause> got = drive(kRecursion, true, {}, {{kInto}, {kInto}, {kInto}, {kInto}, {kOver}, {kRun}});
    std::vector<Pause> expected = {{1, 0, false}, {3, 1, false}, {6, 2, false}, {10, 2, false}, {11, 2, false},
                                   {14, 2, false}};
    EXPECT_EQ(got, expected);
}

TEST(Stepping, ARunWithoutDebuggingStopsOnlyAtBreakpoints) {
    // Lines 5, 8 and 12 (blank, declaration, ΑΛΛΙΩΣ) hold no pause point.
    std::vector<Pause> got = drive(kRecursion, false, {5, 8, 12, 13}, {{kRun}, {kRun}});
    std::vector<Pause> expected = {{13, 4, true}};
    EXPECT_EQ(got, expected);
}

TEST(Stepping, BreakpointsChangedDuringAPauseApplyFromThen) {
    std::vector<Pause> got = drive(kCalls, false, {15}, {{kRun, {22, 9}}, {kRun}, {kRun}});
    std::vector<Pause> expected = {{15, 2, true}, {22, 2, true}, {9, 1, true}};
    EXPECT_EQ(got, expected);
}

// The argument Α[Φ(1)] is an element whose index is itself a function call. Φ(1) gives 1, so the
// procedure receives Α[1] = 1 and its result 2 has to go back into the same element, which needs
// the index once more. The blocks follow each other without blank lines, so the line numbers
// differ in pattern from those of the programs above.
const std::u16string kCopyBackCall =
    u"ΠΡΟΓΡΑΜΜΑ Επιστροφή\n"                // 1
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                        // 2
    u"  ΑΚΕΡΑΙΕΣ: Α[3]\n"                  // 3
    u"ΑΡΧΗ\n"                              // 4
    u"  Α[1] <- 1\n"                       // 5
    u"  ΚΑΛΕΣΕ Π(Α[Φ(1)])\n"               // 6
    u"  ΓΡΑΨΕ Α[1]\n"                      // 7
    u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"                // 8
    u"ΔΙΑΔΙΚΑΣΙΑ Π(α)\n"                   // 9
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                        // 10
    u"  ΑΚΕΡΑΙΕΣ: α\n"                     // 11
    u"ΑΡΧΗ\n"                              // 12
    u"  α <- α + 1\n"                      // 13
    u"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"                 // 14
    u"ΣΥΝΑΡΤΗΣΗ Φ(κ): ΑΚΕΡΑΙΑ\n"           // 15
    u"ΜΕΤΑΒΛΗΤΕΣ\n"                        // 16
    u"  ΑΚΕΡΑΙΕΣ: κ\n"                     // 17
    u"ΑΡΧΗ\n"                              // 18
    u"  Φ <- κ\n"                          // 19
    u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n";                 // 20

TEST(Stepping, CopyBackBelongsToTheProcedureCall) {
    // Φ(1) runs again for the copy-back's index, one level below the procedure: over from the
    // procedure's end skips it, into stops in it at depth 3.
    EXPECT_EQ(drive(kCopyBackCall, true, {}, {{kInto}, {kInto}, {kInto}, {kInto}, {kInto}, {kInto}, {kInto}, {kInto}, {kOver}, {kRun}}),
              (std::vector<Pause>{{1, 0, false}, {5, 1, false}, {6, 1, false}, {15, 2, false}, {19, 2, false},
                                  {20, 2, false}, {9, 2, false}, {13, 2, false}, {14, 2, false}, {7, 1, false}}));
    // With no commands every pause is answered by a step into.
    const std::vector<Pause> into = drive(kCopyBackCall, true, {}, {});
    const std::vector<Pause> afterEnd(into.begin() + 9, into.end());
    EXPECT_EQ(afterEnd, (std::vector<Pause>{{15, 3, false}, {19, 3, false}, {20, 3, false}, {7, 1, false}, {8, 1, false}}));
}

// All events of a debug run, stepping into every pause and answering reads from `inputs`;
// `budget` cuts the run into slices, which are left out.
std::vector<std::string> transcript(const std::u16string& code, uint64_t budget, std::vector<std::u16string> inputs) {
    RunOptions options;
    options.code = code;
    options.debug = true;
    // Asks for the reports of all conditions, so a run that takes a wrong branch shows it in the
    // transcript even when the written text happens to agree.
    options.conditions = ConditionReports::All;
    RunSession session(options);
    std::vector<std::string> out;
    size_t nextInput = 0;
    // Slices use up this bound too, because the continue below goes through the loop head. That
    // calls for a far larger limit than in drive: with a budget of 1 a run yields many more slices
    // than events.
    for (int guard = 0; guard < 1000000; ++guard) {
        const Event e = session.next(budget);
        // A slice only marks where the run was cut. Keeping it would make every cut run differ
        // from the whole one.
        if (std::holds_alternative<SliceEvent>(e)) continue;
        out.push_back(eventToJson(e));
        // The next action follows from the session's state rather than the event's kind. Finished
        // thus covers both a normal end and an error, and the refusal test below relies on an
        // error simply being the last entry.
        switch (session.state()) {
            case RunState::Paused: session.resume(StepMode::Into); break;
            case RunState::WaitingForInput:
                if (nextInput == inputs.size()) {
                    ADD_FAILURE() << "the run asked for more input";
                    return out;
                }
                session.answer(inputs[nextInput++]);
                break;
            case RunState::Finished: return out;
            case RunState::Running: break;
        }
    }
    ADD_FAILURE() << "the run did not end";
    return out;
}

// Programs with reads, loops of every kind, conditions, calls and recursion.
std::vector<std::u16string> slicedPrograms() {
    // Every program here goes through both slice tests, cut and uncut. A new one must end within
    // the loop bound at a budget of 1 and read at most the four values of kSlicedInputs. In the
    // comparisons, Α holds 1, 2, 3, so Α[ι] lies below, at and above Α[2] as ι goes from 1 to 3.
    // Α[ι + 1 - 1] names the same element as Α[ι], but through a computed index.
    return {
        kCalls,
        kRecursion,
        u"ΠΡΟΓΡΑΜΜΑ Άθροισμα\n"
        u"ΜΕΤΑΒΛΗΤΕΣ\n"
        u"  ΑΚΕΡΑΙΕΣ: ν, ι, σ, Α[5]\n"
        u"ΑΡΧΗ\n"
        u"  ΔΙΑΒΑΣΕ ν\n"
        u"  σ <- 0\n"
        u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ ν\n"
        u"    ΔΙΑΒΑΣΕ Α[ι]\n"
        u"    ΟΣΟ Α[ι] > 0 ΕΠΑΝΑΛΑΒΕ\n"
        u"      σ <- σ + Α[ι] MOD 10\n"
        u"      Α[ι] <- Α[ι] DIV 10\n"
        u"    ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"    σ <- σ - 7\n"
        u"    ΓΡΑΨΕ 'σ = ', σ, ' '\n"
        u"  ΜΕΧΡΙΣ_ΟΤΟΥ σ < 0\n"
        u"  ΓΡΑΨΕ Άθροισμα(ν) DIV σ\n"
        u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
        u"\n"
        u"ΣΥΝΑΡΤΗΣΗ Άθροισμα(κ): ΑΚΕΡΑΙΑ\n"
        u"ΜΕΤΑΒΛΗΤΕΣ\n"
        u"  ΑΚΕΡΑΙΕΣ: κ\n"
        u"ΑΡΧΗ\n"
        u"  ΑΝ κ = 0 ΤΟΤΕ\n"
        u"    Άθροισμα <- 0\n"
        u"  ΑΛΛΙΩΣ\n"
        u"    Άθροισμα <- κ + Άθροισμα(κ - 1)\n"
        u"  ΤΕΛΟΣ_ΑΝ\n"
        u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
        // The six comparisons of a variable or an element with a value below, equal to and
        // above it, jumping and stored: run-mode code chooses their kind at run time.
        u"ΠΡΟΓΡΑΜΜΑ Συγκρίσεις\n"
        u"ΜΕΤΑΒΛΗΤΕΣ\n"
        u"  ΑΚΕΡΑΙΕΣ: ι, Α[3]\n"
        u"  ΛΟΓΙΚΕΣ: λ\n"
        u"ΑΡΧΗ\n"
        u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3\n"
        u"    Α[ι] <- ι\n"
        u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3\n"
        u"    ΑΝ ι = 2 ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ ι, ' ='\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    ΑΝ Α[ι + 1 - 1] = Α[2] ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ 'Α', ι, ' ='\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    λ <- Α[ι] = Α[2]\n"
        u"    ΓΡΑΨΕ λ\n"
        u"    ΑΝ ι <> 2 ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ ι, ' <>'\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    ΑΝ Α[ι + 1 - 1] <> Α[2] ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ 'Α', ι, ' <>'\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    λ <- Α[ι] <> Α[2]\n"
        u"    ΓΡΑΨΕ λ\n"
        u"    ΑΝ ι < 2 ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ ι, ' <'\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    ΑΝ Α[ι + 1 - 1] < Α[2] ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ 'Α', ι, ' <'\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    λ <- Α[ι] < Α[2]\n"
        u"    ΓΡΑΨΕ λ\n"
        u"    ΑΝ ι > 2 ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ ι, ' >'\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    ΑΝ Α[ι + 1 - 1] > Α[2] ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ 'Α', ι, ' >'\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    λ <- Α[ι] > Α[2]\n"
        u"    ΓΡΑΨΕ λ\n"
        u"    ΑΝ ι <= 2 ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ ι, ' <='\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    ΑΝ Α[ι + 1 - 1] <= Α[2] ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ 'Α', ι, ' <='\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    λ <- Α[ι] <= Α[2]\n"
        u"    ΓΡΑΨΕ λ\n"
        u"    ΑΝ ι >= 2 ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ ι, ' >='\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    ΑΝ Α[ι + 1 - 1] >= Α[2] ΤΟΤΕ\n"
        u"      ΓΡΑΨΕ 'Α', ι, ' >='\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"    λ <- Α[ι] >= Α[2]\n"
        u"    ΓΡΑΨΕ λ\n"
        u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
        // Expressions long enough to run without the stack in run-mode code: arithmetic of every
        // kind, elements (some at an index plus a constant), conditions, a widened store, a call
        // with computed arguments.
        u"ΠΡΟΓΡΑΜΜΑ Εκφράσεις\n"
        u"ΜΕΤΑΒΛΗΤΕΣ\n"
        u"  ΑΚΕΡΑΙΕΣ: ι, κ, α, β, Π[3, 3]\n"
        u"  ΠΡΑΓΜΑΤΙΚΕΣ: χ, Τ[3]\n"
        u"  ΛΟΓΙΚΕΣ: λ\n"
        u"  ΧΑΡΑΚΤΗΡΕΣ: ο\n"
        u"ΑΡΧΗ\n"
        u"  α <- 7\n"
        u"  β <- -3\n"
        u"  ο <- 'ένα'\n"
        u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3\n"
        u"    Τ[ι] <- ι / 4\n"
        u"    ΓΙΑ κ ΑΠΟ 1 ΜΕΧΡΙ 3\n"
        u"      Π[ι, κ] <- (ι * 3 + κ) MOD 5 - (α DIV β) * 2\n"
        u"    ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  ΓΙΑ ι ΑΠΟ 3 ΜΕΧΡΙ 2 ΜΕ_ΒΗΜΑ -1\n"
        u"    ΑΝ Τ[ι - 1] < Τ[ι] ΤΟΤΕ\n"
        u"      χ <- Τ[ι - 1]\n"
        u"      Τ[ι - 1] <- Τ[ι]\n"
        u"      Τ[ι] <- χ + Τ[ι + 1 - 1]\n"
        u"    ΤΕΛΟΣ_ΑΝ\n"
        u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  ΓΡΑΨΕ Τ[1], Τ[2], Τ[3]\n"
        u"  χ <- 0\n"
        u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3\n"
        u"    ΓΙΑ κ ΑΠΟ 1 ΜΕΧΡΙ 3\n"
        u"      χ <- χ + Π[ι, κ] * Π[κ, ι] - Τ[κ] / 2\n"
        u"      λ <- (Π[ι, κ] + α) * 2 > (β - Π[κ, ι]) * 3 ΚΑΙ ΟΧΙ (ο = 'δύο')\n"
        u"      ΑΝ (Π[ι, κ] - α) * (β + 1) <= -(χ * 2) + ι * 40 ΤΟΤΕ\n"
        u"        ΓΡΑΨΕ ι, κ, χ, λ, Πράξη(α * 2 + β, Π[ι, κ] - 1)\n"
        u"      ΑΛΛΙΩΣ\n"
        u"        α <- -(α MOD 4 + Π[κ, ι] * 3) + ι\n"
        u"      ΤΕΛΟΣ_ΑΝ\n"
        u"    ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  ΓΡΑΨΕ χ, α, λ\n"
        u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
        u"\n"
        u"ΣΥΝΑΡΤΗΣΗ Πράξη(μ, ν): ΠΡΑΓΜΑΤΙΚΗ\n"
        u"ΜΕΤΑΒΛΗΤΕΣ\n"
        u"  ΑΚΕΡΑΙΕΣ: μ, ν\n"
        u"ΑΡΧΗ\n"
        u"  Πράξη <- (μ * ν + μ - ν) / (ν * ν + 1)\n"
        u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
        // Whole constants that run-mode code carries in its instructions, on either side of + and
        // *, dividing negative numbers and a negative zero, with integers and reals.
        u"ΠΡΟΓΡΑΜΜΑ Ακέραιοι\n"
        u"ΜΕΤΑΒΛΗΤΕΣ\n"
        u"  ΑΚΕΡΑΙΕΣ: ι, α, β\n"
        u"  ΠΡΑΓΜΑΤΙΚΕΣ: χ, Ρ[2]\n"
        u"ΑΡΧΗ\n"
        u"  α <- 0\n"
        u"  Ρ[1] <- α\n"
        u"  ΓΙΑ ι ΑΠΟ -7 ΜΕΧΡΙ 7 ΜΕ_ΒΗΜΑ 3\n"
        u"    β <- -ι\n"
        u"    α <- (α + ι * 3) MOD 7 + 2 * ι - 1\n"
        u"    χ <- ι / 2\n"
        u"    ΓΡΑΨΕ ι MOD 4, ' ', ι DIV 4, ' ', β MOD 3, ' ', β DIV 3, ' ', β DIV -3, ' ', 5 - ι\n"
        u"    ΓΡΑΨΕ 3 * ι + 1, ' ', (χ + 1) * 2 - 1, ' ', 1 + χ * 3, ' ', α\n"
        u"    χ <- ι * 2 + 1\n"
        u"    Ρ[2] <- ι * 2 + 1\n"
        u"    Ρ[ι MOD 2 + 1] <- Ρ[2] - 1\n"
        u"    ΓΡΑΨΕ χ / 4, ' ', Ρ[2], ' ', Ρ[1]\n"
        u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  β <- 0\n"
        u"  β <- -β\n"
        u"  ΓΡΑΨΕ β DIV 5, ' ', β MOD 5, ' ', (β * 1) DIV 3, ' ', α\n"
        u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
    };
}

// Used up by the summing program alone. 3 is the count ν; the digits of 123, 45 and 6 then add up
// to 6 + 9 + 6 = 21. Taking away 7 until the sum is negative writes 14, 7, 0 and -7, so its final
// loop runs four times.
const std::vector<std::u16string> kSlicedInputs = {u"3", u"123", u"45", u"6"};

// The uncut run, with budget 0, is the reference. Both sides step into every pause, so the pauses
// are compared along with the output and the conditions. A budget of 3 puts the cuts at other
// places in the loops than a budget of 1.
TEST(Slices, ARunCutAfterEveryJumpAndCallMeetsTheSameEvents) {
    for (const std::u16string& code : slicedPrograms()) {
        std::vector<std::string> whole = transcript(code, 0, kSlicedInputs);
        // Two empty transcripts would compare equal, so the reference must first be shown to hold
        // something.
        ASSERT_FALSE(whole.empty());
        EXPECT_EQ(transcript(code, 1, kSlicedInputs), whole);
        EXPECT_EQ(transcript(code, 3, kSlicedInputs), whole);
    }
}

// The events of a run without stepping, answering reads from `inputs`. Such a run executes the
// machine's run-mode code, where pairs of instructions are fused; with `swap`, every slice ends
// by setting the breakpoints, which sends the run to the full code and back to a fresh run-mode
// code at the same place.
std::vector<std::string> plainTranscript(const std::u16string& code, uint64_t budget,
                                         const std::vector<std::u16string>& inputs, bool swap) {
    RunOptions options;
    options.code = code;
    options.conditions = ConditionReports::All;
    RunSession session(options);
    std::vector<std::string> out;
    size_t nextInput = 0;
    for (int guard = 0; guard < 1000000; ++guard) {
        const Event e = session.next(budget);
        if (std::holds_alternative<SliceEvent>(e)) {
            // The set is empty before and after, so no stop is added or removed; what counts is
            // the call itself in the middle of a run. It happens only at slices, so `swap` has an
            // effect only together with a budget that cuts the run.
            if (swap) session.setBreakpoints({});
            continue;
        }
        out.push_back(eventToJson(e));
        if (session.state() == RunState::WaitingForInput) {
            if (nextInput == inputs.size()) {
                ADD_FAILURE() << "the run asked for more input";
                return out;
            }
            // The answer is given before the next call of next, and it ends the wait for input.
            // Other events need no reply, and the loop just goes on.
            session.answer(inputs[nextInput++]);
        }
        if (session.state() == RunState::Finished) return out;
    }
    ADD_FAILURE() << "the run did not end";
    return out;
}

// The events of a run stepped into at every pause, without its pauses: what a run without
// stepping must meet.
std::vector<std::string> steppedWithoutPauses(const std::u16string& code, const std::vector<std::u16string>& inputs) {
    std::vector<std::string> out;
    // A pause is recognised by the quoted word in its JSON. The temporary vector lives until the
    // loop ends, so its strings can be moved out instead of copied.
    for (std::string& e : transcript(code, 0, inputs))
        if (e.find("\"paused\"") == std::string::npos) out.push_back(std::move(e));
    return out;
}

// The stepped run is the reference for the run-mode code: both must write, read and report
// conditions identically. A difference at budget 0 points to the run-mode code itself, one that
// appears only with a budget to resuming after a cut, and one only with `swap` to the change
// between the two codes.
TEST(Slices, ARunWithoutSteppingMeetsTheEventsOfTheSteppedRun) {
    for (const std::u16string& code : slicedPrograms()) {
        const std::vector<std::string> stepped = steppedWithoutPauses(code, kSlicedInputs);
        ASSERT_FALSE(stepped.empty());
        EXPECT_EQ(plainTranscript(code, 0, kSlicedInputs, false), stepped);
        for (uint64_t budget : {1, 2, 3}) {
            SCOPED_TRACE(budget);
            EXPECT_EQ(plainTranscript(code, budget, kSlicedInputs, false), stepped);
            EXPECT_EQ(plainTranscript(code, budget, kSlicedInputs, true), stepped);
        }
    }
}

// Refusals inside expressions that run-mode code evaluates without the stack: each must be the
// one the statement meets first when evaluated in order, as the stepped run reports it.
TEST(Slices, ARunWithoutSteppingRefusesAsTheSteppedRun) {
    const std::u16string head =
        u"ΠΡΟΓΡΑΜΜΑ Σφάλμα\n"
        u"ΜΕΤΑΒΛΗΤΕΣ\n"
        u"  ΑΚΕΡΑΙΕΣ: ι, α, β, Π[3, 3], Σ[3]\n"
        u"  ΠΡΑΓΜΑΤΙΚΕΣ: χ\n"
        u"ΑΡΧΗ\n"
        u"  ι <- 2\n"
        u"  Π[1, 1] <- 1\n";
    // With ι = 2, the index ι + 2 is 4, above the bound of 3, ι - 2 is 0, below the first element,
    // and as a divisor ι - 2 is zero. Some bodies hold two possible refusals, such as an
    // unassigned α beside Π[3, 3], and so test which comes first. The two ΟΣΟ bodies never change
    // ι, so only a number grown too large ends them: χ goes 10, 120, 14640, and α goes 10,
    // 10000001, 10000001000001.
    const std::vector<std::u16string> bodies = {
        // β is read before the unassigned element, which the machine meets first without the stack
        u"  α <- β + Π[ι, ι] * Π[ι, 1] - 1\n",
        u"  α <- Π[1, 1] * 2 + Π[ι + 2, 1] * 3\n",
        u"  α <- Π[1, 1] * 2 + Π[1, ι + 2] * 3\n",
        u"  α <- (Π[1, 1] + 2) * 3 DIV (ι - 2) + Π[1, 1] * 4\n",
        u"  α <- (Π[1, 1] + 2) * 3 MOD (ι - 2) + Π[1, 1] * 4\n",
        u"  χ <- (Π[1, 1] + 2) * 3 / (ι - 2) + Π[1, 1] * 4\n",
        u"  Π[ι + 2, ι] <- α * 2 + Π[1, 1] * 3\n",
        u"  Π[ι, ι] <- Π[1, 1] * 2 + β * 3\n",
        u"  ΑΝ (α + Π[3, 3]) * 2 > Π[1, 1] - 1 ΤΟΤΕ\n    ι <- 1\n  ΤΕΛΟΣ_ΑΝ\n",
        u"  ΑΝ (Π[1, 1] + Π[3, 3]) * 2 > α - 1 ΤΟΤΕ\n    ι <- 1\n  ΤΕΛΟΣ_ΑΝ\n",
        u"  Σ[1] <- 5\n  α <- Σ[ι - 1] * 2 + Σ[ι + 2]\n",
        u"  Σ[1] <- 5\n  Σ[ι - 2] <- Σ[ι - 1]\n",
        u"  ΑΝ Σ[ι - 1] > Σ[ι] ΤΟΤΕ\n    ι <- 1\n  ΤΕΛΟΣ_ΑΝ\n",
        u"  χ <- 10\n  ΟΣΟ ι > 0 ΕΠΑΝΑΛΑΒΕ\n    χ <- χ * χ * Π[1, 1] + χ * 2\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n",
        u"  α <- 10\n  ΟΣΟ ι > 0 ΕΠΑΝΑΛΑΒΕ\n    α <- α * 1000000 + 1\n  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n",
        u"  α <- (β + 1) MOD 7 - 1\n",
        u"  Σ[1] <- 5\n  Σ[ι + 2] <- Σ[1] * ι + 1\n",
    };
    for (const std::u16string& body : bodies) {
        const std::u16string code = head + body + u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
        // The bodies differ only in their text, so a failure has to name the one it belongs to.
        SCOPED_TRACE(utf16ToUtf8(body));
        const std::vector<std::string> stepped = steppedWithoutPauses(code, {});
        ASSERT_FALSE(stepped.empty());
        // Without this check, a body that was no longer refused would compare two runs that end
        // normally, and the test would pass while testing no refusal.
        EXPECT_NE(stepped.back().find("\"error\""), std::string::npos) << stepped.back();
        // Compares the whole list and not just the last entry, so the conditions reported before
        // the refusal must agree as well.
        EXPECT_EQ(plainTranscript(code, 0, {}, false), stepped);
    }
}

}  // namespace
}  // namespace vex
