#pragma once
#include <memory>
#include <string>
#include <vector>

#include "machine/machine.hpp"
#include "session/engine.hpp"
#include "session/events.hpp"

namespace vex {

inline constexpr int kAutoDecimals = -1;

// What a run is made from, as the workbench sends it.
struct RunOptions {
    LanguageMode mode = LanguageMode::Glossa;
    bool debug = false;               // start stepping into, with the pause before the run
    std::vector<int> breakpoints;     // 0-based lines
    std::u16string code;              // the editor's text
    int decimals = 8;                 // kAutoDecimals or 0..15
    ConditionReports conditions = ConditionReports::Latest;
};

// One run: normalises, parses, checks and compiles the code, then yields its events one at a
// time. It never blocks: input answers and resumes arrive through the calls below.
class RunSession {
public:
    explicit RunSession(RunOptions options);
    ~RunSession();

    // The next event; `budget` bounds the work done before a `slice` event (0: no bound).
    Event next(uint64_t budget = 0);
    void answer(std::u16string text);
    void resume(StepMode mode, int depth);
    void setBreakpoints(const std::vector<int>& lines);

private:
    std::unique_ptr<CheckedProgram> program_;
    std::unique_ptr<Machine> machine_;
    std::vector<Event> early_;  // an error raised before the run started
};

// The text the console shows for a write event: the final blank of a line kept open is dropped.
std::u16string displayWriteText(const Event& write);

// The event as one line of JSON, with the fields of the run protocol.
std::string eventToJson(const Event& event);

}  // namespace vex
