#include "values/array.hpp"

#include <cstdlib>
#include <new>

namespace vex {

ArrayObject::ArrayObject(std::vector<int64_t> dims, MemoryBudget* budget) : dims_(std::move(dims)), budget_(budget) {
    for (int64_t d : dims_) {
        uint64_t n = d > 0 ? static_cast<uint64_t>(d) : 0;
        total_ = (n != 0 && total_ > (uint64_t{1} << 62) / n) ? (uint64_t{1} << 62) : total_ * n;
    }
    dense_ = total_ <= kDenseLimit;
}

ArrayObject::~ArrayObject() {
    if (cells_) {
        for (uint64_t i = 0; i < total_; ++i) cells_[i].~Value();
        std::free(cells_);
    }
    if (budget_) budget_->give(dense_ ? (cells_ ? total_ : 0) : sparse_.size());
}

bool ArrayObject::allocateDense() {
    if (budget_ && !budget_->take(total_)) return false;
    static_assert(static_cast<int>(ValueKind::Empty) == 0, "an all-zero value must be empty");
    cells_ = static_cast<Value*>(std::calloc(total_ ? total_ : 1, sizeof(Value)));
    if (!cells_) {
        if (budget_) budget_->give(total_);
        return false;
    }
    return true;
}

ArrayObject* ArrayObject::deepCopy() const {
    auto* copy = new ArrayObject(dims_, budget_);
    if (dense_) {
        if (cells_) {
            if (!copy->allocateDense()) {
                delete copy;
                return nullptr;
            }
            for (uint64_t i = 0; i < total_; ++i)
                if (!cells_[i].empty()) copy->cells_[i] = cells_[i];
        }
    } else {
        if (budget_ && !budget_->take(sparse_.size())) {
            delete copy;
            return nullptr;
        }
        copy->sparse_ = sparse_;
    }
    return copy;
}

std::vector<int64_t> ArrayObject::indicesOf(uint64_t linear) const {
    std::vector<int64_t> out(dims_.size());
    for (size_t i = dims_.size(); i-- > 0;) {
        uint64_t d = dims_[i] > 0 ? static_cast<uint64_t>(dims_[i]) : 1;
        out[i] = static_cast<int64_t>(linear % d) + 1;
        linear /= d;
    }
    return out;
}

}  // namespace vex
