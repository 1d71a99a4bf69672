/*
 * Turns a command's arguments into an Options in one pass from left to right, stopping at the
 * first problem, which fail prints. The command decides which options are known, so one that
 * belongs to another command ends as an unknown option. A repeated option overwrites its earlier
 * value, except --breakpoints, which adds to the list. On failure the Options may be partly
 * filled.
 */
#include "options.hpp"

#include <cstdio>

#include "machine/output.hpp"

namespace vex::cli {

namespace {
// The message is itself the printf format, with at most one %s for detail; returning false lets
// callers write `return fail(...)`.
bool fail(const char* message, const std::string& detail = {}) {
    std::fprintf(stderr, message, detail.c_str());
    std::fputc('\n', stderr);
    return false;
}
}  // namespace

bool parseOptions(const std::vector<std::string>& args, Options& out, Command command) {
    // A trace takes the run's values (decimals, seed) but records no steps of its own.
    const bool runOptions = command != Command::Check, stepOptions = command == Command::Run;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like and moves i past it: in `--mode pseudo
        // a.vex`, i goes from 0 to 1 and the loop goes on at a.vex.
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) return false;
            v = args[++i];
            return true;
        };
        std::string v;
        if (a == "--mode") {
            if (!value(v)) return fail("Η επιλογή --mode θέλει τιμή glossa ή pseudo.");
            if (v == "glossa") out.mode = LanguageMode::Glossa;
            else if (v == "pseudo") out.mode = LanguageMode::Pseudo;
            else return fail("Άγνωστη γλώσσα «%s»: δώσε glossa ή pseudo.", v);
        } else if (runOptions && a == "--decimals") {
            if (!value(v)) return fail("Η επιλογή --decimals θέλει τιμή auto ή 0 έως 15.");
            if (v == "auto") {
                out.decimals = kAutoDecimals;
            } else {
                // The digits are checked before stoi, which would throw on other text. "007" is
                // refused for its length, "16" by the range test below.
                bool digits = !v.empty() && v.size() <= 2 && v.find_first_not_of("0123456789") == std::string::npos;
                int n = digits ? std::stoi(v) : -1;
                if (!digits || n > 15) return fail("Τα δεκαδικά πρέπει να είναι από 0 έως 15 ή Αυτόματα.");
                out.decimals = n;
            }
        } else if (stepOptions && a == "--breakpoints") {
            // 1-based line numbers, separated by commas.
            if (!value(v)) return fail("Η επιλογή --breakpoints θέλει αριθμούς γραμμών χωρισμένους με κόμμα.");
            size_t start = 0;
            // With <= a trailing comma is still looked at: for "3," start reaches 2, the size, and
            // the empty item is refused.
            while (start <= v.size()) {
                size_t comma = v.find(',', start);
                std::string item = v.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
                // At most nine digits, so the largest value, 999999999, fits an int and stoi
                // cannot overflow.
                if (item.empty() || item.size() > 9 || item.find_first_not_of("0123456789") != std::string::npos ||
                    std::stoi(item) < 1)
                    return fail("Μη έγκυρος αριθμός γραμμής «%s» στην επιλογή --breakpoints.", item);
                out.breakpoints.push_back(std::stoi(item) - 1);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (runOptions && a == "--seed") {
            // Nineteen digits stay below 2^64, so stoull cannot overflow.
            if (!value(v) || v.empty() || v.size() > 19 || v.find_first_not_of("0123456789") != std::string::npos)
                return fail("Η επιλογή --seed θέλει έναν μη αρνητικό ακέραιο.");
            out.seed = std::stoull(v);
        } else if (stepOptions && a == "--echo") {
            out.echo = true;
        } else if (command == Command::Trace && a == "--csv") {
            out.csv = true;
        } else if (stepOptions && a == "--events") {
            if (!value(v)) return fail("Η επιλογή --events θέλει όνομα αρχείου.");
            out.eventsFile = v;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            // A lone "-" is too short for this test and is taken as a file name.
            return fail("Άγνωστη επιλογή «%s».", a);
        } else if (out.file.empty()) {
            out.file = a;
        } else {
            return fail("Δώσε ένα μόνο αρχείο.");
        }
    }
    if (out.file.empty()) return fail("Λείπει το αρχείο του προγράμματος.");
    return true;
}

}  // namespace vex::cli
