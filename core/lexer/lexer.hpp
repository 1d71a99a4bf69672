#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lexer/token.hpp"
#include "text/folding.hpp"

namespace vex {

// The process-wide keyword table: folded spelling -> token kind.
CaseInsensitiveMap<TokenKind>& reservedKeywords();

// Adds spellings to the keyword table for the lifetime of the object and puts back exactly
// what was there before, also when a parse ends with an error.
class KeywordExtension {
public:
    explicit KeywordExtension(const std::vector<std::pair<std::u16string, TokenKind>>& extra);
    ~KeywordExtension();
    KeywordExtension(const KeywordExtension&) = delete;
    KeywordExtension& operator=(const KeywordExtension&) = delete;

private:
    struct Saved {
        std::u16string spelling;
        bool had;
        TokenKind previous;
        std::u16string previousOriginal;
    };
    std::vector<Saved> saved_;
};

// Reads tokens on demand from normalised text (LF line ends). The text must outlive the lexer.
class Lexer {
public:
    explicit Lexer(std::u16string_view text, bool mathematicalSymbols = false);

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
    bool math_;
    size_t pos_ = 0;
    int32_t line_ = 0;
    int32_t column_ = 0;
};

bool isIdentifierStart(char16_t c);
bool isIdentifierPart(char16_t c);

}  // namespace vex
