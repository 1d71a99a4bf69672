/*
 * Computes the built-in functions and lists them in a table with their names and signatures.
 * injectLibraryToScope declares a symbol for each entry and stores the entry's index in it; the
 * compiler puts that index into the call instruction, so the index must keep meaning the same
 * entry. The computations read their arguments by position without checking count or type, and
 * only the two random ones use the generator.
 */
#include "library/library.hpp"

#include <cmath>

#include "values/arith.hpp"

namespace vex {
namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwo53 = 9007199254740992.0;

double radians(double degrees) { return degrees * kPi / 180; }

// Up to 2^53 - 1 a double represents each integer exactly; beyond that neighbouring integers begin
// to merge.
bool isSafeInteger(double x) { return std::isfinite(x) && std::trunc(x) == x && std::fabs(x) <= kTwo53 - 1; }

// The result keeps the argument's type, in line with the two signatures in the table.
Value absoluteValue(const Value* a, const Span&, Random&) {
    return a[0].isInteger() ? makeInteger(std::fabs(a[0].number())) : makeReal(std::fabs(a[0].number()));
}
// Rounds down, not toward zero: 2.5 gives 2 and -2.5 gives -3.
Value truncateReal(const Value* a, const Span&, Random&) { return makeInteger(std::floor(a[0].number())); }
Value squareRoot(const Value* a, const Span& at, Random&) {
    if (a[0].number() < 0) throw VEXError(at, u"Δεν επιτρέπεται αρνητική παράμετρος στη συνάρτηση Τ_Ρ");
    return makeReal(std::sqrt(a[0].number()));
}
Value sine(const Value* a, const Span&, Random&) { return makeReal(std::sin(radians(a[0].number()))); }
Value cosine(const Value* a, const Span&, Random&) { return makeReal(std::cos(radians(a[0].number()))); }
Value tangent(const Value* a, const Span&, Random&) { return makeReal(std::tan(radians(a[0].number()))); }
Value naturalLogarithm(const Value* a, const Span& at, Random&) {
    if (a[0].number() <= 0)
        throw VEXError(at, u"Δεν επιτρέπεται παράμετρος αρνητική ή μηδέν στη συνάρτηση ΛΟΓ");
    return makeReal(std::log(a[0].number()));
}
Value exponential(const Value* a, const Span&, Random&) { return makeReal(std::exp(a[0].number())); }

Value randomReal(const Value* a, const Span& at, Random& random) {
    const double lo = a[0].number(), hi = a[1].number();
    if (!std::isfinite(lo) || !std::isfinite(hi) || lo > hi)
        throw VEXError(at, u"Η Τ_Π απαιτεί πεπερασμένα όρια α ≤ β.");
    if (lo == hi) return makeReal(lo);
    // Dividing by 2^53 - 1, the largest possible draw, lets `u` reach 1, so both bounds can come
    // out.
    const double u = std::floor(random.unit() * kTwo53) / (kTwo53 - 1);
    const double value = (1 - u) * lo + u * hi;
    // Rounding in the line above could step just outside the bounds; the clamp prevents that.
    return makeReal(std::min(std::max(lo, value), hi));
}

Value randomInteger(const Value* a, const Span& at, Random& random) {
    const double lo = a[0].number(), hi = a[1].number();
    if (!isSafeInteger(lo) || !isSafeInteger(hi) || lo > hi)
        throw VEXError(at, u"Η Τ_Α απαιτεί ακέραια όρια α ≤ β.");
    if (lo == hi) return makeInteger(lo);
    const double span = hi - lo + 1;
    if (!isSafeInteger(span)) throw VEXError(at, u"Το διάστημα της Τ_Α είναι υπερβολικά μεγάλο.");
    // The largest multiple of `span` within 2^53. Draws at or above it are repeated, because the
    // remainder would otherwise favour low results. For 1 to 6 the span is 6, the limit
    // 9007199254740990, and the top two draws are rejected.
    const double limit = std::floor(kTwo53 / span) * span;
    double r;
    do r = std::floor(random.unit() * kTwo53);
    while (r >= limit);
    return makeInteger(lo + std::fmod(r, span));
}

}  // namespace

const std::vector<LibraryFunction>& libraryFunctions() {
    static const std::vector<LibraryFunction> table = [] {
        const Type* I = Type::integer();
        const Type* R = Type::real();
        return std::vector<LibraryFunction>{
            {u"ΣΥΝ", {{{{u"μοίρες", R}}, R}}, cosine},
            {u"Ε", {{{{u"τιμή", R}}, R}}, exponential},
            {u"ΛΟΓ", {{{{u"τιμή", R}}, R}}, naturalLogarithm},
            {u"ΗΜ", {{{{u"μοίρες", R}}, R}}, sine},
            {u"ΕΦ", {{{{u"μοίρες", R}}, R}}, tangent},
            {u"Α_Μ", {{{{u"τιμή", R}}, I}}, truncateReal},
            {u"Τ_Ρ", {{{{u"τιμή", R}}, R}}, squareRoot},
            {u"Α_Τ", {{{{u"τιμή", I}}, I}, {{{u"τιμή", R}}, R}}, absoluteValue},
            {u"Τ_Π", {{{{u"α", R}, {u"β", R}}, R}}, randomReal},
            {u"Τ_Α", {{{{u"α", I}, {u"β", I}}, I}}, randomInteger},
        };
    }();
    return table;
}

void injectLibraryToScope(SymbolScope* root, SymbolArena& arena) {
    const auto& table = libraryFunctions();
    for (size_t i = 0; i < table.size(); ++i) {
        const LibraryFunction& f = table[i];
        auto params = [&](const LibrarySignature& sig) {
            std::vector<VariableSymbol*> out;
            for (const auto& p : sig.params) out.push_back(arena.make<VariableSymbol>(p.name, p.type));
            return out;
        };
        // The first signature becomes the symbol's own and the rest its overloads, each with its
        // own parameter symbols.
        auto* symbol = arena.make<FunctionSymbol>(f.name, params(f.signatures[0]), f.signatures[0].result);
        for (size_t s = 1; s < f.signatures.size(); ++s)
            symbol->overloads.push_back(Signature{params(f.signatures[s]), f.signatures[s].result});
        symbol->builtin = static_cast<int>(i);
        root->insert(symbol);
    }
}

}  // namespace vex
