#include "values/arith.hpp"

namespace vex {

void throwNonFinite() { throw VEXError::plain(u"Μη πεπερασμένο αριθμητικό αποτέλεσμα."); }

void throwNegativeIntegerExponent(const Span& at) {
    throw VEXError(at, u"Δεν επιτρέπεται αρνητικός εκθέτης σε δύναμη ακεραίων, γιατί το αποτέλεσμα δεν είναι ακέραιο. "
                       u"Γράψε τη βάση ως πραγματικό αριθμό (π.χ. 2.0).");
}

Value power(bool real, double x, double y, const Span& at) {
    if (!real && y < 0) throwNegativeIntegerExponent(at);
    return makeNumber(real, std::pow(x, y));
}

void throwZeroDivisor(Division op, const Span& at) {
    throw VEXError(at, op == Division::Modulo ? u"Δεν μπορώ να κάνω mod με το μηδέν" : u"Δεν μπορώ να διαιρέσω με το μηδέν");
}

std::u16string printValue(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Integer:
        case ValueKind::Real: return numberText(v.number());
        case ValueKind::Boolean: return v.boolean() ? u"ΑΛΗΘΗΣ" : u"ΨΕΥΔΗΣ";
        case ValueKind::String: return v.text();
        case ValueKind::Array: throw VEXError::plain(u"Program error: Cannot print array");
        case ValueKind::Empty: break;
    }
    throw VEXError::plain(u"Program error: Cannot print void");
}

}  // namespace vex
