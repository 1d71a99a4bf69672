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
        vex::Event e = session.next(20000);
        switch (e.type) {
            case vex::EventType::Read: session.answer(answers[events % 5]); break;
            case vex::EventType::Paused: session.resume(events % 3 ? vex::StepMode::Into : vex::StepMode::Over, e.depth); break;
            case vex::EventType::Slice: ++slices; break;
            case vex::EventType::Done:
            case vex::EventType::Error: return 0;
            default: break;
        }
    }
    return 0;
}
