#include "session/engine.hpp"

#include "lexer/lexer.hpp"
#include "parser/parser.hpp"
#include "pseudo/frontend.hpp"
#include "text/folding.hpp"
#include "text/utf.hpp"

namespace vex {

std::u16string normaliseSource(std::u16string_view source) {
    if (!source.empty() && source.front() == 0xFEFF) source.remove_prefix(1);
    std::u16string out;
    out.reserve(source.size() + 1);
    for (size_t i = 0; i < source.size(); ++i) {
        char16_t c = source[i];
        if (c == u'\r') {
            out.push_back(u'\n');
            if (i + 1 < source.size() && source[i + 1] == u'\n') ++i;
        } else {
            out.push_back(c);
        }
    }
    out.push_back(u'\n');
    return out;
}

std::unique_ptr<CheckedProgram> parseAndAnalyse(std::u16string_view normalised, LanguageMode mode) {
    auto program = std::make_unique<CheckedProgram>();
    if (mode == LanguageMode::Pseudo) {
        parsePseudo(normalised, program->tree);
    } else {
        Lexer lexer(normalised);
        Parser parser(lexer, program->tree);
        parser.run();
    }
    analyse(program->tree, program->analysis);
    return program;
}

int headerLine(std::u16string_view text, LanguageMode mode) {
    const std::u16string keyword = mode == LanguageMode::Pseudo ? u"ΑΛΓΟΡΙΘΜΟΣ " : u"ΠΡΟΓΡΑΜΜΑ ";
    int line = 0;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(u'\n', start);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view row = text.substr(start, end - start);
        size_t first = 0;
        while (first < row.size() && isUnicodeSpace(row[first])) ++first;
        std::u16string key = wordKey(row.substr(first, 64));
        if (key.compare(0, keyword.size(), keyword) == 0) return line;
        if (end == text.size()) break;
        start = end + 1;
        ++line;
    }
    return -1;
}

std::u16string errorDisplayText(int line, const std::u16string& message) {
    if (line >= 0) return u"Γραμμή " + u16(static_cast<long long>(line) + 1) + u": " + message;
    return message;
}

std::u16string errorDisplayText(const VEXError& error) {
    return errorDisplayText(error.isPlain() ? -1 : error.start().line, error.message());
}

}  // namespace vex
