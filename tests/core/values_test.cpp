/*
 * Checks the value layer without running a program: arithmetic and printing, types and the rules
 * for comparing them, and arrays with the memory budget they draw on. Results are mostly compared
 * as text, with small helpers that turn a value, an error or an array's assigned cells into
 * strings. Cells are addressed by positions or indices from 0, while those strings show indices
 * from 1. An array lives through its Value handles and returns its share of the budget when it
 * goes, so the budget has to outlive them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "text/error.hpp"
#include "text/utf.hpp"
#include "values/arith.hpp"
#include "values/array.hpp"
#include "values/types.hpp"

namespace vex {
namespace {

// Passed as the operator's position; the tests then check that an error carries these numbers, or
// that it carries none.
const Span kAt{Point{4, 2}, Point{4, 9}};

// There is no default label, so a compiler that warns about unhandled enumerators points here when
// a kind is added. Empty leaves the switch for the last return.
std::string kindOf(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Integer: return "Ακέραια";
        case ValueKind::Real: return "Πραγματική";
        case ValueKind::Boolean: return "Λογική";
        case ValueKind::String: return "Χαρακτήρες";
        case ValueKind::Array: return "Πίνακας";
        case ValueKind::Empty: break;
    }
    return "Κενό";
}

// "Πραγματική 3.5": the class of a value and its printed form.
std::string describe(const Value& v) { return kindOf(v) + " " + utf16ToUtf8(printValue(v)); }

// The message of the error that `f` raises, with "plain" for one without any position.
template <class F>
std::string failure(F&& f) {
    try {
        f();
    } catch (const VEXError& e) {
        // Whether an error carries a position is part of what is compared, so it goes into the
        // text. Exceptions of other types are not caught and fail the test.
        return (e.isPlain() ? "plain: " : "") + utf16ToUtf8(e.message());
    }
    return "<no error>";
}

const std::string kNonFinite = "plain: Μη πεπερασμένο αριθμητικό αποτέλεσμα.";

// Integers are made from a double too, so both kinds of number share its range and rounding.
Value I(double d) { return Value::integer(d); }
Value R(double d) { return Value::real(d); }

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters, digits or underscores. The result is written in describe()'s form, so the kind is
// checked along with the number.
struct ArithCase {
    const char* name;
    Arith op;
    Value a, b;
    const char* result;
};

// The parameterised suite is registered as Table/Arithmetic, so the plain TESTs of the same name
// below form a suite of their own.
class Arithmetic : public ::testing::TestWithParam<ArithCase> {};

TEST_P(Arithmetic, ResultClassAndValue) {
    const ArithCase& c = GetParam();
    EXPECT_EQ(describe(arithmetic(c.op, c.a, c.b, kAt)), c.result);
}

// Integers print as their doubles do: 9007199254740992 + 1 is a tie that rounds back to
// 9007199254740992, 3 ^ 40 = 12157665459056928801 prints its shortest digits filled up with zeros,
// and 10 ^ 21 takes exponent form. 0 * -5 is -0 in doubles and must print without the sign.
INSTANTIATE_TEST_SUITE_P(
    Table, Arithmetic,
    ::testing::Values(
        // A real on either side makes the result real.
        ArithCase{"IntPlusReal", Arith::Add, I(1), R(2.5), "Πραγματική 3.5"},
        ArithCase{"RealPlusInt", Arith::Add, R(2.5), I(5), "Πραγματική 7.5"},
        ArithCase{"IntPlusInt", Arith::Add, I(2), I(3), "Ακέραια 5"},
        ArithCase{"RealMinusWhole", Arith::Subtract, R(7.5), R(2.5), "Πραγματική 5"},
        ArithCase{"IntTimesNegative", Arith::Multiply, I(0), I(-5), "Ακέραια 0"},
        ArithCase{"FloatingSum", Arith::Add, R(0.1), R(0.2), "Πραγματική 0.30000000000000004"},
        // Integers beyond 2^53 round like any double and stay integers.
        ArithCase{"PastTwoTo53", Arith::Add, I(9007199254740992.0), I(1), "Ακέραια 9007199254740992"},
        ArithCase{"IntPower", Arith::Exponent, I(2), I(10), "Ακέραια 1024"},
        ArithCase{"HugeIntPower", Arith::Exponent, I(3), I(40), "Ακέραια 12157665459056929000"},
        ArithCase{"IntPowerInExponentForm", Arith::Exponent, I(10), I(21), "Ακέραια 1e+21"},
        ArithCase{"RealRoot", Arith::Exponent, R(2), R(0.5), "Πραγματική 1.4142135623730951"},
        ArithCase{"IntToRealPower", Arith::Exponent, I(2), R(-1), "Πραγματική 0.5"},
        ArithCase{"RealToNegativeIntPower", Arith::Exponent, R(2), I(-1), "Πραγματική 0.5"}),
    [](const ::testing::TestParamInfo<ArithCase>& info) { return std::string(info.param.name); });

TEST(Arithmetic, DivisionIsAlwaysReal) {
    EXPECT_EQ(describe(divideValues(Division::Real, I(7), I(2))), "Πραγματική 3.5");
    // The quotient is whole, yet its kind stays real; a whole real prints with no decimals.
    EXPECT_EQ(describe(divideValues(Division::Real, I(6), I(3))), "Πραγματική 2");
    EXPECT_EQ(describe(divideValues(Division::Real, I(5), I(5))), "Πραγματική 1");
    EXPECT_EQ(describe(divideValues(Division::Real, I(1), I(3))), "Πραγματική 0.3333333333333333");
    EXPECT_EQ(describe(divideValues(Division::Real, R(-0.0), I(3))), "Πραγματική 0");
}

// kAt is passed in and must still be missing from the error, as the "plain: " in kNonFinite
// demands. A double ends near 1.8e308, so 10 ^ 400, 2 ^ 2000, 1e309 and 1e318 all overflow.
TEST(Arithmetic, NonFiniteResultsAreRefusedWithoutPosition) {
    EXPECT_EQ(failure([] { arithmetic(Arith::Exponent, R(10), I(400), kAt); }), kNonFinite);
    EXPECT_EQ(failure([] { arithmetic(Arith::Exponent, I(2), I(2000), kAt); }), kNonFinite);
    // A negative base with an exponent that is not whole gives NaN in floating point, so the cube
    // root of -8 is refused and does not come out as -2.
    EXPECT_EQ(failure([] { arithmetic(Arith::Exponent, R(-8), divideValues(Division::Real, I(1), I(3)), kAt); }), kNonFinite);
    EXPECT_EQ(failure([] { arithmetic(Arith::Multiply, R(1e308), I(10), kAt); }), kNonFinite);
    EXPECT_EQ(failure([] { arithmetic(Arith::Subtract, R(-1.7e308), R(1.7e308), kAt); }), kNonFinite);
    EXPECT_EQ(failure([] { divideValues(Division::Real, R(1e308), R(1e-10)); }), kNonFinite);
    EXPECT_EQ(failure([] { makeInteger(NAN); }), kNonFinite);
    EXPECT_EQ(failure([] { makeReal(-INFINITY); }), kNonFinite);
}

TEST(Arithmetic, IntegerPowerWithNegativeExponentIsRefusedAtTheOperator) {
    // 2 ^ -1 between integers would not be a whole number (and 0 ^ -1 not even finite).
    for (double base : {2.0, 0.0, -3.0}) {
        try {
            arithmetic(Arith::Exponent, I(base), I(-1), kAt);
            ADD_FAILURE() << base;
        } catch (const VEXError& e) {
            EXPECT_FALSE(e.isPlain());
            EXPECT_EQ(e.span().start.line, 4);
            EXPECT_EQ(e.span().start.column, 2);
            EXPECT_NE(utf16ToUtf8(e.message()).find("αρνητικός εκθέτης"), std::string::npos);
        }
    }
    EXPECT_EQ(describe(arithmetic(Arith::Exponent, I(2), I(0), kAt)), "Ακέραια 1");
}

TEST(Printing, ScalarsPrintAndOthersAreInternalFaults) {
    EXPECT_EQ(utf16ToUtf8(printValue(Value::boolean(true))), "ΑΛΗΘΗΣ");
    EXPECT_EQ(utf16ToUtf8(printValue(Value::boolean(false))), "ΨΕΥΔΗΣ");
    EXPECT_EQ(utf16ToUtf8(printValue(Value::string(u"κείμενο ! 'x'"))), "κείμενο ! 'x'");
    EXPECT_EQ(utf16ToUtf8(printValue(Value::string(u""))), "");
    EXPECT_EQ(utf16ToUtf8(printValue(I(-0.0))), "0");
    EXPECT_EQ(failure([] { printValue(Value()); }), "plain: Program error: Cannot print void");
    // The handle takes over the new object. The null budget means that its cells are not counted
    // anywhere.
    Value array = Value::array(new ArrayObject({2}, nullptr));
    EXPECT_EQ(failure([&] { printValue(array); }), "plain: Program error: Cannot print array");
}

TEST(Text, OrderedByUtf16CodeUnits) {
    struct Case {
        std::u16string a, b;
        int sign;
    };
    const Case cases[] = {
        {u"ΑΒΓ", u"ΑΒΓΔ", -1}, {u"Β", u"Α", 1},   {u"α", u"Α", 1},  {u"ά", u"α", -1},
        {u"Z", u"a", -1},      {u"", u"a", -1},   {u"ΑΒ", u"ΑΒ", 0},
        // By code points U+1F600 is above U+FF5E; by UTF-16 units its lead surrogate D83D is below.
        {u"\U0001F600", u"\uFF5E", -1},
    };
    for (const Case& c : cases) {
        int got = compareText(c.a, c.b);
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << utf16ToUtf8(c.a) << " vs " << utf16ToUtf8(c.b);
    }
}

TEST(ValueHandles, SharedTextSurvivesCopiesAndSelfAssignment) {
    Value a = Value::string(u"άλφα");
    Value b = a;
    a = a;
    // After a move to itself b must still hold the text, because c takes it from b below.
    b = std::move(b);
    Value c;
    c = b;
    b = Value();
    EXPECT_EQ(utf16ToUtf8(a.text()), "άλφα");
    EXPECT_EQ(utf16ToUtf8(c.text()), "άλφα");
    EXPECT_TRUE(b.empty());
    EXPECT_EQ(describe(I(5).promotedToReal()), "Πραγματική 5");
    EXPECT_EQ(describe(R(2.5).promotedToReal()), "Πραγματική 2.5");
}

TEST(Types, PrintedNames) {
    TypeStore store;
    EXPECT_EQ(utf16ToUtf8(printType(Type::integer())), "Ακέραια");
    EXPECT_EQ(utf16ToUtf8(printType(Type::real())), "Πραγματική");
    EXPECT_EQ(utf16ToUtf8(printType(Type::string())), "Χαρακτήρες");
    EXPECT_EQ(utf16ToUtf8(printType(Type::boolean())), "Λογική");
    EXPECT_EQ(utf16ToUtf8(printType(Type::function())), "Συνάρτηση");
    EXPECT_EQ(utf16ToUtf8(printType(Type::procedure())), "Διαδικασία");
    EXPECT_EQ(utf16ToUtf8(printType(Type::voidType())), "Κενό");
    EXPECT_EQ(utf16ToUtf8(printType(nullptr)), "Άγνωστο");
    // The word for dimension is singular for one and plural for more. The sizes themselves are not
    // printed.
    EXPECT_EQ(utf16ToUtf8(printType(store.createArray(Type::integer(), {10}))), "Πίνακας από Ακέραια 1 διάστασης");
    EXPECT_EQ(utf16ToUtf8(printType(store.createArray(Type::real(), {2, 3}))), "Πίνακας από Πραγματική 2 διαστάσεων");
    EXPECT_EQ(utf16ToUtf8(printType(store.createArray(Type::string(), {1, 1, 1}))),
              "Πίνακας από Χαρακτήρες 3 διαστάσεων");
}

TEST(Types, OperationsEachTypeOffers) {
    const std::pair<const Type*, std::vector<TypeOp>> table[] = {
        {Type::integer(),
         {TypeOp::Add, TypeOp::Subtract, TypeOp::Multiply, TypeOp::Divide, TypeOp::IntegerDivide, TypeOp::Mod,
          TypeOp::Exponent, TypeOp::Equals, TypeOp::Order, TypeOp::UnaryPlus, TypeOp::UnaryMinus}},
        {Type::real(),
         {TypeOp::Add, TypeOp::Subtract, TypeOp::Multiply, TypeOp::Divide, TypeOp::Exponent, TypeOp::Equals,
          TypeOp::Order, TypeOp::UnaryPlus, TypeOp::UnaryMinus}},
        {Type::string(), {TypeOp::Equals, TypeOp::Order}},
        {Type::boolean(), {TypeOp::Equals}},
        {Type::function(), {}},
        {Type::voidType(), {}},
    };
    for (const auto& [type, offered] : table) {
        // Counts through the enumerators, so UnaryMinus has to stay the last one for all of them
        // to be tested. An operation missing from a type's list must be refused by typeOffers.
        for (int op = 0; op <= static_cast<int>(TypeOp::UnaryMinus); ++op) {
            bool expected = std::find(offered.begin(), offered.end(), static_cast<TypeOp>(op)) != offered.end();
            EXPECT_EQ(typeOffers(type, static_cast<TypeOp>(op)), expected)
                << utf16ToUtf8(printType(type)) << " op " << op;
        }
    }
    TypeStore store;
    EXPECT_FALSE(typeOffers(store.createArray(Type::integer(), {3}), TypeOp::Equals));

    EXPECT_TRUE(canBeRead(Type::integer()) && canBeRead(Type::real()) && canBeRead(Type::string()));
    EXPECT_FALSE(canBeRead(Type::boolean()));
    EXPECT_TRUE(canBeWritten(Type::boolean()) && canBeWritten(Type::string()));
    EXPECT_FALSE(canBeWritten(Type::voidType()) || canBeWritten(store.createArray(Type::integer(), {3})) ||
                 canBeWritten(nullptr));
}

// ---------------------------------------------------------------------------------------------
// Type comparison

struct Comparison {
    // Null means that this side needs no widening; after an error both sides stay null.
    const Type* promoteLeft = nullptr;
    const Type* promoteRight = nullptr;
    std::string error;
};

// Turns a refusal into text, so that tests can look at both outcomes in one way. Each error is
// also checked against kAt here, by its first line and its last column.
Comparison compare(const Type* left, const Type* right, bool allowLeft = true, bool allowRight = true,
                   const std::u16string* message = nullptr) {
    Comparison out;
    try {
        Promotion p = assertTypeEquality(kAt, left, right, allowLeft, allowRight, message);
        out.promoteLeft = p.promoteLeft;
        out.promoteRight = p.promoteRight;
    } catch (const VEXError& e) {
        EXPECT_EQ(e.span().start.line, kAt.start.line);
        EXPECT_EQ(e.span().end.column, kAt.end.column);
        out.error = utf16ToUtf8(e.message());
    }
    return out;
}

const std::string kMismatch = "Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους ";

TEST(TypeEquality, IntegerSideWidensToReal) {
    Comparison c = compare(Type::integer(), Type::real());
    EXPECT_EQ(c.promoteLeft, Type::real());
    EXPECT_EQ(c.promoteRight, nullptr);
    EXPECT_EQ(c.error, "");

    c = compare(Type::real(), Type::integer());
    EXPECT_EQ(c.promoteLeft, nullptr);
    EXPECT_EQ(c.promoteRight, Type::real());

    // Only the integer side widens, so forbidding it for a real left side changes nothing.
    c = compare(Type::real(), Type::integer(), false, true);
    EXPECT_EQ(c.promoteRight, Type::real());

    // The real side cannot narrow, so forbidding the integer side's widening fails.
    c = compare(Type::integer(), Type::real(), false, true);
    EXPECT_EQ(c.error, kMismatch + "Ακέραια και Πραγματική");
    c = compare(Type::real(), Type::integer(), true, false);
    EXPECT_EQ(c.error, kMismatch + "Πραγματική και Ακέραια");

    c = compare(Type::integer(), Type::integer(), false, false);
    EXPECT_EQ(c.error, "");
    EXPECT_EQ(c.promoteLeft, nullptr);
}

TEST(TypeEquality, NothingElseWidens) {
    EXPECT_EQ(compare(Type::string(), Type::boolean()).error, kMismatch + "Χαρακτήρες και Λογική");
    EXPECT_EQ(compare(Type::integer(), Type::string()).error, kMismatch + "Ακέραια και Χαρακτήρες");
    EXPECT_EQ(compare(Type::boolean(), Type::integer()).error, kMismatch + "Λογική και Ακέραια");
    EXPECT_EQ(compare(Type::voidType(), Type::voidType()).error, "");
}

TEST(TypeEquality, MessagePlaceholdersUseNamesBeforeWidening) {
    const std::u16string message = u"LEFT_TYPE <- RIGHT_TYPE (LEFT_TYPE, RIGHT_TYPE)";
    EXPECT_EQ(compare(Type::integer(), Type::string(), true, true, &message).error,
              "Ακέραια <- Χαρακτήρες (Ακέραια, Χαρακτήρες)");
    // The left side may not widen here, and the message names it as the integer it is, not as the
    // real it would have become.
    EXPECT_EQ(compare(Type::integer(), Type::real(), false, true, &message).error,
              "Ακέραια <- Πραγματική (Ακέραια, Πραγματική)");
    const std::u16string plain = u"Δεν ταιριάζουν";
    EXPECT_EQ(compare(Type::boolean(), Type::string(), true, true, &plain).error, "Δεν ταιριάζουν");
}

TEST(TypeEquality, ArraysCompareByComponentAndSizes) {
    TypeStore store;
    const Type* ten = store.createArray(Type::integer(), {10});
    // The same shape as ten from a separate declaration: the pointers differ, and the comparison
    // has to go by content.
    const Type* fivePlusFive = store.createArray(Type::integer(), {10});
    const Type* tenByOne = store.createArray(Type::integer(), {10, 1});
    const Type* realTen = store.createArray(Type::real(), {10});
    const Type* eleven = store.createArray(Type::integer(), {11});
    ASSERT_NE(ten, fivePlusFive);  // every declaration has its own type

    EXPECT_EQ(compare(ten, fivePlusFive).error, "");
    EXPECT_EQ(compare(ten, tenByOne).error,
              kMismatch + "Πίνακας από Ακέραια 1 διάστασης και Πίνακας από Ακέραια 2 διαστάσεων");
    EXPECT_EQ(compare(ten, realTen).error,
              kMismatch + "Πίνακας από Ακέραια 1 διάστασης και Πίνακας από Πραγματική 1 διάστασης");
    // Both names read alike because printType leaves out the sizes, yet 10 and 11 do not match.
    EXPECT_EQ(compare(ten, eleven).error,
              kMismatch + "Πίνακας από Ακέραια 1 διάστασης και Πίνακας από Ακέραια 1 διάστασης");
    EXPECT_EQ(compare(ten, Type::integer()).error, kMismatch + "Πίνακας από Ακέραια 1 διάστασης και Ακέραια");
    // Sizes that are not whole numbers are recorded as -1 and compare like any other size.
    EXPECT_EQ(compare(store.createArray(Type::integer(), {-1}), store.createArray(Type::integer(), {-1})).error, "");
}

// ---------------------------------------------------------------------------------------------
// Arrays

// Row-major position of 1-based indices.
uint64_t linear(const std::vector<int64_t>& dims, const std::vector<int64_t>& indices) {
    // For sizes {5, 10} and indices {3, 2} this gives 2 and then 2 * 10 + 1 = 21. The largest
    // shape used, 2147483647 squared, has about 4.6e18 cells, which still fits in 64 bits.
    uint64_t out = 0;
    for (size_t i = 0; i < dims.size(); ++i) out = out * static_cast<uint64_t>(dims[i]) + (indices[i] - 1);
    return out;
}

// The assigned cells as "[i,j]=value" in enumeration order.
std::vector<std::string> assigned(const ArrayObject& array) {
    std::vector<std::string> out;
    array.forEachAssigned([&](const std::vector<int64_t>& at, const Value& v) {
        std::string cell = "[";
        // Indices arrive counted from 0 and are shown from 1. The opening bracket alone makes the
        // size 1, so the first index gets no comma before it.
        for (int64_t i : at) cell += (cell.size() > 1 ? "," : "") + std::to_string(i + 1);
        out.push_back(cell + "]=" + utf16ToUtf8(printValue(v)));
    });
    return out;
}

struct ArrayShape {
    const char* name;
    std::vector<int64_t> dims;
};

class Arrays : public ::testing::TestWithParam<ArrayShape> {};

TEST_P(Arrays, CellsEnumerateInAscendingIndexOrder) {
    const std::vector<int64_t>& dims = GetParam().dims;
    Value handle = Value::array(new ArrayObject(dims, nullptr));
    ArrayObject& array = *handle.arrayObject();
    // The cell in this last row is stored first and has to be listed last.
    const int64_t last = dims[0];
    // Stored out of order, one cell twice.
    ASSERT_TRUE(array.set(linear(dims, {last, 2}), I(1)));
    ASSERT_TRUE(array.set(linear(dims, {3, 2}), I(2)));
    ASSERT_TRUE(array.set(linear(dims, {1, 7}), I(3)));
    ASSERT_TRUE(array.set(linear(dims, {3, 2}), I(4)));
    // In the 5 by 10 shape these cells have the positions 6, 21 and 41.
    EXPECT_EQ(assigned(array), (std::vector<std::string>{"[1,7]=3", "[3,2]=4", "[" + std::to_string(last) + ",2]=1"}));
    ASSERT_NE(array.get(linear(dims, {3, 2})), nullptr);
    EXPECT_EQ(array.get(linear(dims, {4, 1})), nullptr);  // never assigned
    // This cell lies right before the assigned [3,2]: storing one cell must not make its neighbour
    // count as assigned.
    EXPECT_EQ(array.get(linear(dims, {3, 1})), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Storage, Arrays,
    ::testing::Values(ArrayShape{"Dense", {5, 10}},
                      // Ψευδογλώσσα arrays are this large and must stay cheap.
                      ArrayShape{"Sparse", {2147483647, 2147483647}}),
    [](const ::testing::TestParamInfo<ArrayShape>& info) { return std::string(info.param.name); });

TEST(Arrays, UnassignedArrayEnumeratesNothing) {
    Value handle = Value::array(new ArrayObject({3, 2}, nullptr));
    EXPECT_TRUE(assigned(*handle.arrayObject()).empty());
    EXPECT_EQ(handle.arrayObject()->get(0), nullptr);
    EXPECT_EQ(handle.arrayObject()->cellCount(), 6u);
}

TEST(Arrays, DeepCopyIsIndependent) {
    for (const std::vector<int64_t>& dims : {std::vector<int64_t>{4}, std::vector<int64_t>{int64_t{1} << 40}}) {
        Value original = Value::array(new ArrayObject(dims, nullptr));
        original.arrayObject()->set(1, Value::string(u"α"));
        Value copy = Value::array(original.arrayObject()->deepCopy());
        ASSERT_FALSE(copy.empty());
        copy.arrayObject()->set(1, Value::string(u"β"));
        copy.arrayObject()->set(2, I(7));
        // Both sides are written after the copy, so a cell they still shared would show in the
        // other's list. Position 1 is listed as [2].
        original.arrayObject()->set(0, I(1));
        EXPECT_EQ(assigned(*original.arrayObject()), (std::vector<std::string>{"[1]=1", "[2]=α"}));
        EXPECT_EQ(assigned(*copy.arrayObject()), (std::vector<std::string>{"[2]=β", "[3]=7"}));
    }
}

TEST(Arrays, SharedHandlesSeeOneArray) {
    Value a = Value::array(new ArrayObject({3}, nullptr));
    Value b = a;
    b.arrayObject()->set(2, I(9));
    ASSERT_NE(a.arrayObject()->get(2), nullptr);
    EXPECT_EQ(a.arrayObject()->get(2)->number(), 9);
}

TEST(Arrays, HugeArraysStayDenseForAFilledPrefixAndTurnToPagesWhenScattered) {
    MemoryBudget budget;
    const int64_t huge = 2147483647;
    Value prefix = Value::array(new ArrayObject({huge}, &budget));
    // A million cells: the block outgrows the C heap and keeps growing in place, texts included.
    const int64_t filled = 1000000;
    // Every 4096th cell holds a text, so the growing block has to carry texts along as well as
    // numbers. put1 and at1 take indices from 0.
    for (int64_t i = 0; i < filled; ++i)
        ASSERT_TRUE(prefix.arrayObject()->put1(i, i % 4096 ? I(static_cast<double>(i)) : Value::string(u"κ")));
    EXPECT_FALSE(prefix.arrayObject()->paged());
    int64_t wrong = 0;
    for (int64_t i = 0; i < filled; ++i) {
        const Value* cell = prefix.arrayObject()->at1(i);
        // A missing cell counts as wrong and ends the test there, so a null pointer is not
        // followed. The count replaces a million separate checks.
        wrong += !cell || (i % 4096 ? cell->number() != static_cast<double>(i) : cell->text() != u"κ");
    }
    EXPECT_EQ(wrong, 0);
    // The first index past the filled part must read as unassigned, whatever room the block has
    // beyond it.
    EXPECT_EQ(prefix.arrayObject()->at1(filled), nullptr);

    const uint64_t before = budget.used;
    Value scattered = Value::array(new ArrayObject({huge, huge}, &budget));
    // Indices from 0: the two far corners and a cell near the end of row 6, so far apart that no
    // two can share a page.
    const int64_t cells[][2] = {{0, 0}, {huge - 1, huge - 1}, {5, huge - 2}};
    for (const auto& c : cells) ASSERT_TRUE(scattered.arrayObject()->put(c, I(1)));
    EXPECT_TRUE(scattered.arrayObject()->paged());
    EXPECT_LE(budget.used - before, 4u * 256u);  // a few pages, not a block
    EXPECT_EQ(assigned(*scattered.arrayObject()),
              (std::vector<std::string>{"[1,1]=1", "[6," + std::to_string(huge - 1) + "]=1",
                                        "[" + std::to_string(huge) + "," + std::to_string(huge) + "]=1"}));
}

TEST(MemoryBudget, DenseArraysTakeTheirWholeSizeOnFirstStore) {
    MemoryBudget budget;
    // Counted in cells: the 4 by 5 array fits with 20, and the 11 of the next one would make 31.
    budget.limit = 30;
    {
        Value small = Value::array(new ArrayObject({4, 5}, &budget));
        EXPECT_EQ(budget.used, 0u);  // nothing until a cell is stored
        ASSERT_TRUE(small.arrayObject()->set(3, I(1)));
        EXPECT_EQ(budget.used, 20u);
        ASSERT_TRUE(small.arrayObject()->set(4, I(1)));
        EXPECT_EQ(budget.used, 20u);

        Value big = Value::array(new ArrayObject({11}, &budget));
        // A store that does not fit returns false; the array stays without cells and the amount
        // used does not move.
        EXPECT_FALSE(big.arrayObject()->set(0, I(1)));
        EXPECT_EQ(budget.used, 20u);
        EXPECT_EQ(big.arrayObject()->get(0), nullptr);

        EXPECT_EQ(small.arrayObject()->deepCopy(), nullptr);  // 20 more do not fit
        EXPECT_EQ(budget.used, 20u);
    }
    // budget is declared outside the block, so by now the arrays are gone and have returned their
    // cells to it.
    EXPECT_EQ(budget.used, 0u);  // everything given back
}

// Scattered cells of a huge array are kept in pages of 256 cells, and the budget counts them.
TEST(MemoryBudget, ScatteredCellsTakeOnePageAtATime) {
    MemoryBudget budget;
    // Room for two pages, 512 cells, but not for a third, which would make 768.
    budget.limit = 600;
    {
        Value handle = Value::array(new ArrayObject({int64_t{1} << 40}, &budget));
        ArrayObject& array = *handle.arrayObject();
        EXPECT_TRUE(array.set(1000000000, I(1)));
        EXPECT_TRUE(array.set(7, I(2)));
        EXPECT_EQ(budget.used, 512u);
        EXPECT_EQ(array.deepCopy(), nullptr);
        EXPECT_TRUE(array.set(8, I(3)));   // same page as 7
        // Position 300 lies in the page from 256 to 511, which neither 7 nor 1000000000 has
        // opened.
        EXPECT_FALSE(array.set(300, I(4)));  // a third page does not fit
        // Replacing a cell needs no new page, so it works even when the budget has no room for
        // one.
        EXPECT_TRUE(array.set(7, I(5)));
        EXPECT_EQ(budget.used, 512u);
        EXPECT_EQ(assigned(array), (std::vector<std::string>{"[8]=5", "[9]=3", "[1000000001]=1"}));
    }
    EXPECT_EQ(budget.used, 0u);
}

}  // namespace
}  // namespace vex
