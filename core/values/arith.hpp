#pragma once
#include <cmath>
#include <cstdint>
#include <optional>

#include "text/error.hpp"
#include "values/numbers.hpp"
#include "values/value.hpp"

namespace vex {

// Integers and reals never hold an infinity or a not-a-number value.
[[noreturn]] void throwNonFinite();

VEX_INLINE Value makeReal(double d) {
    if (!std::isfinite(d)) throwNonFinite();
    return Value::real(d);
}
VEX_INLINE Value makeInteger(double d) {
    if (!std::isfinite(d)) throwNonFinite();
    return Value::integer(d);
}
// The class of an arithmetic result: real as soon as one operand is real.
VEX_INLINE Value makeNumber(bool real, double d) { return real ? makeReal(d) : makeInteger(d); }

// The value operations of the language, shared by constant folding and the machine, so a
// constant expression gives exactly what the same expression gives at run time.

enum class Arith : uint8_t { Add, Subtract, Multiply, Exponent };

// The refusal of 2 ^ -1 between integers: its value would not be a whole number.
[[noreturn]] void throwNegativeIntegerExponent(const Span& at);
Value power(bool real, double x, double y, const Span& at);

// +, - or * of two integers within ±2^53 as 64-bit integers, where that gives exactly what the
// doubles give: not for a product of large factors or one that is −0 (0 times a negative number).
VEX_INLINE bool wholeArithmetic(Arith op, int64_t x, int64_t y, int64_t& r) {
    switch (op) {
        case Arith::Add: r = x + y; return true;
        case Arith::Subtract: r = x - y; return true;
        case Arith::Multiply:
#if defined(__wasm__)
            // WebAssembly has no overflow flag, and a checked 64-bit product there is a library
            // call: factors below 2^31 in size cannot overflow, larger ones take the doubles' way.
            if (static_cast<uint64_t>(x) + 0x80000000u > 0xffffffffu ||
                static_cast<uint64_t>(y) + 0x80000000u > 0xffffffffu) [[unlikely]]
                return false;
            r = x * y;
#else
            if (__builtin_mul_overflow(x, y, &r)) [[unlikely]]
                return false;
#endif
            if (r == 0) [[unlikely]]
                return (x | y) >= 0;
            return true;
        case Arith::Exponent: break;
    }
    return false;
}

// An integer result of 64-bit arithmetic on integers within ±2^53: beyond them its double is the
// rounding the doubles' own operation makes.
VEX_INLINE Value integerValue(int64_t r) {
    return fitsWhole(r) ? Value::whole(r) : Value::integer(static_cast<double>(r));
}

// +, -, *, ^ on two numbers (both already known to be numbers). `at` places the refusal of an
// integer power with a negative exponent.
VEX_INLINE Value arithmetic(Arith op, const Value& a, const Value& b, const Span& at) {
    if (a.isWhole() && b.isWhole()) {
        int64_t r;
        if (wholeArithmetic(op, a.whole(), b.whole(), r)) return integerValue(r);
    }
    const bool real = a.isReal() || b.isReal();
    const double x = a.number(), y = b.number();
    switch (op) {
        case Arith::Add: return makeNumber(real, x + y);
        case Arith::Subtract: return makeNumber(real, x - y);
        case Arith::Multiply: return makeNumber(real, x * y);
        case Arith::Exponent: break;
    }
    return power(real, x, y, at);
}

enum class Division : uint8_t { Real, Integer, Modulo };  // /, DIV, MOD

// The refusal of a zero divisor, with the operation's own message.
[[noreturn]] void throwZeroDivisor(Division op, const Span& at);

// DIV and MOD of whole numbers within ±2^53 (n and d the same numbers as integers, d not zero)
// by the processor's own remainder instead of the library's fmod; the digits and the sign of a
// zero are exactly euclidMod's and euclidDiv's.
VEX_INLINE double divideWhole(Division op, double x, double y, int64_t n, int64_t d) {
    int64_t r = n % d;
    if (r < 0) r += d < 0 ? -d : d;
    if (op == Division::Modulo) return static_cast<double>(r);
    return (x - static_cast<double>(r)) / y;
}

// Two numbers, the divisor not zero: / gives a real, DIV and MOD the Euclidean integers; the
// result may not be finite.
VEX_INLINE double divideNumbers(Division op, double x, double y, bool integers) {
    if (op != Division::Real && integers && x > -kExactWhole && x < kExactWhole && y > -kExactWhole &&
        y < kExactWhole) {
        const int64_t n = static_cast<int64_t>(x), d = static_cast<int64_t>(y);
        if (static_cast<double>(n) == x && static_cast<double>(d) == y) return divideWhole(op, x, y, n, d);
    }
    switch (op) {
        case Division::Real: return x / y;
        case Division::Integer: return euclidDiv(x, y);
        case Division::Modulo: break;
    }
    return euclidMod(x, y);
}

// DIV or MOD of integers within ±2^53 as 64-bit integers (d not zero), where that gives exactly
// what divideWhole gives: not a zero quotient by a negative divisor, which is −0, nor a quotient
// whose dividend less the remainder is no longer exact as a double.
VEX_INLINE bool wholeDivision(Division op, int64_t n, int64_t d, int64_t& r) {
    int64_t m = n % d;
    if (m < 0) m += d < 0 ? -d : d;
    if (op == Division::Modulo) {
        r = m;
        return true;
    }
    if (n - m <= -kExactWholeInt) return false;
    r = (n - m) / d;
    return r != 0 || d > 0;
}

// a / b, a DIV b or a MOD b, b not zero.
VEX_INLINE Value divideValues(Division op, const Value& a, const Value& b) {
    int64_t q;
    if (op != Division::Real && a.isWhole() && b.isWhole() && wholeDivision(op, a.whole(), b.whole(), q))
        return Value::whole(q);
    const double r = divideNumbers(op, a.number(), b.number(), a.isInteger() && b.isInteger());
    return op == Division::Real ? makeReal(r) : makeInteger(r);
}

// Text comparison by UTF-16 code units.
inline int compareText(const std::u16string& a, const std::u16string& b) { return a.compare(b); }

enum class Compare : uint8_t { Eq, Ne, Lt, Gt, Le, Ge };

// Two numbers (never NaN) compared, as integers or as doubles.
template <typename N>
VEX_INLINE bool compareNumbers(Compare op, N x, N y) {
    // A comparison known only at run time (one handler for the six) picks its answer from a
    // mask instead of a jump table: for each kind, which of less, equal and greater satisfy it.
    if (!__builtin_constant_p(op)) {
        constexpr uint32_t kSatisfied = 0b010 | 0b101 << 3 | 0b001 << 6 | 0b100 << 9 | 0b011 << 12 | 0b110 << 15;
        const int outcome = (x > y) - (x < y) + 1;  // 0 less, 1 equal, 2 greater
        return (kSatisfied >> (3 * static_cast<int>(op) + outcome) & 1) != 0;
    }
    switch (op) {
        case Compare::Eq: return x == y;
        case Compare::Ne: return x != y;
        case Compare::Lt: return x < y;
        case Compare::Gt: return x > y;
        case Compare::Le: return x <= y;
        case Compare::Ge: return x >= y;
    }
    return false;
}

// Two numbers, two texts or two booleans (ΨΕΥΔΗΣ before ΑΛΗΘΗΣ); nothing for any other pair.
VEX_INLINE std::optional<bool> compareValues(Compare op, const Value& a, const Value& b) {
    int c;
    if (a.isWhole() && b.isWhole()) return compareNumbers(op, a.whole(), b.whole());
    if (a.isNumber() && b.isNumber()) return compareNumbers(op, a.number(), b.number());
    if (a.isString() && b.isString())
        c = compareText(a.text(), b.text());
    else if (a.isBoolean() && b.isBoolean())
        c = a.boolean() == b.boolean() ? 0 : (a.boolean() ? 1 : -1);
    else
        return std::nullopt;
    switch (op) {
        case Compare::Eq: return c == 0;
        case Compare::Ne: return c != 0;
        case Compare::Lt: return c < 0;
        case Compare::Gt: return c > 0;
        case Compare::Le: return c <= 0;
        case Compare::Ge: return c >= 0;
    }
    return std::nullopt;
}


// The printed form of a scalar value (numbers in their shortest text form).
std::u16string printValue(const Value& v);

// Texts longer than this are shown at a pause by their beginning and «…»: more than the panel's
// cell shows, and little enough that a pause listing a million long texts still comes in seconds
// (each character shown costs the first pause about a tenth of a microsecond).
inline constexpr size_t kShownTextLength = 50;

// The printed form as a pause shows it: a long text shortened, never inside a surrogate pair.
std::u16string shownValue(const Value& v);

}  // namespace vex
