// Whole runs of any text: analysis, compilation and execution with bounded work, answering
// every input request and resuming every pause. A run must end in an event, never a crash.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "session/run_session.hpp"
#include "text/utf.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    vex::RunOptions options;
    options.mode = (data[0] & 1) ? vex::LanguageMode::Pseudo : vex::LanguageMode::Glossa;
    options.debug = (data[0] & 2) != 0;
    options.decimals = (data[0] >> 2) % 17 - 1;
    options.conditions = vex::ConditionReports::All;
    options.breakpoints = {1, 3, 5};
    options.code = vex::utf8ToUtf16(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    vex::RunSession session(std::move(options));
    const char16_t* answers[] = {u"1", u"α", u"", u"-2.5", u"αληθής"};
    for (int events = 0, slices = 0; events < 2000 && slices < 20; ++events) {
        slices += std::holds_alternative<vex::SliceEvent>(session.next(20000));
        switch (session.state()) {
            case vex::RunState::WaitingForInput: session.answer(answers[events % 5]); break;
            case vex::RunState::Paused: session.resume(events % 3 ? vex::StepMode::Into : vex::StepMode::Over); break;
            case vex::RunState::Finished: return 0;
            case vex::RunState::Running: break;
        }
    }
    return 0;
}
