#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "machine/events.hpp"
#include "values/value.hpp"

namespace vex {

class ArrayObject;

// Remembers the elements of the arrays that pauses have shown, so that the next pause showing the
// same row carries only what changed: stepping a program that holds a million elements then
// costs one comparison per element, not a million printed values at every step.
class SnapshotMemory {
public:
    // Fills the elements of `row`, the array `array` shown as row `index` of scope `scope`: all
    // of them the first time or when most have changed, otherwise only the changes.
    void arrayRow(int scope, size_t index, const ArrayObject& array, SnapshotRow& row);

    // The element at `at` (0-based) of the row now shows `value`: edited at the pause, it is not
    // a change the next pause reports.
    void edited(int scope, size_t index, const std::vector<int64_t>& at, const Value& value);

private:
    // What the row showed last. An array of modest declared size is remembered cell by cell and
    // compared in place, without allocating; a huge one (Ψευδογλώσσα) as its assigned cells.
    struct Shown {
        std::vector<int64_t> dims;
        bool byCell = false;
        std::vector<Value> cells;     // byCell: one per cell in row-major order, empty if unassigned
        std::vector<uint64_t> at;     // otherwise: the assigned cells' linear indices, ascending,
        std::vector<Value> values;    // and their values
    };
    // Both bring `shown` up to date and return how many elements are assigned now.
    size_t compareByCell(Shown& shown, const ArrayObject& array, std::vector<uint64_t>& changed,
                         std::vector<uint64_t>& removed);
    size_t compareAssigned(Shown& shown, const ArrayObject& array, std::vector<uint64_t>& changed,
                           std::vector<uint64_t>& removed);

    std::map<std::pair<int, size_t>, Shown> rows_;
};

}  // namespace vex
