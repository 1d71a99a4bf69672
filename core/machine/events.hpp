#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "text/error.hpp"
#include "text/position.hpp"

// What a run and its driver say to each other: the events a run reports, one at a time, and
// the stepping commands it accepts.

namespace vex {

// One row of the variables panel: a scalar with its printed value (empty text when it has
// none), or an array with its sizes and its assigned elements in ascending index order.
struct SnapshotRow {
    std::u16string name;
    bool array = false;
    bool result = false;    // a function's result, once assigned: named as the function
    bool constant = false;  // shown, never edited
    std::u16string value;
    std::vector<long long> dims;
    struct Element {
        std::vector<long long> indices;  // 1-based
        std::u16string value;
    };
    std::vector<Element> values;
    // In a run that reports changes (RunOptions::arrayChanges), once a row has been shown a later
    // pause may list only the elements changed since then, and those no longer assigned.
    bool changesOnly = false;
    std::vector<std::vector<long long>> removed;
};

struct Snapshot {
    std::u16string name;  // the program's or the subprogram's name
    int scope = -1;       // the program (-1) or the subprogram's index
    std::vector<SnapshotRow> rows;
};

// The outcome of editing a value at a pause: refused with the message a READ of that text would
// have given, or done, with the value as the pause now shows it.
struct ValueEdit {
    std::u16string refusal;  // empty: done
    std::u16string shown;
    bool done() const { return refusal.empty(); }
};

enum class WriteGroup { None, Data, Results };
enum class ReadKind { Read, Data, Enter };

// "run": stop only at breakpoints; "into": at every pause point; "over": at pause points no
// deeper than the pause it resumes from, and at breakpoints.
enum class StepMode { Run, Into, Over };

// Where a run stands between two calls of `next`.
enum class RunState {
    Running,          // `next` makes progress (or hands over events already made)
    WaitingForInput,  // nothing happens until `answer`
    Paused,           // nothing happens until `resume`
    Finished,         // done or failed; every event has been taken
};

// Which tested conditions a run reports: none, the latest before each other event (what the
// workbench shows), or every one (traces).
enum class ConditionReports { None, Latest, All };

struct WriteEvent {
    std::u16string text;
    bool newline = true;
    WriteGroup group = WriteGroup::None;
};

struct ReadEvent {
    ReadKind kind = ReadKind::Read;
    int line = -1;        // 0-based line of the statement
    std::u16string name;  // the variable, for kind Data
};

// One active call at a pause: the program or a subprogram's activation, with the 0-based line
// where it stands (an outer activation stands at the call in progress).
struct FrameInfo {
    std::u16string name;
    int line = -1;
};

struct PausedEvent {
    int line = -1;
    int depth = 0;
    bool breakpoint = false;
    Snapshot snapshot;           // of the innermost activation
    std::vector<FrameInfo> frames;  // outermost (the program) first
};

struct ConditionEvent {
    int line = -1;
    bool value = false;
};

// The time budget of one call of `next` is used up; the run goes on at the next call.
struct SliceEvent {};

struct DoneEvent {};

// One row of the trace table: a statement that assigned, tested a condition or wrote, with the
// values it gave (column name and printed value), its condition («α < 3: ΑΛΗΘΗΣ») and the text
// it wrote.
struct TraceRow {
    int line = -1;  // 0-based
    std::vector<std::pair<std::u16string, std::u16string>> cells;
    std::optional<std::u16string> condition;
    std::optional<std::u16string> output;
};

// Rows of the trace table finished since the previous one, before the event that follows them.
struct TraceEvent {
    std::optional<std::vector<std::u16string>> columns;  // the variable columns, when they changed
    std::vector<TraceRow> rows;
    bool cut = false;  // the row limit was reached: no row comes after these
};

struct ErrorEvent {
    std::u16string message;
    // Absent for faults that carry no position; line and column -1 for an empty one (input
    // conversions).
    std::optional<Point> at;
};

using Event =
    std::variant<WriteEvent, ReadEvent, PausedEvent, ConditionEvent, SliceEvent, DoneEvent, ErrorEvent, TraceEvent>;

inline ErrorEvent errorEvent(const VEXError& e) {
    if (e.isPlain()) return ErrorEvent{e.message(), std::nullopt};
    return ErrorEvent{e.message(), e.start()};
}

}  // namespace vex
