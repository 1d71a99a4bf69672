// The cost of recording the trace table, measured in the core as the workbench's worker pays
// it: each benchmark program run to its end with the table recorded (its rows taken batch by
// batch, as the worker takes them) and without, alternately, best of several runs in CPU time.
// The table keeps its first 10 000 rows; after them the run must go on at the plain run's speed.
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/trace.hpp"
#include "session/run_session.hpp"
#include "text/utf.hpp"

namespace {

struct Outcome {
    double seconds = 0;
    size_t rows = 0;
    bool cut = false;
};

Outcome runOnce(const std::u16string& code, bool trace) {
    vex::RunOptions options;
    options.code = code;
    options.trace = trace;
    options.conditions = vex::ConditionReports::None;
    options.seed = 1;
    Outcome o;
    const std::clock_t start = std::clock();
    vex::RunSession session(options);
    for (;;) {
        vex::Event e = session.next(20000);  // the worker's slice budget
        if (auto* t = std::get_if<vex::TraceEvent>(&e)) {
            o.rows += t->rows.size();
            o.cut = o.cut || t->cut;
        } else if (std::holds_alternative<vex::DoneEvent>(e) || std::holds_alternative<vex::ErrorEvent>(e)) {
            break;
        }
    }
    o.seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    return o;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vex_trace_cost PROGRAMS_FOLDER [REPEATS]\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int repeats = argc > 2 ? std::stoi(argv[2]) : 5;
    constexpr double kTarget = 1.3;
    bool failed = false;
    std::printf("%-28s %10s %10s %7s %7s\n", "benchmark", "traced", "plain", "ratio", "target");
    for (const char* name : {"loop", "bubble", "sieve", "fib", "matrix"}) {
        std::ifstream file(folder + "/" + name + ".vex", std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        const std::u16string code = vex::utf8ToUtf16(text.str());
        double traced = 1e9, plain = 1e9;
        Outcome last;
        for (int i = 0; i < repeats; ++i) {
            last = runOnce(code, true);
            traced = std::min(traced, last.seconds);
            plain = std::min(plain, runOnce(code, false).seconds);
        }
        if (last.rows != vex::kMaxTraceRows || !last.cut) {
            std::fprintf(stderr, "%s: the table was not cut at its row limit (%zu rows)\n", name, last.rows);
            return 1;
        }
        const double ratio = traced / plain;
        failed |= ratio > kTarget;
        std::printf("%-28s %9.3fs %9.3fs %7.3f %7.2f  %s  (recording %zu rows, then none)\n",
                    (std::string("trace ") + name).c_str(), traced, plain, ratio, kTarget,
                    ratio <= kTarget ? "ok" : "MISSED", last.rows);
    }
    return failed ? 1 : 0;
}
