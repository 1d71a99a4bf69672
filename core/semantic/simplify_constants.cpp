/*
 * Walks the syntax tree and evaluates what it can from the bottom up, each visit handing its value
 * to the node above. Expression nodes are not rewritten: constant declarations receive a value and
 * a type, and array nodes receive their sizes. Constants are also kept in a scope made for this
 * pass, so later expressions in the same program or subprogram can read them. A constant is known
 * only after its declaration has been visited, so the order of declarations matters.
 */
#include <cmath>
#include <unordered_set>

#include "ast/visitor.hpp"
#include "library/library.hpp"
#include "semantic/analysis.hpp"
#include "values/arith.hpp"

namespace vex {
namespace {

// Kinds outside these four give null; visitConstantDeclaration turns away an empty value before
// asking for its type.
const Type* typeOfValue(const Value& v) {
    switch (v.kind()) {
        case ValueKind::Integer: return Type::integer();
        case ValueKind::Real: return Type::real();
        case ValueKind::String: return Type::string();
        case ValueKind::Boolean: return Type::boolean();
        default: return nullptr;
    }
}

// Computes ahead of time every expression known before the run: the values of constants, the
// sizes of arrays, and known divisions by zero or non-finite results anywhere in the program.
// A visit returns the constant value, or an empty value when the expression is not constant.
class SimplifyConstants final : public ASTVisitor<Value> {
public:
    SimplifyConstants(SymbolScope* root, SymbolArena& arena, Random& random)
        : root_(root), arena_(arena), random_(random) {}

protected:
    // Runs body with local_ pointing at a fresh scope, then puts the previous one back, so the
    // program's constants are current again after a subprogram. Scopes made here hang directly
    // under the root, those of subprograms included, so none is nested in the program's scope.
    template <class F>
    void withLocalScope(const std::u16string& name, ScopeKind kind, F&& body) {
        SymbolScope* previous = local_;
        local_ = arena_.scope(name, kind, root_);
        body();
        local_ = previous;
    }

    // Child values are dropped: the walk serves the checks and declarations further down, and the
    // node itself counts as not constant.
    Value visitChildren(AST* node) {
        for (AST* child : node->children) visit(child);
        return Value();
    }

    Value visitProgram(ProgramAST* node) override {
        // Calls to the program's own subprograms are never folded, even when one of them is
        // named like a built-in function.
        for (AST* d : node->declarations) {
            // Names are gathered before anything is visited, so a call is recognised even when it
            // comes earlier than the declaration.
            if (d->kind == NodeKind::ProcedureDeclaration)
                declared_.insert(toUpperCaseNormalizedGreek(static_cast<ProcedureDeclarationAST*>(d)->name->name));
            if (d->kind == NodeKind::FunctionDeclaration)
                declared_.insert(toUpperCaseNormalizedGreek(static_cast<FunctionDeclarationAST*>(d)->name->name));
        }
        withLocalScope(node->name, ScopeKind::Program, [&] {
            for (AST* d : node->declarations) visit(d);
            for (AST* s : node->statementList) visit(s);
        });
        return Value();
    }
    Value visitProcedureDeclaration(ProcedureDeclarationAST* node) override {
        withLocalScope(node->name->name, ScopeKind::Procedure, [&] { visitChildren(node); });
        return Value();
    }
    Value visitFunctionDeclaration(FunctionDeclarationAST* node) override {
        withLocalScope(node->name->name, ScopeKind::Function, [&] { visitChildren(node); });
        return Value();
    }
    Value visitConstantDeclaration(ConstantDeclarationAST* node) override {
        Value v = visit(node->expression);
        // A first declaration that refers to itself ends here, because its name has no value yet
        // while the expression is visited.
        if (v.empty()) throw VEXError(node->expression->span, u"Περίμενα σταθερή έκφραση στη δήλωση σταθεράς");
        // The symbol builder reads this value and type from the node in the next pass.
        node->value = v;
        node->type = typeOfValue(v);
        auto* symbol = arena_.make<VariableSymbol>(node->variable->name, node->type, true);
        symbol->span = node->variable->span;
        // The symbol must be in place first: changeValue searches outward for the scope declaring
        // the name, and without it would throw, or store the value in the root when a built-in has
        // that name.
        local_->insert(symbol);
        local_->changeValue(node->variable->name, v);
        return Value();
    }
    Value visitVariableDeclaration(VariableDeclarationAST* node) override {
        visit(node->variable);
        visit(node->type);
        return Value();
    }
    // Takes two rounds over the sizes, so all must be constant before one is judged. With 0 as the
    // first size and a plain variable as the second, the error is about dimension 2 not being
    // constant, not about the zero.
    Value visitArray(ArrayAST* node) override {
        std::vector<Value> folded;
        for (AST* d : node->dimensionLength) folded.push_back(visit(d));
        node->dimensionLengthNumbers.clear();
        // The product is a double, so a huge array gives a huge number instead of wrapping round:
        // three dimensions of 3000000 give 2.7e19 and are refused, while 10 by 20 gives 200.
        double cells = 1;
        for (size_t i = 0; i < folded.size(); ++i)
            if (folded[i].empty())
                throw VEXError(node->dimensionLength[i]->span,
                               u"Περίμενα σταθερή έκφραση για διάσταση " + u16(static_cast<long long>(i + 1)) + u" του πίνακα");
        for (size_t i = 0; i < folded.size(); ++i) {
            AST* expr = node->dimensionLength[i];
            const std::u16string n = u16(static_cast<long long>(i + 1));
            const Value& v = folded[i];
            node->dimensionLengthNumbers.push_back(v.isInteger() ? v.number() : -1);
            // An array needs a positive whole size in every dimension to hold anything.
            if (!v.isInteger() || v.number() < 1)
                throw VEXError(expr->span, u"Το μέγεθος της διάστασης " + n +
                                               u" του πίνακα πρέπει να είναι θετικός ακέραιος αριθμός.");
            cells *= v.number();
        }
        if (cells > 9.0e18)
            throw VEXError(node->dimensionLength[0]->span, u"Ο πίνακας είναι υπερβολικά μεγάλος.");
        return Value();
    }
    Value visitInteger(IntegerAST*) override { return Value(); }
    Value visitReal(RealAST*) override { return Value(); }
    Value visitString(StringAST*) override { return Value(); }
    Value visitBoolean(BooleanAST*) override { return Value(); }

    Value visitIntegerConstant(IntegerConstantAST* n) override { return n->value; }
    Value visitRealConstant(RealConstantAST* n) override { return n->value; }
    Value visitStringConstant(StringConstantAST* n) override { return n->value; }
    Value visitTrueConstant(TrueConstantAST*) override { return Value::boolean(true); }
    Value visitFalseConstant(FalseConstantAST*) override { return Value::boolean(false); }

    // Only the current scope is asked, so a constant of the program is not known inside a
    // subprogram. Plain variables get no value in this pass and stay non-constant.
    Value visitVariable(VariableAST* node) override {
        if (!local_) return Value();
        const Value* v = local_->resolveValueThisScopeOnly(node->name);
        return v ? *v : Value();
    }

    Value visitUnaryPlus(UnaryPlusAST* node) override {
        Value v = visit(node->target);
        return v.isNumber() ? v : Value();
    }
    Value visitUnaryMinus(UnaryMinusAST* node) override {
        Value v = visit(node->target);
        if (!v.isNumber()) return Value();
        // Negation keeps the kind: 5 gives the integer -5 and 2.5 the real -2.5.
        return v.isInteger() ? Value::integer(-v.number()) : Value::real(-v.number());
    }
    Value visitNot(NotAST* node) override {
        Value v = visit(node->target);
        return v.isBoolean() ? Value::boolean(!v.boolean()) : Value();
    }

    // Both sides are visited before either is tested, so an error on the right is raised even when
    // the left alone would settle the answer. Both must also be constant: false and a variable
    // gives an empty value, not false.
    Value logical(BinaryAST* node, bool isAnd) {
        Value a = visit(node->left());
        Value b = visit(node->right());
        if (!a.isBoolean() || !b.isBoolean()) return Value();
        return Value::boolean(isAnd ? (a.boolean() && b.boolean()) : (a.boolean() || b.boolean()));
    }
    Value visitAnd(AndAST* n) override { return logical(n, true); }
    Value visitOr(OrAST* n) override { return logical(n, false); }

    Value arith(BinaryAST* node, Arith op) {
        Value a = visit(node->left());
        Value b = visit(node->right());
        if (!a.isNumber() || !b.isNumber()) return Value();
        return arithmetic(op, a, b, node->span);
    }
    Value visitPlus(PlusAST* n) override { return arith(n, Arith::Add); }
    Value visitMinus(MinusAST* n) override { return arith(n, Arith::Subtract); }
    Value visitMultiplication(MultiplicationAST* n) override { return arith(n, Arith::Multiply); }
    Value visitExponentiation(ExponentiationAST* n) override { return arith(n, Arith::Exponent); }

    Value division(BinaryAST* node, Division op) {
        Value a = visit(node->left());
        Value b = visit(node->right());
        // A known zero divisor is refused wherever it stands, constant dividend or not.
        if (b.isNumber() && b.number() == 0) throwZeroDivisor(op, node->span);
        // Real division takes any two numbers, the other two operations need integers: 7.5 and 2
        // fold for Real but give an empty value for Integer and Modulo.
        if (op == Division::Real ? !a.isNumber() || !b.isNumber() : !a.isInteger() || !b.isInteger()) return Value();
        return divideValues(op, a, b);
    }
    Value visitRealDivision(RealDivisionAST* n) override { return division(n, Division::Real); }
    Value visitIntegerDivision(IntegerDivisionAST* n) override { return division(n, Division::Integer); }
    Value visitMod(ModAST* n) override { return division(n, Division::Modulo); }

    Value compare(BinaryAST* node, Compare op) {
        Value a = visit(node->left());
        Value b = visit(node->right());
        // Booleans are only equal or not: an ordering of them is left to the type checker.
        if (a.isBoolean() && op != Compare::Eq && op != Compare::Ne) return Value();
        // The comparison may have no answer, which becomes an empty value here.
        const std::optional<bool> result = compareValues(op, a, b);
        return result ? Value::boolean(*result) : Value();
    }
    Value visitEquals(EqualsAST* n) override { return compare(n, Compare::Eq); }
    Value visitNotEquals(NotEqualsAST* n) override { return compare(n, Compare::Ne); }
    Value visitGreaterThan(GreaterThanAST* n) override { return compare(n, Compare::Gt); }
    Value visitLessThan(LessThanAST* n) override { return compare(n, Compare::Lt); }
    Value visitGreaterEquals(GreaterEqualsAST* n) override { return compare(n, Compare::Ge); }
    Value visitLessEquals(LessEqualsAST* n) override { return compare(n, Compare::Le); }

    // Folds a call only if it reaches a built-in function with constant arguments of fitting
    // number and kind. The arguments are visited before that is tested, so errors inside them are
    // raised even for a call that stays unfolded.
    Value visitFunctionCall(FunctionCallAST* node) override {
        std::vector<Value> args;
        bool constant = true;
        for (AST* a : node->args) {
            args.push_back(visit(a));
            if (args.back().empty()) constant = false;
        }
        Symbol* symbol = root_->own(node->name);
        if (!constant || !symbol || symbol->kind != SymbolKind::Function) return Value();
        if (declared_.count(toUpperCaseNormalizedGreek(node->name))) return Value();
        auto* function = static_cast<FunctionSymbol*>(symbol);
        // The index has to be ruled non-negative before it is used on the library table below.
        if (function->builtin < 0 || args.size() != function->args.size()) return Value();
        // A draw needs constant arguments of the right kinds to be meaningful ahead of time.
        const LibraryFunction& f = libraryFunctions()[function->builtin];
        // The stricter integer test applies only with a single signature: there 2.5 for an integer
        // parameter stops the folding, while a function with several signatures lets it through to
        // compute.
        for (size_t i = 0; i < args.size(); ++i)
            if (!args[i].isNumber() || (f.signatures[0].params[i].type == Type::integer() &&
                                        f.signatures.size() == 1 && !args[i].isInteger()))
                return Value();
        try {
            return f.compute(args.data(), node->args.empty() ? node->span : node->args[0]->span, random_);
        } catch (const VEXError& e) {
            if (e.isPlain()) throw;
            return Value();  // a domain check: it fires again if and when the call runs
        }
    }

    Value visitAssignment(AssignmentAST* n) override { return visitChildren(n); }
    // Branches are walked whether or not they would run, so a division by a constant zero is
    // refused even under a condition that is false.
    Value visitIf(IfAST* n) override { return visitChildren(n); }
    Value visitFor(ForAST* n) override { return visitChildren(n); }
    Value visitWhile(WhileAST* n) override { return visitChildren(n); }
    Value visitRepeat(RepeatAST* n) override { return visitChildren(n); }
    Value visitRead(ReadAST* n) override { return visitChildren(n); }
    Value visitWrite(WriteAST* n) override { return visitChildren(n); }
    Value visitProcedureCall(ProcedureCallAST* n) override { return visitChildren(n); }
    // An element has no value known here, even when its indexes are constant.
    Value visitArrayAccess(ArrayAccessAST* n) override { return visitChildren(n); }
    Value visitEmpty(EmptyAST*) override { return Value(); }

private:
    SymbolScope* root_;
    SymbolArena& arena_;
    Random& random_;
    // The scope whose constants are visible now; null until visitProgram opens the first one.
    SymbolScope* local_ = nullptr;
    std::unordered_set<std::u16string> declared_;
};

}  // namespace

// The visitor is temporary: its results stay behind in the tree and in scopes owned by the arena.
void simplifyConstants(ProgramAST* program, SymbolScope* root, SymbolArena& arena, Random& random) {
    SimplifyConstants(root, arena, random).visit(program);
}

}  // namespace vex
