/*
 * Supplies the shared descriptors for the non-array types and answers what a type offers, what it
 * is called and whether two types match. Each singleton accessor returns one fixed address, so
 * most checks here compare pointers; arrays are matched by component and dimensions instead.
 * assertTypeEquality takes its names from printType and reports a mismatch by throwing.
 */
#include "values/types.hpp"

#include "text/error.hpp"
#include "text/utf.hpp"

namespace vex {

// The function-local static is built on the first call and keeps its address afterwards, which
// makes comparison by identity valid. The braces fill kind, component and dims in declaration
// order.
#define VEX_SINGLETON_TYPE(fn, k)          \
    const Type* Type::fn() {               \
        static const Type t{TypeKind::k, nullptr, {}}; \
        return &t;                         \
    }
VEX_SINGLETON_TYPE(integer, Integer)
VEX_SINGLETON_TYPE(real, Real)
VEX_SINGLETON_TYPE(string, String)
VEX_SINGLETON_TYPE(boolean, Boolean)
VEX_SINGLETON_TYPE(function, Function)
VEX_SINGLETON_TYPE(procedure, Procedure)
VEX_SINGLETON_TYPE(voidType, Void)
#undef VEX_SINGLETON_TYPE

bool typeOffers(const Type* t, TypeOp op) {
    if (!t) return false;
    switch (t->kind) {
        case TypeKind::Integer:
            return true;
        case TypeKind::Real:
            // Reals divide with "/" but have neither DIV nor MOD; an integer must not be widened
            // before those two are checked.
            return op != TypeOp::IntegerDivide && op != TypeOp::Mod;
        case TypeKind::String:
            return op == TypeOp::Equals || op == TypeOp::Order;
        case TypeKind::Boolean:
            return op == TypeOp::Equals;
        // Arrays, callables and Void offer nothing, not even Equals.
        default:
            return false;
    }
}

std::u16string printType(const Type* t) {
    if (!t) return u"Άγνωστο";
    switch (t->kind) {
        case TypeKind::Array:
            // A two-dimensional integer array prints "Πίνακας από Ακέραια 2 διαστάσεων"; a single
            // dimension takes the singular ending.
            return u"Πίνακας από " + printType(t->component) + u" " + u16(static_cast<long long>(t->dims.size())) +
                   (t->dims.size() == 1 ? u" διάστασης" : u" διαστάσεων");
        case TypeKind::Boolean: return u"Λογική";
        case TypeKind::String: return u"Χαρακτήρες";
        case TypeKind::Integer: return u"Ακέραια";
        case TypeKind::Procedure: return u"Διαδικασία";
        case TypeKind::Function: return u"Συνάρτηση";
        case TypeKind::Real: return u"Πραγματική";
        case TypeKind::Void: return u"Κενό";
    }
    return u"Άγνωστο";
}

bool canBeRead(const Type* t) {
    return t && (t->kind == TypeKind::Integer || t->kind == TypeKind::Real || t->kind == TypeKind::String);
}

bool canBeWritten(const Type* t) {
    return canBeRead(t) || (t && t->kind == TypeKind::Boolean);
}

namespace {
std::u16string replaceAll(std::u16string text, std::u16string_view from, const std::u16string& to) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::u16string::npos) {
        text.replace(pos, from.size(), to);
        // Continuing after the inserted text keeps it from being searched again, so the loop ends
        // even when `to` contains `from`.
        pos += to.size();
    }
    return text;
}
}  // namespace

Promotion assertTypeEquality(const Span& at, const Type* left, const Type* right, bool allowPromoteLeft,
                             bool allowPromoteRight, const std::u16string* message) {
    // Both names are taken before promotion overwrites left or right, so a message shows the types
    // as they came in.
    const std::u16string leftName = printType(left);
    const std::u16string rightName = printType(right);
    Promotion result;
    if (left != right) {
        // At most one side is widened. For Integer against Real, promoteLeft becomes Real and left
        // is set equal to right, so the final check passes.
        if (allowPromoteLeft && left && left->kind == TypeKind::Integer && right == Type::real()) {
            result.promoteLeft = right;
            left = right;
        } else if (allowPromoteRight && right && right->kind == TypeKind::Integer && left == Type::real()) {
            result.promoteRight = left;
            right = left;
        }
    }
    auto fail = [&]() {
        std::u16string text = message
            ? replaceAll(replaceAll(*message, u"LEFT_TYPE", leftName), u"RIGHT_TYPE", rightName)
            : u"Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους " + leftName +
                  u" και " + rightName;
        throw VEXError(at, text);
    };
    if (left && right && left->isArray() && right->isArray()) {
        if (left->component != right->component || left->dims != right->dims) fail();
        return result;
    }
    // Two null types are equal pointers, so the extra test on left makes them fail too.
    if (left != right || !left) fail();
    return result;
}

}  // namespace vex
