/*
 * Checks how numbers are written, read and divided, using tables of exact expected results and,
 * for wider coverage, sweeps compared with an independent reference. The number functions work on
 * UTF-16 text, so small helpers convert ASCII in both directions and print doubles for the failure
 * trace. The C library's strtod and its exact decimal expansion judge the texts, while euclidDiv,
 * euclidMod and the plain double operators judge arithmetic on integer Values. Where a zero's sign
 * matters it is checked with signbit, because == cannot tell -0 from 0. The random sweeps use
 * fixed seeds, and the tests share only constants and helpers, so they can run in any order.
 */
#include "values/numbers.hpp"
#include "values/arith.hpp"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace std::literals;
using vex::euclidDiv;
using vex::euclidMod;
using vex::formatNumber;
using vex::numberText;
using vex::parseDecimalLiteral;
using vex::parseIntegerInput;
using vex::parseRealInput;

// Besides being an expected result, this is the starting value of `out` where a finite number must
// be read: a parser that returned true without writing would leave the infinity behind and fail
// the check.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Widens byte by byte, which is right for ASCII only; a Greek letter in UTF-8 would become two
// wrong units. Non-ASCII inputs are therefore written as u"" literals in the tests.
std::u16string u16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// For readable failure messages; every expected text here is ASCII.
std::string narrow(const std::u16string& text) {
    std::string out;
    // A unit outside ASCII becomes '?', so a stray character in a result still makes the
    // comparison fail, as no expected text contains '?'.
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::string show(double x) {
    char buffer[40];
    // 17 significant digits tell any two finite doubles apart, so the trace names the exact input
    // without relying on numberText, which is itself under test. The longest finite form, such as
    // -2.2250738585072014e-308, has 24 characters and fits the buffer.
    std::snprintf(buffer, sizeof buffer, "%.17g", x);
    return buffer;
}

// 2^1024 - 2^970: halfway between the largest double and the next power of two, so it is the
// smallest decimal that reads as infinity (ties go to the even side, which is the overflow).
const std::string kOverflowTie =
    "17976931348623158079372897140530341507993413271003782693617377898044496829276475094664901797"
    "75872070963302864166928879109465555478519404026306574886715058206819089020007083836762738548"
    "45817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711"
    "559699508093042880177904174497792";

std::string justBelowOverflowTie() {
    std::string s = kOverflowTie;
    // The tie ends in 2, so this is the integer one below it, which must still read as DBL_MAX.
    // The two texts differ only in their last digit, so a reader that drops digits past some fixed
    // count cannot get both right.
    s.back() = '1';
    return s;
}

// ---------------------------------------------------------------------------------------------
// Number text form

TEST(NumberText, Table) {
    struct Case {
        double x;
        const char* text;
    };
    // The rows sit on both sides of the layout limits: plain digits from 1e-6 up to but not
    // including 1e21, an exponent elsewhere. Large plain values show the shortest digits that read
    // back, filled up with zeros: 3^40 is held as 12157665459056928768 but is written
    // 12157665459056929000.
    const Case cases[] = {
        {0.1 + 0.2, "0.30000000000000004"},
        {1.0 / 3.0, "0.3333333333333333"},
        {7.0 / 7.0, "1"},
        {0.0, "0"},
        {-0.0, "0"},
        {0.0 * -5.0, "0"},
        {3.5, "3.5"},
        {-3.5, "-3.5"},
        {100, "100"},
        {0.000001, "0.000001"},
        {0.0000012345, "0.0000012345"},
        {-0.000001, "-0.000001"},
        {1e-7, "1e-7"},
        {1.5e-7, "1.5e-7"},
        {-1.5e-7, "-1.5e-7"},
        {1.23e-18, "1.23e-18"},
        {1e20, "100000000000000000000"},
        {123456789012345680000.0, "123456789012345680000"},
        {999999999999999868928.0, "999999999999999900000"},  // largest double below 1e21
        {1e21, "1e+21"},
        {-1e21, "-1e+21"},
        {1.5e300, "1.5e+300"},
        {1.7928227943945155e+308, "1.7928227943945155e+308"},
        {DBL_MAX, "1.7976931348623157e+308"},
        {12157665459056928801.0, "12157665459056929000"},  // 3^40, beyond 2^53
        {9007199254740993.0, "9007199254740992"},          // 2^53 + 1 is not a double
        {9223372036854775808.0, "9223372036854776000"},    // 2^63
        {5e-324, "5e-324"},                                // smallest subnormal
        {2.2250738585072014e-308, "2.2250738585072014e-308"},
        {1.0 / 1024, "0.0009765625"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
        {std::nan(""), "NaN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.x));
        EXPECT_EQ(narrow(numberText(c.x)), c.text);
    }
}

// Counts the significant digits of a number text ("-1.2300e+5" style or plain).
int significantDigits(const std::string& text) {
    std::string digits;
    for (char c : text) {
        // The exponent's own digits say nothing about precision and must not be counted.
        if (c == 'e') break;
        if (c >= '0' && c <= '9') digits += c;
    }
    // Zeros at either end only place the decimal point. "0.0009765625" gathers "00009765625",
    // where first is 4 and last is 10, giving 7 digits. The text "0" has no other digit, so the
    // count is 0 and the shortness check below passes over it.
    const auto first = digits.find_first_not_of('0');
    const auto last = digits.find_last_not_of('0');
    return first == std::string::npos ? 0 : static_cast<int>(last - first + 1);
}

// Every finite double reads back from its text, and one digit fewer never does. The
// shortness check assumes a symmetric rounding interval, so exact powers of two are left out.
TEST(NumberText, RoundTripsWithFewestDigits) {
    // The fixed seed makes a failure repeatable with the same standard library; the engine's
    // sequence is set by the standard, but the distributions may draw differently elsewhere.
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<int> decade(-30, 30);
    std::uniform_real_distribution<double> unit(1.0, 10.0);
    for (int i = 0; i < 40000; ++i) {
        double x;
        if (i % 2 == 0) {
            // Raw bits spread the samples over the whole exponent range, subnormals included.
            // Patterns that turn out to be infinity or NaN are skipped, since they have no digits
            // to read back.
            const std::uint64_t bits = random();
            std::memcpy(&x, &bits, sizeof x);
            if (!std::isfinite(x)) continue;
        } else {
            // Concentrated around the plain / exponent layout boundaries.
            x = unit(random) * std::pow(10.0, decade(random));
        }
        const std::string text = narrow(numberText(x));
        SCOPED_TRACE(show(x) + " -> " + text);
        // strtod rounds correctly, so equality here means the text names exactly this double. Both
        // zeros are written "0", and the sign of a zero is not compared.
        ASSERT_EQ(std::strtod(text.c_str(), nullptr), x == 0 ? 0.0 : x);
        // Zero needs its own clause because it lies below 1e-6 and yet is written plainly.
        const bool plain = x == 0 || (std::fabs(x) >= 1e-6 && std::fabs(x) < 1e21);
        ASSERT_EQ(text.find('e') == std::string::npos, plain);

        int exponent;
        // frexp returns a fraction from 0.5 up to 1, so exactly 0.5 means a power of two: 8 is 0.5
        // * 2^4. Below such a value the doubles lie twice as close as above it, which makes the
        // rounding interval lopsided.
        const bool powerOfTwo = std::frexp(std::fabs(x), &exponent) == 0.5;
        const int k = significantDigits(text);
        // A single digit cannot be shortened, and k = 1 would give the precision -1, which printf
        // treats as if none were given and prints six places.
        if (k > 1 && !powerOfTwo) {
            char shorter[40];
            // %e puts one digit before the point, so k - 2 places make k - 1 digits in all. For
            // 0.30000000000000004, k is 17 and the 16-digit text reads back as 0.3, a different
            // double.
            std::snprintf(shorter, sizeof shorter, "%.*e", k - 2, x);
            ASSERT_NE(std::strtod(shorter, nullptr), x) << "also reads back: " << shorter;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Output formatting

TEST(FormatNumber, FixedDecimalsTable) {
    struct Case {
        double x;
        int digits;
        const char* text;
    };
    const Case cases[] = {
        // Ties go away from zero (ties to even would give 0.12, 2, -2, 0).
        {0.125, 2, "0.13"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {-0.375, 2, "-0.38"},
        // The binary value, not the literal, decides: these lie just below the tie.
        {1.005, 2, "1.00"},
        {9.995, 2, "9.99"},
        {0.30000000000000004, 8, "0.30000000"},
        {0.30000000000000004, 15, "0.300000000000000"},
        {1.0 / 3.0, 2, "0.33"},
        {2.0 / 3.0, 15, "0.666666666666667"},
        {0.1, 15, "0.100000000000000"},
        {2.5, 2, "2.50"},
        {3.0, 2, "3.00"},
        {9.9951, 2, "10.00"},
        {99.5, 0, "100"},
        {123.456, 0, "123"},
        // A negative value keeps its sign even when it rounds to zero; -0 itself does not.
        {-0.001, 2, "-0.00"},
        {-5e-324, 0, "-0"},
        {-0.0, 2, "0.00"},
        {-0.0, 0, "0"},
        {5e-324, 15, "0.000000000000000"},
        // Large magnitudes: exact digits up to 1e21, number text from there on.
        {1e20, 2, "100000000000000000000.00"},
        {999999999999999868928.0, 15, "999999999999999868928.000000000000000"},
        {12157665459056928801.0, 1, "12157665459056928768.0"},
        {1e21, 2, "1e+21"},
        {-1e21, 0, "-1e+21"},
        {1.5e300, 3, "1.5e+300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.x) + " with " + std::to_string(c.digits));
        EXPECT_EQ(narrow(formatNumber(c.x, true, c.digits)), c.text);
    }
}

TEST(FormatNumber, IntegersAndAutoUseNumberText) {
    struct Case {
        double x;
        bool isReal;
        int digits;
        const char* text;
    };
    // An integer ignores `digits`, and a real given -1 takes the number text as well. So 3^40 as
    // an integer with 5 places ends in 929000, while the table above expects the exact 928768.0
    // for the same value as a real with one place.
    const Case cases[] = {
        {3, false, 2, "3"},
        {-7, false, 0, "-7"},
        {12157665459056928801.0, false, 5, "12157665459056929000"},
        {1e21, false, 2, "1e+21"},
        {-0.0, false, 3, "0"},
        {0.1 + 0.2, true, -1, "0.30000000000000004"},
        {3, true, -1, "3"},
        {-0.0, true, -1, "0"},
        {1.5e-7, true, -1, "1.5e-7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.x) + (c.isReal ? " real " : " integer ") + std::to_string(c.digits));
        EXPECT_EQ(narrow(formatNumber(c.x, c.isReal, c.digits)), c.text);
    }
}

// Reference: the C library's exact decimal expansion (a double below 1e21 has at most 1074
// fraction digits), cut after `digits` places and rounded half up on the magnitude.
std::string roundedExpansion(double x, int digits) {
    // Below 1e21 the text needs at most 21 digits, the point, 1100 places and the terminator, 1123
    // characters in all. A larger x could be cut off, so callers must keep to that range.
    std::vector<char> buffer(1200);
    std::snprintf(buffer.data(), buffer.size(), "%.1100f", std::fabs(x));
    std::string text = buffer.data();
    const auto point = text.find('.');
    // The expansion is exact, so this one digit decides: 5 or more means the dropped tail is at
    // least half a unit. No later digit needs a look, and a tie goes away from zero.
    const char next = text[point + 1 + static_cast<std::size_t>(digits)];
    std::string kept = text.substr(0, point);
    kept += text.substr(point + 1, static_cast<std::size_t>(digits));
    if (next >= '5') {
        // Adds one to the kept digits as a decimal string, turning trailing nines to zeros until a
        // digit can take the carry. For 9.9951 with 2 places, "999" becomes "000", the carry runs
        // off the front and a 1 is inserted, giving "1000".
        auto i = kept.size();
        while (i > 0 && kept[i - 1] == '9') kept[--i] = '0';
        if (i == 0)
            kept.insert(kept.begin(), '1');
        else
            ++kept[i - 1];
    }
    // Must be worked out after the carry, which may have added a digit in front. The places at the
    // end keep their number: "1000" with 2 places splits into "10" and "00".
    const auto whole = kept.size() - static_cast<std::size_t>(digits);
    // -0.0 < 0 is false, so negative zero gets no sign, while -0.001 with 2 places still becomes
    // "-0.00".
    std::string out = x < 0 ? "-" : "";
    out += kept.substr(0, whole);
    if (digits > 0) out += "." + kept.substr(whole);
    return out;
}

TEST(FormatNumber, MatchesExactDecimalExpansion) {
    std::mt19937_64 random(7);
    std::uniform_int_distribution<int> places(0, 15);
    std::uniform_int_distribution<int> decade(-20, 20);
    std::uniform_real_distribution<double> unit(1.0, 10.0);
    // Draws t, which can be even or odd; 2t + 1 supplies the odd number. With t at most 2^40 that
    // number is far below 2^53, so the double holds it exactly and the result is a true tie.
    std::uniform_int_distribution<std::int64_t> odd(0, (std::int64_t{1} << 40));
    for (int i = 0; i < 30000; ++i) {
        const int digits = places(random);
        double x;
        if (i % 3 == 0) {
            // An exact tie at this many places: (2t + 1) / 2^(digits + 1).
            x = std::ldexp(static_cast<double>(2 * odd(random) + 1), -(digits + 1));
        } else {
            x = unit(random) * std::pow(10.0, decade(random));
        }
        // Ties come at every third step and sign changes at every second, so both kinds of sample
        // occur with both signs.
        if (i % 2 == 1) x = -x;
        // From 1e21 on formatNumber switches to the number text, which the reference does not
        // imitate. A unit close to 10 in the highest decade can come right up to that limit.
        if (!(std::fabs(x) < 1e21)) continue;
        SCOPED_TRACE(show(x) + " with " + std::to_string(digits));
        ASSERT_EQ(narrow(formatNumber(x, true, digits)), roundedExpansion(x, digits));
    }
}

// ---------------------------------------------------------------------------------------------
// Reading numbers

TEST(ReadInput, RealShapes) {
    const char16_t* const accepted[] = {u"5", u"-5", u"+5.25", u"5.", u".5", u"+.5", u"-.5",
                                        u"007", u"0", u"-0.0"};
    for (const char16_t* text : accepted) {
        SCOPED_TRACE(narrow(text));
        double out = kInf;
        EXPECT_TRUE(parseRealInput(text, out));
        EXPECT_TRUE(std::isfinite(out));
    }
    // Views rather than pointers, because the last entry contains a NUL: its view has length 2,
    // whereas a plain pointer would end after the 5 and pass as a valid number.
    const std::u16string_view refused[] = {
        u".", u"1e3", u"1.5e3", u"4,2", u"4 2", u"", u"+", u"-", u"+-5", u"--5", u"5..",
        u"5.5.5", u"..5", u" 5", u"5 ", u"0x10", u"Infinity", u"inf", u"nan", u"5e",
        u"\u0665",        // Arabic-Indic five
        u"\u0661\u0662",  // Arabic-Indic twelve
        u"\uFF15",        // fullwidth five
        u"\u0135",        // a unit whose low byte is the ASCII digit five
        u"5\0"sv,
    };
    for (const auto text : refused) {
        SCOPED_TRACE(narrow(std::u16string(text)));
        // A refused text must leave the caller's variable alone, and 123 would show any partial
        // result written before the refusal.
        double out = 123;
        EXPECT_FALSE(parseRealInput(text, out));
        EXPECT_EQ(out, 123);
    }
}

TEST(ReadInput, IntegerShapes) {
    struct Case {
        const char16_t* text;
        double value;
    };
    const Case accepted[] = {{u"42", 42}, {u"-7", -7}, {u"+007", 7}, {u"0", 0}};
    for (const auto& c : accepted) {
        SCOPED_TRACE(narrow(c.text));
        double out = kInf;
        EXPECT_TRUE(parseIntegerInput(c.text, out));
        EXPECT_EQ(out, c.value);
    }
    // "4.0", "4." and ".4" have the shape of a real, yet they are refused here even when the value
    // is whole: the shape decides, not the value.
    const char16_t* const refused[] = {u"4.0", u"4.", u".4", u"1e3", u"4 2", u"4,2", u"",
                                       u"+", u"-", u"+-4", u"\u0663", u"\u0134", u"0x1"};
    for (const char16_t* text : refused) {
        SCOPED_TRACE(narrow(text));
        double out = 123;
        EXPECT_FALSE(parseIntegerInput(text, out));
        EXPECT_EQ(out, 123);
    }
}

TEST(ReadInput, CorrectlyRoundedValues) {
    struct Case {
        // Owned strings, since several inputs are put together at run time.
        std::string text;
        double value;
    };
    // 2^53 + 1 lies midway between two doubles and goes to the even one, ...992, but a single 1
    // thirty-one places after the point lifts it over the tie to ...994. Every digit must
    // therefore count, however long the text. Values out of range are still accepted: 1e-401 reads
    // as 0 and 400 nines as infinity, both with a true return.
    const Case cases[] = {
        {"0.1", 0.1},
        {"-0.30000000000000004", -0.30000000000000004},
        {"+5.25", 5.25},
        {"5.", 5},
        {".5", 0.5},
        {"123456789012345678901234567890", 123456789012345678901234567890.0},
        {"0.123456789012345678901234567890", 0.123456789012345678901234567890},
        {"9007199254740993", 9007199254740992.0},  // tie, to even
        {"9007199254740995", 9007199254740996.0},  // tie, to even
        {"9007199254740993.0000000000000000000000000000001", 9007199254740994.0},
        {"0." + std::string(400, '0') + "1", 0.0},
        {justBelowOverflowTie(), DBL_MAX},
        {kOverflowTie, kInf},
        {std::string(400, '9'), kInf},
        {"-" + std::string(400, '9') + ".5", -kInf},
    };
    for (const auto& c : cases) {
        // Some inputs run to hundreds of characters, so only the start goes into the trace.
        SCOPED_TRACE(c.text.substr(0, 60));
        double out = 0;
        EXPECT_TRUE(parseRealInput(u16(c.text), out));
        EXPECT_EQ(out, c.value);
    }
    // Integers are not range checked: big ones take the nearest double.
    double out = 0;
    EXPECT_TRUE(parseIntegerInput(u"12157665459056928801", out));
    EXPECT_EQ(out, 12157665459056928801.0);
    EXPECT_TRUE(parseIntegerInput(u16("-" + std::string(400, '9')), out));
    EXPECT_EQ(out, -kInf);
}

// ---------------------------------------------------------------------------------------------
// Number literals

TEST(DecimalLiteral, Values) {
    struct Case {
        std::string digits;
        double value;
    };
    // Literals carry no sign, and the result is returned directly instead of through a flag and an
    // output parameter. "3." is a valid literal, while ".5" belongs to the refused shapes below.
    // 1e309 is past DBL_MAX and gives infinity; 1e-331 is less than half the smallest subnormal
    // and gives 0.
    const Case cases[] = {
        {"0", 0},
        {"007", 7},
        {"3.", 3},
        {"1.5", 1.5},
        {"0.1", 0.1},
        {"9007199254740993", 9007199254740992.0},
        {"12157665459056928801", 12157665459056928801.0},
        {justBelowOverflowTie(), DBL_MAX},
        {kOverflowTie, kInf},
        {"1" + std::string(309, '0'), kInf},
        {std::string(350, '7') + ".25", kInf},
        {"0." + std::string(330, '0') + "1", 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits.substr(0, 60));
        EXPECT_EQ(parseDecimalLiteral(u16(c.digits)), c.value);
    }
    // Shapes the lexer never cuts out give NaN rather than a guess.
    for (const char16_t* text : {u"", u".5", u"+1", u"1e3", u"1..2", u"\u0661"}) {
        SCOPED_TRACE(narrow(text));
        // NaN is unequal even to itself, so EXPECT_EQ could not make this check.
        EXPECT_TRUE(std::isnan(parseDecimalLiteral(text)));
    }
}

// ---------------------------------------------------------------------------------------------
// DIV and MOD

TEST(EuclideanDivision, Table) {
    struct Case {
        double a, b, quotient, remainder;
    };
    // The remainder is never negative, whatever the signs, and the quotient follows from that: -7
    // = 2 * -4 + 1, where truncation would give -3 and -1, and 7 = -2 * -3 + 1. In the last row 10
    // * -900719925474100 + 8 is exactly -2^53.
    const Case cases[] = {
        {7, 2, 3, 1},   {-7, 2, -4, 1}, {7, -2, -3, 1}, {-7, -2, 4, 1},
        {-1, 5, -1, 4}, {-6, 3, -2, 0}, {6, -3, -2, 0}, {0, 7, 0, 0},
        {-9007199254740992.0, 10, -900719925474100, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(show(c.a) + " by " + show(c.b));
        EXPECT_EQ(euclidDiv(c.a, c.b), c.quotient);
        const double r = euclidMod(c.a, c.b);
        EXPECT_EQ(r, c.remainder);
        // An exact division of a negative number is the case to watch: fmod(-6, 3) is -0, which
        // passes the equality above but has its sign bit set.
        EXPECT_FALSE(std::signbit(r)) << "negative zero remainder";
    }
}

TEST(EuclideanDivision, IdentityHoldsOverSmallRange) {
    for (int a = -60; a <= 60; ++a) {
        for (int b = -9; b <= 9; ++b) {
            if (b == 0) continue;
            SCOPED_TRACE(std::to_string(a) + " by " + std::to_string(b));
            const double q = euclidDiv(a, b);
            const double r = euclidMod(a, b);
            // A whole quotient, a remainder from 0 up to but not including |b|, and b * q + r = a
            // together allow just one answer, so no table of expected values is needed. The
            // numbers are small enough for the last sum to be exact in doubles.
            ASSERT_EQ(q, std::trunc(q));
            ASSERT_GE(r, 0);
            ASSERT_LT(r, std::abs(b));
            ASSERT_FALSE(std::signbit(r));
            ASSERT_EQ(b * q + r, a);
        }
    }
}

// Integers on both sides of 2^53, where values stop being held as 64-bit integers.
std::vector<double> integerEdges() {
    // From here on neighbouring doubles are 2 apart, so big + 2 is the next one up and big - 1 is
    // the last value below the limit. Among the others, 94906267 squared is odd and above 2^53, so
    // the product has to be rounded, and 3037000500 squared no longer fits a signed 64-bit
    // integer.
    const double big = 9007199254740992.0;  // 2^53
    std::vector<double> numbers = {0, -0.0, 1, -1, 2, -2, 3, 7, -7, 10, 65536, -65536, 1000003, 94906267,
                                   3037000500, -3037000500, big - 1, -(big - 1), big, -big, big + 2,
                                   big * 4, 1e300, -1e300};
    for (int a = -13; a <= 13; ++a) numbers.push_back(a);
    return numbers;
}

// The machine's DIV and MOD on integer values take a shortcut through 64-bit integers; they
// must give euclidDiv's and euclidMod's doubles bit for bit, the sign of a zero included.
TEST(EuclideanDivision, IntegerValuesMatchTheDoubleRule) {
    const std::vector<double> numbers = integerEdges();
    for (double a : numbers) {
        for (double b : numbers) {
            // Skips -0.0 as well, since it compares equal to 0.
            if (b == 0) continue;
            SCOPED_TRACE(show(a) + " by " + show(b));
            const vex::Value x = vex::Value::integer(a), y = vex::Value::integer(b);
            const vex::Value q = vex::divideValues(vex::Division::Integer, x, y);
            const vex::Value r = vex::divideValues(vex::Division::Modulo, x, y);
            // The result must keep the integer type even for operands such as 1e300, which no
            // 64-bit integer can hold.
            ASSERT_TRUE(q.isInteger() && r.isInteger());
            const double wantQ = euclidDiv(a, b), wantR = euclidMod(a, b);
            ASSERT_EQ(q.number(), wantQ);
            ASSERT_EQ(std::signbit(q.number()), std::signbit(wantQ));
            ASSERT_EQ(r.number(), wantR);
            ASSERT_EQ(std::signbit(r.number()), std::signbit(wantR));
        }
    }
}

// So do +, - and * of integer values: their sums and products are the doubles' own, rounded
// past 2^53, and 0 times a negative number is −0.
TEST(IntegerArithmetic, IntegerValuesMatchTheDoubles) {
    const std::vector<double> numbers = integerEdges();
    // The lambdas capture nothing, so they convert to plain function pointers, and each operation
    // stands next to the double expression it must reproduce.
    const std::pair<vex::Arith, double (*)(double, double)> ops[] = {
        {vex::Arith::Add, [](double x, double y) { return x + y; }},
        {vex::Arith::Subtract, [](double x, double y) { return x - y; }},
        {vex::Arith::Multiply, [](double x, double y) { return x * y; }},
    };
    for (double a : numbers) {
        for (double b : numbers) {
            for (const auto& [op, want] : ops) {
                SCOPED_TRACE(show(a) + " op " + std::to_string(static_cast<int>(op)) + " " + show(b));
                const double w = want(a, b);
                // 1e300 * 1e300 overflows to infinity; such results are left out, so this test
                // sets no expectation for them.
                if (!std::isfinite(w)) continue;
                const vex::Value r = vex::arithmetic(op, vex::Value::integer(a), vex::Value::integer(b), vex::Span{});
                ASSERT_TRUE(r.isInteger());
                ASSERT_EQ(r.number(), w);
                ASSERT_EQ(std::signbit(r.number()), std::signbit(w));
                // isWhole must hold only below 2^53 in magnitude and not for -0. So (2^53 - 1) + 0
                // is whole, (2^53 - 1) + 1 is not, and neither is 0 * -7, though all three results
                // are still integers by type.
                ASSERT_EQ(r.isWhole(), w == std::trunc(w) && std::abs(w) < 9007199254740992.0 && !(w == 0 && std::signbit(w)));
            }
        }
    }
}

}  // namespace
