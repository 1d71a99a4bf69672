#include "values/numbers.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>

#ifndef FMT_HEADER_ONLY
#define FMT_HEADER_ONLY
#endif
#include <fast_float/fast_float.h>
#include <fmt/format.h>

namespace vex {

namespace {

__extension__ typedef unsigned __int128 Uint128;

// Longest outputs: "-0.00000" + 17 digits (number text), "-" + 21 + "." + 15 digits (fixed).
constexpr std::size_t kBufferSize = 48;

std::u16string widen(const char* text, std::size_t length) {
    return std::u16string(text, text + length);
}

// Writes the digits of v (no leading zeros, "0" for 0) ending at end; returns the first one.
char* writeDigitsBackwards(std::uint64_t v, char* end) {
    do {
        *--end = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    return end;
}

std::size_t writeNumberText(double x, char* out) {
    char* p = out;
    if (std::isnan(x)) {
        std::memcpy(p, "NaN", 3);
        return 3;
    }
    if (std::signbit(x) && x != 0) *p++ = '-';
    if (std::isinf(x)) {
        std::memcpy(p, "Infinity", 8);
        return static_cast<std::size_t>(p - out) + 8;
    }
    if (x == 0) {
        *p = '0';
        return 1;
    }

    // Shortest digits that read back as x, the closest of them to x when several qualify.
    auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(x));
    std::uint64_t significand = decimal.significand;
    int exponent = decimal.exponent;
    // Dragonbox strips trailing zeros on its main path only; keep the digit string minimal.
    while (significand % 10 == 0) {
        significand /= 10;
        ++exponent;
    }
    char digitBuffer[24];
    char* const digitsEnd = digitBuffer + sizeof digitBuffer;
    const char* digits = writeDigitsBackwards(significand, digitsEnd);
    const int k = static_cast<int>(digitsEnd - digits);
    const int n = exponent + k;  // x = 0.digits × 10^n

    if (k <= n && n <= 21) {
        std::memcpy(p, digits, static_cast<std::size_t>(k));
        p += k;
        std::memset(p, '0', static_cast<std::size_t>(n - k));
        p += n - k;
    } else if (0 < n && n <= 21) {
        std::memcpy(p, digits, static_cast<std::size_t>(n));
        p += n;
        *p++ = '.';
        std::memcpy(p, digits + n, static_cast<std::size_t>(k - n));
        p += k - n;
    } else if (-6 < n && n <= 0) {
        *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', static_cast<std::size_t>(-n));
        p += -n;
        std::memcpy(p, digits, static_cast<std::size_t>(k));
        p += k;
    } else {
        *p++ = digits[0];
        if (k > 1) {
            *p++ = '.';
            std::memcpy(p, digits + 1, static_cast<std::size_t>(k - 1));
            p += k - 1;
        }
        *p++ = 'e';
        const int shown = n - 1;
        *p++ = shown < 0 ? '-' : '+';
        char exponentBuffer[8];
        char* const exponentEnd = exponentBuffer + sizeof exponentBuffer;
        const char* e = writeDigitsBackwards(static_cast<std::uint64_t>(shown < 0 ? -shown : shown),
                                             exponentEnd);
        std::memcpy(p, e, static_cast<std::size_t>(exponentEnd - e));
        p += exponentEnd - e;
    }
    return static_cast<std::size_t>(p - out);
}

constexpr std::uint64_t kPowersOfTen[] = {1ULL,
                                          10ULL,
                                          100ULL,
                                          1000ULL,
                                          10000ULL,
                                          100000ULL,
                                          1000000ULL,
                                          10000000ULL,
                                          100000000ULL,
                                          1000000000ULL,
                                          10000000000ULL,
                                          100000000000ULL,
                                          1000000000000ULL,
                                          10000000000000ULL,
                                          100000000000000ULL,
                                          1000000000000000ULL,
                                          10000000000000000ULL};

// Fixed notation for finite |x| < 1e21 and 0 <= decimals <= 15, from the exact binary value.
// With x = m·2^e, q = floor(|x|·10^(decimals+1)) fits in 128 bits (|x| < 2^70, 10^16 < 2^54), and
// its last digit alone decides the rounding, so no tie can be misjudged.
std::size_t writeFixed(double x, int decimals, char* out) {
    char* p = out;
    if (x < 0) *p++ = '-';  // also when it rounds to zero; -0 is not below 0 and gets none

    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t mantissa = bits & ((std::uint64_t{1} << 52) - 1);
    int e = -1074;
    if (biased != 0) {
        mantissa |= std::uint64_t{1} << 52;
        e = biased - 1075;
    }

    const Uint128 scaled = Uint128{mantissa} * kPowersOfTen[decimals + 1];
    Uint128 q;
    if (e >= 0)
        q = scaled << e;
    else
        q = -e >= 128 ? 0 : scaled >> -e;

    // Round half away from zero on the magnitude; the sign is already written.
    Uint128 r = q / 10;
    if (static_cast<unsigned>(q % 10) >= 5) ++r;

    // r < 10^37: at most two 19-digit halves.
    constexpr std::uint64_t kHalf = 10000000000000000000ULL;  // 10^19
    char digitBuffer[48];
    char* const digitsEnd = digitBuffer + sizeof digitBuffer;
    char* digits;
    if (r < kHalf) {
        digits = writeDigitsBackwards(static_cast<std::uint64_t>(r), digitsEnd);
    } else {
        digits = writeDigitsBackwards(static_cast<std::uint64_t>(r % kHalf), digitsEnd);
        while (digits > digitsEnd - 19) *--digits = '0';
        digits = writeDigitsBackwards(static_cast<std::uint64_t>(r / kHalf), digits);
    }
    while (digitsEnd - digits < decimals + 1) *--digits = '0';

    const auto length = static_cast<std::size_t>(digitsEnd - digits);
    const auto whole = length - static_cast<std::size_t>(decimals);
    std::memcpy(p, digits, whole);
    p += whole;
    if (decimals > 0) {
        *p++ = '.';
        std::memcpy(p, digits + whole, static_cast<std::size_t>(decimals));
        p += decimals;
    }
    return static_cast<std::size_t>(p - out);
}

bool isAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Matches [+-]? digits* ( "." digits* )? with at least one digit; the sign and the point only
// where the caller allows them.
bool hasNumberShape(std::u16string_view text, bool allowSign, bool allowPoint,
                    bool requireWholeDigits) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (allowSign && i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    std::size_t digits = 0;
    while (i < n && isAsciiDigit(text[i])) ++i, ++digits;
    if (requireWholeDigits && digits == 0) return false;
    if (allowPoint && i < n && text[i] == u'.') {
        ++i;
        while (i < n && isAsciiDigit(text[i])) ++i, ++digits;
    }
    return i == n && digits > 0;
}

// Text already checked by hasNumberShape, so every unit is ASCII.
double convertChecked(std::u16string_view text) {
    if (!text.empty() && text.front() == u'+') text.remove_prefix(1);  // fast_float refuses "+"
    char small[64];
    std::string large;
    char* first = small;
    if (text.size() > sizeof small) {
        large.resize(text.size());
        first = large.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i) first[i] = static_cast<char>(text[i]);
    const char* last = first + text.size();

    double value = 0;
    const auto result =
        fast_float::from_chars(first, last, value, fast_float::chars_format::fixed);
    // Later fast_float versions report overflow and underflow as out of range; the value is
    // still the correctly rounded ±inf or ±0.
    if ((result.ec == std::errc() || result.ec == std::errc::result_out_of_range) &&
        result.ptr == last)
        return value;
    return std::nan("");
}

}  // namespace

std::u16string numberText(double x) {
    char buffer[kBufferSize];
    return widen(buffer, writeNumberText(x, buffer));
}

std::u16string formatNumber(double x, bool isReal, int digits) {
    char buffer[kBufferSize];
    if (!isReal || digits < 0 || digits > 15 || !(std::fabs(x) < 1e21))
        return widen(buffer, writeNumberText(x, buffer));
    return widen(buffer, writeFixed(x, digits, buffer));
}

double parseDecimalLiteral(std::u16string_view digits) {
    if (!hasNumberShape(digits, false, true, true)) return std::nan("");
    return convertChecked(digits);
}

bool parseRealInput(std::u16string_view text, double& out) {
    if (!hasNumberShape(text, true, true, false)) return false;
    out = convertChecked(text);
    return true;
}

bool parseIntegerInput(std::u16string_view text, double& out) {
    if (!hasNumberShape(text, true, false, true)) return false;
    out = convertChecked(text);
    return true;
}

double euclidMod(double a, double b) {
    const double d = std::fabs(b);
    double r = std::fmod(a, d);  // exact, with the sign of a
    if (r < 0) r += d;
    if (r == 0) r = 0;  // no negative zero remainder
    return r;
}

double euclidDiv(double a, double b) { return (a - euclidMod(a, b)) / b; }

}  // namespace vex
