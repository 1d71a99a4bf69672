/*
 * Turns normalised source into a checked program: the front end chosen by the mode fills the tree,
 * then analyse works on the finished tree and fills the analysis stored beside it, and an
 * exception on the way frees both.
 */
#include "session/engine.hpp"

#include "lexer/lexer.hpp"
#include "parser/parser.hpp"
#include "pseudo/frontend.hpp"

namespace vex {

std::unique_ptr<CheckedProgram> parseAndAnalyse(std::u16string_view normalised, LanguageMode mode, Random& random) {
    auto program = std::make_unique<CheckedProgram>();
    if (mode == LanguageMode::Pseudo) {
        parsePseudo(normalised, program->tree);
    } else {
        Lexer lexer(normalised, glossaKeywords());
        Parser parser(lexer, program->tree);
        parser.run();
    }
    analyse(program->tree, program->analysis, random);
    return program;
}

std::unique_ptr<CheckedProgram> parseAndAnalyse(std::u16string_view normalised, LanguageMode mode) {
    Random random;
    return parseAndAnalyse(normalised, mode, random);
}

}  // namespace vex
