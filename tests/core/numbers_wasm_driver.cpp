// Prints the number conversions for a fixed set of values, one result a line. Built natively and
// with em++ by scripts/check-wasm-numbers; the two outputs must be identical, so the page and
// the CLI show the same digits.
#include "values/numbers.hpp"

#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Each UTF-16 unit becomes one char: below 0x80 it is kept, otherwise it turns into '?'. The
// printed lines stay ASCII, and a surrogate pair would show as two question marks.
std::string narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

std::u16string widen(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// Doubles are named by their bits: the two C libraries need not agree on printing them.
std::uint64_t bitsOf(double x) {
    std::uint64_t bits;
    // Copying the bytes keeps apart values that compare equal: 0.0 gives 0000000000000000 and -0.0
    // gives 8000000000000000.
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double fromBits(std::uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

// splitmix64: the same sequence on every platform.
std::uint64_t nextRandom(std::uint64_t& state) {
    // The state advances modulo 2^64. main carries one state through both random loops, so drawing
    // more or fewer numbers in the first changes the texts built in the second.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

void printValue(double x) {
    // The strings returned by narrow are temporaries that live until the end of this statement, so
    // their c_str() pointers are valid for the whole printf call.
    std::printf("%016" PRIx64 " text %s int %s auto %s", bitsOf(x),
                narrow(vex::numberText(x)).c_str(), narrow(vex::formatNumber(x, false, 2)).c_str(),
                narrow(vex::formatNumber(x, true, -1)).c_str());
    for (int digits = 0; digits <= 15; ++digits)
        std::printf(" %s", narrow(vex::formatNumber(x, true, digits)).c_str());
    std::printf("\n");
}

void printParse(const std::string& text) {
    const std::u16string wide = widen(text);
    // Zeroed so that a parse that fails without storing a result still prints defined bits.
    double real = 0, integer = 0;
    const bool realOk = vex::parseRealInput(wide, real);
    const bool integerOk = vex::parseIntegerInput(wide, integer);
    const double literal = vex::parseDecimalLiteral(wide);
    // The echoed text is cut to 40 characters, since some inputs have hundreds of digits. A NaN
    // literal prints as zero bits, because the sign and payload of a NaN may differ between
    // builds.
    std::printf("parse %.40s real %d %016" PRIx64 " integer %d %016" PRIx64 " literal %016" PRIx64
                "\n",
                text.c_str(), realOk, bitsOf(real), integerOk, bitsOf(integer),
                bitsOf(std::isnan(literal) ? 0.0 : literal));
}

}  // namespace

int main() {
    const double fixed[] = {0.0,
                            -0.0,
                            0.1 + 0.2,
                            1.0 / 3.0,
                            2.0 / 3.0,
                            0.125,
                            2.5,
                            -2.5,
                            -0.001,
                            1.005,
                            9.995,
                            0.000001,
                            1e-7,
                            1.5e-7,
                            1e20,
                            999999999999999868928.0,
                            1e21,
                            12157665459056928801.0,
                            9007199254740993.0,
                            DBL_MAX,
                            DBL_MIN,
                            5e-324,
                            -5e-324,
                            1.4142135623730951,
                            2.718281828459045,
                            HUGE_VAL,
                            -HUGE_VAL};
    for (double x : fixed) printValue(x);

    std::uint64_t state = 20240611;
    for (int i = 0; i < 20000; ++i) {
        const std::uint64_t r = nextRandom(state);
        double x;
        switch (i % 4) {
        case 0:  // any double
            x = fromBits(r);
            // The draw is already spent and i still advances, so skipping a NaN drops one output
            // line without shifting the later values.
            if (std::isnan(x)) continue;
            break;
        case 1:  // magnitudes where plain and exponent layouts meet (about 1e-33 to 1e27)
            // The shift leaves 53 bits, which a double holds exactly; the exponent runs from -163
            // to 37.
            x = std::ldexp(static_cast<double>(r >> 11), static_cast<int>(r % 201) - 163);
            break;
        case 2:  // exact ties for some number of decimals
            // An odd number over 2^k has exactly k decimals, the last a 5, so it is a tie when
            // rounded to k - 1 decimals: 5 / 2^3 = 0.625 ties at two. With k from 1 to 16 the ties
            // cover the 0 to 15 decimals that printValue asks for.
            x = std::ldexp(static_cast<double>((r >> 24) | 1), -static_cast<int>(1 + r % 16));
            break;
        default:  // whole numbers, as integers hold them
            x = static_cast<double>(static_cast<std::int64_t>(r) >> static_cast<int>(r % 60));
            break;
        }
        printValue(x);
    }

    const std::string texts[] = {"5", "-5", "+5.25", "5.", ".5", "+.5", ".", "1e3", "4,2", "42",
                                 "-7", "+007", "4.0", "0.1", "9007199254740993",
                                 "9007199254740993.0000000000000000000000000000001",
                                 "123456789012345678901234567890",
                                 "0.123456789012345678901234567890", std::string(400, '9'),
                                 "0." + std::string(400, '0') + "1", "1" + std::string(309, '0')};
    for (const auto& text : texts) printParse(text);
    for (int i = 0; i < 5000; ++i) {
        const std::uint64_t r = nextRandom(state);
        std::string text = std::to_string(r >> (r % 64));
        // The modulus is size + 1, so the point may also land before the first digit or after the
        // last.
        const auto point = static_cast<std::size_t>(r % (text.size() + 1));
        if (r & 1) text.insert(point, ".");
        // The sign goes in after the point: "12" with point 0 becomes ".12" and then "-.12". The
        // other order could put the point before the sign.
        if (r & 2) text.insert(0, "-");
        printParse(text);
    }

    // Negative operands are where division conventions part: for -7 and 2, truncation gives -3
    // with -1 left over, flooring gives -4 with 1.
    const double pairs[][2] = {{7, 2},  {-7, 2}, {7, -2}, {-7, -2},
                               {-1, 5}, {-6, 3}, {-9007199254740992.0, 10}};
    for (const auto& p : pairs) {
        std::printf("euclid %016" PRIx64 " %016" PRIx64 " %016" PRIx64 " %016" PRIx64 "\n",
                    bitsOf(p[0]), bitsOf(p[1]), bitsOf(vex::euclidDiv(p[0], p[1])),
                    bitsOf(vex::euclidMod(p[0], p[1])));
    }
    return 0;
}
