/*
 * Builds the scopes below the root and resolves the names used in statements and expressions
 * against them, raising an error at the first that does not fit. Subprograms take two rounds, told
 * apart by registering_: the first declares their names, locals and parameters, the second walks
 * their bodies, so a body may call a subprogram declared further down. current_ follows the walk
 * and is where lookups start. Constant folding must have run before, because constant declarations
 * take their type and value from the node.
 */
#include <unordered_map>

#include "ast/visitor.hpp"
#include "semantic/analysis.hpp"

namespace vex {
namespace {

std::u16string parameterWord(size_t n) { return n == 1 ? u"παράμετρο" : u"παραμέτρους"; }

// Declares the program, its subprograms, constants and variables, and checks every use of a
// name against those declarations.
class SymbolBuilder final : public ASTVisitor<void> {
public:
    SymbolBuilder(SymbolScope* root, SymbolArena& arena) : root_(root), current_(root), arena_(arena) {}

protected:
    void visitChildren(AST* node) {
        for (AST* child : node->children) visit(child);
    }

    void visitProgram(ProgramAST* node) override {
        program_ = arena_.scope(node->name, ScopeKind::Program, root_);
        current_ = program_;
        // The program's name takes a place in its own scope, so a variable or subprogram with the
        // same name is refused by insert.
        program_->insert(arena_.make<ProgramSymbol>(node->name));
        // Registering the subprograms before walking any body lets two of them call each other.
        registering_ = true;
        for (AST* d : node->declarations)
            if (d->kind == NodeKind::ProcedureDeclaration || d->kind == NodeKind::FunctionDeclaration) visit(d);
        registering_ = false;
        // This round declares the program's own constants and variables and walks the subprogram
        // bodies, in the order they stand.
        for (AST* d : node->declarations) visit(d);
        for (AST* s : node->statementList) visit(s);
        current_ = root_;
    }

    // Called twice for each subprogram: with registering_ set it creates the scope and the symbol
    // and returns; without it, it walks the statements in the scope made earlier.
    template <class Decl>
    void subprogram(Decl* node, bool function) {
        if (registering_) {
            SymbolScope* scope =
                arena_.scope(node->name->name, function ? ScopeKind::Function : ScopeKind::Procedure, program_);
            current_ = scope;
            declarationScopes_[node] = scope;
            // Locals are declared before the header is read, because each parameter is then looked
            // up among them to find its symbol and type.
            for (AST* v : node->variableDeclarations) visit(v);
            for (AST* c : node->constantDeclarations) visit(c);
            std::vector<VariableSymbol*> params;
            for (VariableAST* p : node->args) {
                Symbol* s = scope->own(p->name);
                // own looks in this scope alone, so a program variable of the same name cannot
                // stand in for a missing local declaration.
                if (!s || s->kind != SymbolKind::Variable || static_cast<VariableSymbol*>(s)->isConstant)
                    throw VEXError(p->span, u"Η παράμετρος " + p->name + u" δεν ορίζεται στο τμήμα δηλώσεων της " +
                                                (function ? u"συνάρτησης" : u"διαδικασίας"));
                // Comparing symbols rather than spellings also catches names that differ only in
                // case: for a header with a and A, both lookups give the same symbol.
                for (VariableSymbol* earlier : params)
                    if (earlier == s)
                        throw VEXError(p->span, u"Η παράμετρος " + p->name + u" αναγράφεται δύο φορές στην κεφαλίδα της " +
                                                    (function ? u"συνάρτησης" : u"διαδικασίας") + u".");
                params.push_back(static_cast<VariableSymbol*>(s));
            }
            Symbol* symbol;
            // The branch is chosen at compile time; with an ordinary if, assigning node to the
            // other kind's declaration field would not compile.
            if constexpr (std::is_same_v<Decl, FunctionDeclarationAST>) {
                auto* f = arena_.make<FunctionSymbol>(node->name->name, std::move(params), node->returnType->dataType());
                f->declaration = node;
                symbol = f;
            } else {
                auto* p = arena_.make<ProcedureSymbol>(node->name->name, std::move(params));
                p->declaration = node;
                symbol = p;
            }
            symbol->span = node->name->span;
            // The name goes into the program's scope rather than its own, so other subprograms and
            // the main statements can find it. A second subprogram with that name is refused here.
            program_->insert(symbol);
            current_ = program_;
            return;
        }
        // The lookup throws for an unregistered node, so the first round must have covered it.
        current_ = declarationScopes_.at(node);
        bool wasInside = insideFunction_;
        // Lets visitProcedureCall refuse calls in this body; the earlier state comes back
        // afterwards for the code that follows.
        insideFunction_ = function;
        for (AST* s : node->statementList) visit(s);
        insideFunction_ = wasInside;
        current_ = program_;
    }
    void visitProcedureDeclaration(ProcedureDeclarationAST* node) override { subprogram(node, false); }
    void visitFunctionDeclaration(FunctionDeclarationAST* node) override { subprogram(node, true); }

    void visitVariableDeclaration(VariableDeclarationAST* node) override {
        const Type* type = node->type->dataType();
        auto* symbol = arena_.make<VariableSymbol>(node->variable->name, type);
        symbol->span = node->variable->span;
        if (node->type->kind == NodeKind::Array)
            symbol->dimensionLength = static_cast<ArrayAST*>(node->type)->dimensionLength;
        current_->insert(symbol);
    }

    // insert comes before changeValue, which stores the value in the nearest scope that declares
    // the name; in the other order it could miss this scope.
    void visitConstantDeclaration(ConstantDeclarationAST* node) override {
        auto* symbol = arena_.make<VariableSymbol>(node->variable->name, node->type, true);
        symbol->span = node->variable->span;
        current_->insert(symbol);
        current_->changeValue(node->variable->name, node->value);
    }

    // A name used in an expression, a read list, a loop header, an element access or as the
    // target of an assignment.
    Symbol* useName(VariableAST* node, bool assignmentTarget) {
        // The nearest declaration wins, so a local variable named like a function hides that
        // function.
        Symbol* s = current_->resolve(node->name);
        if (!s)
            throw VEXError(node->span, u"Η μεταβλητή " + node->name + u" χρησιμοποιήθηκε χωρίς πρώτα να έχει οριστεί");
        if (s->kind == SymbolKind::Variable) return s;
        // A function name passes only as an assignment target inside that same function: within F,
        // assigning to F is accepted, while reading F without a call or assigning to another
        // function is refused.
        if (s->kind == SymbolKind::Function && assignmentTarget && current_->kind() == ScopeKind::Function &&
            current_->nameEquals(node->name))
            return s;
        throw VEXError(node->span, u"Το αναγνωριστικό '" + node->name + u"' τύπου " + symbolKindWord(s) +
                                       u" δεν μπορεί να χρησιμοποιηθεί μέσα σε έκφραση");
    }

    void visitVariable(VariableAST* node) override { useName(node, false); }

    void visitArrayAccess(ArrayAccessAST* node) override {
        // With false, useName can only return a variable, which the cast below depends on.
        Symbol* s = useName(node->array, false);
        // Only an array can be indexed; a scalar has no elements to reach.
        if (!static_cast<VariableSymbol*>(s)->isArray())
            throw VEXError(node->span, u"Το " + node->array->name + u" δεν είναι πίνακας, οπότε δεν παίρνει δείκτες.");
        for (AST* i : node->accessors) visit(i);
    }

    void visitAssignment(AssignmentAST* node) override {
        AST* target = node->left();
        // A plain name goes straight to useName, since visitVariable would refuse the function's
        // own name as a target.
        if (target->kind == NodeKind::Variable) {
            Symbol* s = useName(static_cast<VariableAST*>(target), true);
            // The kind is tested first because useName may return a function here, and the cast
            // would then be wrong.
            if (s->kind == SymbolKind::Variable && static_cast<VariableSymbol*>(s)->isConstant)
                throw VEXError(target->span, u"Δεν μπορώ να αναθέσω τιμή σε σταθερά");
        } else {
            visit(target);
        }
        visit(node->right());
    }

    // Arguments are checked before the called name, so a mistake in an argument is reported first.
    // The lookup does not filter by kind: a nearer variable with the function's name makes the
    // call fail.
    void visitFunctionCall(FunctionCallAST* node) override {
        for (AST* a : node->args) visit(a);
        Symbol* s = current_->resolve(node->name);
        if (!s) throw VEXError(node->span, u"Δεν έχει οριστεί συνάρτηση με όνομα " + node->name);
        switch (s->kind) {
            case SymbolKind::Procedure:
                throw VEXError(node->span, u"Η διαδικασία '" + node->name +
                                               u"' μπορεί να καλεστεί μόνο με την εντολή ΚΑΛΕΣΕ και όχι μεσα σε μια έκφραση");
            case SymbolKind::Variable:
                throw VEXError(node->span, u"Δεν μπορώ να καλέσω την μεταβλητή '" + node->name + u"'");
            case SymbolKind::Program:
                throw VEXError(node->span, u"Δεν μπορώ να καλέσω το αναγνωριστικό '" + node->name + u"' τύπου " +
                                               symbolKindWord(s) + u" μέσα σε έκφραση");
            case SymbolKind::Function: break;
        }
        // Only the count is compared: 1 argument for 2 parameters is refused, while argument types
        // are not looked at here.
        size_t n = static_cast<FunctionSymbol*>(s)->args.size();
        if (n != node->args.size())
            throw VEXError(node->span, u"Περίμενα " + u16(static_cast<long long>(n)) + u" " + parameterWord(n) +
                                           u" συνάρτησης αλλά έλαβα " + u16(static_cast<long long>(node->args.size())));
    }

    void visitProcedureCall(ProcedureCallAST* node) override {
        // The flag is set only while a function body is walked, so calls in procedures and in the
        // main statements pass this test.
        if (insideFunction_) throw VEXError(node->span, u"Δεν επιτρέπεται κάλεσμα διαδικασίας μέσα σε συνάρτηση");
        for (AST* a : node->args) visit(a);
        Symbol* s = current_->resolve(node->name);
        if (!s) throw VEXError(node->span, u"Δεν έχει οριστεί διαδικασία με όνομα " + node->name);
        if (s->kind != SymbolKind::Procedure)
            throw VEXError(node->span,
                           u"Η εντολή ΚΑΛΕΣΕ μπορεί να χρησιμοποιηθεί μόνο με παράμετρο μια διαδικασία, αλλά έλαβα παράμετρο '" +
                               node->name + u"' τύπου " + symbolKindWord(s));
        size_t n = static_cast<ProcedureSymbol*>(s)->args.size();
        if (n != node->args.size())
            throw VEXError(node->span, u"Περίμενα " + u16(static_cast<long long>(n)) + u" " + parameterWord(n) +
                                           u" διαδικασίας αλλά έλαβα " + u16(static_cast<long long>(node->args.size())));
    }

    void visitRead(ReadAST* node) override {
        for (AST* item : node->args) {
            // This visit has to come first: it throws for an undeclared name, so the resolve below
            // finds a symbol.
            visit(item);
            if (item->kind == NodeKind::Variable) {
                Symbol* s = current_->resolve(static_cast<VariableAST*>(item)->name);
                if (s->kind == SymbolKind::Variable && static_cast<VariableSymbol*>(s)->isConstant)
                    throw VEXError(item->span, u"Δεν μπορώ να διαβάσω σταθερή τιμή");
            }
        }
    }

    void visitFor(ForAST* node) override {
        // The counter is stored to and stepped by name: it must be a plain variable.
        if (node->counter->kind != NodeKind::Variable)
            throw VEXError(node->counter->span, u"Ο μετρητής της ΓΙΑ πρέπει να είναι απλή μεταβλητή, όχι στοιχείο πίνακα.");
        Symbol* s = useName(static_cast<VariableAST*>(node->counter), false);
        if (static_cast<VariableSymbol*>(s)->isConstant)
            throw VEXError(node->counter->span, u"Ο μετρητής της ΓΙΑ δεν μπορεί να είναι σταθερά.");
        // The walk starts at child 1, since the counter has already been checked above.
        for (size_t i = 1; i < node->children.size(); ++i) visit(node->children[i]);
    }

    void visitIf(IfAST* n) override { visitChildren(n); }
    void visitWhile(WhileAST* n) override { visitChildren(n); }
    void visitRepeat(RepeatAST* n) override { visitChildren(n); }
    void visitWrite(WriteAST* n) override { visitChildren(n); }
    void visitEmpty(EmptyAST*) override {}
    void visitInteger(IntegerAST*) override {}
    void visitReal(RealAST*) override {}
    void visitString(StringAST*) override {}
    void visitBoolean(BooleanAST*) override {}
    // Variable declarations do not visit their type, and folding has already required the
    // dimension expressions to be constant.
    void visitArray(ArrayAST*) override {}
    void visitIntegerConstant(IntegerConstantAST*) override {}
    void visitRealConstant(RealConstantAST*) override {}
    void visitStringConstant(StringConstantAST*) override {}
    void visitTrueConstant(TrueConstantAST*) override {}
    void visitFalseConstant(FalseConstantAST*) override {}
    void visitUnaryPlus(UnaryPlusAST* n) override { visitChildren(n); }
    void visitUnaryMinus(UnaryMinusAST* n) override { visitChildren(n); }
    void visitNot(NotAST* n) override { visitChildren(n); }
// Generates the same override for each binary operator, which needs only to have its operands
// checked.
#define VEX_WALK(k) \
    void visit##k(k##AST* n) override { visitChildren(n); }
    VEX_WALK(Plus) VEX_WALK(Minus) VEX_WALK(Multiplication) VEX_WALK(RealDivision) VEX_WALK(IntegerDivision)
    VEX_WALK(Mod) VEX_WALK(Exponentiation) VEX_WALK(Equals) VEX_WALK(NotEquals) VEX_WALK(GreaterThan)
    VEX_WALK(LessThan) VEX_WALK(GreaterEquals) VEX_WALK(LessEquals) VEX_WALK(And) VEX_WALK(Or)
#undef VEX_WALK

private:
    SymbolScope* root_;
    SymbolScope* current_;
    SymbolScope* program_ = nullptr;
    SymbolArena& arena_;
    bool registering_ = false;
    bool insideFunction_ = false;
    // Filled in the registering round and read when the bodies are walked.
    std::unordered_map<AST*, SymbolScope*> declarationScopes_;
};

}  // namespace

// The builder is discarded after the walk, while the scopes and symbols it made live on in the
// arena.
void buildSymbols(ProgramAST* program, SymbolScope* root, SymbolArena& arena) {
    SymbolBuilder(root, arena).visit(program);
}

}  // namespace vex
