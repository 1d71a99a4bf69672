#pragma once
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ast/ast.hpp"
#include "text/folding.hpp"
#include "values/types.hpp"
#include "values/value.hpp"

namespace vex {

enum class SymbolKind : uint8_t { Variable, Function, Procedure, Program };

// One declared name, positioned at the name that declared it.
struct Symbol {
    Symbol(SymbolKind k, std::u16string n) : kind(k), name(std::move(n)) {}
    virtual ~Symbol() = default;
    SymbolKind kind;
    std::u16string name;  // as written at the declaration
    Span span;
};

struct VariableSymbol final : Symbol {
    VariableSymbol(std::u16string n, const Type* t, bool constant = false)
        : Symbol(SymbolKind::Variable, std::move(n)), type(t), isConstant(constant) {}
    const Type* type;
    bool isConstant;
    std::vector<AST*> dimensionLength;  // arrays: the declared dimension expressions
    bool isArray() const { return type && type->isArray(); }
};

struct Signature {
    std::vector<VariableSymbol*> args;
    const Type* returnType;
};

struct FunctionSymbol final : Symbol {
    FunctionSymbol(std::u16string n, std::vector<VariableSymbol*> a, const Type* ret)
        : Symbol(SymbolKind::Function, std::move(n)), args(std::move(a)), returnType(ret) {}
    std::vector<VariableSymbol*> args;
    const Type* returnType;
    std::vector<Signature> overloads;
    FunctionDeclarationAST* declaration = nullptr;  // the program's own functions
    int builtin = -1;                               // index in the built-in table, else -1
};

struct ProcedureSymbol final : Symbol {
    ProcedureSymbol(std::u16string n, std::vector<VariableSymbol*> a)
        : Symbol(SymbolKind::Procedure, std::move(n)), args(std::move(a)) {}
    std::vector<VariableSymbol*> args;
    ProcedureDeclarationAST* declaration = nullptr;
};

struct ProgramSymbol final : Symbol {
    explicit ProgramSymbol(std::u16string n) : Symbol(SymbolKind::Program, std::move(n)) {}
};

// The kind word messages use for a symbol: Μεταβλητή, Πίνακας, Συνάρτηση, Διαδικασία, Πρόγραμμα.
std::u16string symbolKindWord(const Symbol* symbol);

enum class ScopeKind : uint8_t { Root, Program, Procedure, Function };

class SymbolArena;

// Names declared in one program, subprogram or the root, with the values of constants (and of
// anything the analysis stores); scopes form a tree through `children`.
class SymbolScope {
public:
    SymbolScope(std::u16string name, ScopeKind kind, SymbolScope* parent);

    const std::u16string& name() const { return name_; }
    ScopeKind kind() const { return kind_; }
    SymbolScope* parent() const { return parent_; }

    // Declares the symbol here; a second declaration of the same folded name is refused.
    void insert(Symbol* symbol);
    bool has(const Symbol* symbol) const { return symbols_.has(symbol->name); }
    Symbol* resolve(std::u16string_view name) const;
    Symbol* resolve(std::u16string_view name, SymbolKind kind) const;
    Symbol* own(std::u16string_view name) const;
    SymbolScope* findScope(std::u16string_view name) const;
    const Value* resolveValue(std::u16string_view name) const;
    const Value* resolveValueThisScopeOnly(std::u16string_view name) const { return values_.get(name); }
    void changeValue(std::u16string_view name, Value value);
    bool nameEquals(std::u16string_view name) const;

    SymbolScope* child(std::u16string_view name) const;
    void addChild(SymbolScope* scope) { children_.set(scope->name_, scope); }
    const CaseInsensitiveMap<SymbolScope*>& children() const { return children_; }
    const CaseInsensitiveMap<Symbol*>& symbols() const { return symbols_; }

private:
    std::u16string name_;
    ScopeKind kind_;
    SymbolScope* parent_;
    CaseInsensitiveMap<Symbol*> symbols_;
    CaseInsensitiveMap<Value> values_;
    CaseInsensitiveMap<SymbolScope*> children_;
};

// Owns the symbols and scopes of one analysis.
class SymbolArena {
public:
    template <class T, class... A>
    T* make(A&&... args) {
        auto p = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = p.get();
        symbols_.push_back(std::move(p));
        return raw;
    }
    SymbolScope* scope(std::u16string name, ScopeKind kind, SymbolScope* parent) {
        scopes_.push_back(std::make_unique<SymbolScope>(std::move(name), kind, parent));
        return scopes_.back().get();
    }

private:
    std::vector<std::unique_ptr<Symbol>> symbols_;
    std::vector<std::unique_ptr<SymbolScope>> scopes_;
};

}  // namespace vex
