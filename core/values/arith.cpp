/*
 * Raises arithmetic errors, computes powers and turns values into text. Errors caused by operands
 * carry the given span, while a non-finite result or an unprintable value raises a plain error
 * without a position.
 */
#include "values/arith.hpp"

namespace vex {

void throwNonFinite() { throw VEXError::plain(u"Μη πεπερασμένο αριθμητικό αποτέλεσμα."); }

void throwNegativeIntegerExponent(const Span& at) {
    throw VEXError(at, u"Δεν επιτρέπεται αρνητικός εκθέτης σε δύναμη ακεραίων, γιατί το αποτέλεσμα δεν είναι ακέραιο. "
                       u"Γράψε τη βάση ως πραγματικό αριθμό (π.χ. 2.0).");
}

Value power(bool real, double x, double y, const Span& at) {
    // Refused before std::pow runs, since an integer power such as 2 to the -1 would be 0.5.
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

std::u16string shownValue(const Value& v) {
    if (!v.isString() || v.text().size() <= kShownTextLength) return printValue(v);
    size_t cut = kShownTextLength;
    // Never cuts a surrogate pair in half: if the limit were 10 and a pair sat at indexes 9 and
    // 10, nine units would be kept.
    if (v.text()[cut - 1] >= 0xD800 && v.text()[cut - 1] <= 0xDBFF) --cut;
    std::u16string shown = v.text().substr(0, cut);
    shown += u'…';
    return shown;
}

}  // namespace vex
