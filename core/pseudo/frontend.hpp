#pragma once
#include <string_view>

#include "parser/parser.hpp"

namespace vex {

// Reads a Ψευδογλώσσα algorithm into the same tree as a ΓΛΩΣΣΑ program: the ΓΛΩΣΣΑ productions
// for expressions, assignment, loops and input/output, with its own algorithm structure,
// data and results sections, ΑΝ (also on one line) and swap, then infers and declares the
// types that ΓΛΩΣΣΑ would require.
class Frontend final : public Parser {
public:
    Frontend(Lexer& lexer, SyntaxTree& tree) : Parser(lexer, tree) {}

protected:
    ProgramAST* program() override;
    AST* statement() override;
    AST* ifStatement() override;
    AST* annotation(TokenKind kind);

private:
    void delimiter();
    int swapIndex_ = 0;
};

// Parses normalised text with the Ψευδογλώσσα keywords.
ProgramAST* parsePseudo(std::u16string_view text, SyntaxTree& tree);

// Infers a type for every variable and array of an algorithm and appends their declarations.
void inferPseudoTypes(ProgramAST* program, SyntaxTree& tree);

}  // namespace vex
