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

private:
    struct Cells {
        std::vector<int64_t> dims;
        std::vector<uint64_t> at;  // row-major linear indices, ascending
        std::vector<Value> values;
    };
    std::map<std::pair<int, size_t>, Cells> rows_;
};

}  // namespace vex
