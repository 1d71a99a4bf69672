#pragma once
#include <deque>
#include <string>
#include <vector>

#include "text/position.hpp"

namespace vex {

enum class TypeKind : uint8_t { Integer, Real, String, Boolean, Array, Function, Procedure, Void };

// A type descriptor. The scalar types and the callable/void markers are singletons compared by
// identity; every array declaration gets its own array type, compared structurally.
struct Type {
    TypeKind kind;
    const Type* component = nullptr;  // arrays: one of the four scalar types
    std::vector<double> dims;         // arrays: folded length of each dimension (-1: not an integer)

    bool isArray() const { return kind == TypeKind::Array; }
    bool isNumeric() const { return kind == TypeKind::Integer || kind == TypeKind::Real; }

    static const Type* integer();
    static const Type* real();
    static const Type* string();
    static const Type* boolean();
    static const Type* function();
    static const Type* procedure();
    static const Type* voidType();
};

// Owns the array types of one run.
class TypeStore {
public:
    const Type* createArray(const Type* component, std::vector<double> dims) {
        types_.push_back(Type{TypeKind::Array, component, std::move(dims)});
        return &types_.back();
    }

private:
    std::deque<Type> types_;
};

// The operations a type offers; the type checker decides operator applicability from these.
enum class TypeOp : uint8_t {
    Add, Subtract, Multiply, Divide, IntegerDivide, Mod, Exponent,
    Equals, Order, UnaryPlus, UnaryMinus,
};
bool typeOffers(const Type* type, TypeOp op);

// The Greek name of a type as the messages show it; "Άγνωστο" for no type.
std::u16string printType(const Type* type);
bool canBeRead(const Type* type);
bool canBeWritten(const Type* type);

struct Promotion {
    const Type* promoteLeft = nullptr;
    const Type* promoteRight = nullptr;
};

// Compares two types, widening an integer side to real where allowed; raises at `at` with
// `message` (LEFT_TYPE / RIGHT_TYPE replaced by the type names) or the default text.
Promotion assertTypeEquality(const Span& at, const Type* left, const Type* right,
                             bool allowPromoteLeft = true, bool allowPromoteRight = true,
                             const std::u16string* message = nullptr);

}  // namespace vex
