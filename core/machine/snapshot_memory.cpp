#include "machine/snapshot_memory.hpp"

#include <cstring>

#include "values/arith.hpp"
#include "values/array.hpp"

namespace vex {

namespace {

// Values never change in place, so a text that is the same object is the same text, and
// the memory's copies keep the objects alive.
bool sameValue(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return false;
    if (a.isString()) return &a.text() == &b.text() || a.text() == b.text();
    const double x = a.number(), y = b.number();
    return std::memcmp(&x, &y, sizeof x) == 0;
}

void indicesOf(uint64_t linear, const std::vector<int64_t>& dims, std::vector<long long>& out) {
    out.assign(dims.size(), 0);
    for (size_t d = dims.size(); d-- > 0;) {
        const uint64_t size = static_cast<uint64_t>(dims[d]);
        out[d] = static_cast<long long>(linear % size) + 1;
        linear /= size;
    }
}

}  // namespace

void SnapshotMemory::arrayRow(int scope, size_t index, const ArrayObject& array, SnapshotRow& row) {
    Cells now;
    now.dims = array.dims();
    array.forEachAssigned([&](const std::vector<int64_t>& at, const Value& cell) {
        uint64_t linear = 0;
        for (size_t d = 0; d < at.size(); ++d) linear = linear * static_cast<uint64_t>(now.dims[d]) + static_cast<uint64_t>(at[d]);
        now.at.push_back(linear);
        now.values.push_back(cell);
    });

    auto element = [&](size_t i) {
        SnapshotRow::Element e;
        indicesOf(now.at[i], now.dims, e.indices);
        e.value = printValue(now.values[i]);
        return e;
    };
    auto all = [&]() {
        row.changesOnly = false;
        row.values.clear();
        row.removed.clear();
        row.values.reserve(now.at.size());
        for (size_t i = 0; i < now.at.size(); ++i) row.values.push_back(element(i));
    };

    auto found = rows_.find({scope, index});
    if (found == rows_.end() || found->second.dims != now.dims) {
        all();
    } else {
        // Both lists ascend: one merge finds the new, changed and vanished elements.
        const Cells& before = found->second;
        std::vector<size_t> changed;
        std::vector<uint64_t> removed;
        size_t i = 0, j = 0;
        while (i < now.at.size() || j < before.at.size()) {
            if (j == before.at.size() || (i < now.at.size() && now.at[i] < before.at[j])) {
                changed.push_back(i++);
            } else if (i == now.at.size() || before.at[j] < now.at[i]) {
                removed.push_back(before.at[j++]);
            } else {
                if (!sameValue(now.values[i], before.values[j])) changed.push_back(i);
                ++i;
                ++j;
            }
        }
        if (2 * (changed.size() + removed.size()) > now.at.size()) {
            all();
        } else {
            row.changesOnly = true;
            for (size_t k : changed) row.values.push_back(element(k));
            for (uint64_t linear : removed) {
                row.removed.emplace_back();
                indicesOf(linear, now.dims, row.removed.back());
            }
        }
    }
    rows_[{scope, index}] = std::move(now);
}

}  // namespace vex
