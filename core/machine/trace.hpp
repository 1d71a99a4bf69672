#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "machine/events.hpp"
#include "machine/program.hpp"

// The trace table («πίνακας τιμών») as pupils draw it: a row for each executed statement that
// assigns, tests a condition or writes, holding only the values it gave. The machine records
// through its traced code and hands the rows on in batches, before the event that follows them.

namespace vex {

// Rows kept; a longer run's table is cut there and the run goes on without recording.
inline constexpr size_t kMaxTraceRows = 10000;

class TraceRecorder {
public:
    TraceRecorder(const CompiledProgram& program, int decimals);

    // A statement starts at `line`: the previous statement's row is complete, unless the row
    // was opened for this statement ahead of its pause point (a ΓΙΑ loop's counter).
    void mark(int line);
    // The row of the statement at `line`, opened when needed; null once the table is cut.
    TraceRow* row(int line);
    // The next pause point belongs to the row just opened.
    void holdForMark() { hold_ = true; }
    // The run ended: its last row is complete.
    void finish() { close(); }
    // The values the pupil gave at a pause are complete in their row: the statement that runs
    // next records in a row of its own (unless a ΓΙΑ loop's row is held open for it).
    void endRow() {
        if (!hold_) close();
    }

    // Values given, in the scope of subprogram `sub` (-1: the program) for a local slot.
    // A whole array (given back by a procedure) shows the elements that differ from `before`.
    void scalar(TraceRow& row, int32_t sub, const SlotRef& ref, const Value& value, const Value* before = nullptr);
    void element(TraceRow& row, int32_t sub, const SlotRef& ref, const std::vector<int64_t>& indices,
                 const Value& value);
    void condition(TraceRow& row, int32_t textIndex, bool value);

    bool cut() const { return cut_; }
    // Whether a batch is waiting: rows, a change of columns or the cut.
    bool pending() const { return !rows_.empty() || columnsChanged_ || (cut_ && !cutSent_); }
    TraceEvent take();

private:
    // A column of a scalar, or the element columns of an array, where the variable is declared.
    struct Entry {
        std::u16string name;  // «ν», or «Π.ν» where the name occurs in more than one scope
        bool array = false;
        std::map<std::vector<int64_t>, std::u16string> elements;  // 0-based indices → «Α[3]»
    };
    void close();
    Entry* entryOf(int32_t sub, const SlotRef& ref);
    void put(TraceRow& row, const std::u16string& column, const Value& value);

    int decimals_;
    const std::vector<std::u16string>& conditionTexts_;
    std::vector<Entry> entries_;
    std::vector<int32_t> globals_;             // global slot → entry, -1 for none
    std::vector<std::vector<int32_t>> locals_;  // per subprogram: local slot → entry
    std::vector<TraceRow> rows_;               // complete, not yet taken
    TraceRow open_;
    bool isOpen_ = false;
    bool hold_ = false;
    size_t count_ = 0;  // rows opened
    bool cut_ = false, cutSent_ = false;
    bool columnsChanged_ = true;  // the first batch always says the columns
};

// The table's variable columns and rows as pupils read them, for the command line and tests.
struct TraceTable {
    std::vector<std::u16string> columns;
    std::vector<TraceRow> rows;
    bool cut = false;
    void add(TraceEvent event);
};

// CSV: UTF-8 with a byte-order mark, CRLF line ends, fields quoted only where needed; a cut
// table ends with a line saying so.
std::string traceCsv(const TraceTable& table);
// The same table as aligned text, for the console.
std::string traceText(const TraceTable& table);

}  // namespace vex
