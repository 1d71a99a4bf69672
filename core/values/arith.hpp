#pragma once
#include <cmath>

#include "text/error.hpp"
#include "values/numbers.hpp"
#include "values/value.hpp"

namespace vex {

// Integers and reals never hold an infinity or a not-a-number value.
[[noreturn]] void throwNonFinite();

inline Value makeReal(double d) {
    if (!std::isfinite(d)) throwNonFinite();
    return Value::real(d);
}
inline Value makeInteger(double d) {
    if (!std::isfinite(d)) throwNonFinite();
    return Value::integer(d);
}
// The class of an arithmetic result: real as soon as one operand is real.
inline Value makeNumber(bool real, double d) { return real ? makeReal(d) : makeInteger(d); }

enum class Arith : uint8_t { Add, Subtract, Multiply, Exponent };

// +, -, *, ^ on two numbers (both already known to be numbers). `at` places the refusal of an
// integer power with a negative exponent.
Value arithmetic(Arith op, const Value& a, const Value& b, const Span& at);
inline Value divide(const Value& a, const Value& b) { return makeReal(a.number() / b.number()); }

// The refusal of 2 ^ -1 between integers: its value would not be a whole number.
[[noreturn]] void throwNegativeIntegerExponent(const Span& at);

// Text comparison by UTF-16 code units.
inline int compareText(const std::u16string& a, const std::u16string& b) { return a.compare(b); }

// The printed form of a scalar value (numbers in their shortest text form).
std::u16string printValue(const Value& v);

}  // namespace vex
