/*
 * Keeps, for each (scope, index) row, a copy of the array elements it last listed, and turns the
 * next listing into the differences from that copy. arrayRow finds or resets the copy and picks
 * one of two layouts by the array's cell count. The matching compare function then walks the
 * assigned cells, collecting changes and removals while it updates the copy, and arrayRow lists
 * either those or everything. edited patches the same copy, so the next comparison finds nothing
 * new there. Both layouts work on 0-based row-major linear indices, which become 1-based indices
 * only in the listed elements.
 */
#include "machine/snapshot_memory.hpp"

#include <algorithm>
#include <cstring>

#include "values/arith.hpp"
#include "values/array.hpp"

namespace vex {

namespace {

// Arrays declared up to this many cells are remembered cell by cell.
constexpr uint64_t kByCellLimit = ArrayObject::kDenseLimit;

// Values never change in place, so a text that is the same object is the same text, and
// the memory's copies keep the objects alive.
bool sameValue(const Value& a, const Value& b) {
    // Values of different kinds count as a change even when their numbers are equal.
    if (a.kind() != b.kind()) return false;
    if (a.isString()) return &a.text() == &b.text() || a.text() == b.text();
    const double x = a.number(), y = b.number();
    // Comparing the bits lets an unchanged NaN equal itself, where == would report it at every
    // pause; 0.0 and -0.0 count as different.
    return std::memcmp(&x, &y, sizeof x) == 0;
}

// Row-major position of 0-based indices: {1, 2} in dims {3, 4} gives 1 * 4 + 2 = 6.
uint64_t linearOf(const std::vector<int64_t>& at, const std::vector<int64_t>& dims) {
    uint64_t linear = 0;
    for (size_t d = 0; d < at.size(); ++d) linear = linear * static_cast<uint64_t>(dims[d]) + static_cast<uint64_t>(at[d]);
    return linear;
}

// Undoes linearOf from the last dimension back, adding 1 to each index: 6 in dims {3, 4} gives 6 %
// 4 + 1 = 3, then 1 % 3 + 1 = 2, so {2, 3}.
SnapshotRow::Element element(uint64_t linear, const std::vector<int64_t>& dims, const Value& value) {
    SnapshotRow::Element e;
    e.indices.assign(dims.size(), 0);
    for (size_t d = dims.size(); d-- > 0;) {
        const uint64_t size = static_cast<uint64_t>(dims[d]);
        e.indices[d] = static_cast<long long>(linear % size) + 1;
        linear /= size;
    }
    e.value = shownValue(value);
    return e;
}

}  // namespace

size_t SnapshotMemory::compareByCell(Shown& shown, const ArrayObject& array, std::vector<uint64_t>& changed,
                                     std::vector<uint64_t>& removed) {
    // Cells between two assigned ones (in ascending order) that the memory still holds have
    // lost their values.
    uint64_t next = 0;
    // If the memory holds cells 0, 1 and 2 and the array now has only 0 and 2, the visit to 2
    // starts with next = 1 and reports 1 as removed.
    size_t assigned = 0;
    auto vanishedUpTo = [&](uint64_t end) {
        for (; next < end; ++next) {
            if (!shown.cells[next].empty()) {
                removed.push_back(next);
                // Emptied so that the next comparison does not report the same removal again.
                shown.cells[next] = Value();
            }
        }
    };
    array.forEachAssigned([&](const std::vector<int64_t>& at, const Value& cell) {
        const uint64_t linear = linearOf(at, shown.dims);
        vanishedUpTo(linear);
        Value& before = shown.cells[linear];
        if (before.empty() || !sameValue(before, cell)) {
            changed.push_back(linear);
            before = cell;
        }
        next = linear + 1;
        ++assigned;
    });
    // The walk stops at the last assigned cell; whatever the memory holds after it, or all of it
    // for an array without values, is gone too.
    vanishedUpTo(shown.cells.size());
    return assigned;
}

// Merges two ascending lists, the remembered cells and the array's assigned ones, with j as the
// place in the remembered list. The new lists are built aside because the old ones are still being
// read.
size_t SnapshotMemory::compareAssigned(Shown& shown, const ArrayObject& array, std::vector<uint64_t>& changed,
                                       std::vector<uint64_t>& removed) {
    std::vector<uint64_t> at;
    std::vector<Value> values;
    at.reserve(shown.at.size());
    values.reserve(shown.values.size());
    size_t j = 0;
    array.forEachAssigned([&](const std::vector<int64_t>& index, const Value& cell) {
        const uint64_t linear = linearOf(index, shown.dims);
        for (; j < shown.at.size() && shown.at[j] < linear; ++j) removed.push_back(shown.at[j]);
        const bool known = j < shown.at.size() && shown.at[j] == linear;
        // The size before the push is the cell's position in the new list, which is what arrayRow
        // looks up; removed gets linear indices instead, as those cells have no position any more.
        if (!known || !sameValue(shown.values[j], cell)) changed.push_back(values.size());
        if (known) ++j;
        at.push_back(linear);
        values.push_back(cell);
    });
    for (; j < shown.at.size(); ++j) removed.push_back(shown.at[j]);
    shown.at = std::move(at);
    shown.values = std::move(values);
    return shown.at.size();
}

void SnapshotMemory::edited(int scope, size_t index, const std::vector<int64_t>& at, const Value& value) {
    const auto found = rows_.find({scope, index});
    if (found == rows_.end()) return;  // never shown: the next pause lists it whole anyway
    Shown& shown = found->second;
    if (shown.dims.size() != at.size()) return;
    const uint64_t linear = linearOf(at, shown.dims);
    if (shown.byCell) {
        shown.cells[linear] = value;
        return;
    }
    // The merge in compareAssigned needs ascending indices, so a new cell goes in at its sorted
    // place, and at the same position j in both lists.
    const auto place = std::lower_bound(shown.at.begin(), shown.at.end(), linear);
    const auto j = static_cast<size_t>(place - shown.at.begin());
    if (place != shown.at.end() && *place == linear) {
        shown.values[j] = value;
    } else {
        shown.at.insert(place, linear);
        shown.values.insert(shown.values.begin() + static_cast<std::ptrdiff_t>(j), value);
    }
}

void SnapshotMemory::arrayRow(int scope, size_t index, const ArrayObject& array, SnapshotRow& row) {
    auto [found, fresh] = rows_.try_emplace({scope, index});
    Shown& shown = found->second;
    // Other dimensions give the same linear index another meaning, so the old copy is dropped and
    // the row listed whole.
    if (!fresh && shown.dims != array.dims()) {
        shown = Shown{};
        fresh = true;
    }
    if (fresh) {
        shown.dims = array.dims();
        shown.byCell = array.cellCount() <= kByCellLimit;
        if (shown.byCell) shown.cells.resize(array.cellCount());
    }

    // changed: linear indices (by cell) or positions in shown.at (by assigned cells).
    std::vector<uint64_t> changed, removed;
    const size_t assigned = shown.byCell ? compareByCell(shown, array, changed, removed)
                                         : compareAssigned(shown, array, changed, removed);
    auto listed = [&](uint64_t k) {
        return shown.byCell ? element(k, shown.dims, shown.cells[k]) : element(shown.at[k], shown.dims, shown.values[k]);
    };

    row.values.clear();
    row.removed.clear();
    // Past half of the elements a whole listing is no longer than the changes.
    row.changesOnly = !fresh && 2 * (changed.size() + removed.size()) <= assigned;
    // With 10 elements assigned, 5 changes are sent as changes (2 * 5 <= 10), while 6 lead to a
    // whole listing.
    if (row.changesOnly) {
        row.values.reserve(changed.size());
        for (uint64_t k : changed) row.values.push_back(listed(k));
        // Only the indices are used here; the 0 merely fills element's value parameter.
        for (uint64_t linear : removed) row.removed.push_back(element(linear, shown.dims, Value::integer(0)).indices);
        return;
    }
    row.values.reserve(assigned);
    if (shown.byCell) {
        for (uint64_t k = 0; k < shown.cells.size(); ++k)
            if (!shown.cells[k].empty()) row.values.push_back(listed(k));
    } else {
        for (uint64_t k = 0; k < shown.at.size(); ++k) row.values.push_back(listed(k));
    }
}

}  // namespace vex
