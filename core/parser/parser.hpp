#pragma once
#include <string>
#include <vector>

#include "ast/ast.hpp"
#include "lexer/lexer.hpp"

namespace vex {

// Recursive-descent parser for ΓΛΩΣΣΑ with one current token and one token of look-ahead.
// Every production is virtual so that the Ψευδογλώσσα front end can replace a few of them.
class Parser {
public:
    Parser(Lexer& lexer, SyntaxTree& tree);
    virtual ~Parser() = default;

    // Parses a whole program and the end of text; fills and returns tree.root.
    ProgramAST* run();

    // Deepest nesting of statements and parenthesised or prefixed operands accepted, and the
    // tallest expression tree: beyond them the text is refused rather than exhausting the stack.
    static constexpr int kMaxNesting = 200;
    static constexpr int kMaxHeight = 3000;

protected:
    struct Declarations {
        std::vector<AST*> constants;
        std::vector<AST*> variables;
    };

    // Token handling.
    const Token& current() const { return current_; }
    Token peek() { return lexer_.peekNextToken(); }
    bool at(TokenKind kind) const { return current_.is(kind); }
    void eat(TokenKind kind, const char16_t* message = nullptr, bool placeAtPrevious = false,
             bool wholePrevious = false);
    void nl(const char16_t* message);
    Span previousSpan() const;
    Span previousEnd() const;
    [[noreturn]] void fail(const Span& at, const std::u16string& message) const;
    template <class T>
    T* guardHeight(T* node);
    // Items separated by commas, the first one included; a comma followed by `end` is refused
    // at the comma with `message`.
    template <class Item>
    auto commaList(Item item, TokenKind end, const char16_t* message) -> std::vector<decltype(item())>;
    // Links a chain of branches back to front, so that every node's height is final when its
    // parent adopts it.
    IfAST* linkChain(const std::vector<IfAST*>& branches, std::vector<AST*>* elseStatements);

    // Program structure.
    virtual ProgramAST* program();
    virtual Declarations constantOrVariableDeclaration();
    virtual std::vector<AST*> constantDeclaration();
    virtual std::vector<AST*> variableDeclaration();
    virtual TypeAST* type();
    virtual std::vector<AST*> subprogramDeclarations();
    virtual AST* procedureDeclaration();
    virtual AST* functionDeclaration();
    virtual std::vector<VariableAST*> procedureOrFunctionParameterList(bool function);
    virtual TypeAST* functionReturnType();

    // Statements.
    virtual std::vector<AST*> statementList();
    virtual AST* statement();
    virtual AST* assignmentExpression();
    virtual AST* callProcedure();
    virtual AST* ifStatement();
    virtual AST* selectStatement();
    virtual AST* selectCase(AST* selector);
    virtual AST* forLoop();
    virtual AST* whileLoop();
    virtual AST* repeatLoop();
    virtual AST* readStatement();
    virtual AST* writeStatement();
    virtual AST* empty();

    // Expressions, loosest first.
    virtual AST* expression();
    virtual AST* conjunction();
    virtual AST* comparison();
    virtual AST* term();
    virtual AST* factor();
    virtual AST* power();
    virtual AST* atom();
    virtual VariableAST* variable();
    virtual AST* arrayAccess();
    virtual AST* callFunction();

    // Guards the C++ stack against absurdly nested text.
    struct NestingGuard {
        explicit NestingGuard(Parser& p);
        ~NestingGuard() { --parser.nesting_; }
        Parser& parser;
    };

    Lexer& lexer_;
    SyntaxTree& tree_;
    Token current_;
    Token previous_;
    bool hasPrevious_ = false;
    int nesting_ = 0;

private:
    template <class Operand, class Make>
    AST* chain(Operand operand, bool (*isOperator)(TokenKind), bool ownPosition, Make make);
    AST* subprogram(bool function);
    AST* readItem();
    // The indices after an element's name; the element's span ends at its last index, or at the
    // closing bracket for a ΔΙΑΒΑΣΕ target.
    AST* element(VariableAST* name, bool throughBracket);
    // A type keyword as a type node, or null: plural forms declare variables, singular ones name
    // a function's result.
    TypeAST* typeKeyword(bool singular);
    VariableDeclarationAST* variableItem(TypeAST* type);
};

template <class T>
T* Parser::guardHeight(T* node) {
    if (node->height > kMaxHeight)
        fail(node->span.start.hasLine() ? node->span : current_.span,
             u"Η έκφραση είναι υπερβολικά μεγάλη ή βαθιά εμφωλευμένη.");
    return node;
}

template <class Item>
auto Parser::commaList(Item item, TokenKind end, const char16_t* message) -> std::vector<decltype(item())> {
    std::vector<decltype(item())> items{item()};
    while (at(TokenKind::Comma)) {
        const Span comma = current_.span;
        eat(TokenKind::Comma);
        if (at(end)) fail(comma, message);
        items.push_back(item());
    }
    return items;
}

}  // namespace vex
