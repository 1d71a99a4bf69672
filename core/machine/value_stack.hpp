#pragma once
#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "values/value.hpp"

namespace vex {

// The machine's operand stack: the part of a vector's interface the instruction loop uses, with
// growth out of line, so that a push is one compare and a store and a pop one release check.
class ValueStack {
public:
    ValueStack() { grow(); }
    ~ValueStack() {
        resize(0);
        ::operator delete(data_);
    }
    ValueStack(const ValueStack&) = delete;
    ValueStack& operator=(const ValueStack&) = delete;

    VEX_INLINE void push_back(const Value& v) {
        if (size_ == capacity_) [[unlikely]]
            grow();
        new (data_ + size_++) Value(v);
    }
    VEX_INLINE void push_back(Value&& v) {
        if (size_ == capacity_) [[unlikely]]
            grow();
        new (data_ + size_++) Value(std::move(v));
    }
    // An integer within ±2^53, made in its place.
    VEX_INLINE void pushWhole(int64_t n) {
        if (size_ == capacity_) [[unlikely]]
            grow();
        new (data_ + size_++) Value(Value::whole(n));
    }
    VEX_INLINE void pop_back() { data_[--size_].~Value(); }
    // Drops the values above `n` without destroying them: each was moved out or holds no text
    // or array.
    VEX_INLINE void dropMoved(size_t n) { size_ = n; }
    // Only ever shrinks: drops the values above `n`.
    VEX_INLINE void resize(size_t n) {
        while (size_ > n) pop_back();
    }
    VEX_INLINE Value& back() { return data_[size_ - 1]; }
    VEX_INLINE Value& operator[](size_t i) { return data_[i]; }
    VEX_INLINE Value* data() { return data_; }
    VEX_INLINE size_t size() const { return size_; }
    VEX_INLINE bool empty() const { return size_ == 0; }

private:
    [[gnu::noinline]] void grow() {
        const size_t capacity = capacity_ ? capacity_ * 2 : 1024;
        auto* data = static_cast<Value*>(::operator new(capacity * sizeof(Value)));
        for (size_t i = 0; i < size_; ++i) {
            new (data + i) Value(std::move(data_[i]));
            data_[i].~Value();
        }
        ::operator delete(data_);
        data_ = data;
        capacity_ = capacity;
    }

    Value* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

}  // namespace vex
