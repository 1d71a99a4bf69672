#include "pseudo/frontend.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "lexer/lexer.hpp"
#include "session/engine.hpp"
#include "session/run_session.hpp"
#include "text/error.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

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

// The whole keyword table: folded key, token kind and the spelling it was stored under.
using TableRows = std::vector<std::tuple<std::u16string, TokenKind, std::u16string>>;

TableRows keywordTable() {
    TableRows rows;
    const auto& table = reservedKeywords();
    table.forEach([&](const std::u16string& key, TokenKind kind) {
        const std::u16string* original = table.originalKey(key);
        rows.emplace_back(key, kind, original ? *original : u"");
    });
    return rows;
}

// ---------------------------------------------------------------- keyword table

TEST(PseudoKeywords, TableIsRestoredAfterEveryKindOfParse) {
    const TableRows before = keywordTable();
    struct Case {
        const char* source;
        const char* error;  // the start of the expected message; empty when it succeeds
    };
    const Case cases[] = {
        {"Αλγόριθμος Τ\nΔεδομένα // α //\nΕμφάνισε α\nΤέλος\n", ""},
        {"Αλγόριθμος Τ\nα ← 1\nΤέλος Χ\n", "Γραμμή 3: Το όνομα στο Τέλος"},
        // a lexical error in the middle of the parse
        {"Αλγόριθμος Τ\nα ← 1;\nΤέλος\n", "Γραμμή 2: Μη δεκτός χαρακτήρας"},
        // an inference error after a complete parse
        {"Αλγόριθμος Τ\nΕμφάνισε κ\nΤέλος\n", "Γραμμή 2: Δεν προσδιορίζεται"},
        // a type-checking error
        {"Αλγόριθμος Τ\nΑ[1] ← 5\nΔιάβασε κ\nΕμφάνισε Α[κ]\nΤέλος\n", "Γραμμή 4: Περίμενα τον δείκτη"},
    };
    for (const Case& c : cases) {
        const std::string error = errorOf(c.source);
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.source;
        EXPECT_EQ(error.empty(), std::string(c.error).empty()) << c.source;
        EXPECT_EQ(keywordTable(), before) << c.source;
    }
}

TEST(PseudoKeywords, GlossaProgramsUseTheAlgorithmWordsAsNames) {
    ASSERT_EQ(errorOf("Αλγόριθμος Τ\nΕμφάνισε 1\nΤέλος\n"), "");
    ASSERT_NE(errorOf("Αλγόριθμος Τ\nα ← 1\nΤέλος Χ\n"), "");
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

TEST(PseudoKeywords, ASpellingAlreadyPresentGetsItsMeaningBack) {
    const TableRows outside = keywordTable();
    {
        KeywordExtension held({{u"ΤΕΛΟΣ", TokenKind::ProgramEnd}});
        const TableRows before = keywordTable();
        EXPECT_EQ(errorOf("Αλγόριθμος Τ\nα ← 1\nΤέλος\n"), "");
        EXPECT_EQ(errorOf("Αλγόριθμος Τ\nα ← 1\nΤέλος Χ\n"),
                  "Γραμμή 3: Το όνομα στο Τέλος διαφέρει από το όνομα του αλγορίθμου.");
        EXPECT_EQ(keywordTable(), before);
        ASSERT_NE(reservedKeywords().get(u"τέλος"), nullptr);
        EXPECT_EQ(*reservedKeywords().get(u"τέλος"), TokenKind::ProgramEnd);
    }
    EXPECT_EQ(keywordTable(), outside);
}

// ---------------------------------------------------------------- generated declarations

std::string typeName(const AST* type) {
    std::string name = nodeKindName(type->kind);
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
    EXPECT_EQ(program->autoReadVariables, (std::unordered_set<std::u16string>{u"ΟΝΟΜΑ"}));
    // The generated declarations are children too, after the statements, in the same order.
    ASSERT_GE(program->children.size(), program->declarations.size());
    EXPECT_TRUE(std::equal(program->declarations.begin(), program->declarations.end(),
                           program->children.end() - static_cast<long>(program->declarations.size())));
}

TEST(PseudoInference, WideningAndAutoReadFollowTheFirstUse) {
    struct Case {
        const char* body;
        std::vector<std::string> declarations;
        std::set<std::u16string> autoRead;
    };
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
    const Event& last() const { return events.back(); }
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
        Event e = session.next();
        trace.events.push_back(e);
        switch (e.type) {
            case EventType::Write:
                trace.output += displayWriteText(e);
                if (e.newline) trace.output += u'\n';
                break;
            case EventType::Read:
                session.answer(nextInput < inputs.size() ? inputs[nextInput++] : u"");
                break;
            case EventType::Paused: session.resume(StepMode::Into, e.depth); break;
            case EventType::Done:
            case EventType::Error: return trace;
            default: break;
        }
    }
}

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
    ASSERT_EQ(trace.last().type, EventType::Done) << utf16ToUtf8(trace.last().message);
    EXPECT_EQ(trace.output, u"3γωνία\n");

    const Event* final = nullptr;
    for (const Event& e : trace.events)
        if (e.type == EventType::Paused) final = &e;
    ASSERT_NE(final, nullptr);
    const SnapshotRow* a = row(final->snapshot, u"Α");
    const SnapshotRow* b = row(final->snapshot, u"Β");
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->array);
    EXPECT_EQ(a->dims, (std::vector<long long>{2147483647}));
    EXPECT_EQ(b->dims, (std::vector<long long>{2147483647, 2147483647}));
    std::vector<std::pair<std::vector<long long>, std::u16string>> cells;
    for (const SnapshotRow* r : {a, b})
        for (const auto& element : r->values) cells.emplace_back(element.indices, element.value);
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
    ASSERT_EQ(trace.last().type, EventType::Done) << utf16ToUtf8(trace.last().message);
    EXPECT_EQ(trace.output, u"1 2\n");

    for (int line : {3, 4}) {
        std::vector<const Event*> pauses;
        std::vector<std::u16string> conditions;
        for (const Event& e : trace.events) {
            if (e.line != line) continue;
            if (e.type == EventType::Paused) pauses.push_back(&e);
            if (e.type == EventType::Condition) conditions.push_back(e.value);
        }
        EXPECT_EQ(pauses.size(), 4u) << "line " << line;
        EXPECT_EQ(conditions, std::vector<std::u16string>{u"ΑΛΗΘΗΣ"}) << "line " << line;
    }
    // Before the first swap's last assignment the temporary holds α's old value.
    const Event* lastOfFirst = nullptr;
    for (const Event& e : trace.events)
        if (e.type == EventType::Paused && e.line == 3) lastOfFirst = &e;
    ASSERT_NE(lastOfFirst, nullptr);
    const SnapshotRow* first = row(lastOfFirst->snapshot, u"__vex_swap_1");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, u"1");
    EXPECT_NE(row(lastOfFirst->snapshot, u"__vex_swap_2"), nullptr);
}

}  // namespace
}  // namespace vex
