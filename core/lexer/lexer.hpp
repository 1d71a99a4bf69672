#pragma once
#include <string>
#include <string_view>

#include "lexer/token.hpp"
#include "text/folding.hpp"

namespace vex {

using KeywordTable = CaseInsensitiveMap<TokenKind>;

// The keywords of each language, built once and never changed, so lexers on any number of
// threads can share them. Ψευδογλώσσα's table is ΓΛΩΣΣΑ's with the algorithm words added.
const KeywordTable& glossaKeywords();
const KeywordTable& pseudoKeywords();

// Reads tokens on demand from normalised text (LF line ends). The text must outlive the lexer.
class Lexer {
public:
    explicit Lexer(std::u16string_view text, const KeywordTable& keywords = glossaKeywords(),
                   bool mathematicalSymbols = false);

    Token getNextToken();
    Token peekNextToken();
    Point point() const { return Point{line_, column_}; }

private:
    char16_t current() const { return pos_ < text_.size() ? text_[pos_] : 0; }
    bool atEnd() const { return pos_ >= text_.size(); }
    char16_t at(size_t i) const { return i < text_.size() ? text_[i] : 0; }
    void advance(size_t n = 1);
    Token make(TokenKind kind, Point start);
    Token number(Point start);
    Token identifier(Point start);
    Token stringLiteral(Point start);

    std::u16string_view text_;
    const KeywordTable& keywords_;
    bool math_;
    size_t pos_ = 0;
    int32_t line_ = 0;
    int32_t column_ = 0;
};

bool isIdentifierStart(char16_t c);
bool isIdentifierPart(char16_t c);

}  // namespace vex
