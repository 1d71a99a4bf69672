#pragma once
#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "values/value.hpp"

namespace vex {

// An array value. Cells are addressed by zero-based indices (already checked against the
// declared sizes) or by the row-major linear index over the declared sizes.
//
// Storage follows use: an array of modest declared size is one dense block; a huge one (a
// Ψευδογλώσσα array is 2147483647 long in every dimension) starts as a dense block that grows
// to cover the indices used, and turns into pages of 256 cells when the used indices are far
// apart, so a few cells near 2147483647 cost kilobytes while a filled prefix is as fast as a
// dense array.
class ArrayObject final : public HeapObject {
public:
    static constexpr uint64_t kDenseLimit = uint64_t{1} << 22;

    ArrayObject(std::vector<int64_t> dims, MemoryBudget* budget);
    ~ArrayObject() override;
    ArrayObject(const ArrayObject&) = delete;
    ArrayObject& operator=(const ArrayObject&) = delete;

    const std::vector<int64_t>& dims() const { return dims_; }
    uint64_t cellCount() const { return total_; }
    bool paged() const { return mode_ == Mode::Paged; }

    // One dimension, index already in range.
    VEX_INLINE const Value* at1(int64_t i) const {
        if (mode_ != Mode::Paged) {
            if (static_cast<uint64_t>(i) >= extent0_) return nullptr;
            const Value& v = cells_[i];
            return v.empty() ? nullptr : &v;
        }
        return atPaged(static_cast<uint64_t>(i));
    }
    // Two dimensions, indices already in range.
    VEX_INLINE const Value* at2(int64_t i, int64_t j) const {
        if (mode_ == Mode::Paged) return atPaged(static_cast<uint64_t>(i) * static_cast<uint64_t>(dims_[1]) + static_cast<uint64_t>(j));
        if (!cells_ || i >= extents_[0] || j >= extents_[1]) return nullptr;
        const Value& v = cells_[static_cast<uint64_t>(i) * static_cast<uint64_t>(extents_[1]) + static_cast<uint64_t>(j)];
        return v.empty() ? nullptr : &v;
    }
    const Value* at(const int64_t* indices) const;
    // False when the run's memory budget does not allow the store.
    VEX_INLINE bool put1(int64_t i, Value v) {
        if (mode_ != Mode::Paged && static_cast<uint64_t>(i) < extent0_) [[likely]] {
            Value& cell = cells_[i];
            if (cell.empty()) ++assigned_;
            cell = std::move(v);
            return true;
        }
        if (mode_ == Mode::Growing && dims_.size() == 1 && static_cast<uint64_t>(i) == extent0_ && extent0_ < capacity_) {
            new (&cells_[i]) Value(std::move(v));  // the next cell of a row filled in order
            ++extent0_;
            ++assigned_;
            return true;
        }
        const int64_t index = i;  // taken by address only here, so i stays out of memory
        return put(&index, std::move(v));
    }
    VEX_INLINE bool put2(int64_t i, int64_t j, Value v) {
        if (mode_ != Mode::Paged && cells_ && i < extents_[0] && j < extents_[1]) {
            Value& cell = cells_[static_cast<uint64_t>(i) * static_cast<uint64_t>(extents_[1]) + static_cast<uint64_t>(j)];
            if (cell.empty()) ++assigned_;
            cell = std::move(v);
            return true;
        }
        const int64_t indices[2] = {i, j};
        return put(indices, std::move(v));
    }
    bool put(const int64_t* indices, Value v);

    // By linear index over the declared sizes.
    const Value* get(uint64_t linear) const;
    bool set(uint64_t linear, Value v);

    // A copy with all assigned cells; null when the budget does not allow it.
    ArrayObject* deepCopy() const;

    // Assigned cells in ascending index order, with their zero-based indices.
    template <class F>
    void forEachAssigned(F&& f) const {
        std::vector<int64_t> idx(dims_.size());
        if (mode_ != Mode::Paged) {
            if (!cells_) return;
            forEachDense(0, 0, idx, f);
            return;
        }
        std::vector<uint64_t> keys;
        keys.reserve(pages_.size());
        for (const auto& entry : pages_) keys.push_back(entry.first);
        std::sort(keys.begin(), keys.end());
        for (uint64_t key : keys) {
            const Page& page = *pages_.at(key);
            for (uint64_t i = 0; i <= kPageMask; ++i)
                if (!page.cells[i].empty()) {
                    splitLinear((key << kPageBits) | i, idx.data());
                    f(idx, page.cells[i]);
                }
        }
    }

private:
    enum class Mode : uint8_t { Dense, Growing, Paged };
    static constexpr unsigned kPageBits = 8;
    static constexpr uint64_t kPageMask = (uint64_t{1} << kPageBits) - 1;
    static constexpr size_t kCacheSize = 16;
    struct Page {
        Value cells[kPageMask + 1];
    };

    template <class F>
    void forEachDense(size_t d, uint64_t base, std::vector<int64_t>& idx, F& f) const {
        const int64_t count = dims_.size() == 1 ? static_cast<int64_t>(extent0_) : extents_[d];
        for (int64_t i = 0; i < count; ++i) {
            idx[d] = i;
            uint64_t at = base * static_cast<uint64_t>(extents_[d]) + static_cast<uint64_t>(i);
            if (d + 1 == dims_.size()) {
                if (!cells_[at].empty()) f(idx, cells_[at]);
            } else {
                forEachDense(d + 1, at, idx, f);
            }
        }
    }

    uint64_t linearOf(const int64_t* indices) const;
    void splitLinear(uint64_t linear, int64_t* indices) const;
    const Value* atPaged(uint64_t linear) const {
        const Page* page = findPage(linear >> kPageBits);
        if (!page) return nullptr;
        const Value& v = page->cells[linear & kPageMask];
        return v.empty() ? nullptr : &v;
    }
    // Recently used pages are found without hashing: strided loops revisit a handful of pages.
    Page* findPage(uint64_t key) const {
        const size_t c = key & (kCacheSize - 1);
        if (cachePage_[c] && cacheKey_[c] == key) return cachePage_[c];
        auto it = pages_.find(key);
        if (it == pages_.end()) return nullptr;
        cacheKey_[c] = key;
        cachePage_[c] = it->second.get();
        return cachePage_[c];
    }
    Page* addPage(uint64_t key);
    bool putPaged(uint64_t linear, Value v);
    bool allocate(const std::vector<int64_t>& extents);
    bool grow(const int64_t* indices);
    bool toPages();
    void releaseCells();

    std::vector<int64_t> dims_;
    uint64_t total_ = 1;
    Mode mode_ = Mode::Dense;
    MemoryBudget* budget_;

    // Dense and growing storage: a block over `extents_` (the declared sizes when dense).
    Value* cells_ = nullptr;  // zeroed memory is a run of empty values
    std::vector<int64_t> extents_;
    uint64_t extent0_ = 0;  // one dimension: the cells initialised so far (the rest is raw memory)
    uint64_t capacity_ = 0;
    bool mapped_ = false;  // the block came from the system, not the C heap
    uint64_t assigned_ = 0;

    std::unordered_map<uint64_t, std::unique_ptr<Page>> pages_;
    mutable uint64_t cacheKey_[kCacheSize] = {};
    mutable Page* cachePage_[kCacheSize] = {};
};

inline Value Value::array(ArrayObject* a) { return Value(ValueKind::Array, a); }
inline ArrayObject* Value::arrayObject() const { return static_cast<ArrayObject*>(obj_); }

}  // namespace vex
