#pragma once
#include "ast/ast.hpp"
#include "library/random.hpp"
#include "scopes/scope.hpp"

namespace vex {

// The scopes of one run: the root with the built-in functions, the program scope as its first
// child, and one scope per subprogram below that.
struct Analysis {
    SymbolArena arena;
    SymbolScope* root = nullptr;
    SymbolScope* programScope() const;
};

// A parsed and checked program, ready to be compiled and run.
struct CheckedProgram {
    SyntaxTree tree;
    Analysis analysis;
};

// Creates the root, then runs constant folding, symbol building and type checking in that
// order; raises the first error met. Folding draws Τ_Π and Τ_Α from `random`.
void analyse(SyntaxTree& tree, Analysis& analysis, Random& random);

void simplifyConstants(ProgramAST* program, SymbolScope* root, SymbolArena& arena, Random& random);
void buildSymbols(ProgramAST* program, SymbolScope* root, SymbolArena& arena);
void checkTypes(ProgramAST* program, SymbolScope* root, SyntaxTree& tree);

}  // namespace vex
