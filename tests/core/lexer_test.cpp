/*
 * Feeds text to the lexer, drains its tokens and compares them by kind name, span and value, or
 * inspects the error it throws. lexAll holds the draining loop; spans and kinds reduce its result
 * to comparable lists, and lexError runs it for the exception. One math flag selects both the
 * keyword table and the symbol mode, so most tests take the pair together. Tests about peeking,
 * late errors and keyword tables step a Lexer by hand, since they need a single step or a table of
 * their own. Lines and columns count from zero.
 */
#include "lexer/lexer.hpp"

#include <gtest/gtest.h>

#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "text/error.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

using namespace std::literals;

// A token as the tests compare it: kind name and its span.
struct Tok {
    // The name rather than the enum value, so a failed comparison prints readable text.
    std::string kind;
    // The end is exclusive: a one-letter name at the start of the text spans 0:0-0:1.
    int line, column, endLine, endColumn;
    bool operator==(const Tok&) const = default;
};

// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Tok; otherwise a failure prints raw bytes.
std::ostream& operator<<(std::ostream& os, const Tok& t) {
    return os << t.kind << "@" << t.line << ":" << t.column << "-" << t.endLine << ":" << t.endColumn;
}

// Every token up to and including the end of text.
std::vector<Token> lexAll(const std::u16string& text, bool math = false) {
    // With math set, the pseudocode table and the symbol operators come together; a test that
    // wants one without the other has to build its own Lexer.
    Lexer lexer(text, math ? pseudoKeywords() : glossaKeywords(), math);
    std::vector<Token> out;
    for (;;) {
        // Stored before the kind is tested, so the result includes the end token and is not empty
        // even for empty text.
        out.push_back(lexer.getNextToken());
        if (out.back().kind == TokenKind::Eof) return out;
        // Stops a lexer that no longer advances from looping until memory runs out. The exception
        // is not a VEXError, so lexError does not mistake it for a lexical error.
        if (out.size() > 10000) throw std::runtime_error("lexer does not reach the end of text");
    }
}

// Takes UTF-16 directly because columns count UTF-16 units; a test can then spell out the exact
// units it measures.
std::vector<Tok> spans(const std::u16string& text, bool math = false) {
    std::vector<Tok> out;
    for (const Token& t : lexAll(text, math))
        out.push_back(Tok{tokenKindName(t.kind), t.span.start.line, t.span.start.column, t.span.end.line,
                          t.span.end.column});
    return out;
}

// Takes UTF-8 so that tests can use ordinary literals. Positions are dropped, which suits tests
// that only ask where the text is cut.
std::vector<std::string> kinds(const std::string& utf8, bool math = false) {
    std::vector<std::string> out;
    for (const Token& t : lexAll(utf8ToUtf16(utf8), math)) out.push_back(tokenKindName(t.kind));
    return out;
}

using Kinds = std::vector<std::string>;

// The first lexical error of the text.
VEXError lexError(const std::u16string& text, bool math = false) {
    try {
        lexAll(text, math);
    } catch (const VEXError& e) {
        // Returned by value, so the caller can examine it after the handler has ended.
        return e;
    }
    // ADD_FAILURE records the failure and carries on, which a function with a return value needs:
    // the FAIL and ASSERT macros return without a value. The blank error below merely lets the
    // caller finish.
    ADD_FAILURE() << "no lexical error in " << utf16ToUtf8(text);
    return VEXError(Span{}, u"");
}

// The longest operator wins, even where a comparison with a negative number was meant: only a
// blank keeps < and - apart. In a<--b the first two marks form the arrow and the third is left
// over as a minus.
TEST(Lexer, ArrowWinsOverLessThan) {
    EXPECT_EQ(spans(u"x<-1"), (std::vector<Tok>{{"IdToken", 0, 0, 0, 1},
                                                 {"AssignToken", 0, 1, 0, 3},
                                                 {"IntegerConstToken", 0, 3, 0, 4},
                                                 {"EofToken", 0, 4, 0, 4}}));
    EXPECT_EQ(kinds("x < -1"), (Kinds{"IdToken", "LessThanToken", "MinusToken", "IntegerConstToken", "EofToken"}));
    EXPECT_EQ(kinds("a<--b"), (Kinds{"IdToken", "AssignToken", "MinusToken", "IdToken", "EofToken"}));
}

TEST(Lexer, OperatorsAndPunctuation) {
    // The blanks are part of the test. Without them neighbours would join, for instance < and >
    // into the not-equals operator.
    EXPECT_EQ(kinds("<> <= >= < > = : , ( ) [ ] + - * / ^ . .."),
              (Kinds{"NotEqualsToken", "LessEqualsToken", "GreaterEqualsToken", "LessThanToken", "GreaterThanToken",
                     "EqualsToken", "ColonToken", "CommaToken", "OpeningParenthesisToken", "ClosingParenthesisToken",
                     "OpeningBracketToken", "ClosingBracketToken", "PlusToken", "MinusToken",
                     "MultiplicationToken", "RealDivisionToken", "ExponentiationToken", "DotToken",
                     "DoubleDotToken", "EofToken"}));
    // No := and no ==: they are two tokens each.
    EXPECT_EQ(kinds(":=="), (Kinds{"ColonToken", "EqualsToken", "EqualsToken", "EofToken"}));
}

// The kinds list the whole token sequence, end token included, while firstValue concerns the first
// token alone.
struct NumberCase {
    const char* text;
    Kinds kinds;
    double firstValue;
};

class LexerNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(LexerNumbers, CutsLiteralsWhereTheGrammarSays) {
    const NumberCase& c = GetParam();
    std::vector<Token> tokens = lexAll(utf8ToUtf16(c.text));
    Kinds got;
    for (const Token& t : tokens) got.push_back(tokenKindName(t.kind));
    EXPECT_EQ(got, c.kinds) << c.text;
    const Token& first = tokens.front();
    // Fatal, because the checks below read the value as a number.
    ASSERT_TRUE(first.value.isNumber()) << c.text;
    // Token kind and value class must agree: "3." is a real constant although its value is whole.
    EXPECT_EQ(first.value.isReal(), first.kind == TokenKind::RealConst);
    // Compared without tolerance, so 0.1 must become the very double the C++ compiler makes of it.
    EXPECT_EQ(first.value.number(), c.firstValue) << c.text;
}

// A point belongs to the number unless another point follows it. So "1..5" gives 1, the range
// operator and 5, while "3." keeps its point. In "1...2" the number leaves all three points; the
// first two form the range operator, one stays a dot, and 2 starts afresh. There is no exponent
// form, hence e3 is a name.
INSTANTIATE_TEST_SUITE_P(
    Literals, LexerNumbers,
    ::testing::Values(
        NumberCase{"1..5", {"IntegerConstToken", "DoubleDotToken", "IntegerConstToken", "EofToken"}, 1},
        NumberCase{"1.5", {"RealConstToken", "EofToken"}, 1.5},
        NumberCase{"3.", {"RealConstToken", "EofToken"}, 3},
        NumberCase{"1.5..2", {"RealConstToken", "DoubleDotToken", "IntegerConstToken", "EofToken"}, 1.5},
        NumberCase{"1...2", {"IntegerConstToken", "DoubleDotToken", "DotToken", "IntegerConstToken", "EofToken"}, 1},
        NumberCase{"1e3", {"IntegerConstToken", "IdToken", "EofToken"}, 1},
        NumberCase{"2α", {"IntegerConstToken", "IdToken", "EofToken"}, 2},
        NumberCase{"007", {"IntegerConstToken", "EofToken"}, 7},
        NumberCase{"0.1", {"RealConstToken", "EofToken"}, 0.1},
        // Beyond 2^53 the nearest double, without complaint.
        NumberCase{"9007199254740993", {"IntegerConstToken", "EofToken"}, 9007199254740992.0}));

// Source text and typed input differ here: parseRealInput accepts ".5" as a number, the lexer cuts
// it into a dot and the integer 5.
TEST(Lexer, NoLiteralStartsWithAPoint) {
    std::vector<Token> tokens = lexAll(u".5");
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[0].kind, TokenKind::Dot);
    EXPECT_EQ(tokens[1].kind, TokenKind::IntegerConst);
    EXPECT_EQ(tokens[1].value.number(), 5);
}

TEST(Lexer, LiteralBeyondDoubleRangeIsAPlainNonFiniteError) {
    // About 1e400, where the largest double is about 1.8e308.
    const std::u16string manyNines(400, u'9');
    // Covers an integer, a real, and a literal after other tokens; even the last, whose place on
    // the line is known, must give an error without position.
    for (const std::u16string& text : {manyNines, manyNines + u".5", u"x <- " + manyNines}) {
        VEXError e = lexError(text);
        EXPECT_TRUE(e.isPlain());
        EXPECT_FALSE(e.start().hasLine());
        EXPECT_EQ(utf16ToUtf8(e.message()), "Μη πεπερασμένο αριθμητικό αποτέλεσμα.");
    }
    // 300 digits are still a finite double.
    std::vector<Token> tokens = lexAll(u"1" + std::u16string(299, u'0'));
    // A one and 299 zeros make 300 characters, hence the end column checked next.
    EXPECT_EQ(tokens[0].value.number(), 1e299);
    EXPECT_EQ(tokens[0].span.end.column, 300);
}

TEST(Lexer, KeywordsAsPupilsTypeThem) {
    struct Spelling {
        const char* text;
        TokenKind kind;
    };
    // Every entry of the table, small letters with tonos as typed on a Greek keyboard.
    const Spelling spellings[] = {
        {"πρόγραμμα", TokenKind::Program}, {"μεταβλητές", TokenKind::Variable}, {"αρχή", TokenKind::Begin},
        {"τέλος_προγράμματος", TokenKind::ProgramEnd}, {"div", TokenKind::IntegerDivision},
        {"ακέραιες", TokenKind::Integer}, {"πραγματικές", TokenKind::Real}, {"διαδικασία", TokenKind::Procedure},
        {"αληθής", TokenKind::True}, {"ψευδής", TokenKind::False}, {"λογικές", TokenKind::Boolean},
        {"αν", TokenKind::If}, {"τότε", TokenKind::Then}, {"αλλιώς", TokenKind::Else},
        {"χαρακτήρες", TokenKind::String}, {"και", TokenKind::And}, {"ή", TokenKind::Or}, {"όχι", TokenKind::Not},
        {"για", TokenKind::For}, {"to", TokenKind::To}, {"από", TokenKind::From}, {"μέχρι", TokenKind::To},
        {"επανάλαβε", TokenKind::From}, {"όσο", TokenKind::While}, {"αρχή_επανάληψης", TokenKind::Repeat},
        {"μέχρις_ότου", TokenKind::Until}, {"συνάρτηση", TokenKind::Function},
        {"τέλος_επανάληψης", TokenKind::LoopEnd}, {"με_βήμα", TokenKind::WithStep},
        {"τέλος_συνάρτησης", TokenKind::FunctionEnd}, {"τέλος_διαδικασίας", TokenKind::ProcedureEnd},
        {"κάλεσε", TokenKind::Call}, {"διάβασε", TokenKind::Read}, {"γράψε", TokenKind::Write},
        {"αλλιώς_αν", TokenKind::ElseIf}, {"τέλος_αν", TokenKind::EndIf}, {"ακέραια", TokenKind::IntegerSingular},
        {"πραγματική", TokenKind::RealSingular}, {"λογική", TokenKind::BooleanSingular},
        {"χαρακτήρας", TokenKind::StringSingular}, {"επίλεξε", TokenKind::Select},
        {"περίπτωση", TokenKind::Case}, {"τέλος_επιλογών", TokenKind::SelectEnd}, {"mod", TokenKind::Mod},
        {"σταθερές", TokenKind::Constant},
    };
    // These two counts tie the list to the table: a keyword added to the table fails here until
    // its spelling is listed as well. Spellings may share a kind, as "to" and "μέχρι" do.
    EXPECT_EQ(std::size(spellings), 45u);
    EXPECT_EQ(glossaKeywords().size(), 45u);
    for (const Spelling& s : spellings) {
        std::vector<Token> tokens = lexAll(utf8ToUtf16(s.text));
        // The keyword and the end token. A spelling cut at its underscore would give more.
        ASSERT_EQ(tokens.size(), 2u) << s.text;
        // The std::string on one side makes this compare characters, not addresses.
        EXPECT_EQ(tokenKindName(tokens[0].kind), std::string(tokenKindName(s.kind))) << s.text;
    }
}

// Matching ignores case, tonos and the form of sigma, but not the alphabet, and it needs the whole
// word.
TEST(Lexer, KeywordLookAlikesAreIdentifiers) {
    // ΤΟ in Greek letters is a name; TO in Latin letters is ΜΕΧΡΙ.
    EXPECT_EQ(kinds("ΤΟ TO Το"), (Kinds{"IdToken", "ToToken", "IdToken", "EofToken"}));
    // Latin A in ΑΝ, a keyword run together with more letters, a blank instead of the underscore.
    EXPECT_EQ(kinds("AΝ ΑΝx ΑΝ2"), (Kinds{"IdToken", "IdToken", "IdToken", "EofToken"}));
    // ΤΕΛΟΣ alone is no keyword in this table, so it comes out as a name and ΑΝ opens a condition.
    EXPECT_EQ(kinds("ΤΕΛΟΣ ΑΝ"), (Kinds{"IdToken", "IfToken", "EofToken"}));
    // Here the first half is a keyword by itself, so the same slip yields two keywords instead of
    // a name and a keyword.
    EXPECT_EQ(kinds("ΑΛΛΙΩΣ ΑΝ"), (Kinds{"ElseToken", "IfToken", "EofToken"}));
    // Final sigma anywhere, mixed case.
    EXPECT_EQ(kinds("ΤΕΛΟς_αΝ ΤέλΟΣ_ΠρογρΆμματοσ"), (Kinds{"EndIfToken", "ProgramEndToken", "EofToken"}));
    // Since the tonos is ignored, a bare η is the operator too and cannot serve as a name.
    EXPECT_EQ(kinds("η Η ή Ή"), (Kinds{"OrToken", "OrToken", "OrToken", "OrToken", "EofToken"}));
}

TEST(Lexer, TokenValues) {
    std::vector<Token> tokens = lexAll(u"Άλφα_1 αληθής ΨΕΥΔΗΣ 'κείμενο'");
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(utf16ToUtf8(tokens[0].text), "Άλφα_1");  // as written
    // The truth keywords carry a value besides their kind, like literals.
    EXPECT_TRUE(tokens[1].value.isTrue());
    ASSERT_TRUE(tokens[2].value.isBoolean());
    EXPECT_FALSE(tokens[2].value.boolean());
    ASSERT_TRUE(tokens[3].value.isString());
    EXPECT_EQ(utf16ToUtf8(tokens[3].value.text()), "κείμενο");
}

TEST(Lexer, IdentifiersMayHoldCombiningAccents) {
    // Written as escapes so that normalising the source file cannot merge α and U+0301 into a
    // single ά. An accent may also open a name, as the second one shows.
    std::vector<Token> tokens = lexAll(u"α\u0301β \u0308ι");
    ASSERT_EQ(tokens.size(), 3u);
    // Compared unit by unit: the lexer must hand the sequence on without composing it.
    EXPECT_EQ(tokens[0].text, u"α\u0301β");
    EXPECT_EQ(tokens[1].text, u"\u0308ι");
}

TEST(Lexer, StringLiterals) {
    // values holds the expected contents in order, without the enclosing marks.
    struct Case {
        std::u16string text;
        std::vector<std::u16string> values;
    };
    const Case cases[] = {
        {u"'a\"b'", {u"a\"b"}},
        {u"\"it's\"", {u"it's"}},
        {u"'wow! no comment'", {u"wow! no comment"}},
        {u"''''", {u"", u""}},  // no doubled-mark escape: two empty literals
        {u"'a''b'", {u"a", u"b"}},
        {u"'\\n'", {u"\\n"}},  // no escapes either
    };
    for (const Case& c : cases) {
        std::vector<Token> tokens = lexAll(c.text);
        std::vector<std::u16string> values;
        for (const Token& t : tokens)
            if (t.kind == TokenKind::StringConstant) values.push_back(t.value.text());
        // Everything but the end token must be a string constant: 'a''b' gives two values and
        // three tokens.
        EXPECT_EQ(values.size() + 1, tokens.size()) << utf16ToUtf8(c.text);
        EXPECT_EQ(values, c.values) << utf16ToUtf8(c.text);
    }
    // The literal spans from its opening mark to just after its closing mark.
    EXPECT_EQ(spans(u"x <- 'ab'")[2], (Tok{"StringConstantToken", 0, 5, 0, 9}));
}

TEST(Lexer, LinesAndEndOfText) {
    EXPECT_EQ(spans(u""), (std::vector<Tok>{{"EofToken", 0, 0, 0, 0}}));
    // A line break token ends at column 0 of the next line, so a token's end line can differ from
    // its start line.
    EXPECT_EQ(spans(u"\n"), (std::vector<Tok>{{"NewLineToken", 0, 0, 1, 0}, {"EofToken", 1, 0, 1, 0}}));
    // Breaks are not merged; the empty line yields a token of its own.
    EXPECT_EQ(spans(u"ab\n\n"), (std::vector<Tok>{{"IdToken", 0, 0, 0, 2},
                                                   {"NewLineToken", 0, 2, 1, 0},
                                                   {"NewLineToken", 1, 0, 2, 0},
                                                   {"EofToken", 2, 0, 2, 0}}));
    // A comment line yields only its line break.
    EXPECT_EQ(spans(u"! σχόλιο\nx"), (std::vector<Tok>{{"NewLineToken", 0, 8, 1, 0},
                                                        {"IdToken", 1, 0, 1, 1},
                                                        {"EofToken", 1, 1, 1, 1}}));
}

TEST(Lexer, CommentRunsToEndOfLine) {
    // There is no != operator: the exclamation mark starts a comment that swallows the rest,
    // including ΤΟΤΕ, so no Then token appears.
    EXPECT_EQ(kinds("ΑΝ x != 5 ΤΟΤΕ\ny"), (Kinds{"IfToken", "IdToken", "NewLineToken", "IdToken", "EofToken"}));
    // A quotation mark inside a comment opens nothing, so no unterminated string is reported.
    EXPECT_EQ(kinds("x ! 'not a string"), (Kinds{"IdToken", "EofToken"}));
}

TEST(Lexer, OnlyLineFeedBreaksLines) {
    // A carriage return, the Unicode separators and other blanks are white space, not line breaks;
    // each still takes a column.
    EXPECT_EQ(spans(u"a\rb\u2028c\u00a0\u3000\ufeffd"),
              (std::vector<Tok>{{"IdToken", 0, 0, 0, 1},
                                {"IdToken", 0, 2, 0, 3},
                                {"IdToken", 0, 4, 0, 5},
                                {"IdToken", 0, 8, 0, 9},
                                {"EofToken", 0, 9, 0, 9}}));
}

// Opening mark at 0, the surrogate pair at 1 and 2, closing mark at 3, blank at 4.
TEST(Lexer, ColumnsCountUtf16Units) {
    // The emoji is two code units, so x starts at column 5.
    EXPECT_EQ(spans(u"'\U0001F600' x"), (std::vector<Tok>{{"StringConstantToken", 0, 0, 0, 4},
                                                           {"IdToken", 0, 5, 0, 6},
                                                           {"EofToken", 0, 6, 0, 6}}));
}

TEST(Lexer, UnterminatedStringIsReportedAtItsOpeningMark) {
    // Three ways to stay open: a line break comes first, the text ends, or the only later mark is
    // of the other kind.
    for (const std::u16string& text : {u"x\ny\nz <- 'abc\nw\n"s, u"x\ny\nz <- \"abc"s, u"x\ny\nz <- 'abc\"\n"s}) {
        VEXError e = lexError(text);
        EXPECT_EQ(utf16ToUtf8(e.message()), "Η σταθερά χαρακτήρων δεν τελειώνει");
        EXPECT_EQ(e.span().start.line, 2);
        EXPECT_EQ(e.span().start.column, 5);
        // The span covers just the opening mark, columns 5 to 6, however far the string runs.
        EXPECT_EQ(e.span().end.line, 2);
        EXPECT_EQ(e.span().end.column, 6);
    }
}

TEST(Lexer, IllegalCharactersAreNamedAndPlaced) {
    // The arrow and the three comparison signs are here because they are operators only in symbol
    // mode. Each entry must be a single UTF-16 unit, or the end column of 3 would not hold.
    for (const char* ch : {";", "{", "}", "%", "&", "#", "$", "@", "?", "\\", "|", "~", "←", "≠", "≤", "≥", "`"}) {
        std::u16string c = utf8ToUtf16(ch);
        VEXError e = lexError(u"x <- 1\ny " + c + u" 2");
        EXPECT_EQ(utf16ToUtf8(e.message()), std::string("Μη δεκτός χαρακτήρας '") + ch + "'");
        EXPECT_EQ(e.span().start.line, 1);
        EXPECT_EQ(e.span().start.column, 2);
        EXPECT_EQ(e.span().end.column, 3);
    }
}

TEST(Lexer, IllegalCharacterBeyondTheBasicPlaneIsNamedWhole) {
    VEXError e = lexError(u"x <- 1\ny \U0001F600 2");
    EXPECT_EQ(e.message(), u"Μη δεκτός χαρακτήρας '\U0001F600'");
    EXPECT_EQ(e.span().start.column, 2);
    // A surrogate pair takes two columns, so the span is 2 to 4.
    EXPECT_EQ(e.span().end.column, 4);
    // An unpaired surrogate is all there is to name.
    VEXError lone = lexError(u"\xD83Dx");
    EXPECT_EQ(lone.message(), u"Μη δεκτός χαρακτήρας '\xD83D'");
    EXPECT_EQ(lone.span().end.column, 1);
}

TEST(Lexer, MathematicalSymbolsMode) {
    EXPECT_EQ(kinds("x ← 1 ≠ 2 ≤ 3 ≥ 4 <- 5", true),
              (Kinds{"IdToken", "AssignToken", "IntegerConstToken", "NotEqualsToken", "IntegerConstToken",
                     "LessEqualsToken", "IntegerConstToken", "GreaterEqualsToken", "IntegerConstToken",
                     "AssignToken", "IntegerConstToken", "EofToken"}));
    // The symbol fills one column where the two-character arrow fills two.
    EXPECT_EQ(spans(u"x←1", true)[1], (Tok{"AssignToken", 0, 1, 0, 2}));
}

TEST(Lexer, PeekDoesNotMove) {
    Lexer lexer(u"ab <- 'c'\nd");
    Token peeked = lexer.peekNextToken();
    Token read = lexer.getNextToken();
    EXPECT_EQ(peeked.kind, read.kind);
    EXPECT_EQ(peeked.text, read.text);
    EXPECT_EQ(lexer.peekNextToken().kind, TokenKind::Assign);
    EXPECT_EQ(lexer.getNextToken().kind, TokenKind::Assign);
    EXPECT_EQ(lexer.getNextToken().kind, TokenKind::StringConstant);
    EXPECT_EQ(lexer.peekNextToken().span.start.line, 0);
    EXPECT_EQ(lexer.getNextToken().kind, TokenKind::NewLine);
    Token d = lexer.getNextToken();
    EXPECT_EQ(d.span.start.line, 1);
    EXPECT_EQ(lexer.getNextToken().kind, TokenKind::Eof);
    EXPECT_EQ(lexer.getNextToken().kind, TokenKind::Eof);  // and again at the end
}

TEST(Lexer, ErrorsSurfaceOnlyWhenReached) {
    Lexer lexer(u"x ; y");
    EXPECT_EQ(lexer.getNextToken().kind, TokenKind::Id);
    // The name before it was read without complaint, so scanning happens on demand and not all at
    // once.
    EXPECT_THROW(lexer.peekNextToken(), VEXError);
    // The failed peek did not step over the bad character: reading meets it again.
    EXPECT_THROW(lexer.getNextToken(), VEXError);
}

TEST(KeywordTables, EachLanguageHasItsOwn) {
    // The algorithm words are keywords only for a Ψευδογλώσσα lexer; ΓΛΩΣΣΑ's stay in both.
    auto kindsWith = [](const KeywordTable& table, std::u16string_view text) {
        Kinds out;
        Lexer lexer(text, table);
        for (;;) {
            Token t = lexer.getNextToken();
            out.push_back(tokenKindName(t.kind));
            if (t.kind == TokenKind::Eof) return out;
        }
    };
    EXPECT_EQ(kindsWith(glossaKeywords(), u"αλγόριθμος τέλος μέχρι"), (Kinds{"IdToken", "IdToken", "ToToken", "EofToken"}));
    EXPECT_EQ(kindsWith(pseudoKeywords(), u"αλγόριθμος τέλος μέχρι"),
              (Kinds{"AlgorithmToken", "EndAlgorithmToken", "ToToken", "EofToken"}));
    // is() accepts a broader kind as well as the exact one: the word is named AlgorithmToken
    // above, yet it answers to Program.
    EXPECT_TRUE(Lexer(u"ΑΛΓΟΡΙΘΜΟΣ", pseudoKeywords()).getNextToken().is(TokenKind::Program));  // a derived kind
    EXPECT_EQ(glossaKeywords().size(), 45u);
    EXPECT_EQ(pseudoKeywords().size(), 52u);
}

}  // namespace
}  // namespace vex
