/*
 * Takes a program from source text to a stream of events, and writes single events as JSON. The
 * constructor does all the work up to the start and keeps a VEXError raised on the way as an event
 * instead of throwing it. From then on the methods hand over to the machine; when there is none,
 * next gives the stored error once and DoneEvent after that. The JSON writer uses none of this
 * state and depends on the event alone.
 */
#include "session/run_session.hpp"

#include <cstdio>
#include <stdexcept>

#include "library/random.hpp"
#include "machine/machine.hpp"
#include "semantic/analysis.hpp"
#include "session/engine.hpp"
#include "text/lines.hpp"
#include "text/utf.hpp"

namespace vex {

// After construction `machine` is null only if an early error was stored, which is what the
// methods test. Members are destroyed in reverse order, so the machine goes before the program and
// the generator it was built with.
struct RunSession::Run {
    explicit Run(uint64_t seed) : random(seed) {}
    Random random;  // draws at check time (constant folding) and while running
    std::unique_ptr<CheckedProgram> program;
    std::unique_ptr<Machine> machine;
    std::optional<ErrorEvent> early;  // an error raised before the run started
    // Set once next has handed out the early error; until then state answers Running, so that a
    // driver keeps asking and receives it.
    bool reported = false;
};

// The seed is settled before anything is parsed, because constant folding already draws from the
// generator. Only VEXError is caught: any other exception leaves the constructor and no session
// exists.
RunSession::RunSession(RunOptions options) : run_(std::make_unique<Run>(options.seed.value_or(Random::freshSeed()))) {
    try {
        // Comes first, so a bad setting is reported ahead of any error in the code.
        if (!validDecimals(options.decimals))
            throw VEXError::plain(u"Τα δεκαδικά πρέπει να είναι από 0 έως 15 ή Αυτόματα.");
        const std::u16string source = normaliseSource(options.code);
        run_->program = parseAndAnalyse(source, options.mode, run_->random);
        auto compiled = std::make_shared<CompiledProgram>(compileProgram(*run_->program, source));
        run_->machine = std::make_unique<Machine>(std::move(compiled), options.decimals, options.conditions, run_->random);
        // Breakpoints and reporting options are set before resume, so that the very first event
        // already obeys them.
        run_->machine->setBreakpoints(options.breakpoints);
        if (options.arrayChanges) run_->machine->reportArrayChanges();
        if (options.trace) run_->machine->recordTrace();
        run_->machine->resume(options.debug ? StepMode::Into : StepMode::Run);
    } catch (const VEXError& e) {
        run_->early = errorEvent(e);
    }
}

RunSession::~RunSession() = default;

// For code that fails to parse, the first call returns the error and every later one DoneEvent.
// The budget matters only to the machine.
Event RunSession::next(uint64_t budget) {
    if (run_->machine) return run_->machine->next(budget);
    if (run_->early && !run_->reported) {
        run_->reported = true;
        return *run_->early;
    }
    return DoneEvent{};
}

RunState RunSession::state() const {
    if (run_->machine) return run_->machine->state();
    return run_->reported ? RunState::Finished : RunState::Running;
}

// Without a machine no input can have been asked for, so an answer is a mistake of the driver and
// throws. resume and setBreakpoints ignore the same situation.
void RunSession::answer(std::u16string text) {
    if (!run_->machine) throw std::logic_error("answer() without a pending input request");
    run_->machine->answer(std::move(text));
}

void RunSession::resume(StepMode mode) {
    if (run_->machine) run_->machine->resume(mode);
}

void RunSession::setBreakpoints(const std::vector<int>& lines) {
    if (run_->machine) run_->machine->setBreakpoints(lines);
}

Snapshot RunSession::frameSnapshot(size_t frame) {
    if (!run_->machine) throw std::logic_error("Program error: no pause to show an activation of");
    return run_->machine->frameSnapshot(frame);
}

ValueEdit RunSession::setValue(size_t frame, const std::u16string& name, const std::vector<int64_t>& indices,
                               std::u16string text) {
    if (!run_->machine) throw std::logic_error("Program error: no pause to edit a value at");
    return run_->machine->setValue(frame, name, indices, std::move(text));
}

// The pause is tested here, before the machine is asked, so a request that arrives while the
// program runs or after it ended gets nothing instead of an exception.
std::optional<std::u16string> RunSession::fullValue(const std::u16string& name,
                                                    const std::vector<int64_t>& indices, size_t frame) const {
    if (!run_->machine || run_->machine->state() != RunState::Paused) return std::nullopt;
    return run_->machine->fullValue(name, indices, frame);
}

namespace {

// Escapes byte by byte after conversion to UTF-8. Bytes of multi-byte characters pass unchanged,
// so Greek text stays readable in the output. Newlines are escaped too, which keeps an event on
// one line.
void jsonString(std::string& out, const std::u16string& text) {
    out.push_back('"');
    for (char c : utf16ToUtf8(text)) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned char>(c));
                    out += buf;
                } else {
                    out.push_back(c);
                }
        }
    }
    out.push_back('"');
}

// Starts with a comma, so it may only follow an earlier member of the same object. The name is not
// escaped and must be plain text.
void field(std::string& out, const char* name) {
    out += ",\"";
    out += name;
    out += "\":";
}

void snapshotJson(std::string& out, const Snapshot& snapshot) {
    out += "{\"name\":";
    jsonString(out, snapshot.name);
    out += ",\"rows\":[";
    bool first = true;
    for (const SnapshotRow& r : snapshot.rows) {
        if (!first) out.push_back(',');
        first = false;
        out += "{\"name\":";
        jsonString(out, r.name);
        // An array element is written as its indices followed by its value: indices 1 and 2 with
        // value 5 give [1,2,"5"]. The comma after each index is right because the value always
        // follows.
        if (r.array) {
            out += ",\"array\":true,\"dims\":[";
            for (size_t i = 0; i < r.dims.size(); ++i) out += (i ? "," : "") + std::to_string(r.dims[i]);
            out += "],\"values\":[";
            for (size_t i = 0; i < r.values.size(); ++i) {
                if (i) out.push_back(',');
                out.push_back('[');
                for (long long index : r.values[i].indices) out += std::to_string(index) + ",";
                jsonString(out, r.values[i].value);
                out.push_back(']');
            }
            out += "]}";
        } else {
            // Written only when true; a reader takes its absence as false.
            if (r.result) out += ",\"result\":true";
            out += ",\"value\":";
            jsonString(out, r.value);
            out.push_back('}');
        }
    }
    out += "]}";
}

}  // namespace

// The type opens the object, so each later member can begin with a comma through `field`. Each
// branch below first supplies the type's value and then its own members, and the closing brace is
// shared.
std::string eventToJson(const Event& event) {
    std::string out = "{\"type\":";
    auto number = [&](const char* name, long long n) {
        field(out, name);
        out += std::to_string(n);
    };
    auto boolean = [&](const char* name, bool b) {
        field(out, name);
        out += b ? "true" : "false";
    };
    auto text = [&](const char* name, const std::u16string& t) {
        field(out, name);
        jsonString(out, t);
    };
    // The event types have different members, so the branches need if constexpr: only the one
    // matching the type is compiled for it.
    std::visit(
        [&](const auto& e) {
            using T = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<T, WriteEvent>) {
                out += "\"write\"";
                text("text", e.text);
                boolean("newline", e.newline);
                if (e.group != WriteGroup::None) {
                    field(out, "group");
                    out += e.group == WriteGroup::Data ? "\"data\"" : "\"results\"";
                }
            } else if constexpr (std::is_same_v<T, ReadEvent>) {
                out += "\"read\"";
                field(out, "kind");
                out += e.kind == ReadKind::Read ? "\"read\"" : e.kind == ReadKind::Data ? "\"data\"" : "\"enter\"";
                number("line", e.line);
                if (e.kind == ReadKind::Data) text("name", e.name);
            } else if constexpr (std::is_same_v<T, PausedEvent>) {
                out += "\"paused\"";
                number("line", e.line);
                number("depth", e.depth);
                boolean("breakpoint", e.breakpoint);
                field(out, "snapshot");
                snapshotJson(out, e.snapshot);
                // Frames carry just a name and a line; their variables are fetched through
                // frameSnapshot.
                field(out, "frames");
                out.push_back('[');
                for (size_t i = 0; i < e.frames.size(); ++i) {
                    out += i ? ",{\"name\":" : "{\"name\":";
                    jsonString(out, e.frames[i].name);
                    out += ",\"line\":" + std::to_string(e.frames[i].line) + "}";
                }
                out.push_back(']');
            } else if constexpr (std::is_same_v<T, ConditionEvent>) {
                out += "\"condition\"";
                number("line", e.line);
                text("value", e.value ? u"ΑΛΗΘΗΣ" : u"ΨΕΥΔΗΣ");
            } else if constexpr (std::is_same_v<T, SliceEvent>) {
                out += "\"slice\"";
            } else if constexpr (std::is_same_v<T, DoneEvent>) {
                out += "\"done\"";
            } else if constexpr (std::is_same_v<T, TraceEvent>) {
                out += "\"trace\"";
                // Columns are left out when the batch has none, while rows are written even if
                // empty.
                if (e.columns) {
                    field(out, "columns");
                    out.push_back('[');
                    for (size_t i = 0; i < e.columns->size(); ++i) {
                        if (i) out.push_back(',');
                        jsonString(out, (*e.columns)[i]);
                    }
                    out.push_back(']');
                }
                field(out, "rows");
                out.push_back('[');
                for (size_t r = 0; r < e.rows.size(); ++r) {
                    const TraceRow& row = e.rows[r];
                    out += r ? ",{\"line\":" : "{\"line\":";
                    out += std::to_string(row.line);
                    field(out, "cells");
                    out.push_back('[');
                    for (size_t i = 0; i < row.cells.size(); ++i) {
                        out += i ? ",[" : "[";
                        jsonString(out, row.cells[i].first);
                        out.push_back(',');
                        jsonString(out, row.cells[i].second);
                        out.push_back(']');
                    }
                    out.push_back(']');
                    if (row.condition) text("condition", *row.condition);
                    if (row.output) text("output", *row.output);
                    out.push_back('}');
                }
                out.push_back(']');
                if (e.cut) boolean("cut", true);
            } else {
                // Takes whatever type no branch above matched. A new event type without its own
                // branch lands here and compiles only if it has `message` and `at`.
                out += "\"error\"";
                text("message", e.message);
                // An error without a position has neither line nor column in the output.
                if (e.at) {
                    number("line", e.at->line);
                    number("column", e.at->column);
                }
            }
        },
        event);
    out.push_back('}');
    return out;
}

}  // namespace vex
