// Every golden program of tests/programs, run through the session the way drivers run it:
// cut into tiny slices with breakpoints switched on and off between them, and on several
// threads at once. Neither may change a single event of a plain run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "session/run_session.hpp"
#include "source/source_file.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

// One program ready to run. The inputs are answered in order: first those embedded in the source,
// then the lines of the stdin section.
struct GoldenRun {
    std::string name;
    RunOptions options;
    std::vector<std::u16string> inputs;
};

// Drops the blank lines at the end of a section, which usually just separate it from the next
// header, and ends each kept line with a newline. {"a", "", "b", ""} gives "a\n\nb\n", and a
// section of blank lines gives an empty string.
std::string sectionText(const std::vector<std::string>& lines) {
    size_t n = lines.size();
    while (n > 0 && lines[n - 1].empty()) --n;
    std::string text;
    for (size_t i = 0; i < n; ++i) text += lines[i] + "\n";
    return text;
}

// The `command: run` cases with their program, options and input, as the command line gets them.
std::vector<GoldenRun> goldenRuns() {
    std::vector<GoldenRun> runs;
    const auto folder = std::filesystem::path(VEX_SOURCE_DIR) / "tests" / "programs";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".cases" && entry.path().filename() != "run_limits.cases")
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting gives the runs the same order each time.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path);
        std::string line, command, section, fileName;
        // A case as read, before its sections are interpreted. The file name matters only for
        // choosing the language, and a "file" section replaces the default.
        struct Raw {
            std::string name, fileName;
            std::map<std::string, std::vector<std::string>> sections;
        };
        std::vector<Raw> cases;
        while (std::getline(in, line)) {
            // Read only before the first case header, so program text that begins with "command:"
            // is left alone. Nine characters are cut, the eight of "command:" and the space, so
            // "command: run" gives "run".
            if (cases.empty() && line.rfind("command:", 0) == 0) command = line.substr(9);
            else if (line.rfind("=== ", 0) == 0) cases.push_back({line.substr(4), "case.vex", {}});
            else if (line.rfind("--- ", 0) == 0 && !cases.empty()) {
                section = line.substr(4);
                if (section.rfind("file ", 0) == 0) cases.back().fileName = section.substr(5);
                // Indexing creates the entry even if no lines follow, so an empty section still
                // counts as present.
                cases.back().sections[section];
            } else if (!cases.empty() && !section.empty()) {
                cases.back().sections[section].push_back(line);
            }
        }
        if (command != "run") continue;
        for (const Raw& c : cases) {
            GoldenRun run;
            run.name = path.filename().string() + ": " + c.name;
            std::optional<LanguageMode> mode;
            // An argument this loop does not know may change the run in ways not reproduced here,
            // so its case is left out.
            bool usable = true;
            if (auto a = c.sections.find("args"); a != c.sections.end()) {
                for (size_t i = 0; i < a->second.size(); ++i) {
                    const std::string& arg = a->second[i];
                    // Arguments stand one to a line with an option's value on the next, so
                    // "--seed" followed by "7" is read as a pair and the extra ++i steps over the
                    // 7. "--echo" takes no value.
                    const std::string value = i + 1 < a->second.size() ? a->second[i + 1] : "";
                    if (arg == "--decimals") run.options.decimals = value == "auto" ? kAutoDecimals : std::stoi(value), ++i;
                    else if (arg == "--mode") mode = value == "pseudo" ? LanguageMode::Pseudo : LanguageMode::Glossa, ++i;
                    else if (arg == "--seed") run.options.seed = std::stoull(value), ++i;
                    else if (!arg.empty() && arg != "--echo") usable = false;
                }
            }
            if (!usable) continue;
            try {
                auto p = c.sections.find("program");
                const SplitSource split = splitSourceAndInput(decodeSource(p == c.sections.end() ? "" : sectionText(p->second)));
                run.options.code = split.code;
                // An explicit --mode wins; otherwise the file name and the code decide.
                run.options.mode = mode ? *mode : sourceMode(utf8ToUtf16(c.fileName), split.code);
                run.inputs = inputLines(split.input);
            } catch (const SourceFileError&) {
                // A source that cannot be decoded or split has no run to compare, so the case is
                // skipped.
                continue;
            }
            if (auto s = c.sections.find("stdin"); s != c.sections.end())
                for (const std::string& l : s->second) run.inputs.push_back(utf8ToUtf16(l));
            run.options.conditions = ConditionReports::All;
            // Without a seed of its own a case gets a fixed one, so that repeated traces of it
            // start alike and can be compared.
            if (!run.options.seed) run.options.seed = 2026;
            runs.push_back(std::move(run));
        }
    }
    return runs;
}

// The run's events as JSON lines, without slices and pauses. `budget` cuts it into slices;
// `toggle` sets a breakpoint on every line at one slice and clears them all at the next.
std::vector<std::string> trace(const GoldenRun& golden, uint64_t budget, bool toggle) {
    // Each call has its own session and only reads the golden run, which lets several threads
    // trace the same program.
    RunSession session(golden.options);
    std::vector<std::string> out;
    std::vector<int> everyLine;
    // Lines count from 0 here, so these are the first 400 lines of the editor.
    if (toggle)
        for (int i = 0; i < 400; ++i) everyLine.push_back(i);
    bool on = false;
    size_t nextInput = 0;
    // Bounds the number of calls to next, so a run that never finishes fails the test instead of
    // hanging it.
    for (int guard = 0; guard < 5000000; ++guard) {
        const Event e = session.next(budget);
        if (std::holds_alternative<SliceEvent>(e)) {
            // The flag flips before it is read: the first slice sets the breakpoints, the second
            // clears them, the third sets them again.
            if (toggle) session.setBreakpoints((on = !on) ? everyLine : std::vector<int>{});
        } else if (!std::holds_alternative<PausedEvent>(e)) {
            out.push_back(eventToJson(e));
        }
        switch (session.state()) {
            // A breakpoint hit is resumed at once and its event was left out above, so pausing by
            // itself adds nothing to the trace.
            case RunState::Paused: session.resume(StepMode::Run); break;
            case RunState::WaitingForInput:
                // Tested before the answer is given, so nextInput never runs past the end. A trace
                // cut off here is still comparable, since each variant gets the same inputs.
                if (nextInput == golden.inputs.size()) return out;  // the command line would stop here
                session.answer(golden.inputs[nextInput++]);
                break;
            case RunState::Finished: return out;
            case RunState::Running: break;
        }
    }
    // Marks a trace that ran out of guard steps, which would otherwise look like one that ended
    // normally.
    out.push_back("the run did not end");
    return out;
}

TEST(GoldenRuns, SlicesAndBreakpointsSwitchedMidRunChangeNoEvent) {
    const std::vector<GoldenRun> runs = goldenRuns();
    // Guards against passing on nothing: if the folder or the format changed and few cases were
    // read, the loop below would prove little. The count of pseudo programs at the end does the
    // same for the second language.
    ASSERT_GT(runs.size(), 70u);
    size_t pseudo = 0;
    for (const GoldenRun& run : runs) {
        pseudo += run.options.mode == LanguageMode::Pseudo;
        // Budget 0 without breakpoints is the reference. Six more traces of each program, three
        // budgets with and without toggling, must equal it event for event.
        const std::vector<std::string> plain = trace(run, 0, false);
        for (uint64_t budget : {1, 2, 3}) {
            EXPECT_EQ(trace(run, budget, false), plain) << run.name << ", budget " << budget;
            EXPECT_EQ(trace(run, budget, true), plain) << run.name << ", budget " << budget << " with breakpoints";
        }
    }
    EXPECT_GT(pseudo, 10u);
}

TEST(GoldenRuns, ThreadsCheckingAndRunningBothLanguagesAtOnceDoNotMeet) {
    const std::vector<GoldenRun> runs = goldenRuns();
    std::vector<std::vector<std::string>> expected;
    // The expected traces are made one after another before any thread starts, so they cannot be
    // affected by overlap.
    for (const GoldenRun& run : runs) expected.push_back(trace(run, 0, false));
    constexpr int kThreads = 4;
    // Each thread writes only its own slot, so the counters need no lock.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Each thread starts at another program, so ΓΛΩΣΣΑ and Ψευδογλώσσα parses overlap.
            for (size_t k = 0; k < runs.size(); ++k) {
                // The starting points are spread evenly and wrap round: with 80 runs, threads 0 to
                // 3 start at 0, 20, 40 and 60, and each still covers all 80.
                const size_t i = (k + static_cast<size_t>(t) * runs.size() / kThreads) % runs.size();
                // Odd threads use budget 0 and even ones slices of 50, so both ways of running
                // overlap. Mismatches are only counted here and are checked on the main thread.
                if (trace(runs[i], t % 2 ? 0 : 50, false) != expected[i]) ++mismatches[static_cast<size_t>(t)];
            }
        });
    // The joins must come before the counters are read, and before the vectors the threads refer
    // to go out of scope.
    for (std::thread& th : threads) th.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace vex
