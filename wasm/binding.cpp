// The run session as plain C functions for the page's run worker (web/worker.js).
//
// Text crosses as UTF-16 in the module's memory. Each call of vex_next leaves the event it
// returns in a Wire record that the worker reads field by field; a pause also leaves its
// snapshot as two flat buffers, numbers and text, which the worker cuts into rows.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "session/run_session.hpp"
#include "text/utf.hpp"

namespace {

using vex::Event;

// The layout the worker reads (all fields 32 bits wide; keep in step with web/worker.js).
struct Wire {
    int32_t type;        // the index of the event's kind in vex::Event
    int32_t line;        // read, paused, condition, error
    int32_t column;      // error
    int32_t hasPosition; // error: 0 when the error carries no position
    int32_t depth;       // paused
    int32_t breakpoint;  // paused
    int32_t newline;     // write
    int32_t group;       // write: WriteGroup
    int32_t kind;        // read: ReadKind
    int32_t flag;        // condition: its value
    const char16_t* text;  // write text, error message, read name; a trace batch as JSON
    int32_t textLength;
    const double* numbers;  // paused: the snapshot's numbers
    int32_t numberCount;
    const char16_t* chars;  // paused: the snapshot's texts, one after another
    int32_t charCount;
};

// The whole value asked for at a pause (vex_full_value); length -1 when there is none.
struct FullValue {
    const char16_t* text;
    int32_t length;
};

// The outcome of a value edit (vex_set_value): done 1 with the value as shown, 0 with the
// refusal's message, -1 when the pause has no such value.
struct Edit {
    int32_t done;
    const char16_t* text;
    int32_t length;
};

struct Binding {
    explicit Binding(vex::RunOptions options) : session(std::move(options)) {}
    vex::RunSession session;
    Event event;
    std::vector<double> numbers;
    std::u16string chars;
    Wire wire{};
    std::u16string fullText;
    std::u16string traceText;
    FullValue full{};
    vex::ValueEdit editOutcome;
    Edit edit{};
};

void text(Wire& w, const std::u16string& s) {
    w.text = s.data();
    w.textLength = static_cast<int32_t>(s.size());
}

// The snapshot as numbers and texts:
//   scope, nameLength, rowCount, then per row
//   scalar: 0, nameLength, valueLength
//   array:  1, nameLength, dimCount, dims..., changesOnly, cellCount, removedCount,
//           the cells' indices (dimCount each), the cells' text lengths, the removed indices
// then the chain of active calls: frameCount, then per frame nameLength, line; and the texts in
// the same order: the scope's name, then per row its name and its value or its cells' texts,
// then the frames' names.
void encodeSnapshot(Binding& b, const vex::Snapshot& s, const std::vector<vex::FrameInfo>& frames) {
    std::vector<double>& n = b.numbers;
    std::u16string& c = b.chars;
    n.clear();
    c.clear();
    n.push_back(s.scope);
    n.push_back(static_cast<double>(s.name.size()));
    n.push_back(static_cast<double>(s.rows.size()));
    c += s.name;
    for (const vex::SnapshotRow& row : s.rows) {
        // The row's kind: 0 a variable, 1 an array, 2 a function's result, 3 a constant.
        n.push_back(row.array ? 1 : row.result ? 2 : row.constant ? 3 : 0);
        n.push_back(static_cast<double>(row.name.size()));
        c += row.name;
        if (!row.array) {
            n.push_back(static_cast<double>(row.value.size()));
            c += row.value;
            continue;
        }
        n.push_back(static_cast<double>(row.dims.size()));
        for (long long d : row.dims) n.push_back(static_cast<double>(d));
        n.push_back(row.changesOnly ? 1 : 0);
        n.push_back(static_cast<double>(row.values.size()));
        n.push_back(static_cast<double>(row.removed.size()));
        // Every element carries as many indices as the array has dimensions.
        for (const auto& cell : row.values)
            for (size_t d = 0; d < row.dims.size(); ++d) n.push_back(static_cast<double>(cell.indices[d]));
        for (const auto& cell : row.values) {
            n.push_back(static_cast<double>(cell.value.size()));
            c += cell.value;
        }
        for (const auto& removed : row.removed)
            for (size_t d = 0; d < row.dims.size(); ++d) n.push_back(static_cast<double>(removed[d]));
    }
    n.push_back(static_cast<double>(frames.size()));
    for (const vex::FrameInfo& frame : frames) {
        n.push_back(static_cast<double>(frame.name.size()));
        n.push_back(frame.line);
        c += frame.name;
    }
}

void attachSnapshot(Binding& b) {
    b.wire.numbers = b.numbers.data();
    b.wire.numberCount = static_cast<int32_t>(b.numbers.size());
    b.wire.chars = b.chars.data();
    b.wire.charCount = static_cast<int32_t>(b.chars.size());
}

void fill(Binding& b) {
    Wire& w = b.wire;
    w = Wire{};
    w.type = static_cast<int32_t>(b.event.index());
    w.line = -1;
    std::visit(
        [&](const auto& e) {
            using E = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<E, vex::WriteEvent>) {
                text(w, e.text);
                w.newline = e.newline;
                w.group = static_cast<int32_t>(e.group);
            } else if constexpr (std::is_same_v<E, vex::ReadEvent>) {
                text(w, e.name);
                w.kind = static_cast<int32_t>(e.kind);
                w.line = e.line;
            } else if constexpr (std::is_same_v<E, vex::PausedEvent>) {
                w.line = e.line;
                w.depth = e.depth;
                w.breakpoint = e.breakpoint;
                encodeSnapshot(b, e.snapshot, e.frames);
                attachSnapshot(b);
            } else if constexpr (std::is_same_v<E, vex::ConditionEvent>) {
                w.line = e.line;
                w.flag = e.value;
            } else if constexpr (std::is_same_v<E, vex::TraceEvent>) {
                // Already the page's message: {type: 'trace', columns?, rows, cut?}.
                b.traceText = vex::utf8ToUtf16(vex::eventToJson(b.event));
                text(w, b.traceText);
            } else if constexpr (std::is_same_v<E, vex::ErrorEvent>) {
                text(w, e.message);
                w.hasPosition = e.at.has_value();
                w.line = e.at ? e.at->line : -1;
                w.column = e.at ? e.at->column : -1;
            }
        },
        b.event);
}

vex::StepMode stepMode(int mode) {
    switch (mode) {
        case 0: return vex::StepMode::Run;
        case 2: return vex::StepMode::Over;
        default: return vex::StepMode::Into;
    }
}

}  // namespace

extern "C" {

// Memory for the texts and line lists the worker hands over.
EMSCRIPTEN_KEEPALIVE void* vex_alloc(size_t bytes) { return std::malloc(bytes ? bytes : 1); }
EMSCRIPTEN_KEEPALIVE void vex_free(void* p) { std::free(p); }

// mode: 0 ΓΛΩΣΣΑ, 1 Ψευδογλώσσα; decimals: -1 for "auto", else 0..15; trace: record the trace
// table.
EMSCRIPTEN_KEEPALIVE Binding* vex_start(int mode, int debug, int decimals, const char16_t* code, int codeLength,
                                        const int32_t* breakpoints, int breakpointCount, int trace) {
    vex::RunOptions options;
    options.mode = mode == 1 ? vex::LanguageMode::Pseudo : vex::LanguageMode::Glossa;
    options.debug = debug != 0;
    options.decimals = decimals;
    options.code.assign(code, static_cast<size_t>(codeLength));
    options.breakpoints.assign(breakpoints, breakpoints + breakpointCount);
    options.conditions = vex::ConditionReports::Latest;
    options.arrayChanges = true;  // the worker keeps the rows it was sent
    options.trace = trace != 0;
    return new Binding(std::move(options));
}

EMSCRIPTEN_KEEPALIVE void vex_end(Binding* b) { delete b; }

// Runs until the next event (at most `budget` loop iterations and calls before a slice event)
// and returns the Wire record describing it.
EMSCRIPTEN_KEEPALIVE const Wire* vex_next(Binding* b, double budget) {
    b->event = b->session.next(static_cast<uint64_t>(budget));
    fill(*b);
    return &b->wire;
}

EMSCRIPTEN_KEEPALIVE void vex_answer(Binding* b, const char16_t* text, int length) {
    b->session.answer(std::u16string(text, static_cast<size_t>(length)));
}

// mode: 0 run, 1 into, 2 over.
EMSCRIPTEN_KEEPALIVE void vex_resume(Binding* b, int mode) { b->session.resume(stepMode(mode)); }

// What the run waits for: vex::RunState.
EMSCRIPTEN_KEEPALIVE int vex_state(Binding* b) { return static_cast<int>(b->session.state()); }

// While paused: the whole value of the variable `name` of activation `frame` (0: the program;
// past the chain: the innermost), or of its element at the 1-based `indices`, which the pause
// may have sent shortened.
EMSCRIPTEN_KEEPALIVE const FullValue* vex_full_value(Binding* b, int frame, const char16_t* name, int nameLength,
                                                     const double* indices, int indexCount) {
    std::vector<int64_t> at;
    for (int i = 0; i < indexCount; ++i) at.push_back(static_cast<int64_t>(indices[i]));
    const auto value = b->session.fullValue(std::u16string(name, static_cast<size_t>(nameLength)), at,
                                            frame < 0 ? SIZE_MAX : static_cast<size_t>(frame));
    b->fullText = value.value_or(u"");
    b->full = FullValue{b->fullText.data(), value ? static_cast<int32_t>(b->fullText.size()) : -1};
    return &b->full;
}

// While paused: every variable of activation `frame` of the pause's chain (0: the program), in
// a Wire record whose snapshot fields alone are filled (and no frames); null when the run is not
// paused or has no such activation.
EMSCRIPTEN_KEEPALIVE const Wire* vex_frame_snapshot(Binding* b, int frame) {
    if (frame < 0 || b->session.state() != vex::RunState::Paused) return nullptr;
    try {
        encodeSnapshot(*b, b->session.frameSnapshot(static_cast<size_t>(frame)), {});
    } catch (const std::out_of_range&) {
        return nullptr;
    }
    b->wire = Wire{};
    b->wire.type = -1;
    attachSnapshot(*b);
    return &b->wire;
}

// While paused: gives the variable `name` of activation `frame` (0: the program; negative: the
// innermost), or its element at the 1-based `indices`, the value the text gives as a READ answer.
EMSCRIPTEN_KEEPALIVE const Edit* vex_set_value(Binding* b, int frame, const char16_t* name, int nameLength,
                                               const double* indices, int indexCount, const char16_t* text,
                                               int textLength) {
    std::vector<int64_t> at;
    for (int i = 0; i < indexCount; ++i) at.push_back(static_cast<int64_t>(indices[i]));
    b->editOutcome = {};
    b->edit = Edit{-1, nullptr, 0};
    const auto* pause = std::get_if<vex::PausedEvent>(&b->event);
    if (!pause || b->session.state() != vex::RunState::Paused) return &b->edit;
    const size_t activation = frame >= 0 ? static_cast<size_t>(frame) : pause->frames.size() - 1;
    try {
        b->editOutcome = b->session.setValue(activation, std::u16string(name, static_cast<size_t>(nameLength)), at,
                                             std::u16string(text, static_cast<size_t>(textLength)));
    } catch (const std::exception&) {
        return &b->edit;  // not a value of this pause: a stale request
    }
    const std::u16string& said = b->editOutcome.done() ? b->editOutcome.shown : b->editOutcome.refusal;
    b->edit = Edit{b->editOutcome.done() ? 1 : 0, said.data(), static_cast<int32_t>(said.size())};
    return &b->edit;
}

EMSCRIPTEN_KEEPALIVE void vex_set_breakpoints(Binding* b, const int32_t* lines, int count) {
    b->session.setBreakpoints(std::vector<int>(lines, lines + count));
}

}  // extern "C"
