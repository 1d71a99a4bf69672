#include <cerrno>
#include <cstdio>
#include <deque>
#include <string>

#include "commands.hpp"
#include "machine/trace.hpp"
#include "options.hpp"
#include "session/run_session.hpp"
#include "source_loader.hpp"
#include "text/utf.hpp"

namespace vex::cli {

// Runs the program and prints its trace table, as text or CSV. The program's own output is
// the table's «Έξοδος» column; an error ends the table and is printed as `run` prints it.
int traceCommand(const std::vector<std::string>& args) {
    Options options;
    if (!parseOptions(args, options, Command::Trace)) return 2;
    LoadedSource source;
    if (!loadOrReport(options.file, options.mode, source)) return 2;

    RunOptions run;
    run.mode = source.mode;
    run.code = source.code;
    run.decimals = options.decimals;
    run.conditions = ConditionReports::None;
    run.seed = options.seed;
    run.trace = true;
    RunSession session(std::move(run));

    // Values come first from the file's input data, then from standard input.
    std::deque<std::u16string> queued;
    for (auto& line : inputLines(source.input)) queued.push_back(std::move(line));

    TraceTable table;
    std::u16string failure;
    for (bool over = false; !over;) {
        Event event = session.next();
        if (auto* e = std::get_if<TraceEvent>(&event)) {
            table.add(std::move(*e));
        } else if (const auto* e = std::get_if<ReadEvent>(&event)) {
            std::u16string value;
            if (e->kind != ReadKind::Enter && !queued.empty()) {
                value = std::move(queued.front());
                queued.pop_front();
            } else if (!readInputLine(value)) {
                failure = errorDisplayText(e->line, u"Δεν υπάρχουν άλλα δεδομένα εισόδου.");
                break;
            }
            session.answer(std::move(value));
        } else if (std::holds_alternative<PausedEvent>(event)) {
            session.resume(StepMode::Run);
        } else if (const auto* e = std::get_if<ErrorEvent>(&event)) {
            failure = errorDisplayText(*e);
            over = true;
        } else if (std::holds_alternative<DoneEvent>(event)) {
            over = true;
        }
    }

    // A program refused before it ran has no table at all.
    if (!table.columns.empty() || !table.rows.empty() || failure.empty()) {
        const std::string text = options.csv ? traceCsv(table) : traceText(table);
        errno = 0;
        if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
            return writeFailure("τον πίνακα τιμών", errno != 0 ? errno : EIO);
    }
    if (failure.empty()) return 0;
    std::fprintf(stderr, "%s\n", utf16ToUtf8(failure).c_str());
    return 1;
}

}  // namespace vex::cli
