/*
 * Turns the text of a Ψευδογλώσσα algorithm into a typed syntax tree by replacing a few
 * productions of the base parser and inheriting the rest. The entry function runs the parser over
 * a lexer, and control reaches the production for a whole program, which reads the heading, an
 * optional data section, the statements, an optional results section and the closing. Sections
 * become ordinary read and write nodes and a swap becomes plain assignments, so later stages need
 * no special cases for them. Type inference runs last, because it needs the finished statement
 * list.
 */
#include "pseudo/frontend.hpp"

#include <unordered_set>

#include "text/error.hpp"
#include "text/utf.hpp"

namespace vex {

ProgramAST* parsePseudo(std::u16string_view text, SyntaxTree& tree) {
    Lexer lexer(text, pseudoKeywords(), true);
    Frontend frontend(lexer, tree);
    return frontend.run();
}

ProgramAST* Frontend::program() {
    while (at(TokenKind::NewLine)) eat(TokenKind::NewLine);
    // Copied before eat() moves current_ on, since the program node takes its position from this
    // token.
    Token start = current_;
    eat(TokenKind::Algorithm, u"Περίμενα Αλγόριθμος.");
    VariableAST* name = variable();
    nl(u"Περίμενα νέα γραμμή μετά το όνομα.");
    std::vector<AST*> statements;
    // The data section is accepted at this one place; statement() refuses the keyword anywhere
    // else. Its read node goes in front of the body, so inference sees the listed names as first
    // used by a read.
    if (at(TokenKind::Data)) {
        statements.push_back(annotation(TokenKind::Data));
        nl(u"Περίμενα νέα γραμμή μετά τα Δεδομένα.");
    }
    for (AST* s : statementList()) statements.push_back(s);
    if (at(TokenKind::Results)) {
        statements.push_back(annotation(TokenKind::Results));
        nl(u"Περίμενα νέα γραμμή μετά τα Αποτελέσματα.");
    }
    // Taken while the closing keyword is still current; after eat() the line could belong to a
    // later token.
    int32_t closing = current_.span.start.line;
    eat(TokenKind::EndAlgorithm, u"Περίμενα Τέλος.");
    // The name after the closing keyword is optional, but when present it must match the heading
    // in normalised form.
    if (at(TokenKind::Id)) {
        if (toUpperCaseNormalizedGreek(current_.text) != toUpperCaseNormalizedGreek(name->name))
            fail(current_.span, u"Το όνομα στο Τέλος διαφέρει από το όνομα του αλγορίθμου.");
        eat(TokenKind::Id);
    }
    while (at(TokenKind::NewLine)) eat(TokenKind::NewLine);
    if (!at(TokenKind::Eof)) fail(current_.span, u"Περίμενα τέλος αρχείου.");
    // The declaration list starts empty because the algorithm declares nothing; inferPseudoTypes()
    // fills it from the way names are used.
    auto* node = tree_.make<ProgramAST>(name->name, std::vector<AST*>{}, std::move(statements));
    node->at(start.span);
    node->closingLine = closing;
    node->pseudo = true;
    inferPseudoTypes(node, tree_);
    return node;
}

// Accepts two division tokens as one // only when they touch. If the first ends at column 6, the
// second must start at column 6 on the same line; with a space between them it starts at 7 and is
// refused.
void Frontend::delimiter() {
    if (!at(TokenKind::RealDivision)) fail(current_.span, u"Περίμενα //.");
    Token first = current_;
    eat(TokenKind::RealDivision);
    const Point end = first.span.end;
    const Point next = current_.span.start;
    if (!at(TokenKind::RealDivision) || next.line != end.line || next.column != end.column)
        fail(current_.span, u"Περίμενα δύο συνεχόμενα / (//).");
    eat(TokenKind::RealDivision);
}

// Reads keyword // names // and returns a read node for data or a write node for results. The list
// may be empty, but a comma must be followed by another name.
AST* Frontend::annotation(TokenKind kind) {
    Token keyword = current_;
    eat(kind);
    delimiter();
    std::vector<AST*> names;
    std::unordered_set<std::u16string> seen;
    if (at(TokenKind::Id)) {
        for (;;) {
            VariableAST* name = variable();
            // The set holds normalised names and belongs to this one section, so a name may appear
            // in both data and results.
            if (!seen.insert(toUpperCaseNormalizedGreek(name->name)).second)
                fail(name->span, u"Η μεταβλητή αναγράφεται δύο φορές στην ίδια δήλωση.");
            names.push_back(name);
            if (!at(TokenKind::Comma)) break;
            eat(TokenKind::Comma);
            if (!at(TokenKind::Id)) fail(current_.span, u"Περίμενα όνομα μεταβλητής μετά το κόμμα.");
        }
    }
    delimiter();
    if (kind == TokenKind::Data) {
        auto* read = tree_.make<ReadAST>(std::move(names));
        read->annotationKind = Annotation::Data;
        return read->at(keyword.span);
    }
    auto* write = tree_.make<WriteAST>(std::move(names));
    write->annotationKind = Annotation::Results;
    return write->at(keyword.span);
}

AST* Frontend::ifStatement() {
    Token keyword = current_;
    eat(TokenKind::If);
    AST* condition = expression();
    eat(TokenKind::Then, u"Περίμενα Τότε.");
    // Anything but a line break after Τότε selects the one-line form, which has no closing keyword
    // and no other branches.
    if (!at(TokenKind::NewLine)) {
        AST* only = statement();
        // An empty statement or leftover text on the line is refused. The line break itself stays
        // current for the enclosing statement list.
        if (only->kind == NodeKind::Empty || !at(TokenKind::NewLine))
            fail(keyword.span, u"Το μονογραμμικό Αν επιτρέπεται μόνο με μία εντολή.");
        return guardHeight(tree_.make<IfAST>(condition, std::vector<AST*>{only})->at(keyword.span));
    }
    nl(u"Περίμενα νέα γραμμή.");
    std::vector<IfAST*> branches{
        static_cast<IfAST*>(tree_.make<IfAST>(condition, statementList())->at(keyword.span))};
    while (at(TokenKind::ElseIf)) {
        Token branch = current_;
        eat(TokenKind::ElseIf);
        AST* c = expression();
        eat(TokenKind::Then, u"Περίμενα Τότε.");
        nl(u"Περίμενα νέα γραμμή.");
        branches.push_back(static_cast<IfAST*>(tree_.make<IfAST>(c, statementList())->at(branch.span)));
    }
    std::vector<AST*> elseStatements;
    // Tells an else with no statements from a missing else: linkChain() receives a pointer to an
    // empty list in the first case and null in the second.
    bool hasElse = false;
    if (at(TokenKind::Else)) {
        eat(TokenKind::Else);
        nl(u"Περίμενα νέα γραμμή.");
        elseStatements = statementList();
        hasElse = true;
    }
    IfAST* first = guardHeight(linkChain(branches, hasElse ? &elseStatements : nullptr));
    first->closingLine = current_.span.start.line;
    eat(TokenKind::EndIf, u"Περίμενα Τέλος_αν.");
    return first;
}

AST* Frontend::statement() {
    switch (current_.kind) {
        // Rewrites a swap as three assignments through a temporary. With a = 1 and b = 2, the
        // temporary takes 1, a takes 2, then b takes 1. They are wrapped in an if whose condition
        // is true, because a production returns a single node.
        case TokenKind::Swap: {
            NestingGuard guard(*this);
            Token keyword = current_;
            eat(TokenKind::Swap);
            VariableAST* first = variable();
            eat(TokenKind::Comma, u"Περίμενα κόμμα.");
            VariableAST* second = variable();
            // A new number for each swap keeps the temporaries apart, so swapping two strings and
            // later two integers does not force both types on one name.
            const std::u16string temporary = u"__vex_swap_" + u16(static_cast<long long>(++swapIndex_));
            // Builds a new node for each use, with the span of the name as written, so that type
            // errors point at that name.
            auto use = [&](VariableAST* n) { return tree_.make<VariableAST>(n->name)->at(n->span); };
            auto temp = [&]() { return tree_.make<VariableAST>(temporary)->at(keyword.span); };
            auto assign = [&](AST* target, AST* value) {
                return tree_.make<AssignmentAST>(target, value)->at(keyword.span);
            };
            std::vector<AST*> body{assign(temp(), use(first)), assign(use(first), use(second)),
                                   assign(use(second), temp())};
            return tree_.make<IfAST>(tree_.make<TrueConstantAST>(), std::move(body))->at(keyword.span);
        }
        // Leaves the keyword unread so that program() can find it after the statement list. Inside
        // a block, ifStatement() then refuses it where it expects its closing keyword.
        case TokenKind::Results: return empty();
        case TokenKind::Data:
            fail(current_.span, u"Τα Δεδομένα επιτρέπονται μόνο αμέσως μετά την αρχή του αλγορίθμου.");
        case TokenKind::Select:
        case TokenKind::Call:
        case TokenKind::Procedure:
        case TokenKind::Function:
        case TokenKind::Constant:
        case TokenKind::Variable:
        case TokenKind::Begin:
            fail(current_.span, u"Η εντολή δεν επιτρέπεται σε αυτή τη μορφή Ψευδογλώσσας.");
        case TokenKind::Id:
            // A prefix test on normalised text, hence the upper-case literal: __vex_swap_1 becomes
            // __VEX_SWAP_1 and matches at position 0.
            if (toUpperCaseNormalizedGreek(current_.text).rfind(u"__VEX_", 0) == 0)
                fail(current_.span, u"Το πρόθεμα __vex_ χρησιμοποιείται εσωτερικά.");
            break;
        default: break;
    }
    Token producer = current_;
    AST* node = Parser::statement();
    if (node->kind == NodeKind::Empty) {
        // The base production may answer with an empty node, which is legitimate just before a
        // token that ends a statement or a block. For other tokens it means nothing could be read,
        // so the saved token is reported.
        const TokenKind k = producer.kind;
        const bool accepted = k == TokenKind::NewLine || tokenIsA(k, TokenKind::ProgramEnd) || k == TokenKind::EndIf ||
                              k == TokenKind::Else || k == TokenKind::ElseIf || k == TokenKind::LoopEnd ||
                              k == TokenKind::Until || k == TokenKind::Eof;
        if (!accepted) fail(producer.span, u"Μη υποστηριζόμενη ή μη έγκυρη εντολή.");
    }
    return node;
}

}  // namespace vex
