/*
 * Turns a path into a LoadedSource: the bytes are read under a size limit, decoded, split into
 * code and input data, and given a language mode. Each step needs the result of the one before it,
 * and a mode forced by the caller wins over the one taken from the name and code. Failures travel
 * as LoadError, which loadOrReport alone turns into a printed line and a false result.
 */
#include "source_loader.hpp"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

#include "text/utf.hpp"

namespace vex::cli {

namespace {
constexpr std::streamsize kMaxBytes = 2 * 1024 * 1024;
}

LoadedSource loadSource(const std::string& path, std::optional<LanguageMode> forcedMode) {
    std::ifstream file(path, std::ios::binary);
    if (!file) throw LoadError{"Δεν μπορώ να ανοίξω το αρχείο «" + path + "»."};
    // Read in pieces up to one byte past the limit: a buffer of the limit's size costs every run
    // milliseconds of zeroed memory.
    std::string bytes;
    char piece[1 << 16];
    // A file of exactly 2 097 152 bytes fills 32 pieces and still enters the loop, where the next
    // read gets nothing and ends it. One byte more makes the size pass the limit, which the test
    // after the loop refuses.
    while (static_cast<std::streamsize>(bytes.size()) <= kMaxBytes) {
        file.read(piece, sizeof piece);
        if (file.gcount() == 0) break;
        bytes.append(piece, static_cast<size_t>(file.gcount()));
    }
    // Reaching the end of the file sets only the eof and fail bits, so a short last piece is no
    // error here; bad() tells a real read failure.
    if (file.bad()) throw LoadError{"Δεν μπορώ να διαβάσω το αρχείο «" + path + "»."};
    if (static_cast<std::streamsize>(bytes.size()) > kMaxBytes) throw LoadError{"Το αρχείο ξεπερνά τα 2 MB."};

    LoadedSource out;
    try {
        std::u16string text = decodeSource(bytes);
        SplitSource split = splitSourceAndInput(text);
        out.code = std::move(split.code);
        out.input = std::move(split.input);
        size_t slash = path.find_last_of('/');
        std::u16string name = utf8ToUtf16(slash == std::string::npos ? path : path.substr(slash + 1));
        out.mode = forcedMode ? *forcedMode : sourceMode(name, out.code);
    } catch (const SourceFileError& e) {
        throw LoadError{utf16ToUtf8(e.message)};
    }
    return out;
}

bool loadOrReport(const std::string& path, std::optional<LanguageMode> forcedMode, LoadedSource& out) {
    try {
        out = loadSource(path, forcedMode);
        return true;
    } catch (const LoadError& e) {
        std::fprintf(stderr, "%s\n", e.message.c_str());
        return false;
    }
}

}  // namespace vex::cli
