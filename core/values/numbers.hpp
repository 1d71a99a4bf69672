#pragma once
#include <string>
#include <string_view>

namespace vex {

// Shortest text that reads back as the same double; how integers and reals print, and the
// "auto" output format. ±0 gives "0"; plain digits up to 21 integer digits, "0.000ddd" down to
// six leading zeros, exponent form ("1e+21", "1.5e-7") beyond. Non-finite numbers give
// "Infinity", "-Infinity" or "NaN" (values never hold them; this only keeps the function total).
std::u16string numberText(double x);

// Output formatting under the decimals setting. digits -1 is "auto" (numberText); 0..15 writes a
// real in fixed notation with that many decimals: the exact binary value rounded to the nearest
// multiple of 10^-digits, ties away from zero, a negative value keeps its "-" even when it rounds
// to zero, -0 counts as 0, and |x| >= 1e21 falls back to numberText. Integers (isReal false)
// always use numberText. Any other digits value is treated as "auto"; the session refuses it
// before a run starts.
std::u16string formatNumber(double x, bool isReal, int digits);

// A number literal as the lexer cuts it out: ASCII digits, optionally "." and possibly no further
// digits. Gives the nearest double (+inf when too large for one). NaN when the text is not of
// that shape.
double parseDecimalLiteral(std::u16string_view digits);

// Input conversions for READ. The text is already trimmed. Real: [+-]digits[.[digits]] or
// [+-].digits; integer: [+-]digits; ASCII digits only, no exponent. On a match out receives the
// correctly rounded double (±inf for absurdly long input, which the caller refuses) and the
// result is true; otherwise false and out is left alone.
bool parseRealInput(std::u16string_view text, double& out);
bool parseIntegerInput(std::u16string_view text, double& out);

// Euclidean DIV and MOD: 0 <= r < |b|, q = (a - r) / b, a remainder of -0 becomes 0. b != 0
// (callers report the zero divisor first).
double euclidDiv(double a, double b);
double euclidMod(double a, double b);

}  // namespace vex
