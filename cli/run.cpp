#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <fstream>
#include <iostream>
#include <string>

#include "commands.hpp"
#include "machine/machine.hpp"
#include "options.hpp"
#include "session/run_session.hpp"
#include "source_loader.hpp"
#include "text/utf.hpp"

namespace vex::cli {

// Bytes of a line that surely hold more UTF-16 units than a READ takes (a unit needs at most
// three bytes of UTF-8).
constexpr size_t kLineBytes = 3 * (kMaxInputLine + 1);

// One line of standard input without its line end; false at the end of input. A line without
// end (`cat /dev/zero`) is cut once it is surely too long, and the run refuses it.
bool readInputLine(std::u16string& out) {
    std::string line;
    int c = 0;
    while ((c = std::getchar()) != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
        if (line.size() >= kLineBytes) break;
    }
    if (c == EOF && line.empty()) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out = utf8ToUtf16(line);
    return true;
}

int writeFailure(const char* what, int error) {
    std::fprintf(stderr, "Δεν μπορώ να γράψω %s: %s.\n", what, std::strerror(error));
    return 2;
}

int runCommand(const std::vector<std::string>& args) {
    Options options;
    if (!parseOptions(args, options, Command::Run)) return 2;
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
    int outError = 0;
    auto flush = [&]() {
        errno = 0;
        if ((std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) && !outError)
            outError = errno != 0 ? errno : EIO;
        out.clear();
        return outError == 0;
    };
    const std::string eventsName = "το αρχείο «" + options.eventsFile + "»";
    for (;;) {
        const Event event = session.next();
        if (events.is_open()) {
            errno = 0;
            events << eventToJson(event) << '\n';
            const bool last = std::holds_alternative<DoneEvent>(event) || std::holds_alternative<ErrorEvent>(event);
            if (last) events.flush();
            if (!events) return writeFailure(eventsName.c_str(), errno != 0 ? errno : EIO);
        }
        if (const auto* e = std::get_if<WriteEvent>(&event)) {
            out += utf16ToUtf8(displayWriteText(*e));
            if (e->newline) out.push_back('\n');
            if (out.size() > (1 << 16) && !flush()) return writeFailure("την έξοδο", outError);
        } else if (const auto* e = std::get_if<ReadEvent>(&event)) {
            std::u16string value;
            if (e->kind != ReadKind::Enter && !queued.empty()) {
                value = std::move(queued.front());
                queued.pop_front();
            } else {
                if (!flush()) return writeFailure("την έξοδο", outError);
                if (!readInputLine(value)) {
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
            if (!flush()) return writeFailure("την έξοδο", outError);
            return 0;
        } else if (const auto* e = std::get_if<ErrorEvent>(&event)) {
            if (!flush()) return writeFailure("την έξοδο", outError);
            std::fprintf(stderr, "%s\n", utf16ToUtf8(errorDisplayText(*e)).c_str());
            return 1;
        }
    }
}

}  // namespace vex::cli
