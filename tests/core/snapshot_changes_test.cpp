// A run that reports only the changed array elements must let its driver rebuild, at every pause,
// exactly the snapshot a run listing every element shows.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "session/run_session.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

using Cells = std::map<std::vector<long long>, std::u16string>;

// One recorded pause. Both counters are filled before the snapshot is moved in, because Rebuilder
// later empties the very lists they are counted from.
struct Step {
    Snapshot snapshot;
    size_t listedElements = 0;  // elements the pause carried
    // True when at least one row of the pause carries only its changes, not when every row does.
    bool changesOnly = false;
};

// Steps into every pause point and records the pauses.
std::vector<Step> stepThrough(const std::u16string& code, LanguageMode mode, bool arrayChanges) {
    RunOptions options;
    options.code = code;
    options.mode = mode;
    options.debug = true;
    options.arrayChanges = arrayChanges;
    RunSession session(options);
    std::vector<Step> steps;
    // The bound turns a run that never finishes into a test failure instead of a hang. It counts
    // events of every kind, reads included, not just pauses.
    for (int guard = 0; guard < 100000; ++guard) {
        Event event = session.next();
        if (auto* e = std::get_if<PausedEvent>(&event)) {
            Step step;
            // Sums over all rows, with removals counted as well, so an element costs one whether
            // it was stored or dropped. This has to come before the move below takes the rows
            // away.
            for (const SnapshotRow& row : e->snapshot.rows) {
                step.listedElements += row.values.size() + row.removed.size();
                step.changesOnly |= row.changesOnly;
            }
            step.snapshot = std::move(e->snapshot);
            steps.push_back(std::move(step));
            session.resume(StepMode::Into);
        } else if (std::holds_alternative<DoneEvent>(event)) {
            return steps;
        } else if (auto* e = std::get_if<ErrorEvent>(&event)) {
            // ADD_FAILURE records the failure and carries on, which this function needs: ASSERT_*
            // and FAIL return without a value and would not compile here. The caller then gets the
            // pauses recorded so far.
            ADD_FAILURE() << "run error: " << utf16ToUtf8(e->message);
            return steps;
        } else if (std::holds_alternative<ReadEvent>(event)) {
            session.answer(u"7");
        }
    }
    ADD_FAILURE() << "the run did not end";
    return steps;
}

// What a driver keeps: the elements of each row it was sent, by scope and position.
class Rebuilder {
public:
    // Rewrites the snapshot in place into its full form. Pauses must be applied in run order and
    // none skipped, since a row with only changes makes sense only on top of what earlier pauses
    // left in kept_.
    void apply(Snapshot& s) {
        for (size_t i = 0; i < s.rows.size(); ++i) {
            SnapshotRow& row = s.rows[i];
            if (!row.array) continue;
            // The first sight of a scope and position creates an empty set of cells here.
            Cells& cells = kept_[{s.scope, i}];
            // A full row replaces what was kept, so elements it does not list disappear. The order
            // matters: clear, then erase, then store, so an index that is both removed and listed
            // ends with its new value.
            if (!row.changesOnly) cells.clear();
            for (const auto& removed : row.removed) cells.erase(removed);
            for (const auto& e : row.values) cells[e.indices] = e.value;
            row.values.clear();
            // The map yields index vectors in ascending order, for example 1,4 before 3,1,
            // whatever order the stores came in. The full run has to list its elements in that
            // order too, because the comparison is textual.
            for (const auto& [at, text] : cells) row.values.push_back({at, text});
            row.changesOnly = false;
            row.removed.clear();
        }
    }

private:
    std::map<std::pair<int, size_t>, Cells> kept_;
};

// Flattens a snapshot to one line so that a mismatch prints readably. An array row Β holding only
// -3 at 1,4 becomes "Β=[1,4,-3;]". The scope, changesOnly and removed are left out and so are not
// compared.
std::string describe(const Snapshot& s) {
    std::string out = utf16ToUtf8(s.name) + ":";
    for (const SnapshotRow& row : s.rows) {
        out += " " + utf16ToUtf8(row.name) + "=";
        if (!row.array) {
            out += utf16ToUtf8(row.value);
            continue;
        }
        out += "[";
        for (const auto& e : row.values) {
            for (long long i : e.indices) out += std::to_string(i) + ",";
            out += utf16ToUtf8(e.value) + ";";
        }
        out += "]";
    }
    return out;
}

// Returns void because the ASSERT_* macros need it. A failed assertion leaves this function only,
// so the caller goes on with its next program.
void expectSameSnapshots(const std::u16string& code, LanguageMode mode) {
    std::vector<Step> whole = stepThrough(code, mode, false);
    std::vector<Step> changes = stepThrough(code, mode, true);
    // The loop indexes both lists with one counter, so their lengths must agree first. An empty
    // list would let the loop pass without comparing anything.
    ASSERT_EQ(whole.size(), changes.size());
    ASSERT_FALSE(whole.empty());
    Rebuilder rebuilder;
    for (size_t n = 0; n < whole.size(); ++n) {
        rebuilder.apply(changes[n].snapshot);
        ASSERT_EQ(describe(changes[n].snapshot), describe(whole[n].snapshot)) << "pause " << n;
    }
}

TEST(SnapshotChanges, RebuiltSnapshotsMatchFullOnes) {
    struct Case {
        const char* name;
        LanguageMode mode;
        std::u16string code;
    };
    // In the first program the loop stores Α[6]=36, Α[4]=16 and Α[2]=4, so elements appear from
    // the highest index down. The next two stores repeat values already held, which checks a store
    // that changes nothing.
    const Case cases[] = {
        {"one and two dimensions, texts and booleans", LanguageMode::Glossa,
         u"ΠΡΟΓΡΑΜΜΑ Π\n"
         u"ΜΕΤΑΒΛΗΤΕΣ\n"
         u"  ΑΚΕΡΑΙΕΣ: ι, κ, Α[6], Β[3, 4]\n"
         u"  ΧΑΡΑΚΤΗΡΕΣ: Λέξεις[3]\n"
         u"  ΛΟΓΙΚΕΣ: Σημαίες[2]\n"
         u"ΑΡΧΗ\n"
         u"  ΓΙΑ ι ΑΠΟ 6 ΜΕΧΡΙ 1 ΜΕ_ΒΗΜΑ -2\n"
         u"    Α[ι] <- ι * ι\n"
         u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
         u"  Α[2] <- 4\n"
         u"  Α[6] <- 36\n"
         u"  Α[6] <- 0 * (-1)\n"
         u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3\n"
         u"    ΓΙΑ κ ΑΠΟ 4 ΜΕΧΡΙ 1 ΜΕ_ΒΗΜΑ -3\n"
         u"      Β[ι, κ] <- ι - κ\n"
         u"    ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
         u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
         u"  Λέξεις[2] <- 'α'\n"
         u"  Λέξεις[2] <- 'α'\n"
         u"  Λέξεις[1] <- Λέξεις[2]\n"
         u"  Λέξεις[2] <- 'β'\n"
         u"  Σημαίες[1] <- Α[2] > 0\n"
         u"  Σημαίες[1] <- ΟΧΙ Σημαίες[1]\n"
         u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"},
        // Each activation has its own local array: a later call starts empty again, so the
        // driver must drop what the earlier one showed.
        {"local arrays of successive and recursive calls", LanguageMode::Glossa,
         u"ΠΡΟΓΡΑΜΜΑ Π\n"
         u"ΜΕΤΑΒΛΗΤΕΣ\n"
         u"  ΑΚΕΡΑΙΕΣ: Α[3]\n"
         u"ΑΡΧΗ\n"
         u"  Α[1] <- 1\n"
         u"  ΚΑΛΕΣΕ Γέμισε(2, Α)\n"
         u"  ΚΑΛΕΣΕ Γέμισε(1, Α)\n"
         u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
         u"ΔΙΑΔΙΚΑΣΙΑ Γέμισε(ν, Π)\n"
         u"ΜΕΤΑΒΛΗΤΕΣ\n"
         u"  ΑΚΕΡΑΙΕΣ: ν, Π[3], Τ[3]\n"
         u"ΑΡΧΗ\n"
         u"  Τ[ν] <- ν\n"
         u"  Π[ν + 1] <- ν\n"
         u"  ΑΝ ν > 1 ΤΟΤΕ\n"
         u"    ΚΑΛΕΣΕ Γέμισε(ν - 1, Π)\n"
         u"  ΤΕΛΟΣ_ΑΝ\n"
         u"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"},
        {"Ψευδογλώσσα arrays far apart", LanguageMode::Pseudo,
         u"Αλγόριθμος Π\n"
         u"Α[2000000000] ← 1\n"
         u"Γ[3] ← 'κείμενο'\n"
         u"Γ[3] ← 'άλλο'\n"
         u"χ ← 0\n"
         u"Για ι από 1 μέχρι 4\n"
         u"  χ ← χ + 0.25\n"
         u"  Β[ι, 1000000 * ι] ← χ\n"
         u"Τέλος_επανάληψης\n"
         u"Α[2000000000] ← Α[2000000000] + 1\n"
         u"Τέλος Π\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectSameSnapshots(c.code, c.mode);
    }
}

TEST(SnapshotChanges, AStepInALargeArrayListsOnlyWhatChanged) {
    const std::u16string code =
        u"ΠΡΟΓΡΑΜΜΑ Π\n"
        u"ΜΕΤΑΒΛΗΤΕΣ\n"
        u"  ΑΚΕΡΑΙΕΣ: ι, Α[1000]\n"
        u"ΑΡΧΗ\n"
        u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 1000\n"
        u"    Α[ι] <- ι\n"
        u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  Α[500] <- 0\n"
        u"  Α[501] <- 0\n"
        u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    std::vector<Step> steps = stepThrough(code, LanguageMode::Glossa, true);
    // Guards the two subtractions below, which would wrap around on a shorter list.
    ASSERT_GE(steps.size(), 3u);
    // The last pauses come after the loop: the two stores each change one element.
    const Step& last = steps[steps.size() - 1];
    const Step& before = steps[steps.size() - 2];
    EXPECT_TRUE(last.changesOnly);
    // By now Α[1] to Α[1000] are all filled, so a full listing would count 1000 here.
    EXPECT_EQ(last.listedElements, 1u);
    EXPECT_EQ(before.listedElements, 1u);
}

}  // namespace
}  // namespace vex
