/*
 * Runs the built-in functions directly from their table and then checks the symbols they leave in
 * a root scope. builtin finds an entry by name and call computes it with a fixed argument span and
 * a shared random source; describe turns the result into text for the tables. Errors come in two
 * forms: a refused argument carries the span of the first argument, while an overflow carries no
 * position.
 */
#include "library/library.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/error.hpp"
#include "text/utf.hpp"
#include "values/arith.hpp"

namespace vex {
namespace {

// Where the call's first argument stands; domain errors are raised there.
const Span kFirstArgument{Point{6, 10}, Point{6, 12}};

// The class is chosen by the caller, not by the number: I(2) and R(2) hold the same double but are
// different values to a function such as Α_Τ.
Value I(double d) { return Value::integer(d); }
Value R(double d) { return Value::real(d); }

// Gives the table entry itself, since the last test compares its address. The name must match
// exactly, in capitals, unlike a lookup through a scope.
const LibraryFunction& builtin(const std::string& name) {
    const std::u16string wanted = utf8ToUtf16(name);
    for (const LibraryFunction& f : libraryFunctions())
        if (wanted == f.name) return f;
    // Not a VEXError, so a mistyped name cannot pass for a refused argument.
    throw std::runtime_error("no built-in function " + name);
}

Value call(const std::string& name, std::vector<Value> args) {
    // The seed is fixed, but what a test draws depends on the calls made before it, so the checks
    // must hold for any stretch of the sequence.
    static Random random(7);  // one sequence for the whole suite, so draws differ call to call
    // No count goes along with the pointer: the caller must supply as many values as the function
    // reads.
    return builtin(name).compute(args.data(), kFirstArgument, random);
}

// The class goes in front because integer 2 and real 2 print the same digits.
std::string describe(const Value& v) {
    return std::string(v.isInteger() ? "Ακέραια " : v.isReal() ? "Πραγματική " : "? ") + utf16ToUtf8(printValue(v));
}

struct Result {
    const char* function;
    std::vector<Value> args;
    const char* expected;
};

class BuiltinResults : public ::testing::TestWithParam<Result> {};

TEST_P(BuiltinResults, PrintAsExpected) {
    const Result& r = GetParam();
    // Number text identifies its double, so comparing text checks the result to the last bit,
    // apart from the sign of a zero.
    EXPECT_EQ(describe(call(r.function, r.args)), r.expected) << r.function;
}

// Zero separates two rules: Τ_Ρ accepts 0 and -0.0, while ΛΟΓ refuses both in the table of
// refusals.
INSTANTIATE_TEST_SUITE_P(
    Table, BuiltinResults,
    ::testing::Values(
        // Degrees go to radians as x * pi / 180, and the rounding shows.
        Result{"ΗΜ", {I(30)}, "Πραγματική 0.49999999999999994"}, Result{"ΗΜ", {I(0)}, "Πραγματική 0"},
        Result{"ΣΥΝ", {I(60)}, "Πραγματική 0.5000000000000001"},
        Result{"ΣΥΝ", {I(90)}, "Πραγματική 6.123233995736766e-17"},
        Result{"ΕΦ", {I(45)}, "Πραγματική 0.9999999999999999"},
        Result{"ΕΦ", {I(90)}, "Πραγματική 16331239353195370"},
        // Integer part rounds towards minus infinity.
        Result{"Α_Μ", {R(2.7)}, "Ακέραια 2"}, Result{"Α_Μ", {R(-2.5)}, "Ακέραια -3"},
        Result{"Α_Μ", {I(5)}, "Ακέραια 5"}, Result{"Α_Μ", {R(-0.5)}, "Ακέραια -1"},
        // Absolute value keeps the class of its argument.
        Result{"Α_Τ", {I(-3)}, "Ακέραια 3"}, Result{"Α_Τ", {R(-2.5)}, "Πραγματική 2.5"},
        Result{"Τ_Ρ", {I(16)}, "Πραγματική 4"}, Result{"Τ_Ρ", {I(0)}, "Πραγματική 0"},
        Result{"Τ_Ρ", {R(-0.0)}, "Πραγματική 0"}, Result{"Τ_Ρ", {I(2)}, "Πραγματική 1.4142135623730951"},
        Result{"ΛΟΓ", {I(1)}, "Πραγματική 0"}, Result{"ΛΟΓ", {R(0.5)}, "Πραγματική -0.6931471805599453"},
        Result{"Ε", {I(1)}, "Πραγματική 2.718281828459045"}, Result{"Ε", {I(0)}, "Πραγματική 1"},
        // Equal bounds give the bound itself without drawing.
        Result{"Τ_Α", {I(5), I(5)}, "Ακέραια 5"}, Result{"Τ_Π", {I(2), I(2)}, "Πραγματική 2"},
        Result{"Τ_Α", {I(-9007199254740991), I(-9007199254740991)}, "Ακέραια -9007199254740991"}));

struct Refusal {
    const char* function;
    std::vector<Value> args;
    const char* message;
};

class BuiltinDomainChecks : public ::testing::TestWithParam<Refusal> {};

TEST_P(BuiltinDomainChecks, RaiseAtTheFirstArgument) {
    const Refusal& r = GetParam();
    try {
        // A result instead of an exception falls through to the recorded failure.
        call(r.function, r.args);
        ADD_FAILURE() << r.function << " accepted its arguments";
    } catch (const VEXError& e) {
        EXPECT_EQ(utf16ToUtf8(e.message()), r.message);
        // Tells a refused argument from an overflow, which has no position.
        EXPECT_FALSE(e.isPlain());
        EXPECT_EQ(e.span().start.line, 6);
        EXPECT_EQ(e.span().start.column, 10);
    }
}

const char* const kLog = "Δεν επιτρέπεται παράμετρος αρνητική ή μηδέν στη συνάρτηση ΛΟΓ";
const char* const kRandomInteger = "Η Τ_Α απαιτεί ακέραια όρια α ≤ β.";
const char* const kRandomReal = "Η Τ_Π απαιτεί πεπερασμένα όρια α ≤ β.";

// 2^53 is refused as a bound. 2^53 - 1 is a valid bound, but the range from 0 up to it holds 2^53
// values, one more than allowed, and so gets the other message.
INSTANTIATE_TEST_SUITE_P(
    Table, BuiltinDomainChecks,
    ::testing::Values(Refusal{"Τ_Ρ", {I(-1)}, "Δεν επιτρέπεται αρνητική παράμετρος στη συνάρτηση Τ_Ρ"},
                      Refusal{"ΛΟΓ", {I(0)}, kLog}, Refusal{"ΛΟΓ", {R(-0.0)}, kLog}, Refusal{"ΛΟΓ", {I(-5)}, kLog},
                      // The second bound is at fault, the first argument still places the error.
                      Refusal{"Τ_Α", {I(6), I(1)}, kRandomInteger}, Refusal{"Τ_Α", {I(1), R(2.5)}, kRandomInteger},
                      Refusal{"Τ_Α", {I(0), I(9007199254740992.0)}, kRandomInteger},
                      Refusal{"Τ_Α", {I(0), I(9007199254740991)}, "Το διάστημα της Τ_Α είναι υπερβολικά μεγάλο."},
                      Refusal{"Τ_Α", {I(-9007199254740991), I(9007199254740991)},
                              "Το διάστημα της Τ_Α είναι υπερβολικά μεγάλο."},
                      Refusal{"Τ_Π", {I(6), I(1)}, kRandomReal}, Refusal{"Τ_Π", {R(2), R(1.5)}, kRandomReal}));

TEST(Builtins, OverflowIsANonFiniteRefusalWithoutPosition) {
    // The exponential leaves the range of a double just above 709.78, so 710 is barely too large.
    for (double x : {710.0, 1000.0}) {
        try {
            call("Ε", {R(x)});
            ADD_FAILURE() << x;
        } catch (const VEXError& e) {
            EXPECT_TRUE(e.isPlain());
            EXPECT_EQ(utf16ToUtf8(e.message()), "Μη πεπερασμένο αριθμητικό αποτέλεσμα.");
        }
    }
    // Underflow is no error: the result is simply zero.
    EXPECT_EQ(describe(call("Ε", {R(-1000)})), "Πραγματική 0");
}

TEST(Builtins, RandomIntegerIsUniformOverItsBounds) {
    constexpr int kDraws = 60000;
    // Ordered by key, so the first and last entries are the smallest and largest values drawn.
    std::map<double, int> counts;
    for (int i = 0; i < kDraws; ++i) {
        Value v = call("Τ_Α", {I(1), I(6)});
        ASSERT_TRUE(v.isInteger());
        ++counts[v.number()];
    }
    ASSERT_EQ(counts.size(), 6u);
    EXPECT_EQ(counts.begin()->first, 1);
    EXPECT_EQ(counts.rbegin()->first, 6);
    // Expected 10000 each, standard deviation about 91: 800 is far outside chance.
    for (const auto& [value, count] : counts) EXPECT_NEAR(count, kDraws / 6, 800) << value;
}

TEST(Builtins, RandomIntegerReachesBothEndsOfWideAndNegativeRanges) {
    std::map<double, int> counts;
    for (int i = 0; i < 2000; ++i) ++counts[call("Τ_Α", {I(-3), I(-2)}).number()];
    // Checked before the lookups below, because operator[] would insert a missing key and change
    // the size.
    EXPECT_EQ(counts.size(), 2u);
    EXPECT_GT(counts[-3], 0);
    EXPECT_GT(counts[-2], 0);

    // The widest allowed span, 2^53 - 1 values.
    for (int i = 0; i < 1000; ++i) {
        // From 0 to 2^53 - 2, one less at the top than the range refused above.
        double v = call("Τ_Α", {I(0), I(9007199254740990.0)}).number();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 9007199254740990.0);
        ASSERT_EQ(v, std::floor(v));
    }
}

TEST(Builtins, RandomRealStaysInItsClosedInterval) {
    // Each starts at the opposite end, so the first draw replaces both.
    double low = 1, high = 0;
    for (int i = 0; i < 20000; ++i) {
        Value v = call("Τ_Π", {I(0), I(1)});
        ASSERT_TRUE(v.isReal());
        low = std::min(low, v.number());
        high = std::max(high, v.number());
        ASSERT_GE(v.number(), 0);
        ASSERT_LE(v.number(), 1);
    }
    // Among 20000 uniform draws, missing the lowest hundredth has a chance of 0.99^20000,
    // practically none.
    EXPECT_LT(low, 0.01);
    EXPECT_GT(high, 0.99);
    for (int i = 0; i < 1000; ++i) {
        // The width, 3.4e308, is itself beyond a double, so computing upper minus lower bound
        // would give infinity.
        double v = call("Τ_Π", {R(-1.7e308), R(1.7e308)}).number();
        ASSERT_TRUE(std::isfinite(v));
        ASSERT_GE(v, -1.7e308);
        ASSERT_LE(v, 1.7e308);
        // Doubles near 0.1 lie about 1.4e-17 apart, so this interval is only seven steps wide and
        // careless rounding could leave it.
        double w = call("Τ_Π", {R(0.1), R(0.1 + 1e-16)}).number();
        ASSERT_GE(w, 0.1);
        ASSERT_LE(w, 0.1 + 1e-16);
    }
}

TEST(Builtins, InjectedIntoTheRootInTableOrder) {
    SymbolArena arena;
    // A root has no parent scope, hence the null pointer.
    SymbolScope* root = arena.scope(u"root", ScopeKind::Root, nullptr);
    injectLibraryToScope(root, arena);

    // Filled in the order the scope visits its symbols, which must be that of injection.
    std::vector<std::string> names;
    root->symbols().forEach([&](const std::u16string&, Symbol* s) { names.push_back(utf16ToUtf8(s->name)); });
    EXPECT_EQ(names, (std::vector<std::string>{"ΣΥΝ", "Ε", "ΛΟΓ", "ΗΜ", "ΕΦ", "Α_Μ", "Τ_Ρ", "Α_Τ", "Τ_Π", "Τ_Α"}));

    // Parameter names show in the type checker's messages.
    auto* random = static_cast<FunctionSymbol*>(root->resolve(u"τ_α"));
    ASSERT_EQ(random->args.size(), 2u);
    EXPECT_EQ(utf16ToUtf8(random->args[0]->name), "α");
    EXPECT_EQ(utf16ToUtf8(random->args[1]->name), "β");
    EXPECT_EQ(random->returnType, Type::integer());
    // Built-in parameters stand nowhere in a program, so their spans have no line.
    EXPECT_FALSE(random->args[0]->span.start.hasLine());

    // The cast is unchecked, so the name must belong to a function. The mixed case shows that
    // resolve ignores case.
    auto* absolute = static_cast<FunctionSymbol*>(root->resolve(u"Α_τ"));
    EXPECT_EQ(absolute->args.at(0)->type, Type::integer());
    EXPECT_EQ(absolute->returnType, Type::integer());
    // The integer signature is the main one and the real signature its only overload; together
    // they let the result keep the argument's class.
    ASSERT_EQ(absolute->overloads.size(), 1u);
    EXPECT_EQ(absolute->overloads[0].args.at(0)->type, Type::real());
    EXPECT_EQ(absolute->overloads[0].returnType, Type::real());

    auto* sine = static_cast<FunctionSymbol*>(root->resolve(u"ημ"));
    EXPECT_EQ(utf16ToUtf8(sine->args.at(0)->name), "μοίρες");
    // The symbol stores an index into the function table. Comparing addresses proves that it leads
    // to the same entry, so reordering the table must keep both in step.
    EXPECT_EQ(&libraryFunctions().at(static_cast<size_t>(sine->builtin)), &builtin("ΗΜ"));
    EXPECT_TRUE(sine->overloads.empty());
}

}  // namespace
}  // namespace vex
