/*
 * Checks how scopes hold symbols, find them by name and keep their values. Each Scopes test starts
 * from a fresh chain of root, program and procedure built by SetUp, adds names with declare or
 * insert, and reads them back through the lookups. A lookup starts at the scope it is called on
 * and climbs through the parents until a name matches, ignoring case and accents. Values are
 * compared through show, which puts the numeric type next to the printed text. The last test needs
 * no chain and checks the words that messages use for each kind of symbol.
 */
#include "scopes/scope.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library.hpp"
#include "text/error.hpp"
#include "text/utf.hpp"
#include "values/arith.hpp"

namespace vex {
namespace {

// The integer 5 and the real 5 both print as 5, so the type word in front is what tells a widened
// value from an unwidened one. Other values, such as strings, come out bare, and a null pointer
// gives "none".
std::string show(const Value* v) {
    if (!v) return "none";
    return std::string(v->isInteger() ? "Ακέραια " : v->isReal() ? "Πραγματική " : "") + utf16ToUtf8(printValue(*v));
}

// root (with the built-ins) > program Τ > procedure Δ, the way a run's analysis lays them out.
class Scopes : public ::testing::Test {
protected:
    // Parents are made before their children, since each scope takes its parent when it is
    // created. The built-ins go into the root only, so the program and procedure reach them by
    // climbing.
    void SetUp() override {
        root = arena.scope(u"root", ScopeKind::Root, nullptr);
        injectLibraryToScope(root, arena);
        program = arena.scope(u"Τ", ScopeKind::Program, root);
        procedure = arena.scope(u"Δ", ScopeKind::Procedure, program);
    }

    // The span covers the name on one line and its end column is exclusive: Άλφα, four UTF-16
    // units, declared at column 14 ends at 18. When the scope refuses the name, insert throws and
    // no symbol is returned.
    VariableSymbol* declare(SymbolScope* scope, const char16_t* name, const Type* type, Point at = {}) {
        auto* symbol = arena.make<VariableSymbol>(name, type);
        symbol->span = Span{at, Point{at.line, at.column + static_cast<int32_t>(std::u16string(name).size())}};
        scope->insert(symbol);
        return symbol;
    }

    // Scopes and symbols are made through this arena, and the tests hold plain pointers to them
    // without deleting any.
    SymbolArena arena;
    SymbolScope* root = nullptr;
    SymbolScope* program = nullptr;
    SymbolScope* procedure = nullptr;
};

TEST_F(Scopes, DuplicateNameIsRefusedAtTheSecondDeclaration) {
    declare(program, u"ΑΛΦΑ", Type::integer(), Point{2, 12});
    try {
        // Άλφα and ΑΛΦΑ fold to the same key. The message must quote the spelling of the second
        // declaration, and the span must point at it, not at the first.
        declare(program, u"Άλφα", Type::real(), Point{3, 14});
        ADD_FAILURE() << "second declaration accepted";
    } catch (const VEXError& e) {
        EXPECT_EQ(utf16ToUtf8(e.message()), "Το αναγνωριστικό 'Άλφα' χρησιμοποιείται ήδη");
        EXPECT_EQ(e.span().start.line, 3);
        EXPECT_EQ(e.span().start.column, 14);
        EXPECT_EQ(e.span().end.column, 18);
    }
    // Only this scope counts: a subprogram may reuse the program's names and the built-ins'.
    EXPECT_NO_THROW(declare(procedure, u"άλφα", Type::integer()));
    // ημ is a built-in held by the root, so declaring it in the program hides it and does not
    // clash.
    EXPECT_NO_THROW(declare(program, u"ημ", Type::integer()));
}

TEST_F(Scopes, LocalShadowsProgramVariable) {
    VariableSymbol* outer = declare(program, u"Χ", Type::integer());
    VariableSymbol* inner = declare(procedure, u"χ", Type::integer());
    EXPECT_EQ(program->resolve(u"χ"), outer);
    EXPECT_EQ(procedure->resolve(u"Χ"), inner);

    // The value goes to the program's own Χ. The procedure's χ must then still read as unassigned,
    // because the climb stops at the first scope that declares the name, whether or not it has a
    // value there.
    program->changeValue(u"Χ", Value::integer(1));
    // The local is declared but unassigned: no value, whatever the program's Χ holds.
    EXPECT_EQ(show(procedure->resolveValue(u"Χ")), "none");
    procedure->changeValue(u"Χ", Value::integer(2));
    EXPECT_EQ(show(procedure->resolveValue(u"χ")), "Ακέραια 2");
    EXPECT_EQ(show(program->resolveValue(u"Χ")), "Ακέραια 1");
    EXPECT_EQ(show(procedure->resolveValueThisScopeOnly(u"Χ")), "Ακέραια 2");
}

TEST_F(Scopes, UndeclaredLocallyReachesTheProgram) {
    declare(program, u"Υ", Type::real());
    // findScope returns the scope that holds the name, not the one that was asked.
    EXPECT_EQ(procedure->findScope(u"υ"), program);
    procedure->changeValue(u"υ", Value::integer(5));  // widened on the way in
    EXPECT_EQ(show(program->resolveValueThisScopeOnly(u"Υ")), "Πραγματική 5");
    EXPECT_EQ(show(procedure->resolveValue(u"Υ")), "Πραγματική 5");
    // The store above went through the procedure but landed in the program, leaving no copy
    // behind.
    EXPECT_EQ(procedure->resolveValueThisScopeOnly(u"Υ"), nullptr);
    // Built-ins are found from anywhere until a program name hides them.
    ASSERT_NE(procedure->resolve(u"ΗΜ"), nullptr);
    EXPECT_EQ(procedure->resolve(u"ΗΜ")->kind, SymbolKind::Function);
    EXPECT_EQ(procedure->findScope(u"ΗΜ"), root);
    auto* own = arena.make<FunctionSymbol>(u"Ημ", std::vector<VariableSymbol*>{}, Type::integer());
    program->insert(own);
    // The climb now meets the program's function before it gets to the root's built-in.
    EXPECT_EQ(procedure->resolve(u"ημ"), own);
}

TEST_F(Scopes, StoringWidensOnlyIntegersIntoReals) {
    declare(program, u"ακ", Type::integer());
    declare(program, u"πρ", Type::real());
    declare(program, u"χα", Type::string());
    program->changeValue(u"ακ", Value::integer(5));
    program->changeValue(u"πρ", Value::integer(5));
    // A string that looks like a number stays a string: show prints it without a type word.
    program->changeValue(u"χα", Value::string(u"5"));
    EXPECT_EQ(show(program->resolveValue(u"ακ")), "Ακέραια 5");
    EXPECT_EQ(show(program->resolveValue(u"πρ")), "Πραγματική 5");
    EXPECT_EQ(show(program->resolveValue(u"χα")), "5");
    program->changeValue(u"πρ", Value::real(2.5));
    EXPECT_EQ(show(program->resolveValue(u"πρ")), "Πραγματική 2.5");
}

TEST_F(Scopes, StoringUnderAnUndeclaredNameIsAnInternalFault) {
    try {
        // No scope up to the root holds the name, so the store throws instead of creating a
        // variable. The message names the procedure, where the search began.
        procedure->changeValue(u"Ζήτα", Value::integer(1));
        ADD_FAILURE();
    } catch (const VEXError& e) {
        EXPECT_TRUE(e.isPlain());
        EXPECT_EQ(utf16ToUtf8(e.message()),
                  "Program error: Could not find the scope containing the symbol with name Ζήτα (current scope: Δ)");
    }
}

TEST_F(Scopes, LookupByKindPassesNamesOfAnotherKind) {
    VariableSymbol* variable = declare(program, u"Α", Type::integer());
    auto* function = arena.make<FunctionSymbol>(u"α", std::vector<VariableSymbol*>{}, Type::integer());
    procedure->insert(function);
    EXPECT_EQ(procedure->resolve(u"Α"), function);
    // Asking for a variable passes over the procedure's function of the same name and climbs on to
    // the program. Without a kind, the nearest symbol wins.
    EXPECT_EQ(procedure->resolve(u"Α", SymbolKind::Variable), variable);
    EXPECT_EQ(procedure->resolve(u"Α", SymbolKind::Procedure), nullptr);
    EXPECT_EQ(procedure->resolve(u"Ω"), nullptr);
    EXPECT_EQ(procedure->findScope(u"Ω"), nullptr);
    EXPECT_EQ(procedure->resolveValue(u"Ω"), nullptr);
}

TEST_F(Scopes, ReplacedChildKeepsItsPlace) {
    SymbolScope* other = arena.scope(u"Άλλο", ScopeKind::Procedure, root);
    EXPECT_EQ(root->children().firstEntry()->value, program);
    // The symbol builder registers its own program scope under the folder's name.
    SymbolScope* again = arena.scope(u"τ", ScopeKind::Program, root);
    // The new scope takes over the entry of Τ instead of adding a third, and stays ahead of Άλλο,
    // which was registered after the first Τ.
    EXPECT_EQ(root->children().size(), 2u);
    EXPECT_EQ(root->children().firstEntry()->value, again);
    EXPECT_EQ(root->child(u"Τ"), again);
    EXPECT_EQ(root->child(u"ΑΛΛΟ"), other);
    EXPECT_TRUE(again->nameEquals(u"Τ"));
    EXPECT_TRUE(other->nameEquals(u"άλλο"));
    EXPECT_FALSE(other->nameEquals(u"Άλλος"));
    EXPECT_EQ(again->parent(), root);
}

TEST_F(Scopes, SymbolsKeepDeclarationOrderAndSpelling) {
    declare(program, u"Γάμμα", Type::integer());
    declare(program, u"άλφα", Type::integer());
    declare(program, u"ΒΗΤΑ", Type::integer());
    std::vector<std::string> spelled;
    // The names go in neither alphabetical nor uniformly spelled. The iteration passes folded
    // keys, so originalKey is needed to recover each spelling as declared.
    program->symbols().forEach([&](const std::u16string& folded, Symbol*) {
        spelled.push_back(utf16ToUtf8(*program->symbols().originalKey(folded)));
    });
    EXPECT_EQ(spelled, (std::vector<std::string>{"Γάμμα", "άλφα", "ΒΗΤΑ"}));
}

TEST(SymbolKindWords, NameTheKindInMessages) {
    SymbolArena arena;
    TypeStore types;
    EXPECT_EQ(utf16ToUtf8(symbolKindWord(arena.make<VariableSymbol>(u"x", Type::integer()))), "Μεταβλητή");
    EXPECT_EQ(utf16ToUtf8(symbolKindWord(arena.make<VariableSymbol>(u"Κ", Type::real(), true))), "Μεταβλητή");
    // An array is a VariableSymbol too, so its word comes from the type, while the extra flag on Κ
    // above changes nothing.
    EXPECT_EQ(utf16ToUtf8(symbolKindWord(arena.make<VariableSymbol>(u"Π", types.createArray(Type::integer(), {3})))),
              "Πίνακας");
    EXPECT_EQ(utf16ToUtf8(symbolKindWord(arena.make<FunctionSymbol>(u"Φ", std::vector<VariableSymbol*>{}, nullptr))),
              "Συνάρτηση");
    EXPECT_EQ(utf16ToUtf8(symbolKindWord(arena.make<ProcedureSymbol>(u"Δ", std::vector<VariableSymbol*>{}))),
              "Διαδικασία");
    EXPECT_EQ(utf16ToUtf8(symbolKindWord(arena.make<ProgramSymbol>(u"Τ"))), "Πρόγραμμα");
}

}  // namespace
}  // namespace vex
