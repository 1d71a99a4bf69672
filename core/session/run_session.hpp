#pragma once
#include <cstdint>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/events.hpp"
#include "machine/output.hpp"
#include "text/language.hpp"

namespace vex {

// What a run is made from, as the workbench sends it.
struct RunOptions {
    LanguageMode mode = LanguageMode::Glossa;
    bool debug = false;            // start stepping into, with the pause before the run
    std::vector<int> breakpoints;  // 0-based lines
    std::u16string code;           // the editor's text
    int decimals = 8;              // kAutoDecimals or 0..kMaxDecimals
    ConditionReports conditions = ConditionReports::Latest;
    std::optional<uint64_t> seed;  // of Τ_Π and Τ_Α; fresh when absent
    // Pauses list only the array elements changed since the previous pause showing the same row
    // (a driver that keeps the rows it was sent, like the workbench's worker).
    bool arrayChanges = false;
    // Record the trace table: TraceEvent batches come before the events that follow them.
    bool trace = false;
};

// One run: normalises, parses, checks and compiles the code, then yields its events one at a
// time. It never blocks: input answers and resumes arrive through the calls below, and
// `state` tells a driver which of them the run is waiting for.
class RunSession {
public:
    explicit RunSession(RunOptions options);
    ~RunSession();
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    // The next event; `budget` bounds the work done before a SliceEvent (0: no bound).
    Event next(uint64_t budget = 0);
    RunState state() const;
    // Answers the pending input request; with none pending it throws std::logic_error.
    void answer(std::u16string text);
    // Goes on from the pause shown ("over" stops next at the pause's depth or above); without a
    // pause it only sets the mode.
    void resume(StepMode mode);
    void setBreakpoints(const std::vector<int>& lines);
    // While paused: the variables of one activation of the pause's chain of calls (0: the
    // program), fetched when a driver asks rather than sent with every pause.
    Snapshot frameSnapshot(size_t frame);
    // While paused: the whole value of a variable of an activation (the innermost when `frame`
    // is past the chain) or of one of its array elements (1-based indices), which the pause may
    // have sent shortened. Nothing otherwise.
    std::optional<std::u16string> fullValue(const std::u16string& name, const std::vector<int64_t>& indices,
                                            size_t frame = SIZE_MAX) const;

    // While paused: gives a variable of one activation of the pause's chain (0: the program,
    // the innermost last), or one of its array elements (1-based indices), the value `text` gives
    // as the answer to a READ of it, or refuses with that READ's message. Faults of the driver
    // throw as Machine::setValue says.
    ValueEdit setValue(size_t frame, const std::u16string& name, const std::vector<int64_t>& indices,
                       std::u16string text);

private:
    struct Run;
    std::unique_ptr<Run> run_;
};

// The event as one line of JSON, with the fields of the run protocol.
std::string eventToJson(const Event& event);

}  // namespace vex
