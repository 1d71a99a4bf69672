#pragma once
#include <optional>
#include <string>

#include "source/source_file.hpp"

namespace vex::cli {

// A source file read as the workbench opens files: at most 2 MiB, UTF-8 or UTF-16, the mode
// from --mode or else from the extension and the header keyword, the code split from its input.
struct LoadedSource {
    LanguageMode mode;
    std::u16string code;
    std::u16string input;
};

// Throws LoadError with a Greek message when the file cannot be read, decoded or recognised.
struct LoadError {
    std::string message;  // UTF-8
};

LoadedSource loadSource(const std::string& path, std::optional<LanguageMode> forcedMode);

// As loadSource, printing the problem on standard error; false when the file cannot be used.
bool loadOrReport(const std::string& path, std::optional<LanguageMode> forcedMode, LoadedSource& out);

}  // namespace vex::cli
