#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "source/source_file.hpp"

namespace vex::cli {

struct Options {
    std::optional<LanguageMode> mode;
    int decimals = 8;  // -1: automatic
    bool echo = false;
    std::string eventsFile;
    std::vector<int> breakpoints;  // 0-based lines
    std::optional<uint64_t> seed;  // of the random functions
    bool csv = false;              // trace: CSV instead of aligned text
    std::string file;
};

enum class Command { Check, Run, Trace };

// Parses the options of a command; prints the problem and returns false on a usage error.
bool parseOptions(const std::vector<std::string>& args, Options& out, Command command);

}  // namespace vex::cli
