#include "session/run_session.hpp"

#include <cstdio>

#include "text/utf.hpp"

namespace vex {

RunSession::RunSession(RunOptions options) {
    try {
        std::u16string text = normaliseSource(options.code);
        program_ = parseAndAnalyse(text, options.mode);
        if (options.decimals < kAutoDecimals || options.decimals > 15)
            throw VEXError::plain(u"Τα δεκαδικά πρέπει να είναι από 0 έως 15 ή Αυτόματα.");
        int lines = 1;
        for (char16_t c : text) lines += c == u'\n';
        int header = headerLine(text, options.mode);
        if (header < 0) header = program_->tree.root->span.start.line;
        auto compiled = std::make_shared<CompiledProgram>(compileProgram(*program_, header, lines));
        machine_ = std::make_unique<Machine>(std::move(compiled), options.decimals, options.conditions);
        machine_->setBreakpoints(options.breakpoints);
        machine_->setMode(options.debug ? StepMode::Into : StepMode::Run, -1);
    } catch (const VEXError& e) {
        early_.push_back(errorEvent(e));
    }
}

RunSession::~RunSession() = default;

Event RunSession::next(uint64_t budget) {
    if (!machine_) {
        if (!early_.empty()) {
            Event e = std::move(early_.back());
            early_.clear();
            return e;
        }
        Event done;
        done.type = EventType::Done;
        return done;
    }
    return machine_->next(budget);
}

void RunSession::answer(std::u16string text) {
    if (machine_) machine_->answer(std::move(text));
}

void RunSession::resume(StepMode mode, int depth) {
    if (machine_) machine_->resume(mode, depth);
}

void RunSession::setBreakpoints(const std::vector<int>& lines) {
    if (machine_) machine_->setBreakpoints(lines);
}

std::u16string displayWriteText(const Event& e) {
    if (e.group == WriteGroup::None && !e.newline && !e.text.empty() && e.text.back() == u' ')
        return e.text.substr(0, e.text.size() - 1);
    return e.text;
}

namespace {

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

void field(std::string& out, const char* name) {
    out += ",\"";
    out += name;
    out += "\":";
}

}  // namespace

std::string eventToJson(const Event& e) {
    std::string out = "{\"type\":";
    switch (e.type) {
        case EventType::Write:
            out += "\"write\"";
            field(out, "text");
            jsonString(out, e.text);
            field(out, "newline");
            out += e.newline ? "true" : "false";
            if (e.group != WriteGroup::None) {
                field(out, "group");
                out += e.group == WriteGroup::Data ? "\"data\"" : "\"results\"";
            }
            break;
        case EventType::Read:
            out += "\"read\"";
            field(out, "kind");
            out += e.readKind == ReadKind::Read ? "\"read\"" : e.readKind == ReadKind::Data ? "\"data\"" : "\"enter\"";
            field(out, "line");
            out += std::to_string(e.line);
            if (e.readKind == ReadKind::Data) {
                field(out, "name");
                jsonString(out, e.name);
            }
            break;
        case EventType::Paused: {
            out += "\"paused\"";
            field(out, "line");
            out += std::to_string(e.line);
            field(out, "depth");
            out += std::to_string(e.depth);
            field(out, "breakpoint");
            out += e.breakpoint ? "true" : "false";
            field(out, "snapshot");
            out += "{\"name\":";
            jsonString(out, e.snapshot.name);
            out += ",\"rows\":[";
            bool first = true;
            for (const SnapshotRow& r : e.snapshot.rows) {
                if (!first) out.push_back(',');
                first = false;
                out += "{\"name\":";
                jsonString(out, r.name);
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
                    out += ",\"value\":";
                    jsonString(out, r.value);
                    out.push_back('}');
                }
            }
            out += "]}";
            break;
        }
        case EventType::Condition:
            out += "\"condition\"";
            field(out, "line");
            out += std::to_string(e.line);
            field(out, "value");
            jsonString(out, e.value);
            break;
        case EventType::Slice: out += "\"slice\""; break;
        case EventType::Done: out += "\"done\""; break;
        case EventType::Error:
            out += "\"error\"";
            field(out, "message");
            jsonString(out, e.message);
            if (e.line != Event::kNoPosition) {
                field(out, "line");
                out += std::to_string(e.line);
                field(out, "column");
                out += std::to_string(e.column);
            }
            break;
    }
    out.push_back('}');
    return out;
}

}  // namespace vex
