#include "values/arith.hpp"

namespace vex {

void throwNonFinite() { throw VEXError::plain(u"Μη πεπερασμένο αριθμητικό αποτέλεσμα."); }

void throwNegativeIntegerExponent(const Span& at) {
    throw VEXError(at, u"Δεν επιτρέπεται αρνητικός εκθέτης σε δύναμη ακεραίων, γιατί το αποτέλεσμα δεν είναι ακέραιο. "
                       u"Γράψε τη βάση ως πραγματικό αριθμό (π.χ. 2.0).");
}

Value arithmetic(Arith op, const Value& a, const Value& b, const Span& at) {
    const bool real = a.isReal() || b.isReal();
    const double x = a.number(), y = b.number();
    switch (op) {
        case Arith::Add: return makeNumber(real, x + y);
        case Arith::Subtract: return makeNumber(real, x - y);
        case Arith::Multiply: return makeNumber(real, x * y);
        case Arith::Exponent:
            if (!real && y < 0) throwNegativeIntegerExponent(at);
            return makeNumber(real, std::pow(x, y));
    }
    return Value();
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
