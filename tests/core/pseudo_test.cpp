/*
 * Checks the Pseudo language mode from its keywords to finished runs. Source texts are turned to
 * UTF-16 and normalised, then parsed and analysed; the first tests look at the error text, or at
 * the declarations and auto-read names left in the checked tree. The run tests hand the text to a
 * RunSession instead, and runAll drives it to its end while a Trace keeps the events. Output,
 * pauses, conditions and the variable rows of a pause's snapshot are then read from that trace.
 */
#include "pseudo/frontend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "lexer/lexer.hpp"
#include "machine/output.hpp"
#include "session/engine.hpp"
#include "text/lines.hpp"
#include "session/run_session.hpp"
#include "text/error.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

// An empty string means the text was accepted. Just VEXError is turned into text; an exception of
// another kind leaves the function and fails the calling test.
std::string errorOf(const std::string& utf8, LanguageMode mode = LanguageMode::Pseudo) {
    try {
        parseAndAnalyse(normaliseSource(utf8ToUtf16(utf8)), mode);
    } catch (const VEXError& e) {
        return utf16ToUtf8(errorDisplayText(e));
    }
    return "";
}

// A checked algorithm; an error of any stage fails the test with its message.
std::unique_ptr<CheckedProgram> analyse(const std::string& utf8) {
    try {
        return parseAndAnalyse(normaliseSource(utf8ToUtf16(utf8)), LanguageMode::Pseudo);
    } catch (const VEXError& e) {
        throw std::runtime_error(utf16ToUtf8(errorDisplayText(e)));
    }
}

// ---------------------------------------------------------------- keyword table

TEST(PseudoKeywords, GlossaProgramsUseTheAlgorithmWordsAsNames) {
    ASSERT_EQ(errorOf("Αλγόριθμος Τ\nΕμφάνισε 1\nΤέλος\n"), "");
    ASSERT_NE(errorOf("Αλγόριθμος Τ\nα ← 1\nΤέλος Χ\n"), "");
    // The words that steer an algorithm in the other mode are plain integer variables here,
    // declared and used in expressions. The text is analysed, not run, so the values 1, 2 and 4
    // they would get play no part.
    const std::string glossa =
        "ΠΡΟΓΡΑΜΜΑ Π\n"
        "ΜΕΤΑΒΛΗΤΕΣ\n"
        "  ΑΚΕΡΑΙΕΣ: Τέλος, Δεδομένα, Εμφάνισε, Αποτελέσματα, Αντιμετάθεσε, Εκτύπωσε, Αλγόριθμος\n"
        "ΑΡΧΗ\n"
        "  Τέλος <- 1\n"
        "  Δεδομένα <- Τέλος + 1\n"
        "  Εμφάνισε <- Δεδομένα * 2\n"
        "ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
    EXPECT_EQ(errorOf(glossa, LanguageMode::Glossa), "");
}

// ---------------------------------------------------------------- generated declarations

std::string typeName(const AST* type) {
    std::string name = nodeKindName(type->kind);
    // The cut goes by length, so the kind's name must end in those three letters: "IntegerAST"
    // becomes "Integer".
    return name.substr(0, name.size() - 3);  // without "AST"
}

// Each generated declaration as "name: Type" or "name: Array[d1,d2] of Type".
std::vector<std::string> declarations(const ProgramAST* program) {
    std::vector<std::string> out;
    for (const AST* d : program->declarations) {
        const auto* decl = static_cast<const VariableDeclarationAST*>(d);
        std::string text = utf16ToUtf8(decl->variable->name) + ": ";
        if (decl->type->kind == NodeKind::Array) {
            const auto* array = static_cast<const ArrayAST*>(decl->type);
            text += "Array[";
            for (size_t i = 0; i < array->dimensionLength.size(); ++i) {
                const auto* length = static_cast<const ConstantAST*>(array->dimensionLength[i]);
                // Going through long long prints the length as whole digits, 2147483647, even
                // where number() yields a floating value.
                text += (i ? "," : "") + std::to_string(static_cast<long long>(length->value.number()));
            }
            text += "] of " + typeName(array->componentType);
        } else {
            text += typeName(decl->type);
        }
        out.push_back(text);
    }
    return out;
}

TEST(PseudoInference, DeclarationsListArraysByFirstAccessThenVariablesByRegistration) {
    // Β comes before Α because its cell is assigned first, and both precede ν although ν is
    // registered earlier. Assigned values give types: 0.5 makes Β Real, ι makes Α Integer, and a
    // comparison makes λ Boolean. Each swap adds a temporary at its place in the order, typed like
    // its operands: String for κ and μ, Real for χ and ν.
    auto checked = analyse(
        "Αλγόριθμος Σειρά\n"
        "Δεδομένα // ν, όνομα //\n"
        "Για ι από 1 μέχρι ν\n"
        "  Β[ι, 1] ← 0.5\n"
        "  Α[ι] ← ι\n"
        "Τέλος_επανάληψης\n"
        "χ ← 2.5\n"
        "κ ← 'κείμενο'\n"
        "μ ← 'άλλο'\n"
        "Αντιμετάθεσε κ, μ\n"
        "λ ← χ > 1\n"
        "Αντιμετάθεσε χ, ν\n"
        "Εμφάνισε όνομα\n"
        "Αποτελέσματα // λ //\n"
        "Τέλος\n");
    const ProgramAST* program = checked->tree.root;
    const std::vector<std::string> expected = {
        "Β: Array[2147483647,2147483647] of Real",
        "Α: Array[2147483647] of Integer",
        "ν: Real",
        "όνομα: Real",
        "ι: Integer",
        "χ: Real",
        "κ: String",
        "μ: String",
        "__vex_swap_1: String",
        "λ: Boolean",
        "__vex_swap_2: Real",
    };
    EXPECT_EQ(declarations(program), expected);
    // Auto-read names are held in capitals without accents, so όνομα is found as ΟΝΟΜΑ, whereas
    // the declaration keeps the spelling of the source.
    EXPECT_EQ(program->autoReadVariables, (std::unordered_set<std::u16string>{u"ΟΝΟΜΑ"}));
    // The generated declarations are children too, after the statements, in the same order.
    ASSERT_GE(program->children.size(), program->declarations.size());
    // The size check above must come first: with fewer children than declarations, end() minus the
    // count would point before the start. The last 11 children are compared as pointers, so they
    // must be the same nodes, not equal copies.
    EXPECT_TRUE(std::equal(program->declarations.begin(), program->declarations.end(),
                           program->children.end() - static_cast<long>(program->declarations.size())));
}

TEST(PseudoInference, WideningAndAutoReadFollowTheFirstUse) {
    struct Case {
        const char* body;
        std::vector<std::string> declarations;
        std::set<std::u16string> autoRead;
    };
    // Arrays lead the expected list even when a variable is read first, as Π before α in the
    // read-only case.
    const std::vector<Case> cases = {
        // read first, then only a loop bound: widened to real
        {"Διάβασε ν\nΓια ι από 1 μέχρι ν\n  Εμφάνισε ι\nΤέλος_επανάληψης", {"ν: Real", "ι: Integer"}, {}},
        // an operand of MOD stays integer
        {"Διάβασε ν\nΕμφάνισε ν MOD 10", {"ν: Integer"}, {}},
        // assigned before it is read: not read-first, so it keeps its integer type
        {"ν ← 1\nΔιάβασε ν\nΕμφάνισε ν", {"ν: Integer"}, {}},
        // a loop counter is read later: still integer
        {"Για ι από 1 μέχρι 2\n  Διάβασε ι\nΤέλος_επανάληψης", {"ι: Integer"}, {}},
        // only read: decided by the first input; an element target makes its array auto-read
        {"Διάβασε α, Π[2]\nΕμφάνισε α, Π[2]", {"Π: Array[2147483647] of Real", "α: Real"}, {u"Α", u"Π"}},
        // text comparison decides the type before any input
        {"Διάβασε α\nΑν α = 'ναι' τότε Εμφάνισε α", {"α: String"}, {}},
    };
    for (const Case& c : cases) {
        auto checked = analyse(std::string("Αλγόριθμος Τ\n") + c.body + "\nΤέλος\n");
        const ProgramAST* program = checked->tree.root;
        EXPECT_EQ(declarations(program), c.declarations) << c.body;
        EXPECT_EQ(std::set<std::u16string>(program->autoReadVariables.begin(), program->autoReadVariables.end()),
                  c.autoRead)
            << c.body;
    }
}

// ---------------------------------------------------------------- runs

// Runs to the end, answering reads from `inputs` and stepping into every pause.
struct Trace {
    std::vector<Event> events;
    std::u16string output;
    bool done() const { return std::holds_alternative<DoneEvent>(events.back()); }
    std::string failure() const {
        const auto* e = std::get_if<ErrorEvent>(&events.back());
        return e ? utf16ToUtf8(errorDisplayText(*e)) : "";
    }
    // The pointers lead into events, so they last while the trace lives and its event list is
    // unchanged.
    std::vector<const PausedEvent*> pauses() const {
        std::vector<const PausedEvent*> out;
        for (const Event& e : events)
            if (const auto* p = std::get_if<PausedEvent>(&e)) out.push_back(p);
        return out;
    }
};

Trace runAll(const std::string& source, bool debug, std::vector<std::u16string> inputs = {}) {
    RunOptions options;
    options.mode = LanguageMode::Pseudo;
    options.code = utf8ToUtf16(source);
    options.debug = debug;
    options.conditions = ConditionReports::All;
    RunSession session(std::move(options));
    Trace trace;
    size_t nextInput = 0;
    for (;;) {
        // The reference is used within this turn alone, since the next emplace_back may move the
        // events. The session's state is read after the event is taken and tells what it needs
        // before next() is called again.
        const Event& e = trace.events.emplace_back(session.next());
        if (const auto* w = std::get_if<WriteEvent>(&e)) {
            trace.output += displayWriteText(*w);
            if (w->newline) trace.output += u'\n';
        }
        switch (session.state()) {
            // Once the inputs run out, reads are answered with an empty string, so the loop is not
            // left waiting.
            case RunState::WaitingForInput: session.answer(nextInput < inputs.size() ? inputs[nextInput++] : u""); break;
            case RunState::Paused: session.resume(StepMode::Into); break;
            case RunState::Finished: return trace;
            case RunState::Running: break;
        }
    }
}

// Gives the first row with exactly this name, or nullptr; the result points into the snapshot.
const SnapshotRow* row(const Snapshot& snapshot, const std::u16string& name) {
    for (const SnapshotRow& r : snapshot.rows)
        if (r.name == name) return &r;
    return nullptr;
}

TEST(PseudoRun, ArraysIndexedNearTheirBoundStoreOnlyTheCellsSet) {
    // Every dimension is 2147483647 long; the run's cell budget is far smaller, so the run only
    // succeeds while the storage holds just the cells assigned.
    const Trace trace = runAll(
        "Αλγόριθμος Άκρα\n"
        "Α[1] ← 1\n"
        "Α[2147483647] ← 2\n"
        "Α[2147483646] ← 3\n"
        "Β[2147483647, 1] ← 'γωνία'\n"
        "Β[1, 2147483647] ← 'άλλη'\n"
        "Εμφάνισε Α[2147483647] + Α[1], Β[2147483647, 1]\n"
        "Τέλος\n",
        true);
    ASSERT_TRUE(trace.done()) << trace.failure();
    EXPECT_EQ(trace.output, u"3γωνία\n");

    ASSERT_FALSE(trace.pauses().empty());
    const PausedEvent* final = trace.pauses().back();
    const SnapshotRow* a = row(final->snapshot, u"Α");
    const SnapshotRow* b = row(final->snapshot, u"Β");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->array);
    EXPECT_EQ(a->dims, (std::vector<long long>{2147483647}));
    EXPECT_EQ(b->dims, (std::vector<long long>{2147483647, 2147483647}));
    std::vector<std::pair<std::vector<long long>, std::u16string>> cells;
    for (const SnapshotRow* r : {a, b})
        for (const auto& element : r->values) cells.emplace_back(element.indices, element.value);
    // Cells come in index order, not in order of assignment: 2147483646 was set after 2147483647
    // but precedes it, and in Β the first index counts before the second.
    const std::vector<std::pair<std::vector<long long>, std::u16string>> expected = {
        {{1}, u"1"},
        {{2147483646}, u"3"},
        {{2147483647}, u"2"},
        {{1, 2147483647}, u"άλλη"},
        {{2147483647, 1}, u"γωνία"},
    };
    EXPECT_EQ(cells, expected);
}

TEST(PseudoRun, ASwapPausesFourTimesWithItsTemporaryInTheSnapshot) {
    const Trace trace = runAll(
        "Αλγόριθμος Εναλλαγή\n"     // line 0
        "α ← 1\n"                    // line 1
        "β ← 2\n"                    // line 2
        "Αντιμετάθεσε α, β\n"        // line 3
        "Αντιμετάθεσε α, β\n"        // line 4
        "Εμφάνισε α, β\n"            // line 5
        "Τέλος\n",
        true);
    ASSERT_TRUE(trace.done()) << trace.failure();
    EXPECT_EQ(trace.output, u"1 2\n");

    for (int line : {3, 4}) {
        std::vector<const PausedEvent*> pauses;
        std::vector<bool> conditions;
        for (const Event& e : trace.events) {
            if (const auto* p = std::get_if<PausedEvent>(&e); p && p->line == line) pauses.push_back(p);
            if (const auto* c = std::get_if<ConditionEvent>(&e); c && c->line == line) conditions.push_back(c->value);
        }
        EXPECT_EQ(pauses.size(), 4u) << "line " << line;
        EXPECT_EQ(conditions, std::vector<bool>{true}) << "line " << line;
    }
    // Before the first swap's last assignment the temporary holds α's old value.
    const PausedEvent* lastOfFirst = nullptr;
    // Later matches overwrite earlier ones, which leaves the fourth pause.
    for (const PausedEvent* p : trace.pauses())
        if (p->line == 3) lastOfFirst = p;
    ASSERT_NE(lastOfFirst, nullptr);
    const SnapshotRow* first = row(lastOfFirst->snapshot, u"__vex_swap_1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, u"1");
    // The second temporary already has a row although its swap has not been reached.
    EXPECT_NE(row(lastOfFirst->snapshot, u"__vex_swap_2"), nullptr);
}

}  // namespace
}  // namespace vex
