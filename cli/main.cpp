#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "commands.hpp"
#include "own_stack.hpp"

namespace {

void usage() {
    std::fputs(
        "Χρήση:\n"
        "  vex check [--mode glossa|pseudo] ΑΡΧΕΙΟ\n"
        "  vex run [--mode glossa|pseudo] [--decimals auto|0..15] [--echo] [--events ΑΡΧΕΙΟ]\n"
        "          [--breakpoints ΓΡΑΜΜΗ,ΓΡΑΜΜΗ,...] ΑΡΧΕΙΟ\n",
        stderr);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        usage();
        return 2;
    }
    const std::string command = args[0];
    args.erase(args.begin());
    if (command == "check") return vex::cli::runOnOwnStack([&] { return vex::cli::checkCommand(args); });
    if (command == "run") return vex::cli::runOnOwnStack([&] { return vex::cli::runCommand(args); });
    if (command == "--help" || command == "-h" || command == "help") {
        usage();
        return 0;
    }
    std::fprintf(stderr, "Άγνωστη εντολή «%s».\n", command.c_str());
    usage();
    return 2;
}
