#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <string>

#include "commands.hpp"
#include "options.hpp"
#include "session/run_session.hpp"
#include "source_loader.hpp"
#include "text/utf.hpp"

namespace vex::cli {

namespace {

// One line of standard input without its line end; false at the end of input.
bool readLine(std::u16string& out) {
    std::string line;
    if (!std::getline(std::cin, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out = utf8ToUtf16(line);
    return true;
}

}  // namespace

int runCommand(const std::vector<std::string>& args) {
    Options options;
    if (!parseOptions(args, options, true)) return 2;
    LoadedSource source;
    if (!loadOrReport(options.file, options.mode, source)) return 2;
    std::ofstream events;
    if (!options.eventsFile.empty()) {
        events.open(options.eventsFile, std::ios::binary | std::ios::trunc);
        if (!events) {
            std::fprintf(stderr, "Δεν μπορώ να γράψω το αρχείο «%s».\n", options.eventsFile.c_str());
            return 2;
        }
    }

    RunOptions run;
    run.mode = source.mode;
    run.code = source.code;
    run.decimals = options.decimals;
    run.debug = events.is_open();
    run.breakpoints = options.breakpoints;
    run.conditions = events.is_open() ? ConditionReports::All : ConditionReports::None;
    run.seed = options.seed;
    RunSession session(std::move(run));

    // Values come first from the file's input data, then from standard input.
    std::deque<std::u16string> queued;
    for (auto& line : inputLines(source.input)) queued.push_back(std::move(line));

    std::string out;
    auto flush = [&]() {
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
        out.clear();
    };
    for (;;) {
        const Event event = session.next();
        if (events.is_open()) events << eventToJson(event) << '\n';
        if (const auto* e = std::get_if<WriteEvent>(&event)) {
            out += utf16ToUtf8(displayWriteText(*e));
            if (e->newline) out.push_back('\n');
            if (out.size() > (1 << 16)) flush();
        } else if (const auto* e = std::get_if<ReadEvent>(&event)) {
            std::u16string value;
            if (e->kind != ReadKind::Enter && !queued.empty()) {
                value = std::move(queued.front());
                queued.pop_front();
            } else {
                flush();
                if (!readLine(value)) {
                    std::fprintf(stderr, "%s\n",
                                 utf16ToUtf8(errorDisplayText(e->line, u"Δεν υπάρχουν άλλα δεδομένα εισόδου.")).c_str());
                    return 1;
                }
            }
            if (options.echo) out += utf16ToUtf8(value) + "\n";
            session.answer(std::move(value));
        } else if (std::holds_alternative<PausedEvent>(event)) {
            // With an event file every step is recorded; otherwise a breakpoint only
            // continues to the next one, as ▶ Εκτέλεση does.
            session.resume(events.is_open() ? StepMode::Into : StepMode::Run);
        } else if (std::holds_alternative<DoneEvent>(event)) {
            flush();
            return 0;
        } else if (const auto* e = std::get_if<ErrorEvent>(&event)) {
            flush();
            std::fprintf(stderr, "%s\n", utf16ToUtf8(errorDisplayText(*e)).c_str());
            return 1;
        }
    }
}

}  // namespace vex::cli
