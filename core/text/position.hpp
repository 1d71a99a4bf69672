#pragma once
#include <cstdint>

namespace vex {

// A point in the normalised program text: 0-based line (line feeds before it) and 0-based
// column in UTF-16 code units. -1 means "no position".
struct Point {
    int32_t line = -1;
    int32_t column = -1;
    bool hasLine() const { return line >= 0; }
};

// Start and exclusive end of a construct; every token, node, symbol and error carries one.
struct Span {
    Point start;
    Point end;
    static Span of(Point s, Point e) { return Span{s, e}; }
};

}  // namespace vex
