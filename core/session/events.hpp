#pragma once
#include <climits>
#include <string>
#include <vector>

#include "text/error.hpp"

namespace vex {

// One row of the variables panel: a scalar with its printed value (empty text when it has
// none), or an array with its sizes and its assigned elements in ascending index order.
struct SnapshotRow {
    std::u16string name;
    bool array = false;
    std::u16string value;
    std::vector<long long> dims;
    struct Element {
        std::vector<long long> indices;
        std::u16string value;
    };
    std::vector<Element> values;
};

struct Snapshot {
    std::u16string name;  // the program's or the subprogram's name
    std::vector<SnapshotRow> rows;
};

enum class EventType { Write, Read, Paused, Condition, Slice, Done, Error };
enum class WriteGroup { None, Data, Results };
enum class ReadKind { Read, Data, Enter };

// What a run reports to its driver, one at a time.
struct Event {
    static constexpr int kNoPosition = INT_MIN;  // an error without any position

    EventType type = EventType::Done;
    // write
    std::u16string text;
    bool newline = true;
    WriteGroup group = WriteGroup::None;
    // read
    ReadKind readKind = ReadKind::Read;
    std::u16string name;
    // read, paused, condition, error
    int line = -1;
    // paused
    int depth = 0;
    bool breakpoint = false;
    Snapshot snapshot;
    // condition: "ΑΛΗΘΗΣ" or "ΨΕΥΔΗΣ"
    std::u16string value;
    // error (line above); kNoPosition when the error carries no position
    std::u16string message;
    int column = -1;
};

// The error event for any fault of a run: a line and column when the error has a position,
// -1 when it was raised at an empty one, none at all for internal and numeric faults.
inline Event errorEvent(const VEXError& e) {
    Event err;
    err.type = EventType::Error;
    err.message = e.message();
    if (e.isPlain()) {
        err.line = err.column = Event::kNoPosition;
    } else {
        err.line = e.start().line;
        err.column = e.start().column;
    }
    return err;
}

}  // namespace vex
