#pragma once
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

// A small tagged value: integers and reals are one double, booleans inline, texts and arrays
// shared by reference. Scalars never change after construction; arrays are mutable.
class Value {
public:
    Value() : kind_(ValueKind::Empty), raw_(0) {}
    static Value integer(double d) { Value v; v.kind_ = ValueKind::Integer; v.num_ = d; return v; }
    static Value real(double d) { Value v; v.kind_ = ValueKind::Real; v.num_ = d; return v; }
    static Value boolean(bool b) { Value v; v.kind_ = ValueKind::Boolean; v.num_ = b ? 1 : 0; return v; }
    static Value string(std::u16string text) { return Value(ValueKind::String, new StringObject(std::move(text))); }
    // A text the run made, which the budget has already been charged for.
    static Value string(std::u16string text, MemoryBudget* budget) {
        return Value(ValueKind::String, new StringObject(std::move(text), budget));
    }
    static Value array(ArrayObject* a);  // defined with ArrayObject
    friend class ArrayObject;

    Value(const Value& o) : kind_(o.kind_), raw_(o.raw_) {
        if (isHeap()) ++obj_->refs;
    }
    Value(Value&& o) noexcept : kind_(o.kind_), raw_(o.raw_) { o.kind_ = ValueKind::Empty; }
    Value& operator=(const Value& o) {
        if (o.isHeap()) ++o.obj_->refs;
        release();
        kind_ = o.kind_;
        raw_ = o.raw_;
        return *this;
    }
    Value& operator=(Value&& o) noexcept {
        if (this != &o) {
            release();
            kind_ = o.kind_;
            raw_ = o.raw_;
            o.kind_ = ValueKind::Empty;
        }
        return *this;
    }
    ~Value() { release(); }
    // Gives up a text or an array and holds nothing.
    VEX_INLINE void clear() {
        release();
        kind_ = ValueKind::Empty;
    }
    // Becomes an integer or a real: what an arithmetic result is stored by, without making a
    // value to move in.
    VEX_INLINE void setNumber(bool real, double d) {
        release();
        kind_ = real ? ValueKind::Real : ValueKind::Integer;
        num_ = d;
    }
    // Takes `o`'s value into a value known to hold nothing, which has nothing to give up.
    VEX_INLINE void adopt(Value& o) {
        kind_ = o.kind_;
        raw_ = o.raw_;
        o.kind_ = ValueKind::Empty;
    }

    ValueKind kind() const { return kind_; }
    bool empty() const { return kind_ == ValueKind::Empty; }
    bool isNumber() const { return kind_ == ValueKind::Integer || kind_ == ValueKind::Real; }
    bool isInteger() const { return kind_ == ValueKind::Integer; }
    bool isReal() const { return kind_ == ValueKind::Real; }
    bool isBoolean() const { return kind_ == ValueKind::Boolean; }
    bool isString() const { return kind_ == ValueKind::String; }
    bool isArray() const { return kind_ == ValueKind::Array; }

    double number() const { return num_; }
    bool boolean() const { return num_ != 0; }
    bool isTrue() const { return kind_ == ValueKind::Boolean && num_ != 0; }
    const std::u16string& text() const { return static_cast<StringObject*>(obj_)->text; }
    ArrayObject* arrayObject() const;  // defined with ArrayObject

    // Same number, now a real: the one widening of the language.
    Value promotedToReal() const { return kind_ == ValueKind::Integer ? real(num_) : *this; }

private:
    Value(ValueKind k, HeapObject* o) : kind_(k), raw_(0) {
        obj_ = o;
        ++obj_->refs;
    }
    bool isHeap() const { return kind_ >= ValueKind::String; }
    void release() {
        if (isHeap() && --obj_->refs == 0) delete obj_;
    }

    ValueKind kind_;
    union {
        double num_;
        HeapObject* obj_;
        uint64_t raw_;  // copies move the bits whichever member is in use
    };
};

}  // namespace vex
