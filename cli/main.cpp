/*
 * Picks the command from the first argument and gives the remaining ones to its function, run
 * through runOnOwnStack, whose result becomes the process's exit status. Help and version are
 * answered directly in main, without that extra stack. Usage goes to standard output when it was
 * asked for and to standard error, with status 2, when the command is missing or unknown.
 */
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "commands.hpp"
#include "own_stack.hpp"

namespace {

constexpr const char* kUsage =
    "Χρήση:\n"
    "  vex check [--mode glossa|pseudo] ΑΡΧΕΙΟ\n"
    "  vex run [--mode glossa|pseudo] [--decimals auto|0..15] [--seed N] [--echo]\n"
    "          [--events ΑΡΧΕΙΟ] [--breakpoints ΓΡΑΜΜΗ,ΓΡΑΜΜΗ,...] ΑΡΧΕΙΟ\n"
    "  vex trace [--csv] [--mode glossa|pseudo] [--decimals auto|0..15] [--seed N] ΑΡΧΕΙΟ\n"
    "  vex --help | --version\n";

constexpr const char* kHelp =
    "Ελέγχει και εκτελεί προγράμματα ΓΛΩΣΣΑΣ (.vex) και αλγορίθμους Ψευδογλώσσας (.psg).\n"
    "\n"
    "  check           ελέγχει το πρόγραμμα· ένα σφάλμα τυπώνεται ως μία γραμμή\n"
    "  run             εκτελεί το πρόγραμμα· οι τιμές εισόδου έρχονται πρώτα από τα\n"
    "                  δεδομένα εισόδου του αρχείου και μετά από την τυπική είσοδο\n"
    "  trace           εκτελεί το πρόγραμμα και τυπώνει τον πίνακα τιμών του (οι τιμές\n"
    "                  εισόδου όπως στο run)\n"
    "  --csv           ο πίνακας τιμών ως CSV (UTF-8 με BOM) αντί για στοιχισμένο κείμενο\n"
    "  --mode          η γλώσσα, όταν δεν τη δείχνουν η επέκταση ή η πρώτη λέξη\n"
    "  --decimals      τα δεκαδικά των πραγματικών (8 αν δεν δοθεί)\n"
    "  --seed N        σπόρος για τις Τ_Π και Τ_Α, ώστε μια εκτέλεση να επαναλαμβάνεται\n"
    "  --echo          γράφει και κάθε τιμή που δόθηκε, όπως η οθόνη εκτέλεσης\n"
    "  --events ΑΡΧΕΙΟ γράφει κάθε γεγονός της εκτέλεσης σε ΑΡΧΕΙΟ (JSON Lines)\n"
    "  --breakpoints   γραμμές (από 1) με σημεία διακοπής\n"
    "\n"
    "Κατάσταση εξόδου: 0 επιτυχία, 1 σφάλμα του προγράμματος, 2 λάθος χρήση ή αρχείο.\n";

void usage(std::FILE* to) {
    std::fputs(kUsage, to);
}

}  // namespace

int main(int argc, char** argv) {
    // argv[0] is skipped, so `vex run a.vex` gives {"run", "a.vex"}.
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        usage(stderr);
        return 2;
    }
    // A copy, because the erase below shifts the next argument into args[0].
    const std::string command = args[0];
    args.erase(args.begin());
    // args can be captured by reference because runOnOwnStack returns after the command has ended.
    if (command == "check") return vex::cli::runOnOwnStack([&] { return vex::cli::checkCommand(args); });
    if (command == "run") return vex::cli::runOnOwnStack([&] { return vex::cli::runCommand(args); });
    if (command == "trace") return vex::cli::runOnOwnStack([&] { return vex::cli::traceCommand(args); });
    if (command == "--help" || command == "-h" || command == "help") {
        // kUsage ends in its own newline, so the extra one leaves a blank line before kHelp.
        usage(stdout);
        std::fputs("\n", stdout);
        std::fputs(kHelp, stdout);
        return 0;
    }
    if (command == "--version") {
        // VEX_VERSION must expand to a C string, as it fills a %s.
        std::printf("vex %s\n", VEX_VERSION);
        return 0;
    }
    std::fprintf(stderr, "Άγνωστη εντολή «%s».\n", command.c_str());
    usage(stderr);
    return 2;
}
