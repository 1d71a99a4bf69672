/*
 * Loads one source file, normalises its text and runs the parser and the analysis over it without
 * executing the program; a VEXError becomes one line on standard error.
 */
#include <cstdio>
#include <optional>

#include "commands.hpp"
#include "options.hpp"
#include "machine/output.hpp"
#include "session/engine.hpp"
#include "text/lines.hpp"
#include "source_loader.hpp"
#include "text/utf.hpp"

namespace vex::cli {

int checkCommand(const std::vector<std::string>& args) {
    Options options;
    if (!parseOptions(args, options, Command::Check)) return 2;
    LoadedSource source;
    if (!loadOrReport(options.file, options.mode, source)) return 2;
    try {
        std::u16string text = normaliseSource(source.code);
        // The result is dropped: returning without an exception means the program passed.
        parseAndAnalyse(text, source.mode);
    } catch (const VEXError& e) {
        std::fprintf(stderr, "%s\n", utf16ToUtf8(errorDisplayText(e)).c_str());
        return 1;
    }
    return 0;
}

}  // namespace vex::cli
