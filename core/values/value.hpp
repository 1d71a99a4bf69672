#pragma once
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

// Inlines a small function into the machine's instruction loop whatever its size. In
// WebAssembly a call out of the loop costs more than the work of most of these functions: the
// loop's live values are saved around it.
#define VEX_INLINE inline __attribute__((always_inline))

namespace vex {

class ArrayObject;

enum class ValueKind : uint8_t { Empty, Integer, Real, Boolean, String, Array };

// What a run may hold of one kind (array cells, text), copies included; past it the run ends
// with a message instead of exhausting the machine.
struct MemoryBudget {
    uint64_t used = 0;
    uint64_t limit = uint64_t{1} << 24;
    bool take(uint64_t n) {
        if (n > limit - used) return false;
        used += n;
        return true;
    }
    void give(uint64_t n) { used -= n < used ? n : used; }
};

// Reference-counted heap part of text and array values.
struct HeapObject {
    uint32_t refs = 0;
    virtual ~HeapObject() = default;
};

struct StringObject final : HeapObject {
    explicit StringObject(std::u16string t, MemoryBudget* b = nullptr) : text(std::move(t)), budget(b) {}
    ~StringObject() override {
        if (budget) budget->give(charge(text.size()));
    }
    // What a text of `length` units costs a run's text budget: its units and about its object's size.
    static uint64_t charge(size_t length) { return length + 16; }
    std::u16string text;
    MemoryBudget* budget;  // null for the program's own literals
};

// Whole numbers smaller than this in size are exact both as doubles and as 64-bit integers.
inline constexpr double kExactWhole = 9007199254740992.0;  // 2^53
inline constexpr int64_t kExactWholeInt = int64_t{1} << 53;
// Whether a 64-bit integer is one a value holds as such (Value::whole).
VEX_INLINE constexpr bool fitsWhole(int64_t n) { return n > -kExactWholeInt && n < kExactWholeInt; }

// A small tagged value: an integer within ±2^53 is held as a 64-bit integer, so integer
// arithmetic needs no conversions; a larger one (or −0, the sign of a product) and a real as one
// double; booleans inline; texts and arrays shared by reference. Which way an integer is held
// is never seen outside: number() gives the same double either way. Scalars never change after
// construction; arrays are mutable.
class Value {
public:
    Value() : tag_(kEmpty), raw_(0) {}
    static Value integer(double d) { Value v; v.holdInteger(d); return v; }
    // An integer known to be within ±2^53.
    static Value whole(int64_t n) { Value v; v.tag_ = kWhole; v.int_ = n; return v; }
    static Value real(double d) { Value v; v.tag_ = tagOf(ValueKind::Real); v.num_ = d; return v; }
    static Value boolean(bool b) { Value v; v.tag_ = tagOf(ValueKind::Boolean); v.num_ = b ? 1 : 0; return v; }
    static Value string(std::u16string text) { return Value(ValueKind::String, new StringObject(std::move(text))); }
    // A text the run made, which the budget has already been charged for.
    static Value string(std::u16string text, MemoryBudget* budget) {
        return Value(ValueKind::String, new StringObject(std::move(text), budget));
    }
    static Value array(ArrayObject* a);  // defined with ArrayObject
    friend class ArrayObject;

    VEX_INLINE Value(const Value& o) : tag_(o.tag_), raw_(o.raw_) {
        if (isHeap()) ++obj_->refs;
    }
    VEX_INLINE Value(Value&& o) noexcept : tag_(o.tag_), raw_(o.raw_) { o.tag_ = kEmpty; }
    VEX_INLINE Value& operator=(const Value& o) {
        if (o.isHeap()) ++o.obj_->refs;
        release();
        tag_ = o.tag_;
        raw_ = o.raw_;
        return *this;
    }
    VEX_INLINE Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            release();
            tag_ = o.tag_;
            raw_ = o.raw_;
            o.tag_ = kEmpty;
        }
        return *this;
    }
    VEX_INLINE ~Value() { release(); }
    // Gives up a text or an array and holds nothing.
    VEX_INLINE void clear() {
        release();
        tag_ = kEmpty;
    }
    // Becomes an integer or a real: what an arithmetic result is stored by, without making a
    // value to move in.
    VEX_INLINE void setNumber(bool real, double d) {
        release();
        if (real) {
            tag_ = tagOf(ValueKind::Real);
            num_ = d;
        } else {
            holdInteger(d);
        }
    }
    // Becomes the integer n, known to be within ±2^53.
    VEX_INLINE void setWhole(int64_t n) {
        release();
        tag_ = kWhole;
        int_ = n;
    }
    // Takes `o`'s value into a value known to hold nothing, which has nothing to give up.
    VEX_INLINE void adopt(Value& o) {
        tag_ = o.tag_;
        raw_ = o.raw_;
        o.tag_ = kEmpty;
    }

    ValueKind kind() const { return static_cast<ValueKind>(tag_ & 0xff); }
    bool empty() const { return kind() == ValueKind::Empty; }
    bool isNumber() const {
        static_assert(static_cast<int>(ValueKind::Real) == static_cast<int>(ValueKind::Integer) + 1);
        return static_cast<unsigned>(kind()) - static_cast<unsigned>(ValueKind::Integer) <= 1;
    }
    bool isInteger() const { return kind() == ValueKind::Integer; }
    bool isReal() const { return kind() == ValueKind::Real; }
    bool isBoolean() const { return kind() == ValueKind::Boolean; }
    bool isString() const { return kind() == ValueKind::String; }
    bool isArray() const { return kind() == ValueKind::Array; }
    // An integer held as a 64-bit integer, within ±2^53: what the machine's fast paths take.
    bool isWhole() const { return tag_ == kWhole; }

    double number() const { return isWhole() ? static_cast<double>(int_) : num_; }
    int64_t whole() const { return int_; }  // when isWhole()
    bool boolean() const { return num_ != 0; }
    bool isTrue() const { return kind() == ValueKind::Boolean && num_ != 0; }
    const std::u16string& text() const { return static_cast<StringObject*>(obj_)->text; }
    ArrayObject* arrayObject() const;  // defined with ArrayObject

    // Same number, now a real: the one widening of the language.
    Value promotedToReal() const { return isInteger() ? real(number()) : *this; }

private:
    Value(ValueKind k, HeapObject* o) : tag_(tagOf(k)), raw_(0) {
        obj_ = o;
        ++obj_->refs;
    }
    bool isHeap() const { return kind() >= ValueKind::String; }
    VEX_INLINE void release() {
        if (isHeap() && --obj_->refs == 0) delete obj_;
    }
    // An integer as a 64-bit integer where that is exact, else as its double.
    VEX_INLINE void holdInteger(double d) {
        if (d > -kExactWhole && d < kExactWhole) {
            const int64_t n = static_cast<int64_t>(d);
            if (static_cast<double>(n) == d && (n != 0 || !std::signbit(d))) {
                tag_ = kWhole;
                int_ = n;
                return;
            }
        }
        tag_ = tagOf(ValueKind::Integer);
        num_ = d;
    }

    // The kind in the low byte, and above it whether an integer is in int_ rather than num_. One
    // field, always written whole: a copy that read two bytes written apart would wait for both.
    static constexpr uint16_t tagOf(ValueKind k) { return static_cast<uint16_t>(k); }
    static constexpr uint16_t kEmpty = 0, kWhole = static_cast<uint16_t>(ValueKind::Integer) | 0x100;
    uint16_t tag_;
    union {
        double num_;
        int64_t int_;
        HeapObject* obj_;
        uint64_t raw_;  // copies move the bits whichever member is in use
    };
};

}  // namespace vex
