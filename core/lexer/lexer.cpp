/*
 * Splits normalised source text into tokens, one per call. getNextToken skips blanks and `!`
 * comments, then chooses by the next character, handing digits, letters and quotes to number,
 * identifier and stringLiteral. These move through the text with advance, which keeps offset, line
 * and column in step, and finish with make, which takes the current position as the token's end. A
 * word becomes a keyword when the table given to the lexer holds it, and otherwise an identifier.
 * Text that fits no token raises a VEXError.
 */
#include "lexer/lexer.hpp"

#include <cmath>
#include <initializer_list>
#include <utility>

#include "text/error.hpp"
#include "values/numbers.hpp"

namespace vex {

// The cases are generated from VEX_TOKEN_KINDS, so a kind added to that list gets its name here
// without another edit: LoopEnd yields "LoopEndToken".
const char* tokenKindName(TokenKind kind) {
    switch (kind) {
#define X(k) \
    case TokenKind::k: return #k "Token";
        VEX_TOKEN_KINDS(X)
#undef X
    }
    return "Token";
}

// The relation runs one way: an Algorithm token passes a test for Program, but a Program token
// fails a test for Algorithm.
bool tokenIsA(TokenKind kind, TokenKind base) {
    if (kind == base) return true;
    if (kind == TokenKind::Algorithm) return base == TokenKind::Program;
    if (kind == TokenKind::EndAlgorithm) return base == TokenKind::ProgramEnd;
    return false;
}

namespace {
using Spelling = std::pair<const char16_t*, TokenKind>;

// Takes the table by value, so extending one language's table works on a copy and leaves the
// source table as it was.
KeywordTable withKeywords(KeywordTable table, std::initializer_list<Spelling> spellings) {
    for (const auto& [spelling, kind] : spellings) table.set(spelling, kind);
    return table;
}
}  // namespace

// The static is built during the first call; the language makes other threads that arrive
// meanwhile wait until it is complete.
const KeywordTable& glossaKeywords() {
    static const KeywordTable table = withKeywords({}, {
        {u"ΠΡΟΓΡΑΜΜΑ", TokenKind::Program},
        {u"ΜΕΤΑΒΛΗΤΕΣ", TokenKind::Variable},
        {u"ΑΡΧΗ", TokenKind::Begin},
        {u"ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", TokenKind::ProgramEnd},
        {u"DIV", TokenKind::IntegerDivision},
        {u"ΑΚΕΡΑΙΕΣ", TokenKind::Integer},
        {u"ΠΡΑΓΜΑΤΙΚΕΣ", TokenKind::Real},
        {u"ΔΙΑΔΙΚΑΣΙΑ", TokenKind::Procedure},
        {u"ΑΛΗΘΗΣ", TokenKind::True},
        {u"ΨΕΥΔΗΣ", TokenKind::False},
        {u"ΛΟΓΙΚΕΣ", TokenKind::Boolean},
        {u"ΑΝ", TokenKind::If},
        {u"ΤΟΤΕ", TokenKind::Then},
        {u"ΑΛΛΙΩΣ", TokenKind::Else},
        {u"ΧΑΡΑΚΤΗΡΕΣ", TokenKind::String},
        {u"ΚΑΙ", TokenKind::And},
        {u"Η", TokenKind::Or},
        {u"ΟΧΙ", TokenKind::Not},
        {u"ΓΙΑ", TokenKind::For},
        {u"TO", TokenKind::To},
        {u"ΑΠΟ", TokenKind::From},
        {u"ΜΕΧΡΙ", TokenKind::To},
        {u"ΕΠΑΝΑΛΑΒΕ", TokenKind::From},
        {u"ΟΣΟ", TokenKind::While},
        {u"ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ", TokenKind::Repeat},
        {u"ΜΕΧΡΙΣ_ΟΤΟΥ", TokenKind::Until},
        {u"ΣΥΝΑΡΤΗΣΗ", TokenKind::Function},
        {u"ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ", TokenKind::LoopEnd},
        {u"ΜΕ_ΒΗΜΑ", TokenKind::WithStep},
        {u"ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ", TokenKind::FunctionEnd},
        {u"ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ", TokenKind::ProcedureEnd},
        {u"ΚΑΛΕΣΕ", TokenKind::Call},
        {u"ΔΙΑΒΑΣΕ", TokenKind::Read},
        {u"ΓΡΑΨΕ", TokenKind::Write},
        {u"ΑΛΛΙΩΣ_ΑΝ", TokenKind::ElseIf},
        {u"ΤΕΛΟΣ_ΑΝ", TokenKind::EndIf},
        {u"ΑΚΕΡΑΙΑ", TokenKind::IntegerSingular},
        {u"ΠΡΑΓΜΑΤΙΚΗ", TokenKind::RealSingular},
        {u"ΛΟΓΙΚΗ", TokenKind::BooleanSingular},
        {u"ΧΑΡΑΚΤΗΡΑΣ", TokenKind::StringSingular},
        {u"ΕΠΙΛΕΞΕ", TokenKind::Select},
        {u"ΠΕΡΙΠΤΩΣΗ", TokenKind::Case},
        {u"ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ", TokenKind::SelectEnd},
        {u"MOD", TokenKind::Mod},
        {u"ΣΤΑΘΕΡΕΣ", TokenKind::Constant},
    });
    return table;
}

// Calling glossaKeywords inside the initialiser ensures that the base table exists first. Εμφάνισε
// and Εκτύπωσε give the same kind as ΓΡΑΨΕ, so the parser need not tell them apart.
const KeywordTable& pseudoKeywords() {
    static const KeywordTable table = withKeywords(glossaKeywords(), {
        {u"Αλγόριθμος", TokenKind::Algorithm},
        {u"Τέλος", TokenKind::EndAlgorithm},
        {u"Δεδομένα", TokenKind::Data},
        {u"Αποτελέσματα", TokenKind::Results},
        {u"Αντιμετάθεσε", TokenKind::Swap},
        {u"Εμφάνισε", TokenKind::Write},
        {u"Εκτύπωσε", TokenKind::Write},
    });
    return table;
}

// Judges one UTF-16 unit: Latin letters, the underscore and Greek letters. The two Greek ranges
// hold the unaccented capitals and small letters, final sigma included.
bool isIdentifierStart(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_') return true;
    if (c >= 0x0391 && c <= 0x03A9) return true;
    if (c >= 0x03B1 && c <= 0x03C9) return true;
    // Accented Greek vowels lie outside both ranges. The last two values are the combining
    // diaeresis and acute accent, accepted so that a word with decomposed accents stays one run.
    switch (c) {
        case 0x03AC: case 0x03AD: case 0x03AE: case 0x03AF: case 0x03CC: case 0x03CD: case 0x03CE:
        case 0x03CA: case 0x03CB: case 0x0390: case 0x03B0: case 0x0386: case 0x0388: case 0x0389:
        case 0x038A: case 0x038C: case 0x038E: case 0x038F: case 0x03AA: case 0x03AB:
        case 0x0308: case 0x0301:
            return true;
        default:
            return false;
    }
}

// Digits may continue a name but not open it: Α1 is one identifier, while 1Α gives the number 1
// and then the identifier Α.
bool isIdentifierPart(char16_t c) { return isIdentifierStart(c) || (c >= u'0' && c <= u'9'); }

Lexer::Lexer(std::u16string_view text, const KeywordTable& keywords, bool mathematicalSymbols)
    : text_(text), keywords_(keywords), math_(mathematicalSymbols) {}

// Stops at the end of the text even when `n` asks for more. A line end belongs to the line it
// closes; passing it starts the next line at column 0.
void Lexer::advance(size_t n) {
    for (size_t i = 0; i < n && pos_ < text_.size(); ++i) {
        if (text_[pos_] == u'\n') {
            ++line_;
            column_ = 0;
        } else {
            ++column_;
        }
        ++pos_;
    }
}

// Call this after the token's characters have been consumed, because the span's end is the current
// position, just past the last character.
Token Lexer::make(TokenKind kind, Point start) {
    Token t;
    t.kind = kind;
    t.span = Span{start, point()};
    return t;
}

// Reads a token and then puts back offset, line and column, the only members that reading changes,
// so the next call returns the same token.
Token Lexer::peekNextToken() {
    size_t pos = pos_;
    int32_t line = line_, column = column_;
    Token t = getNextToken();
    pos_ = pos;
    line_ = line;
    column_ = column;
    return t;
}

Token Lexer::getNextToken() {
    while (!atEnd()) {
        char16_t c = current();
        Point start = point();
        // A line end is left out of the blanks because it is a token of its own.
        if (c != u'\n' && isUnicodeSpace(c)) {
            while (!atEnd() && current() != u'\n' && isUnicodeSpace(current())) advance();
            continue;
        }
        // The comment stops before the line end, so a line that ends in a comment still yields its
        // NewLine.
        if (c == u'!') {
            while (!atEnd() && current() != u'\n') advance();
            continue;
        }
        // Eof serves here as the mark for "no match". With math_ off these symbols reach the error
        // at the end of the loop.
        if (math_) {
            TokenKind k = TokenKind::Eof;
            if (c == u'←') k = TokenKind::Assign;
            else if (c == u'≠') k = TokenKind::NotEquals;
            else if (c == u'≤') k = TokenKind::LessEquals;
            else if (c == u'≥') k = TokenKind::GreaterEquals;
            if (k != TokenKind::Eof) {
                advance();
                return make(k, start);
            }
        }
        // `at` gives 0 past the end, so the look-ahead needs no bounds test.
        char16_t next = at(pos_ + 1);
        auto single = [&](TokenKind k) {
            advance();
            return make(k, start);
        };
        auto twin = [&](TokenKind k) {
            advance(2);
            return make(k, start);
        };
        switch (c) {
            // Two-character signs are tried before the single one. Hence `α<-1` reads as α,
            // Assign, 1; a comparison with a negative number needs a blank after `<`.
            case u'<':
                if (next == u'-') return twin(TokenKind::Assign);
                if (next == u'>') return twin(TokenKind::NotEquals);
                if (next == u'=') return twin(TokenKind::LessEquals);
                return single(TokenKind::LessThan);
            case u'>':
                if (next == u'=') return twin(TokenKind::GreaterEquals);
                return single(TokenKind::GreaterThan);
            case u'\n': return single(TokenKind::NewLine);
            case u'+': return single(TokenKind::Plus);
            case u'-': return single(TokenKind::Minus);
            case u'*': return single(TokenKind::Multiplication);
            case u'/': return single(TokenKind::RealDivision);
            case u'(': return single(TokenKind::OpeningParenthesis);
            case u')': return single(TokenKind::ClosingParenthesis);
            case u'.':
                if (next == u'.') return twin(TokenKind::DoubleDot);
                return single(TokenKind::Dot);
            case u':': return single(TokenKind::Colon);
            case u',': return single(TokenKind::Comma);
            case u'=': return single(TokenKind::Equals);
            case u'[': return single(TokenKind::OpeningBracket);
            case u']': return single(TokenKind::ClosingBracket);
            case u'\'':
            case u'"': return stringLiteral(start);
            case u'^': return single(TokenKind::Exponentiation);
            default: break;
        }
        if (c >= u'0' && c <= u'9') return number(start);
        if (isIdentifierStart(c)) return identifier(start);
        // A character beyond the Basic Multilingual Plane is named whole, not by half a pair.
        const bool pair = c >= 0xD800 && c <= 0xDBFF && next >= 0xDC00 && next <= 0xDFFF;
        std::u16string ch = pair ? std::u16string{c, next} : std::u16string(1, c);
        // Columns count UTF-16 units, so the error covers two columns for a surrogate pair and one
        // otherwise.
        const int32_t width = static_cast<int32_t>(ch.size());
        throw VEXError(Span{start, Point{start.line, start.column + width}}, u"Μη δεκτός χαρακτήρας '" + ch + u"'");
    }
    // Nothing is consumed here, so further calls keep returning Eof with the same empty span.
    Point end = point();
    Token t;
    t.kind = TokenKind::Eof;
    t.span = Span{end, end};
    return t;
}

// The digit loops need no end test, since current() gives 0 at the end of the text. A sign is
// never part of the number; it is a separate token.
Token Lexer::number(Point start) {
    size_t begin = pos_;
    while (current() >= u'0' && current() <= u'9') advance();
    bool isReal = false;
    // A dot followed by another dot belongs to a range: `1..5` gives 1, DoubleDot, 5. A lone dot
    // makes the number real even with no digits after it, as in `1.`.
    if (current() == u'.' && at(pos_ + 1) != u'.') {
        isReal = true;
        advance();
        while (current() >= u'0' && current() <= u'9') advance();
    }
    double d = parseDecimalLiteral(text_.substr(begin, pos_ - begin));
    if (!std::isfinite(d)) throw VEXError::plain(u"Μη πεπερασμένο αριθμητικό αποτέλεσμα.");
    // The kind follows the spelling, not the value: 2 is an IntegerConst and 2.0 a RealConst.
    Token t = make(isReal ? TokenKind::RealConst : TokenKind::IntegerConst, start);
    t.value = isReal ? Value::real(d) : Value::integer(d);
    return t;
}

// The longest run is taken before the lookup, so ΑΝ_1 is one identifier and not the keyword ΑΝ
// with a remainder.
Token Lexer::identifier(Point start) {
    size_t begin = pos_;
    while (!atEnd() && isIdentifierPart(current())) advance();
    std::u16string_view run = text_.substr(begin, pos_ - begin);
    if (const TokenKind* kw = keywords_.get(run)) {
        Token t = make(*kw, start);
        if (*kw == TokenKind::True) t.value = Value::boolean(true);
        if (*kw == TokenKind::False) t.value = Value::boolean(false);
        return t;
    }
    Token t = make(TokenKind::Id, start);
    t.text = std::u16string(run);
    return t;
}

// Searches with its own index and leaves pos_ alone until the closing mark is found. Only the mark
// that opened the literal closes it, so 'α"β' holds α"β. There are no escapes.
Token Lexer::stringLiteral(Point start) {
    char16_t mark = current();
    size_t contentStart = pos_ + 1;
    size_t i = contentStart;
    while (i < text_.size() && text_[i] != mark && text_[i] != u'\n') ++i;
    if (i >= text_.size() || text_[i] != mark)
        throw VEXError(Span{start, Point{start.line, start.column + 1}}, u"Η σταθερά χαρακτήρων δεν τελειώνει");
    std::u16string content(text_.substr(contentStart, i - contentStart));
    // `i` stands on the closing mark, and the extra 1 steps over it: for 'αβ' at offset 0, `i` is
    // 3 and four characters are passed.
    advance(i + 1 - pos_);
    Token t = make(TokenKind::StringConstant, start);
    t.value = Value::string(std::move(content));
    return t;
}

}  // namespace vex
