#pragma once
#include <string>

#include "text/position.hpp"
#include "values/value.hpp"

namespace vex {

#define VEX_TOKEN_KINDS(X)                                                                       \
    X(Program) X(Variable) X(Begin) X(ProgramEnd) X(IntegerDivision) X(Integer) X(Real)          \
    X(Procedure) X(True) X(False) X(Boolean) X(If) X(Then) X(Else) X(String) X(And) X(Or) X(Not)   \
    X(For) X(To) X(From) X(While) X(Repeat) X(Until) X(Function) X(LoopEnd) X(WithStep)           \
    X(FunctionEnd) X(ProcedureEnd) X(Call) X(Read) X(Write) X(ElseIf) X(EndIf) X(IntegerSingular) \
    X(RealSingular) X(BooleanSingular) X(StringSingular) X(Select) X(Case) X(SelectEnd) X(Mod)    \
    X(Constant)                                                                                  \
    X(Assign) X(Plus) X(Minus) X(Multiplication) X(RealDivision) X(Exponentiation)               \
    X(OpeningParenthesis) X(ClosingParenthesis) X(OpeningBracket) X(ClosingBracket) X(Dot)        \
    X(DoubleDot) X(Colon) X(Comma) X(Equals) X(NotEquals) X(GreaterEquals) X(LessEquals)          \
    X(GreaterThan) X(LessThan)                                                                   \
    X(Id) X(IntegerConst) X(RealConst) X(StringConstant) X(NewLine) X(Eof)                        \
    X(Algorithm) X(EndAlgorithm) X(Data) X(Results) X(Swap)

enum class TokenKind : uint8_t {
#define X(k) k,
    VEX_TOKEN_KINDS(X)
#undef X
};

// "IfToken", "NewLineToken", ...: the names the parser's default message shows.
const char* tokenKindName(TokenKind kind);

// Whether a token of kind `kind` counts as kind `base` (a kind counts as itself and as the
// kind it derives from).
bool tokenIsA(TokenKind kind, TokenKind base);

struct Token {
    TokenKind kind = TokenKind::Eof;
    Span span;
    std::u16string text;  // identifiers: the name as written
    Value value;          // literals

    bool is(TokenKind base) const { return tokenIsA(kind, base); }
};

}  // namespace vex
