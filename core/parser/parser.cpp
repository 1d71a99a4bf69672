/*
 * Turns the lexer's tokens into a syntax tree by recursive descent, holding one token in current_
 * and looking past it with peek() where the next token decides. run() takes the header,
 * declarations, main statements and subprograms in that order and stores the root in the tree.
 * Tokens move forward through eat(), which also remembers the last token that was not a line
 * break, so that errors can point at it. A statement list stops at the first token that starts no
 * statement, and the method that opened the block then checks the closing keyword. Expressions go
 * through chain(), one method for each precedence level. The first syntax error throws and ends
 * the parse; nothing here resumes after it.
 */
#include "parser/parser.hpp"

#include "text/error.hpp"
#include "text/utf.hpp"

namespace vex {

// Counts one more level of nested statements or atoms, so that deeply nested input ends in an
// error message and not in an exhausted call stack.
Parser::NestingGuard::NestingGuard(Parser& p) : parser(p) {
    if (++parser.nesting_ > kMaxNesting) {
        // A constructor that throws never gets its destructor run, so the level just added is
        // taken back here before fail() throws.
        --parser.nesting_;
        parser.fail(parser.current_.span, u"Οι εντολές ή οι εκφράσεις είναι υπερβολικά βαθιά εμφωλευμένες.");
    }
}

// Loads the first token, because the parsing methods expect current_ to be filled before they look
// at it.
Parser::Parser(Lexer& lexer, SyntaxTree& tree) : lexer_(lexer), tree_(tree) { current_ = lexer_.getNextToken(); }

// Throws, so control never comes back to the caller; type() and functionReturnType() end on this
// call with no return after it.
void Parser::fail(const Span& at, const std::u16string& message) const { throw VEXError(at, message); }

// The whole last token that was not a line break; before anything has been eaten it falls back to
// the current token.
Span Parser::previousSpan() const { return hasPrevious_ ? previous_.span : current_.span; }

// A span of one column over the last character of the previous token: an end column of 9 gives
// columns 8 to 9. Messages about something missing point there, where the pupil should have gone
// on typing.
Span Parser::previousEnd() const {
    if (!hasPrevious_) return current_.span;
    Point end = previous_.span.end;
    return Span{Point{end.line, end.column - 1}, end};
}

// Checks that the current token has the given kind and moves to the next one, or fails. Without a
// message the text is built from the two kind names. Since the call replaces current_, callers
// copy a token or its line first when they need it later.
void Parser::eat(TokenKind kind, const char16_t* message, bool placeAtPrevious, bool wholePrevious) {
    if (current_.is(kind)) {
        // Line breaks are not remembered: an error found at the end of a line should point at its
        // last visible token, not at the break.
        if (current_.kind != TokenKind::NewLine) {
            previous_ = current_;
            hasPrevious_ = true;
        }
        current_ = lexer_.getNextToken();
        return;
    }
    std::u16string text = message ? std::u16string(message)
                                  : u"Expected " + u16(tokenKindName(current_.kind)) + u" to be " +
                                        u16(tokenKindName(kind));
    // With placeAtPrevious the error lies on the previous token, whole or only its last character.
    // Otherwise it lies on the current token, or on the one after it when the current token is a
    // line break, which has nothing visible to mark.
    Span place;
    if (placeAtPrevious)
        place = wholePrevious ? previousSpan() : previousEnd();
    else if (current_.kind == TokenKind::NewLine)
        place = peek().span;
    else
        place = current_.span;
    fail(place, text);
}

// Requires at least one line break and then skips the blank lines that follow. A missing break is
// reported at the end of the previous token.
void Parser::nl(const char16_t* message) {
    eat(TokenKind::NewLine, message, true);
    while (at(TokenKind::NewLine)) eat(TokenKind::NewLine);
}

ProgramAST* Parser::run() {
    ProgramAST* root = program();
    tree_.lineCount = current_.span.start.line + 1;  // the end of the text
    eat(TokenKind::Eof);
    tree_.root = root;
    return root;
}

// ---------------------------------------------------------------- program structure

ProgramAST* Parser::program() {
    while (at(TokenKind::NewLine)) eat(TokenKind::NewLine);
    // Copied because the next eat() replaces current_; the program node is placed at this keyword
    // once everything has been parsed.
    Token header = current_;
    eat(TokenKind::Program, u"Περίμενα το πρόγραμμα να αρχίζει με εντολή ΠΡΟΓΡΑΜΜΑ");
    VariableAST* name = variable();
    nl(u"Περίμενα νέα γραμμή μετά από το όνομα προγράμματος");
    Declarations decls = constantOrVariableDeclaration();
    eat(TokenKind::Begin, u"Περίμενα ΑΡΧΗ μετά το τμήμα δηλώσεων προγράμματος");
    nl(u"Περίμενα νέα γραμμή μετά από ΑΡΧΗ");
    std::vector<AST*> statements = statementList();
    // The line of the closing keyword, taken while that keyword is still the current token.
    int32_t closing = current_.span.start.line;
    eat(TokenKind::ProgramEnd, u"Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος");
    nl(u"Περίμενα νέα γραμμή μετά από ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ");
    std::vector<AST*> subprograms = subprogramDeclarations();
    // The subprogram loop stops quietly at the first token that opens no subprogram, so leftover
    // text is caught here with a message of its own before run() asks for the end token.
    if (!at(TokenKind::Eof)) fail(current_.span, u"Περίμενα ΔΙΑΔΙΚΑΣΙΑ ή ΣΥΝΑΡΤΗΣΗ μετά από ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ");
    // One list holds constants, then variables, then subprograms, in the order of the source.
    std::vector<AST*> all = decls.constants;
    all.insert(all.end(), decls.variables.begin(), decls.variables.end());
    all.insert(all.end(), subprograms.begin(), subprograms.end());
    auto* node = tree_.make<ProgramAST>(name->name, std::move(all), std::move(statements));
    node->at(header.span);
    node->closingLine = closing;
    return node;
}

// Both sections may be absent. Constants come first, and the same rule serves the main program and
// the subprograms.
Parser::Declarations Parser::constantOrVariableDeclaration() {
    Declarations d;
    bool hadConstants = false;
    if (at(TokenKind::Constant)) {
        d.constants = constantDeclaration();
        hadConstants = true;
    }
    if (at(TokenKind::Variable)) d.variables = variableDeclaration();
    // Without earlier constants, this token can only stand after a variables section, so the
    // message is about the order. A second constants section passes through here and fails in the
    // caller, which expects ΑΡΧΗ.
    if (at(TokenKind::Constant) && !hadConstants)
        fail(current_.span, u"Οι σταθερές πρέπει να δηλώνονται πρίν από τις μεταβλητές");
    return d;
}

std::vector<AST*> Parser::constantDeclaration() {
    eat(TokenKind::Constant);
    nl(u"Περίμενα νέα γραμμή μετά από ΣΤΑΘΕΡΕΣ");
    std::vector<AST*> out;
    // The body runs before the test, so a ΣΤΑΘΕΡΕΣ heading needs at least one constant below it; a
    // further line belongs to the section as long as it starts with a name.
    do {
        VariableAST* name = variable();
        eat(TokenKind::Equals, u"Περίμενα '=' μετά από όνομα σταθεράς");
        // Caught before expression(), which would blame the line break as an invalid factor; here
        // the mark falls on the '=' itself.
        if (at(TokenKind::NewLine)) fail(previousSpan(), u"Περίμενα έκφραση μετά από το '=' στη δήλωση σταθεράς");
        AST* value = expression();
        out.push_back(tree_.make<ConstantDeclarationAST>(name, value)->at(name->span));
        nl(u"Περίμενα νέα γραμμή μετά τη δήλωση σταθεράς");
    } while (at(TokenKind::Id));
    return out;
}

namespace {
// Decides whether another line of declarations follows. It has to list the same kinds that
// typeKeyword(false) accepts, otherwise a valid line would end the section early.
bool isTypeKeyword(const Token& t) {
    return t.kind == TokenKind::Integer || t.kind == TokenKind::Real || t.kind == TokenKind::Boolean ||
           t.kind == TokenKind::String;
}
}  // namespace

std::vector<AST*> Parser::variableDeclaration() {
    eat(TokenKind::Variable);
    nl(u"Περίμενα νέα γραμμή μετά από ΜΕΤΑΒΛΗΤΕΣ");
    // An empty section gets its own message at the heading; without this check type() would report
    // ΑΡΧΗ as an invalid type.
    if (at(TokenKind::Begin)) fail(previousSpan(), u"Περίμενα δήλωση μεταβλητών μετά από ΜΕΤΑΒΛΗΤΕΣ");
    std::vector<AST*> out;
    do {
        // One type node serves the whole line: each scalar on it points to this node, and each
        // array uses it as its element type.
        TypeAST* lineType = type();
        eat(TokenKind::Colon, u"Περίμενα άνω-κάτω τελεία μετά τον τύπο μεταβλητής", true);
        if (!at(TokenKind::Id))
            fail(at(TokenKind::NewLine) ? previousSpan() : current_.span,
                 u"Περίμενα όνομα μεταβλητής μετά από άνω-κάτω τελεία");
        for (AST* item : commaList([&] { return variableItem(lineType); }, TokenKind::NewLine,
                                   u"Περίμενα μεταβλητή ή πίνακα μετά το κόμμα στην δήλωση μεταβλητών"))
            out.push_back(item);
        // A name at this point means two variables without a comma between them, as in «α β»; the
        // mark goes on the first of them.
        if (at(TokenKind::Id)) fail(previousSpan(), u"Περίμενα κόμμα ανάμεσα από τις δηλώσεις δύο μεταβλητών");
        nl(u"Περίμενα νέα γραμμή μετά τη δήλωση μεταβλητών ενός τύπου");
    } while (isTypeKeyword(current_));
    return out;
}

// One name of a declaration line. A bracket after it wraps the line's type in an array type with
// the given dimensions; otherwise the name takes the line's type as it is.
VariableDeclarationAST* Parser::variableItem(TypeAST* lineType) {
    VariableAST* name = variable();
    TypeAST* declared = lineType;
    if (at(TokenKind::OpeningBracket)) {
        eat(TokenKind::OpeningBracket);
        std::vector<AST*> dims = commaList([&] { return expression(); }, TokenKind::ClosingBracket,
                                           u"Περίμενα έκφραση μετά το κόμμα στην δήλωση διαστάσεων πίνακα");
        eat(TokenKind::ClosingBracket, u"Περίμενα κλείσιμο αγκύλης μετά τον ορισμό πίνακα", true);
        declared = tree_.make<ArrayAST>(std::move(dims), lineType, &tree_.types());
    }
    auto* decl = tree_.make<VariableDeclarationAST>(name, declared);
    decl->at(name->span);
    return decl;
}

// Matches the current token against the singular type words, used for a function's result, or the
// other set, used in declarations. On no match it returns null and eats nothing, so each caller
// can choose its own error.
TypeAST* Parser::typeKeyword(bool singular) {
    TypeAST* node = nullptr;
    const TokenKind k = current_.kind;
    if (k == (singular ? TokenKind::IntegerSingular : TokenKind::Integer)) node = tree_.make<IntegerAST>();
    else if (k == (singular ? TokenKind::RealSingular : TokenKind::Real)) node = tree_.make<RealAST>();
    else if (k == (singular ? TokenKind::BooleanSingular : TokenKind::Boolean)) node = tree_.make<BooleanAST>();
    else if (k == (singular ? TokenKind::StringSingular : TokenKind::String)) node = tree_.make<StringAST>();
    else return nullptr;
    // The position is taken before eat() moves current_ on to the next token.
    node->at(current_.span);
    eat(k);
    return node;
}

TypeAST* Parser::type() {
    if (TypeAST* node = typeKeyword(false)) return node;
    fail(current_.span, u"Μη έγκυρος τύπος μεταβλητής");
}

std::vector<AST*> Parser::subprogramDeclarations() {
    std::vector<AST*> out;
    while (at(TokenKind::Procedure) || at(TokenKind::Function))
        out.push_back(at(TokenKind::Procedure) ? procedureDeclaration() : functionDeclaration());
    return out;
}

AST* Parser::procedureDeclaration() { return subprogram(false); }
AST* Parser::functionDeclaration() { return subprogram(true); }

// Parses both kinds of subprogram; the flag selects the keywords, the messages, the return type
// and the node made at the end.
AST* Parser::subprogram(bool function) {
    Token header = current_;
    eat(function ? TokenKind::Function : TokenKind::Procedure);
    VariableAST* name = variable();
    std::vector<VariableAST*> args;
    // The parentheses are optional as a whole: a procedure without parameters may go straight to
    // the line break, and a function straight to the colon.
    if (at(TokenKind::OpeningParenthesis)) {
        eat(TokenKind::OpeningParenthesis);
        args = procedureOrFunctionParameterList(function);
        eat(TokenKind::ClosingParenthesis,
            function ? u"Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους συνάρτησης"
                     : u"Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους διαδικασίας",
            true);
    }
    TypeAST* returnType = nullptr;
    if (function) {
        eat(TokenKind::Colon, u"Περίμενα άνω-κάτω τελεία μετά το κλείσιμο παρένθεσης στη δήλωση συνάρτησης", true);
        returnType = functionReturnType();
    }
    nl(function ? u"Περίμενα νέα γραμμή μετά άπο ορισμό κεφαλιού συνάρτησης"
                : u"Περίμενα νέα γραμμή μετά από ορισμό κεφαλιού διαδικασίας");
    Declarations decls = constantOrVariableDeclaration();
    eat(TokenKind::Begin, function ? u"Περίμενα ΑΡΧΗ στην αρχή μιας συνάρτησης" : u"Περίμενα ΑΡΧΗ στην αρχή μιας διαδικασίας");
    std::vector<AST*> statements = statementList();
    int32_t closing = current_.span.start.line;
    if (function) {
        eat(TokenKind::FunctionEnd, u"Περίμενα ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ στο τέλος μιας συνάρτησης");
        nl(u"Περίμενα νέα γραμμή μετά από ΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ");
    } else {
        eat(TokenKind::ProcedureEnd, u"Περίμενα ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ στο τέλος μιας διαδικασίας");
        nl(u"Περίμενα νέα γραμμή μετά από ΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ");
    }
    AST* node;
    if (function)
        node = tree_.make<FunctionDeclarationAST>(name, std::move(args), returnType, std::move(decls.constants),
                                                  std::move(decls.variables), std::move(statements));
    else
        node = tree_.make<ProcedureDeclarationAST>(name, std::move(args), std::move(decls.constants),
                                                   std::move(decls.variables), std::move(statements));
    node->at(header.span);
    node->closingLine = closing;
    return node;
}

// Reads the names between the parentheses and leaves the closing one to the caller; empty
// parentheses give an empty list. A comma right before the closing parenthesis is reported at the
// comma, and two names without a comma at the first name.
std::vector<VariableAST*> Parser::procedureOrFunctionParameterList(bool function) {
    std::vector<VariableAST*> args;
    if (!at(TokenKind::Id)) return args;
    args.push_back(variable());
    for (;;) {
        if (at(TokenKind::Comma)) {
            Span comma = current_.span;
            eat(TokenKind::Comma);
            if (at(TokenKind::ClosingParenthesis))
                fail(comma, function ? u"Περίμενα όνομα μεταβλητής μετά το κόμμα στην δήλωση παραμέτρων συνάρτησης"
                                     : u"Περίμενα όνομα μεταβλητής μετά το κόμμα στην δήλωση παραμέτρων διαδικασίας");
            args.push_back(variable());
        } else if (at(TokenKind::Id)) {
            fail(previousSpan(), function ? u"Περίμενα κόμμα ανάμεσα στις δηλώσεις δύο παραμέτρων συνάρτησης"
                                          : u"Περίμενα κόμμα ανάμεσα στις δηλώσεις δύο παραμέτρων διαδικασίας");
        } else {
            return args;
        }
    }
}

TypeAST* Parser::functionReturnType() {
    if (TypeAST* node = typeKeyword(true)) return node;
    // A name here is most likely a misspelled type, so the word itself is marked and the valid
    // types are listed. For any other token the mark goes on the colon before it.
    if (at(TokenKind::Id))
        fail(current_.span, u"Μη έγκυρος τύπος συνάρτησης. Περίμενα ΠΡΑΓΜΑΤΙΚΗ ή ΑΚΕΡΑΙΑ ή ΧΑΡΑΚΤΗΡΑΣ ή ΛΟΓΙΚΗ");
    fail(previousSpan(), u"Περίμενα τύπο συνάρτησης μετά από την άνω-κάτω τελεία");
}

// ---------------------------------------------------------------- statements

std::vector<AST*> Parser::statementList() {
    // The list is never empty, because statement() returns an empty statement where none starts.
    // An assignment followed by two line breaks and ΤΕΛΟΣ_ΑΝ gives three nodes: the assignment and
    // two empty ones. The closing token is left for the caller.
    std::vector<AST*> list{statement()};
    while (at(TokenKind::NewLine)) {
        eat(TokenKind::NewLine);
        list.push_back(statement());
    }
    return list;
}

AST* Parser::statement() {
    // Blocks inside blocks come back through this method, so the guard here bounds their depth.
    NestingGuard guard(*this);
    switch (current_.kind) {
        case TokenKind::Call: return callProcedure();
        case TokenKind::Id: return assignmentExpression();
        case TokenKind::If: return ifStatement();
        case TokenKind::Select: return selectStatement();
        case TokenKind::For: return forLoop();
        case TokenKind::While: return whileLoop();
        case TokenKind::Repeat: return repeatLoop();
        case TokenKind::Read: return readStatement();
        case TokenKind::Write: return writeStatement();
        // Eats nothing. Blank lines and closing keywords both end up here, and so does a token
        // that can start no statement; that one then fails in the caller, which expects its
        // closing keyword.
        default: return empty();
    }
}

AST* Parser::empty() { return tree_.make<EmptyAST>(); }

AST* Parser::assignmentExpression() {
    // The name is still the current token, so a look at the next one tells an array element from a
    // plain variable.
    AST* target = peek().kind == TokenKind::OpeningBracket ? arrayAccess() : variable();
    Token arrow = current_;
    // A line that starts with a name and is no assignment fails here. In «ΓΡΑΨΕΕ 5» the misspelled
    // word is read as a variable, and the last flag marks the whole word, not just its last
    // letter.
    eat(TokenKind::Assign, u"Μη έγκυρη εντολή", true, true);
    AST* value = expression();
    return guardHeight(tree_.make<AssignmentAST>(target, value)->at(arrow.span));
}

AST* Parser::callProcedure() {
    eat(TokenKind::Call);
    VariableAST* name = variable();
    // At the end of a line the mark goes on the previous token; otherwise eat() would place it on
    // the first token of a following line.
    eat(TokenKind::OpeningParenthesis, u"Περίμενα άνοιγμα παρένθεσης μετά από όνομα διαδικασίας", at(TokenKind::NewLine));
    std::vector<AST*> args;
    // The line break is tested too, so that a call cut off after its opening parenthesis is
    // reported as missing the closing one and not as an invalid factor.
    if (!at(TokenKind::ClosingParenthesis) && !at(TokenKind::NewLine))
        args = commaList([&] { return expression(); }, TokenKind::ClosingParenthesis,
                         u"Περίμενα έκφραση μετά το κόμμα στο κάλεσμα διαδικασίας");
    eat(TokenKind::ClosingParenthesis, u"Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους διαδικασίας",
        at(TokenKind::NewLine));
    return tree_.make<ProcedureCallAST>(name->name, std::move(args))->at(name->span);
}

// Joins the branches so that each one becomes the else part of the branch before it, and returns
// the first. There must be at least one branch; a null pointer means there is no final else, and a
// given list is moved from.
IfAST* Parser::linkChain(const std::vector<IfAST*>& branches, std::vector<AST*>* elseStatements) {
    if (elseStatements) branches.back()->addNext(std::move(*elseStatements));
    // Runs from the last branch but one down to the first, so each branch passes guardHeight with
    // its complete tail attached. Three branches handle index 1 and then 0; a single branch skips
    // the loop.
    for (size_t i = branches.size() - 1; i-- > 0;) {
        branches[i]->addNext(branches[i + 1]);
        guardHeight(branches[i]);
    }
    return branches.front();
}

AST* Parser::ifStatement() {
    std::vector<IfAST*> branches;
    // The first pass takes ΑΝ and later ones ΑΛΛΙΩΣ_ΑΝ. Each condition with its body becomes a
    // separate node, and linkChain() nests them afterwards, so a long chain does not deepen the
    // recursion.
    do {
        Token keyword = current_;
        eat(keyword.kind);  // ΑΝ, then ΑΛΛΙΩΣ_ΑΝ
        AST* condition = expression();
        eat(TokenKind::Then, u"Περίμενα ΤΟΤΕ μετά από συνθήκη επιλογής", true);
        nl(u"Περίμενα νέα γραμμή μετά από ΤΟΤΕ");
        std::vector<AST*> body = statementList();
        branches.push_back(static_cast<IfAST*>(tree_.make<IfAST>(condition, std::move(body))->at(keyword.span)));
    } while (at(TokenKind::ElseIf));
    std::vector<AST*> elseStatements;
    bool hasElse = false;
    if (at(TokenKind::Else)) {
        eat(TokenKind::Else);
        nl(u"Περίμενα νέα γραμμή μετά από ΑΛΛΙΩΣ");
        elseStatements = statementList();
        hasElse = true;
    }
    IfAST* first = linkChain(branches, hasElse ? &elseStatements : nullptr);
    int32_t closing = current_.span.start.line;
    eat(TokenKind::EndIf, u"Περίμενα ΤΕΛΟΣ_ΑΝ στο τέλος επιλογής");
    // Only the head of the chain gets the closing line, as one ΤΕΛΟΣ_ΑΝ closes all the branches.
    first->closingLine = closing;
    return first;
}

// Builds the same chain of conditional nodes as ifStatement(), with each case turned into a
// condition on the selector.
AST* Parser::selectStatement() {
    eat(TokenKind::Select);
    // Parsed once and then shared: the comparisons of all the cases point to this same node, so a
    // change made to it through one case shows in the others.
    AST* selector = expression();
    nl(u"Περίμενα νέα γραμμή μετά από την έκφραση δομής επιλογής");
    std::vector<IfAST*> branches;
    // At least one ordinary case is required. The loop stops before ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ, which takes
    // a look at the token after the keyword.
    do {
        Token keyword = current_;
        eat(TokenKind::Case, u"Περίμενα ΠΕΡΙΠΤΩΣΗ μέσα στη δομή επιλογής");
        const Point caseStart = current_.span.start;
        std::vector<AST*> items = commaList([&] { return selectCase(selector); }, TokenKind::NewLine,
                                            u"Περίμενα συνθήκη μετά το κόμμα στην εντολή ΕΠΙΛΕΞΕ");
        // The text of the case without its keyword: for «ΠΕΡΙΠΤΩΣΗ 1, 3..5» it runs from the 1 to
        // the end of the 5. It is built before nl(), while the last value is still the previous
        // token.
        const Span caseText{caseStart, previous_.span.end};
        nl(items.size() == 1 ? u"Περίμενα νέα γραμμή μετά από την περίπτωση δομής επιλογής"
                             : u"Περίμενα νέα γραμμή μετά από τις περιπτώσεις δομής επιλογής");
        std::vector<AST*> body = statementList();
        AST* condition = items.back();
        // Folds the values from the right: a, b, c become a or (b or c). A single value stays as
        // it is.
        for (size_t i = items.size() - 1; i-- > 0;) condition = guardHeight(tree_.make<OrAST>(items[i], condition));
        auto* branch = static_cast<IfAST*>(tree_.make<IfAST>(condition, std::move(body))->at(keyword.span));
        branch->selector = selector;
        branch->caseText = caseText;
        branches.push_back(branch);
    } while (at(TokenKind::Case) && peek().kind != TokenKind::Else);
    std::vector<AST*> defaultStatements;
    bool hasDefault = false;
    // The loop leaves a ΠΕΡΙΠΤΩΣΗ in place only when ΑΛΛΙΩΣ follows it, so both tokens can be
    // eaten without a message.
    if (at(TokenKind::Case)) {
        eat(TokenKind::Case);
        eat(TokenKind::Else);
        // No line break is demanded first: the list takes one as an empty statement, and a
        // statement on the same line is accepted too.
        defaultStatements = statementList();
        hasDefault = true;
    }
    IfAST* first = linkChain(branches, hasDefault ? &defaultStatements : nullptr);
    int32_t closing = current_.span.start.line;
    eat(TokenKind::SelectEnd, u"Περίμενα ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ στο τέλος δομής επιλογής");
    first->closingLine = closing;
    return first;
}

// Turns one item of a case into a condition on the selector. It may be a comparison such as «> 5»,
// a range of whole numbers, or a plain value, which means equality.
AST* Parser::selectCase(AST* selector) {
    Token op = current_;
    auto compare = [&](auto* node) { return guardHeight(node->at(op.span)); };
    switch (op.kind) {
        case TokenKind::Equals: eat(op.kind); return compare(tree_.make<EqualsAST>(selector, expression()));
        case TokenKind::NotEquals: eat(op.kind); return compare(tree_.make<NotEqualsAST>(selector, expression()));
        case TokenKind::GreaterThan: eat(op.kind); return compare(tree_.make<GreaterThanAST>(selector, expression()));
        case TokenKind::LessThan: eat(op.kind); return compare(tree_.make<LessThanAST>(selector, expression()));
        case TokenKind::GreaterEquals: eat(op.kind); return compare(tree_.make<GreaterEqualsAST>(selector, expression()));
        case TokenKind::LessEquals: eat(op.kind); return compare(tree_.make<LessEqualsAST>(selector, expression()));
        default: break;
    }
    // Needs the look ahead, because expression() would take the first number alone and stop at the
    // dots. With selector x, «1..5» becomes x >= 1 and x <= 5; «5..1» is accepted as well and
    // matches no value.
    if (op.kind == TokenKind::IntegerConst && peek().kind == TokenKind::DoubleDot) {
        AST* low = tree_.make<IntegerConstantAST>(op.value.number())->at(op.span);
        eat(TokenKind::IntegerConst);
        Token range = current_;
        eat(TokenKind::DoubleDot);
        if (at(TokenKind::NewLine)) fail(range.span, u"Περίμενα δεξιά ακέραια τιμή για το εύρος");
        if (!at(TokenKind::IntegerConst)) fail(current_.span, u"Περίμενα να δώ ακέραια τιμή για το εύρος");
        AST* high = tree_.make<IntegerConstantAST>(current_.value.number())->at(current_.span);
        eat(TokenKind::IntegerConst);
        // Both halves take the position of the dots, as there is no comparison sign in the source
        // to point to.
        AST* lower = tree_.make<GreaterEqualsAST>(selector, low)->at(range.span);
        AST* upper = tree_.make<LessEqualsAST>(selector, high)->at(range.span);
        return guardHeight(tree_.make<AndAST>(lower, upper));
    }
    AST* value = expression();
    // There is no operator to point to here either, so the comparison takes the position of the
    // value.
    return guardHeight(tree_.make<EqualsAST>(selector, value)->at(value->span));
}

// The counter may be a plain variable or an array element, told apart by the token after the name.
AST* Parser::forLoop() {
    Token keyword = current_;
    eat(TokenKind::For);
    AST* counter = peek().kind == TokenKind::OpeningBracket ? arrayAccess() : variable();
    eat(TokenKind::From, u"Περίμενα ΑΠΟ μετά τη μεταβλητή επανάληψης");
    AST* start = expression();
    eat(TokenKind::To, u"Περίμενα ΜΕΧΡΙ μετά την αρχική τιμή της μεταβλητής της επανάληψης", true);
    AST* end = expression();
    AST* step;
    if (at(TokenKind::WithStep)) {
        eat(TokenKind::WithStep);
        step = expression();
    } else {
        // Without a written step the loop gets a constant 1, so the node has a step in either
        // case; this constant is given no source position.
        step = tree_.make<IntegerConstantAST>(1.0);
    }
    nl(u"Περίμενα νέα γραμμή μετά από κεφάλι επανάληψης");
    std::vector<AST*> body = statementList();
    int32_t closing = current_.span.start.line;
    eat(TokenKind::LoopEnd, u"Περίμενα ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ στο τέλος δομής επανάληψης");
    AST* node = tree_.make<ForAST>(counter, start, end, step, std::move(body))->at(keyword.span);
    node->closingLine = closing;
    return node;
}

AST* Parser::whileLoop() {
    Token keyword = current_;
    eat(TokenKind::While);
    AST* condition = expression();
    eat(TokenKind::From, u"Περίμενα ΕΠΑΝΑΛΑΒΕ μετά από συνθήκη", true);
    nl(u"Περίμενα νέα γραμμή μετά από ΕΠΑΝΑΛΑΒΕ");
    std::vector<AST*> body = statementList();
    int32_t closing = current_.span.start.line;
    eat(TokenKind::LoopEnd, u"Περίμενα ΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ στο τέλος δομής επανάληψης");
    AST* node = tree_.make<WhileAST>(condition, std::move(body))->at(keyword.span);
    node->closingLine = closing;
    return node;
}

// The condition comes after the body, so ΜΕΧΡΙΣ_ΟΤΟΥ both ends the statement list and introduces
// the condition. No closing line is recorded for this loop.
AST* Parser::repeatLoop() {
    Token keyword = current_;
    eat(TokenKind::Repeat);
    nl(u"Περίμενα νέα γραμμή μετά από ΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ");
    std::vector<AST*> body = statementList();
    eat(TokenKind::Until, u"Περίμενα ΜΕΧΡΙΣ_ΟΤΟΥ μετά τη λήξη της επανάληψης", true);
    AST* condition = expression();
    return tree_.make<RepeatAST>(condition, std::move(body))->at(keyword.span);
}

// Reads the name first and then tests for a bracket, unlike arrayAccess(); an element read this
// way has a span that includes its closing bracket.
AST* Parser::readItem() {
    VariableAST* name = variable();
    return at(TokenKind::OpeningBracket) ? element(name, true) : name;
}

AST* Parser::readStatement() {
    Token keyword = current_;
    eat(TokenKind::Read);
    std::vector<AST*> items;
    // The keyword alone on its line is accepted and gives a node without items.
    if (!at(TokenKind::NewLine))
        items = commaList([&] { return readItem(); }, TokenKind::NewLine,
                          u"Περίμενα μεταβλητή ή στοιχείο πίνακα μετά το κόμμα στην εντολή ΔΙΑΒΑΣΕ");
    return tree_.make<ReadAST>(std::move(items))->at(keyword.span);
}

AST* Parser::writeStatement() {
    Token keyword = current_;
    eat(TokenKind::Write);
    std::vector<AST*> items;
    // As with reading, a bare ΓΡΑΨΕ is accepted and gives an empty list.
    if (!at(TokenKind::NewLine))
        items = commaList([&] { return expression(); }, TokenKind::NewLine,
                          u"Περίμενα έκφραση μετά το κόμμα στην εντολή ΓΡΑΨΕ");
    return tree_.make<WriteAST>(std::move(items))->at(keyword.span);
}

// ---------------------------------------------------------------- expressions

namespace {
bool isOr(TokenKind k) { return k == TokenKind::Or; }
bool isAnd(TokenKind k) { return k == TokenKind::And; }
bool isPower(TokenKind k) { return k == TokenKind::Exponentiation; }
bool isComparison(TokenKind k) {
    return k == TokenKind::Equals || k == TokenKind::NotEquals || k == TokenKind::GreaterThan ||
           k == TokenKind::LessThan || k == TokenKind::GreaterEquals || k == TokenKind::LessEquals;
}
}  // namespace

// The loosest level. Below it come conjunction, comparison, addition, multiplication, power and
// atom, each using the next as its operand; so in «α + β * 2» the product is complete before the
// sum is built.
AST* Parser::expression() {
    return chain(&Parser::conjunction, isOr, true,
                 [this](TokenKind, AST* l, AST* r) -> AST* { return tree_.make<OrAST>(l, r); });
}

AST* Parser::conjunction() {
    return chain(&Parser::comparison, isAnd, true,
                 [this](TokenKind, AST* l, AST* r) -> AST* { return tree_.make<AndAST>(l, r); });
}


// One left-associative level. Its nodes take the position of their own operator, or all of
// them that of the run's first operator (comparisons, additive and multiplicative levels).
template <class Operand, class Make>
AST* Parser::chain(Operand operand, bool (*isOperator)(TokenKind), bool ownPosition, Make make) {
    // Reads one operand and then folds to the left for as long as an operator of this level
    // follows: 8 - 3 - 2 becomes (8 - 3) - 2, which is 3. Without an operator the operand is
    // returned unchanged.
    AST* left = (this->*operand)();
    Span first;
    bool started = false;
    while (isOperator(current_.kind)) {
        Token op = current_;
        // Remembers the first operator of the run; with ownPosition false, both nodes of «1 + 2 -
        // 3» are placed at the plus.
        if (!started) first = op.span, started = true;
        eat(op.kind);
        AST* right = (this->*operand)();
        left = guardHeight(make(op.kind, left, right)->at(ownPosition ? op.span : first));
    }
    return left;
}

AST* Parser::comparison() {
    return chain(&Parser::term, isComparison, false, [this](TokenKind k, AST* l, AST* r) -> AST* {
        switch (k) {
            case TokenKind::Equals: return tree_.make<EqualsAST>(l, r);
            case TokenKind::NotEquals: return tree_.make<NotEqualsAST>(l, r);
            case TokenKind::GreaterThan: return tree_.make<GreaterThanAST>(l, r);
            case TokenKind::LessThan: return tree_.make<LessThanAST>(l, r);
            case TokenKind::GreaterEquals: return tree_.make<GreaterEqualsAST>(l, r);
            // The default can only be less-or-equal, since isComparison lets through just the six
            // kinds.
            default: return tree_.make<LessEqualsAST>(l, r);
        }
    });
}

AST* Parser::term() {
    auto additive = [](TokenKind k) { return k == TokenKind::Plus || k == TokenKind::Minus; };
    // The plus sign turns the lambda, which captures nothing, into the plain function pointer that
    // chain() takes.
    return chain(&Parser::factor, +additive, false, [this](TokenKind k, AST* l, AST* r) -> AST* {
        if (k == TokenKind::Plus) return tree_.make<PlusAST>(l, r);
        return tree_.make<MinusAST>(l, r);
    });
}

AST* Parser::factor() {
    auto multiplicative = [](TokenKind k) {
        return k == TokenKind::Multiplication || k == TokenKind::IntegerDivision || k == TokenKind::RealDivision ||
               k == TokenKind::Mod;
    };
    return chain(&Parser::power, +multiplicative, false, [this](TokenKind k, AST* l, AST* r) -> AST* {
        switch (k) {
            case TokenKind::Multiplication: return tree_.make<MultiplicationAST>(l, r);
            case TokenKind::IntegerDivision: return tree_.make<IntegerDivisionAST>(l, r);
            case TokenKind::RealDivision: return tree_.make<RealDivisionAST>(l, r);
            default: return tree_.make<ModAST>(l, r);
        }
    });
}

// Powers group to the left as well: 2^3^2 is (2^3)^2, which is 64. The operand is an atom with its
// sign, so -2^2 is (-2)^2, which is 4.
AST* Parser::power() {
    return chain(&Parser::atom, isPower, true,
                 [this](TokenKind, AST* l, AST* r) -> AST* { return tree_.make<ExponentiationAST>(l, r); });
}

AST* Parser::atom() {
    // Signs, negations and parentheses all come back to this method, so the guard here bounds
    // their nesting.
    NestingGuard guard(*this);
    // A copy, because the branches eat the token first and then read its value and position.
    Token token = current_;
    switch (token.kind) {
        case TokenKind::Plus:
            eat(token.kind);
            // Calls atom() and not expression(), so a sign or a negation applies only to the
            // operand right after it.
            return guardHeight(tree_.make<UnaryPlusAST>(atom())->at(token.span));
        case TokenKind::Minus:
            eat(token.kind);
            return guardHeight(tree_.make<UnaryMinusAST>(atom())->at(token.span));
        case TokenKind::Not:
            eat(token.kind);
            return guardHeight(tree_.make<NotAST>(atom())->at(token.span));
        case TokenKind::IntegerConst:
            eat(token.kind);
            return tree_.make<IntegerConstantAST>(token.value.number())->at(token.span);
        case TokenKind::RealConst:
            eat(token.kind);
            return tree_.make<RealConstantAST>(token.value.number())->at(token.span);
        case TokenKind::StringConstant:
            eat(token.kind);
            return tree_.make<StringConstantAST>(token.value.text())->at(token.span);
        case TokenKind::True:
            eat(token.kind);
            return tree_.make<TrueConstantAST>()->at(token.span);
        case TokenKind::False:
            eat(token.kind);
            return tree_.make<FalseConstantAST>()->at(token.span);
        case TokenKind::OpeningParenthesis: {
            eat(token.kind);
            AST* inner = expression();
            eat(TokenKind::ClosingParenthesis);
            // Parentheses leave no node of their own; they only shape the tree, and the inner
            // expression keeps its own position.
            return inner;
        }
        case TokenKind::Id: {
            // The token after the name decides: a bracket means an array element, a parenthesis a
            // function call, anything else a variable. Nothing is eaten yet, so the chosen method
            // starts at the name.
            TokenKind next = peek().kind;
            if (next == TokenKind::OpeningBracket) return arrayAccess();
            if (next == TokenKind::OpeningParenthesis) return callFunction();
            return variable();
        }
        default:
            // A missing operand ends here too: in «α +» at the end of a line the current token is
            // the line break.
            fail(token.span, u"Μη έγκυρος παράγοντας έκφρασης");
    }
}

// The text and position are taken before the kind is checked; if the token is no name, eat()
// throws and the node is never returned.
VariableAST* Parser::variable() {
    auto* node = tree_.make<VariableAST>(current_.text);
    node->at(current_.span);
    eat(TokenKind::Id);
    return node;
}

AST* Parser::arrayAccess() { return element(variable(), false); }

// Parses the indices after an already parsed name. The span starts at the name and ends after the
// closing bracket or after the last index: for «Α[3]», readItem() includes the bracket and
// arrayAccess() stops after the 3.
AST* Parser::element(VariableAST* name, bool throughBracket) {
    eat(TokenKind::OpeningBracket);
    std::vector<AST*> indices = commaList([&] { return expression(); }, TokenKind::ClosingBracket,
                                          u"Περίμενα έκφραση μετά το κόμμα στην πρόσβαση πίνακα");
    // Copied before it is eaten, since its end may be needed for the span.
    const Token close = current_;
    eat(TokenKind::ClosingBracket, u"Περίμενα κλείσιμο αγκύλης μετά τους δείκτες πίνακα", true);
    // Worked out before the indices are moved into the node on the next line, because the vector's
    // last element can't be relied on after that.
    const Point end = throughBracket ? close.span.end : indices.back()->span.end;
    return guardHeight(tree_.make<ArrayAccessAST>(name, std::move(indices))->at(name->span.start, end));
}

// Called once atom() has seen the parenthesis after the name, so the opening one needs no message.
// Empty parentheses give a call without arguments.
AST* Parser::callFunction() {
    VariableAST* name = variable();
    eat(TokenKind::OpeningParenthesis);
    std::vector<AST*> args;
    if (!at(TokenKind::ClosingParenthesis))
        args = commaList([&] { return expression(); }, TokenKind::ClosingParenthesis,
                         u"Περίμενα έκφραση μετά το κόμμα στο κάλεσμα συνάρτησης");
    eat(TokenKind::ClosingParenthesis, u"Περίμενα κλείσιμο παρένθεσης μετά από παραμέτρους συνάρτησης", true);
    return guardHeight(tree_.make<FunctionCallAST>(name->name, std::move(args))->at(name->span));
}

}  // namespace vex
