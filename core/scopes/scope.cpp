/*
 * Looks up names and values in a chain of scopes, from the innermost one outward through the
 * parent links. Symbols and values sit in separate maps, and a value is stored in the scope that
 * declares its name, so a symbol has to be inserted before changeValue can place a value for it. A
 * helper at the top supplies the kind words used in error messages.
 */
#include "scopes/scope.hpp"

#include "text/error.hpp"

namespace vex {

std::u16string symbolKindWord(const Symbol* s) {
    switch (s->kind) {
        case SymbolKind::Variable:
            return static_cast<const VariableSymbol*>(s)->isArray() ? u"Πίνακας" : u"Μεταβλητή";
        case SymbolKind::Function: return u"Συνάρτηση";
        case SymbolKind::Procedure: return u"Διαδικασία";
        case SymbolKind::Program: return u"Πρόγραμμα";
    }
    return u"Αναγνωριστικό";
}

SymbolScope::SymbolScope(std::u16string name, ScopeKind kind, SymbolScope* parent)
    : name_(std::move(name)), kind_(kind), parent_(parent) {
    // addChild reads name_ as its key, which the initialiser list has already set by this point.
    if (parent_) parent_->addChild(this);
}

void SymbolScope::insert(Symbol* symbol) {
    if (symbols_.has(symbol->name))
        throw VEXError(symbol->span, u"Το αναγνωριστικό '" + symbol->name + u"' χρησιμοποιείται ήδη");
    symbols_.set(symbol->name, symbol);
}

Symbol* SymbolScope::own(std::u16string_view name) const {
    Symbol* const* s = symbols_.get(name);
    return s ? *s : nullptr;
}

Symbol* SymbolScope::resolve(std::u16string_view name) const {
    // Folding once here lets getFolded reuse the same key at each level of the chain.
    std::u16string folded = toUpperCaseNormalizedGreek(name);
    for (const SymbolScope* s = this; s; s = s->parent_)
        if (Symbol* const* found = const_cast<SymbolScope*>(s)->symbols_.getFolded(folded)) return *found;
    return nullptr;
}

// A nearer symbol of another kind does not stop the search; the walk goes on to the parent scopes.
Symbol* SymbolScope::resolve(std::u16string_view name, SymbolKind kind) const {
    std::u16string folded = toUpperCaseNormalizedGreek(name);
    for (const SymbolScope* s = this; s; s = s->parent_)
        if (Symbol* const* found = const_cast<SymbolScope*>(s)->symbols_.getFolded(folded))
            if ((*found)->kind == kind) return *found;
    return nullptr;
}

SymbolScope* SymbolScope::findScope(std::u16string_view name) const {
    std::u16string folded = toUpperCaseNormalizedGreek(name);
    for (const SymbolScope* s = this; s; s = s->parent_)
        if (const_cast<SymbolScope*>(s)->symbols_.getFolded(folded)) return const_cast<SymbolScope*>(s);
    return nullptr;
}

// The nearest scope declaring the name decides: if it holds no value, the result is null even when
// an outer scope has one.
const Value* SymbolScope::resolveValue(std::u16string_view name) const {
    SymbolScope* s = findScope(name);
    return s ? s->values_.get(name) : nullptr;
}

void SymbolScope::changeValue(std::u16string_view name, Value value) {
    SymbolScope* s = findScope(name);
    if (!s)
        throw VEXError::plain(u"Program error: Could not find the scope containing the symbol with name " +
                              std::u16string(name) + u" (current scope: " + name_ + u")");
    Symbol* symbol = s->own(name);
    // An integer stored under a real variable is promoted first, so 3 is kept as the real 3.
    if (symbol && symbol->kind == SymbolKind::Variable &&
        static_cast<VariableSymbol*>(symbol)->type == Type::real())
        value = value.promotedToReal();
    s->values_.set(name, std::move(value));
}

bool SymbolScope::nameEquals(std::u16string_view name) const {
    return toUpperCaseNormalizedGreek(name_) == toUpperCaseNormalizedGreek(name);
}

SymbolScope* SymbolScope::child(std::u16string_view name) const {
    SymbolScope* const* c = children_.get(name);
    return c ? *c : nullptr;
}

}  // namespace vex
