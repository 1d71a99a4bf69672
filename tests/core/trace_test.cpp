// The trace table: small programs with the table a pupil would draw, as CSV. Each is recorded
// once in a plain run and again driven the ways the workbench drives a run (cut into small time
// slices, stepped into at every pause point, stepped over): the table must not change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/trace.hpp"
#include "session/run_session.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

// Slices differs from Plain only in handing next() a small changing budget; StepInto and StepOver
// turn on debug and differ in the mode they pass to resume(). The numbers 0 to 3 show up in
// failure output through SCOPED_TRACE.
enum class Drive { Plain, Slices, StepInto, StepOver };

struct Recorded {
    TraceTable table;
    std::string output;        // what the run wrote, one line each
    std::string end;           // "done" or the error's text
    // A count and not a flag: the limit test has to tell one announcement of the cut from several,
    // and the merged table no longer shows which batch brought it.
    int batchesWithCut = 0;
    bool rowAfterCut = false;
    bool rowsBeforePauses = true;  // at every pause, the rows of the statements before it had come
};

// Drives one run from start to end: each turn asks the session for an event and acts on it until
// an error or the end comes. Reads, pauses and budgets are served here, so callers only choose a
// drive and compare the results.
Recorded record(const std::u16string& code, LanguageMode mode, std::vector<std::u16string> inputs, Drive drive,
                int decimals = 8) {
    RunOptions options;
    options.code = code;
    options.mode = mode;
    options.trace = true;
    options.decimals = decimals;
    options.debug = drive == Drive::StepInto || drive == Drive::StepOver;
    RunSession session(options);
    Recorded r;
    size_t input = 0;
    uint64_t budget = 1;
    // The bound turns a run that never ends into a failure instead of a hang. Each slice takes a
    // turn too, so it must stay well above the number of events.
    for (int guard = 0; guard < 2000000; ++guard) {
        Event event = session.next(drive == Drive::Slices ? budget : 0);
        // Goes 1, 2, up to 7 and back to 1 (7 % 7 + 1), so slices end at varying places between
        // and within statements and the budget never becomes 0, the value the other drives pass.
        if (drive == Drive::Slices) budget = budget % 7 + 1;
        if (auto* e = std::get_if<TraceEvent>(&event)) {
            // Has to come before add(): the batch that announces the cut may itself carry the last
            // rows kept, and only rows in a later batch count as late.
            if (r.table.cut && !e->rows.empty()) r.rowAfterCut = true;
            if (e->cut) ++r.batchesWithCut;
            r.table.add(std::move(*e));
        } else if (const auto* e = std::get_if<WriteEvent>(&event)) {
            r.output += utf16ToUtf8(displayWriteText(*e)) + (e->newline ? "\n" : "");
        } else if (std::holds_alternative<ReadEvent>(event)) {
            // A program that reads more often than the case has inputs gets empty text, so the run
            // still moves on.
            session.answer(input < inputs.size() ? inputs[input++] : u"");
        } else if (const auto* e = std::get_if<PausedEvent>(&event)) {
            // A statement's row is complete once the next one starts; a paused line may only
            // be a row of its own once the run goes on (a loop's test comes back to its line).
            if (!r.table.rows.empty() && r.table.rows.back().line == e->line && e->line != 0 &&
                !r.table.rows.back().condition)
                r.rowsBeforePauses = false;
            session.resume(drive == Drive::StepOver ? StepMode::Over : StepMode::Into);
        } else if (const auto* e = std::get_if<ErrorEvent>(&event)) {
            r.end = utf16ToUtf8(errorDisplayText(*e));
            return r;
        } else if (std::holds_alternative<DoneEvent>(event)) {
            r.end = "done";
            return r;
        }
    }
    ADD_FAILURE() << "the run did not end";
    return r;
}

// The table as CSV without its byte-order mark, line ends as "\n" for reading.
std::string csvOf(const TraceTable& table) {
    std::string csv = traceCsv(table);
    // rfind with position 0 matches only at the very start. The erase below drops three bytes
    // either way, so a missing mark also shows as a damaged header.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF", 0), 0u) << "no byte-order mark";
    csv.erase(0, 3);
    std::string out;
    for (size_t i = 0; i < csv.size(); ++i) {
        // Only the CR of a CR LF pair is dropped. A line break inside a quoted cell is a bare LF,
        // as in the Ψευδογλώσσα results, and passes through unchanged.
        if (csv[i] == '\r' && i + 1 < csv.size() && csv[i + 1] == '\n') continue;
        EXPECT_NE(csv[i], '\r') << "a CR not ending a line";
        out.push_back(csv[i]);
    }
    return out;
}

// One program with its expected table. An empty cell means the statement did not change that
// value, not that it is unset. An array element has a column only if some row gives it a value:
// Α[3] in the first case declares three cells but shows just Α[1] and Α[3].
struct Case {
    const char* name;
    LanguageMode mode;
    std::u16string code;
    std::vector<std::u16string> inputs;
    // Written with plain LF line ends and no byte-order mark, to match what csvOf returns. Cells
    // holding a comma, a quote or a line break stand in quotes, with inner quotes doubled.
    std::string csv;
    std::string end = "done";
};

// Built on first use and kept until the program ends, so the returned reference stays valid. In
// the first case the counter goes 3, 1, -1 and the third test fails; σ becomes 9 and then 10, so σ
// > 20 is false and (σ - 1) > 2 is true. The loop's counter and its test share one row.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"a ΓΙΑ loop's counter and test, an array's elements, ΑΝ / ΑΛΛΙΩΣ_ΑΝ and a write",
         LanguageMode::Glossa,
         u"ΠΡΟΓΡΑΜΜΑ Βρόχος\n"           // 1
         u"ΜΕΤΑΒΛΗΤΕΣ\n"                 // 2
         u"  ΑΚΕΡΑΙΕΣ: ι, σ, Α[3]\n"     // 3
         u"ΑΡΧΗ\n"                       // 4
         u"  σ <- 0\n"                   // 5
         u"  ΓΙΑ ι ΑΠΟ 3 ΜΕΧΡΙ 1 ΜΕ_ΒΗΜΑ -2\n"  // 6
         u"    Α[ι] <- ι * ι\n"          // 7
         u"    σ <- σ + Α[ι]\n"          // 8
         u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"         // 9
         u"  ΑΝ σ > 20 ΤΟΤΕ\n"           // 10
         u"    ΓΡΑΨΕ 'πολύ'\n"           // 11
         u"  ΑΛΛΙΩΣ_ΑΝ (σ - 1) > 2 ΤΟΤΕ\n"  // 12
         u"    ΓΡΑΨΕ 'σ =', σ\n"         // 13
         u"  ΤΕΛΟΣ_ΑΝ\n"                 // 14
         u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
         {},
         "Γραμμή,ι,σ,Α[1],Α[3],Συνθήκη,Έξοδος\n"
         "5,,0,,,,\n"
         "6,3,,,,ι >= 1: ΑΛΗΘΗΣ,\n"
         "7,,,,9,,\n"
         "8,,9,,,,\n"
         "6,1,,,,ι >= 1: ΑΛΗΘΗΣ,\n"
         "7,,,1,,,\n"
         "8,,10,,,,\n"
         "6,-1,,,,ι >= 1: ΨΕΥΔΗΣ,\n"
         "10,,,,,σ > 20: ΨΕΥΔΗΣ,\n"
         "12,,,,,(σ - 1) > 2: ΑΛΗΘΗΣ,\n"
         "13,,,,,,σ =10\n"},
        {"ΔΙΑΒΑΣΕ with input, ΜΕΧΡΙΣ_ΟΤΟΥ, ΟΣΟ, a two-dimensional array, reals and a quoted output",
         LanguageMode::Glossa,
         u"ΠΡΟΓΡΑΜΜΑ Είσοδος\n"              // 1
         u"ΜΕΤΑΒΛΗΤΕΣ\n"                     // 2
         u"  ΑΚΕΡΑΙΕΣ: ν, κ, Π[2, 2]\n"      // 3
         u"  ΠΡΑΓΜΑΤΙΚΕΣ: μ\n"               // 4
         u"  ΧΑΡΑΚΤΗΡΕΣ: ό\n"                // 5
         u"ΑΡΧΗ\n"                           // 6
         u"  ΔΙΑΒΑΣΕ ό, ν\n"                 // 7
         u"  κ <- 0\n"                       // 8
         u"  ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n"              // 9
         u"    κ <- κ + 1\n"                 // 10
         u"    Π[κ, 3 - κ] <- κ\n"           // 11
         u"  ΜΕΧΡΙΣ_ΟΤΟΥ κ = 2\n"            // 12
         u"  μ <- ν / 4\n"                   // 13
         u"  ΟΣΟ ν > 0 ΕΠΑΝΑΛΑΒΕ\n"          // 14
         u"    ν <- ν - 2\n"                 // 15
         u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"             // 16
         u"  ΓΡΑΨΕ ό, ', \"', μ\n"           // 17
         u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
         {u"Άννα", u"3"},
         "Γραμμή,ν,κ,\"Π[1,2]\",\"Π[2,1]\",μ,ό,Συνθήκη,Έξοδος\n"
         "7,3,,,,,Άννα,,\n"
         "8,,0,,,,,,\n"
         "10,,1,,,,,,\n"
         "11,,,1,,,,,\n"
         "12,,,,,,,κ = 2: ΨΕΥΔΗΣ,\n"
         "10,,2,,,,,,\n"
         "11,,,,2,,,,\n"
         "12,,,,,,,κ = 2: ΑΛΗΘΗΣ,\n"
         "13,,,,,0.75000000,,,\n"
         "14,,,,,,,ν > 0: ΑΛΗΘΗΣ,\n"
         "15,1,,,,,,,\n"
         "14,,,,,,,ν > 0: ΑΛΗΘΗΣ,\n"
         "15,-1,,,,,,,\n"
         "14,,,,,,,ν > 0: ΨΕΥΔΗΣ,\n"
         "17,,,,,,,,\"Άννα, \"\"0.75000000\"\n"},
        {"a procedure's parameters and copy-back, a recursive function's result, a name in two scopes",
         LanguageMode::Glossa,
         u"ΠΡΟΓΡΑΜΜΑ Κλήσεις\n"               // 1
         u"ΜΕΤΑΒΛΗΤΕΣ\n"                      // 2
         u"  ΑΚΕΡΑΙΕΣ: ν, α\n"                // 3
         u"ΑΡΧΗ\n"                            // 4
         u"  ν <- 3\n"                        // 5
         u"  ΚΑΛΕΣΕ Αύξηση(ν, α)\n"           // 6
         u"  α <- Παρ(ν - 1)\n"               // 7
         u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"              // 8
         u"ΔΙΑΔΙΚΑΣΙΑ Αύξηση(κ, λ)\n"         // 9
         u"ΜΕΤΑΒΛΗΤΕΣ\n"                      // 10
         u"  ΑΚΕΡΑΙΕΣ: λ, κ\n"                // 11
         u"ΑΡΧΗ\n"                            // 12
         u"  κ <- κ + 1\n"                    // 13
         u"  λ <- κ * 2\n"                    // 14
         u"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n"               // 15
         u"ΣΥΝΑΡΤΗΣΗ Παρ(ν): ΑΚΕΡΑΙΑ\n"       // 16
         u"ΜΕΤΑΒΛΗΤΕΣ\n"                      // 17
         u"  ΑΚΕΡΑΙΕΣ: ν\n"                   // 18
         u"ΑΡΧΗ\n"                            // 19
         u"  ΑΝ ν <= 1 ΤΟΤΕ\n"                // 20
         u"    Παρ <- 1\n"                    // 21
         u"  ΑΛΛΙΩΣ\n"                        // 22
         u"    Παρ <- ν * Παρ(ν - 1)\n"       // 23
         u"  ΤΕΛΟΣ_ΑΝ\n"                      // 24
         u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
         {},
         "Γραμμή,Κλήσεις.ν,α,κ,λ,Παρ.ν,Παρ,Συνθήκη,Έξοδος\n"
         "5,3,,,,,,,\n"
         "9,,,3,,,,,\n"
         "13,,,4,,,,,\n"
         "14,,,,8,,,,\n"
         "6,4,8,,,,,,\n"
         "16,,,,,3,,,\n"
         "20,,,,,,,ν <= 1: ΨΕΥΔΗΣ,\n"
         "16,,,,,2,,,\n"
         "20,,,,,,,ν <= 1: ΨΕΥΔΗΣ,\n"
         "16,,,,,1,,,\n"
         "20,,,,,,,ν <= 1: ΑΛΗΘΗΣ,\n"
         "21,,,,,,1,,\n"
         "23,,,,,,2,,\n"
         "23,,,,,,6,,\n"
         "7,,6,,,,,,\n"},
        {"Ψευδογλώσσα: data, a swap, a loop and results",
         LanguageMode::Pseudo,
         u"Αλγόριθμος Αντιμετάθεση\n"          // 1
         u"Δεδομένα // α, β //\n"              // 2
         u"Αντιμετάθεσε α, β\n"                // 3
         u"Για ι από 1 μέχρι 2\n"              // 4
         u"  α ← α + ι\n"                      // 5
         u"Τέλος_επανάληψης\n"                 // 6
         u"Αποτελέσματα // α, β //\n"          // 7
         u"Τέλος Αντιμετάθεση\n",
         {u"1", u"5"},
         "Γραμμή,α,β,ι,Συνθήκη,Έξοδος\n"
         // Values read as data are real, shown with the decimals setting as the results are.
         "2,1.00000000,5.00000000,,,\n"
         "3,5.00000000,1.00000000,,,\n"
         "4,,,1.00000000,ι <= 2: ΑΛΗΘΗΣ,\n"
         "5,6.00000000,,,,\n"
         "4,,,2.00000000,ι <= 2: ΑΛΗΘΗΣ,\n"
         "5,8.00000000,,,,\n"
         "4,,,3.00000000,ι <= 2: ΨΕΥΔΗΣ,\n"
         "7,,,,,\"Έξοδος αποτελεσμάτων:\n"
         "α = 8.00000000\n"
         "β = 1.00000000\"\n"},
        {"ΕΠΙΛΕΞΕ: each case tested reads as the comparison it makes",
         LanguageMode::Glossa,
         u"ΠΡΟΓΡΑΜΜΑ Επιλογή\n"        // 1
         u"ΜΕΤΑΒΛΗΤΕΣ\n"               // 2
         u"  ΑΚΕΡΑΙΕΣ: χ, ψ\n"         // 3
         u"ΑΡΧΗ\n"                     // 4
         u"  χ <- 4\n"                 // 5
         u"  ΕΠΙΛΕΞΕ χ + 1\n"          // 6
         u"    ΠΕΡΙΠΤΩΣΗ 1, 2\n"       // 7
         u"      ψ <- 1\n"             // 8
         u"    ΠΕΡΙΠΤΩΣΗ < 0\n"        // 9
         u"      ψ <- 2\n"             // 10
         u"    ΠΕΡΙΠΤΩΣΗ 3..5\n"       // 11
         u"      ψ <- 3\n"             // 12
         u"  ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ\n"         // 13
         u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
         {},
         "Γραμμή,χ,ψ,Συνθήκη,Έξοδος\n"
         "5,4,,,\n"
         "7,,,\"χ + 1 = 1, 2: ΨΕΥΔΗΣ\",\n"
         "9,,,χ + 1 < 0: ΨΕΥΔΗΣ,\n"
         "11,,,χ + 1 = 3..5: ΑΛΗΘΗΣ,\n"
         "12,,3,,\n"},
        {"an error keeps the rows before it and the failing statement's own",
         LanguageMode::Glossa,
         u"ΠΡΟΓΡΑΜΜΑ Σφάλμα\n"
         u"ΜΕΤΑΒΛΗΤΕΣ\n"
         u"  ΑΚΕΡΑΙΕΣ: ι, χ\n"
         u"ΑΡΧΗ\n"
         u"  χ <- 0\n"
         u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 3 ΜΕ_ΒΗΜΑ χ\n"
         u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
         u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
         {},
         "Γραμμή,ι,χ,Συνθήκη,Έξοδος\n"
         "5,,0,,\n"
         "6,1,,,\n",
         "Γραμμή 6: Η τιμή του βήματος είναι μηδέν, επομένως η εντολή ΓΙΑ δεν πρόκειται να τερματίσει ποτέ."},
    };
    return all;
}

// The plain run is checked against the hand-written table, and the other drives against the plain
// run. A difference caused by the way of driving is therefore reported under its own drive number.
TEST(TraceTable, SmallProgramsGiveThePupilsTableHoweverTheRunIsDriven) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const Recorded plain = record(c.code, c.mode, c.inputs, Drive::Plain);
        EXPECT_EQ(csvOf(plain.table), c.csv);
        EXPECT_EQ(plain.end, c.end);
        for (Drive drive : {Drive::Slices, Drive::StepInto, Drive::StepOver}) {
            SCOPED_TRACE(static_cast<int>(drive));
            const Recorded driven = record(c.code, c.mode, c.inputs, drive);
            EXPECT_EQ(traceCsv(driven.table), traceCsv(plain.table));
            EXPECT_EQ(driven.output, plain.output);
            EXPECT_EQ(driven.end, plain.end);
            // Only a PausedEvent can clear this flag, so it tests something in the two stepping
            // drives and stays true for slices.
            EXPECT_TRUE(driven.rowsBeforePauses);
        }
    }
}

// Values in the table follow the run's decimals setting: 2 / 3 is rounded to 0.67 with two places,
// while kAutoDecimals prints the digits the value needs.
TEST(TraceTable, DecimalsSettingShapesTheValues) {
    const std::u16string code =
        u"ΠΡΟΓΡΑΜΜΑ Δεκαδικά\nΜΕΤΑΒΛΗΤΕΣ\n  ΠΡΑΓΜΑΤΙΚΕΣ: ρ\nΑΡΧΗ\n  ρ <- 2 / 3\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    EXPECT_EQ(csvOf(record(code, LanguageMode::Glossa, {}, Drive::Plain, 2).table), "Γραμμή,ρ,Συνθήκη,Έξοδος\n5,0.67,,\n");
    EXPECT_EQ(csvOf(record(code, LanguageMode::Glossa, {}, Drive::Plain, kAutoDecimals).table),
              "Γραμμή,ρ,Συνθήκη,Έξοδος\n5,0.6666666666666666,,\n");
}

// A long run keeps the first rows only, says once that the table was cut, and goes on to its
// right result (without recording), also when stepped.
TEST(TraceTable, LongRunIsCutAtTheRowLimit) {
    // With no limit there would be 1 assignment, 6001 tests, 6000 bodies and 1 write, 12003 rows
    // in all. The sum 18003000 is 6000 * 6001 / 2, so it comes out right only if the program keeps
    // running after recording stops.
    const std::u16string code =
        u"ΠΡΟΓΡΑΜΜΑ Μακρύ\n"
        u"ΜΕΤΑΒΛΗΤΕΣ\n"
        u"  ΑΚΕΡΑΙΕΣ: ι, σ\n"
        u"ΑΡΧΗ\n"
        u"  σ <- 0\n"
        u"  ΓΙΑ ι ΑΠΟ 1 ΜΕΧΡΙ 6000\n"
        u"    σ <- σ + ι\n"
        u"  ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\n"
        u"  ΓΡΑΨΕ σ\n"
        u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    for (Drive drive : {Drive::Plain, Drive::Slices, Drive::StepInto}) {
        SCOPED_TRACE(static_cast<int>(drive));
        const Recorded r = record(code, LanguageMode::Glossa, {}, drive);
        EXPECT_EQ(r.output, "18003000\n");
        EXPECT_EQ(r.end, "done");
        ASSERT_EQ(r.table.rows.size(), kMaxTraceRows);
        EXPECT_TRUE(r.table.cut);
        EXPECT_EQ(r.batchesWithCut, 1);
        EXPECT_FALSE(r.rowAfterCut);
        // Row 1 is σ <- 0; then the loop's test and its body alternate: the last row kept is
        // the 5000th test.
        EXPECT_EQ(r.table.rows.back().line, 5);
        EXPECT_EQ(r.table.rows.back().cells, (std::vector<std::pair<std::u16string, std::u16string>>{{u"ι", u"5000"}}));
        // The notice is a row of its own after the last one kept. Its four commas fill it up to
        // the table's five columns.
        const std::string csv = traceCsv(r.table), notice = "\r\nΟ πίνακας τιμών κόπηκε στις 10.000 γραμμές.,,,,\r\n";
        // Both sizes are unsigned: without this check a short CSV would make the start position
        // below wrap around, and substr would throw.
        ASSERT_GT(csv.size(), notice.size());
        EXPECT_EQ(csv.substr(csv.size() - notice.size()), notice);
    }
}

// The table is built by hand, without a run, to hold text that could upset the column widths.
TEST(TraceTable, TextTableAlignsColumnsByWhatTheyShow) {
    TraceTable table;
    table.columns = {u"ό", u"Α[10]"};
    table.rows.push_back(TraceRow{4, {{u"ό", u"ά\u0301"}}, std::nullopt, u"δύο\nγραμμές"});
    table.rows.push_back(TraceRow{11, {{u"Α[10]", u"7"}}, u"ι <= 3: ΑΛΗΘΗΣ", std::nullopt});
    EXPECT_EQ(traceText(table),
              "Γραμμή │ ό │ Α[10] │ Συνθήκη        │ Έξοδος\n"
              "───────┼───┼───────┼────────────────┼──────────────\n"
              "     5 │ ά́ │       │                │ δύο / γραμμές\n"
              "    12 │   │ 7     │ ι <= 3: ΑΛΗΘΗΣ │\n");
}

}  // namespace
}  // namespace vex
