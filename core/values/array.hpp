#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "values/value.hpp"

namespace vex {

// Cells a run may hold across all its arrays (copies included); past it the run ends with a
// message instead of exhausting the machine.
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

// An array value: cells addressed by a row-major linear index. Arrays of modest size keep a
// dense vector (allocated on first store); huge ones keep only their assigned cells.
class ArrayObject final : public HeapObject {
public:
    static constexpr uint64_t kDenseLimit = uint64_t{1} << 22;

    ArrayObject(std::vector<int64_t> dims, MemoryBudget* budget);
    ~ArrayObject() override;
    ArrayObject(const ArrayObject&) = delete;
    ArrayObject& operator=(const ArrayObject&) = delete;

    const std::vector<int64_t>& dims() const { return dims_; }
    uint64_t cellCount() const { return total_; }

    const Value* get(uint64_t linear) const {
        if (dense_) {
            if (!cells_ || cells_[linear].empty()) return nullptr;
            return &cells_[linear];
        }
        auto it = sparse_.find(linear);
        return it == sparse_.end() ? nullptr : &it->second;
    }
    // False when the run's memory budget does not allow the store.
    bool set(uint64_t linear, Value v) {
        if (dense_) {
            if (!cells_ && !allocateDense()) return false;
            cells_[linear] = std::move(v);
            return true;
        }
        auto it = sparse_.find(linear);
        if (it != sparse_.end()) {
            it->second = std::move(v);
            return true;
        }
        if (budget_ && !budget_->take(1)) return false;
        sparse_.emplace(linear, std::move(v));
        return true;
    }

    // A copy with all assigned cells; null when the budget does not allow it.
    ArrayObject* deepCopy() const;

    // Assigned cells in ascending index order.
    template <class F>
    void forEachAssigned(F&& f) const {
        if (dense_) {
            if (cells_)
                for (uint64_t i = 0; i < total_; ++i)
                    if (!cells_[i].empty()) f(i, cells_[i]);
        } else {
            for (const auto& [k, v] : sparse_) f(k, v);
        }
    }
    // The 1-based indices of a linear position.
    std::vector<int64_t> indicesOf(uint64_t linear) const;

private:
    bool allocateDense();

    std::vector<int64_t> dims_;
    uint64_t total_ = 1;
    bool dense_ = true;
    MemoryBudget* budget_;
    // Zeroed memory is a run of empty values, so a fresh dense store costs no initialisation.
    Value* cells_ = nullptr;
    std::map<uint64_t, Value> sparse_;
};

inline Value Value::array(ArrayObject* a) { return Value(ValueKind::Array, a); }
inline ArrayObject* Value::arrayObject() const { return static_cast<ArrayObject*>(obj_); }

}  // namespace vex
