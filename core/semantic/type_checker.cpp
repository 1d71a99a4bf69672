/*
 * Walks the syntax tree depth first, with each visit handing a type pointer back to its parent:
 * operators compare what their operands returned and pass on a result type, while statements
 * return the void type. Names are looked up from current_, which moves from the program's scope
 * into a subprogram's and back, so the scopes must be built beforehand. Two more pieces of state
 * follow the walk: whether a function's body is being visited, and which loop counters are in use.
 * The first mismatch leaves as a VEXError and ends the check, except while a call's signatures are
 * being tried.
 */
#include <unordered_set>

#include "ast/visitor.hpp"
#include "semantic/analysis.hpp"

namespace vex {
namespace {

// Gives every expression a type and checks operators, assignments, calls, loop headers,
// conditions and input/output against the types. The only change it makes to the tree: an
// integer literal that meets a real operand becomes the equal real literal.
class TypeChecker final : public ASTVisitor<const Type*> {
public:
    TypeChecker(SymbolScope* root, SyntaxTree& tree) : root_(root), current_(root), tree_(tree) {}

protected:
    // Declarations are visited before statements, so every subprogram has put current_ back and
    // cleared throwOnIO_ by the time the main body is checked.
    const Type* visitProgram(ProgramAST* node) override {
        current_ = root_->child(node->name);
        for (AST* d : node->declarations) visit(d);
        for (AST* s : node->statementList) visit(s);
        current_ = root_;
        return Type::voidType();
    }

    // Shared by procedures and functions, whose nodes have the same member names. The flag
    // `function` bans input and output for the length of the body. An exception skips the two
    // resets at the end, which does no harm because the checker is dropped with the first error.
    template <class Decl>
    const Type* subprogram(Decl* node, bool function) {
        SymbolScope* program = current_;
        current_ = program->child(node->name->name);
        throwOnIO_ = function;
        for (AST* c : node->constantDeclarations) visit(c);
        for (AST* v : node->variableDeclarations) visit(v);
        for (AST* s : node->statementList) visit(s);
        throwOnIO_ = false;
        current_ = program;
        return Type::voidType();
    }
    const Type* visitProcedureDeclaration(ProcedureDeclarationAST* n) override { return subprogram(n, false); }
    const Type* visitFunctionDeclaration(FunctionDeclarationAST* n) override { return subprogram(n, true); }

    // The two returned types are not compared here. Visiting the name makes sure it resolves to a
    // variable symbol, and visiting the expression checks its operators and promotes its literals.
    const Type* visitConstantDeclaration(ConstantDeclarationAST* node) override {
        visit(node->variable);
        visit(node->expression);
        return Type::voidType();
    }
    const Type* visitVariableDeclaration(VariableDeclarationAST* node) override {
        visit(node->variable);
        return Type::voidType();
    }

    const Type* visitInteger(IntegerAST*) override { return Type::integer(); }
    const Type* visitReal(RealAST*) override { return Type::real(); }
    const Type* visitString(StringAST*) override { return Type::string(); }
    const Type* visitBoolean(BooleanAST*) override { return Type::boolean(); }
    const Type* visitArray(ArrayAST* n) override { return n->dataType(); }
    const Type* visitIntegerConstant(IntegerConstantAST*) override { return Type::integer(); }
    const Type* visitRealConstant(RealConstantAST*) override { return Type::real(); }
    const Type* visitStringConstant(StringConstantAST*) override { return Type::string(); }
    const Type* visitTrueConstant(TrueConstantAST*) override { return Type::boolean(); }
    const Type* visitFalseConstant(FalseConstantAST*) override { return Type::boolean(); }
    const Type* visitEmpty(EmptyAST*) override { return Type::voidType(); }

    // A function's name has a type only as the target of an assignment inside that same function,
    // where it stands for the result. Read as a plain variable, or assigned from another scope, it
    // ends in the throw below.
    const Type* typeOfName(VariableAST* node, bool assignmentTarget) {
        Symbol* s = current_->resolve(node->name);
        if (s && s->kind == SymbolKind::Variable) return static_cast<VariableSymbol*>(s)->type;
        if (s && s->kind == SymbolKind::Function && assignmentTarget && current_->kind() == ScopeKind::Function &&
            current_->nameEquals(node->name))
            return static_cast<FunctionSymbol*>(s)->returnType;
        throw VEXError(node->span, u"Program error: Attempted to type check non variable or function");
    }
    const Type* visitVariable(VariableAST* node) override { return typeOfName(node, false); }

    // Gives the component type of the array, or null when the name is not a variable of array
    // type; visitFor tests for that null. Every index is checked before the array itself is looked
    // at.
    const Type* visitArrayAccess(ArrayAccessAST* node) override {
        auto* symbol = static_cast<VariableSymbol*>(current_->resolve(node->array->name, SymbolKind::Variable));
        const std::u16string message =
            u"Περίμενα τον δείκτη του πίνακα '" + node->array->name + u"' να είναι τύπου LEFT_TYPE αλλά έλαβα μη συμβατό τύπο RIGHT_TYPE";
        for (AST* index : node->accessors)
            assertTypeEquality(index->span, Type::integer(), visit(index), false, true, &message);
        return symbol && symbol->type && symbol->type->isArray() ? symbol->type->component : nullptr;
    }

    // Replaces an integer literal operand by the equal real literal.
    AST* realLiteral(AST* operand) {
        // Null tells the caller to keep the operand as it is. Only a bare literal qualifies: in -2
        // + 0.5 the left operand is a unary minus node, so the tree stays unchanged although the
        // sum is typed as real.
        if (operand->kind != NodeKind::IntegerConstant) return nullptr;
        return tree_.make<RealConstantAST>(static_cast<IntegerConstantAST*>(operand)->value.number());
    }

    // Types both operands, brings them to a common type, then asks whether that type offers the
    // operation. For 2 + 0.5 the left side is promoted: `left` becomes real, the literal 2 is
    // replaced by 2.0 and the result is real. For an integer variable plus 0.5 only the type
    // changes.
    const Type* binary(BinaryAST* node, TypeOp op) {
        const Type* left = visit(node->left());
        const Type* right = visit(node->right());
        Promotion p = assertTypeEquality(node->span, left, right);
        if (p.promoteLeft) {
            left = Type::real();
            if (AST* lit = realLiteral(node->left())) node->setLeft(lit);
        }
        if (p.promoteRight) {
            right = Type::real();
            if (AST* lit = realLiteral(node->right())) node->setRight(lit);
        }
        // Asked after promotion, when both sides have one type, so testing the left is enough. For
        // 7 mod 2.5 the question is therefore whether real offers Mod, not whether integer does.
        if (!typeOffers(left, op))
            throw VEXError(node->span, u"Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέους τύπου " + printType(left));
        // Most operations keep the operands' common type. Divide is real even for two integers, so
        // 4 / 2 is typed real, and comparisons give a boolean whatever they compare.
        switch (op) {
            case TypeOp::IntegerDivide: return Type::integer();
            case TypeOp::Divide: return Type::real();
            case TypeOp::Equals:
            case TypeOp::Order: return Type::boolean();
            default: return left;
        }
    }
    const Type* visitPlus(PlusAST* n) override { return binary(n, TypeOp::Add); }
    const Type* visitMinus(MinusAST* n) override { return binary(n, TypeOp::Subtract); }
    const Type* visitMultiplication(MultiplicationAST* n) override { return binary(n, TypeOp::Multiply); }
    const Type* visitRealDivision(RealDivisionAST* n) override { return binary(n, TypeOp::Divide); }
    const Type* visitIntegerDivision(IntegerDivisionAST* n) override { return binary(n, TypeOp::IntegerDivide); }
    const Type* visitMod(ModAST* n) override { return binary(n, TypeOp::Mod); }
    // Exponentiation has no operation of its own: it is allowed where Multiply is and takes the
    // common operand type, so an integer to an integer power is typed integer.
    const Type* visitExponentiation(ExponentiationAST* n) override { return binary(n, TypeOp::Multiply); }
    const Type* visitEquals(EqualsAST* n) override { return binary(n, TypeOp::Equals); }
    const Type* visitNotEquals(NotEqualsAST* n) override { return binary(n, TypeOp::Equals); }
    const Type* visitGreaterThan(GreaterThanAST* n) override { return binary(n, TypeOp::Order); }
    const Type* visitLessThan(LessThanAST* n) override { return binary(n, TypeOp::Order); }
    const Type* visitGreaterEquals(GreaterEqualsAST* n) override { return binary(n, TypeOp::Order); }
    const Type* visitLessEquals(LessEqualsAST* n) override { return binary(n, TypeOp::Order); }

    // Both operands are visited before either is tested, so an error inside the right one is
    // raised ahead of a wrong type on the left. Basic types are compared by pointer, and nothing
    // is promoted here.
    const Type* logical(BinaryAST* node) {
        const Type* left = visit(node->left());
        const Type* right = visit(node->right());
        if (left != Type::boolean())
            throw VEXError(node->span, u"Περίμενα τον αριστερό τελεστέο να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο " +
                                           printType(left));
        if (right != Type::boolean())
            throw VEXError(node->span, u"Περίμενα τον δεξιό τελεστέο να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο " +
                                           printType(right));
        return Type::boolean();
    }
    const Type* visitAnd(AndAST* n) override { return logical(n); }
    const Type* visitOr(OrAST* n) override { return logical(n); }

    const Type* visitNot(NotAST* node) override {
        const Type* t = visit(node->target);
        if (t != Type::boolean())
            throw VEXError(node->span, u"Περίμενα τον τελεστέο να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο " + printType(t));
        return t;
    }
    const Type* unary(UnaryAST* node, TypeOp op) {
        const Type* t = visit(node->target);
        if (!typeOffers(t, op))
            throw VEXError(node->span, u"Δεν μπορώ να πραγματοποιήσω την πράξη με τελεστέο τύπου " + printType(t));
        return t;
    }
    const Type* visitUnaryPlus(UnaryPlusAST* n) override { return unary(n, TypeOp::UnaryPlus); }
    const Type* visitUnaryMinus(UnaryMinusAST* n) override { return unary(n, TypeOp::UnaryMinus); }

    // A plain name goes to typeOfName directly, because visitVariable would refuse a function's
    // own name as a target. Other targets, such as array elements, take the ordinary visit.
    const Type* visitAssignment(AssignmentAST* node) override {
        AST* target = node->left();
        const Type* left = target->kind == NodeKind::Variable ? typeOfName(static_cast<VariableAST*>(target), true)
                                                               : visit(target);
        const Type* right = visit(node->right());
        assertTypeEquality(node->span, left, right, false, true);
        return Type::voidType();
    }

    // Checks each argument against the function's main signature and its overloads, and returns
    // the result type of the signature that was accepted. Every signature must have at least as
    // many parameters as the call has arguments, since args[i] is read without a bound.
    const Type* visitFunctionCall(FunctionCallAST* node) override {
        Symbol* symbol = current_->resolve(node->name);
        // The symbol builder does not look into constants' expressions, so a built-in call folded
        // there can meet a name of the program that hides the function (a constant ΗΜ = ΗΜ(30)).
        if (symbol->kind == SymbolKind::Variable)
            throw VEXError(node->span, u"Δεν μπορώ να καλέσω την μεταβλητή '" + node->name + u"'");
        if (symbol->kind != SymbolKind::Function)
            throw VEXError(node->span, u"Δεν μπορώ να καλέσω το αναγνωριστικό '" + node->name + u"' τύπου " +
                                           symbolKindWord(symbol) + u" μέσα σε έκφραση");
        auto* f = static_cast<FunctionSymbol*>(symbol);
        // A function owned by the root scope is a built-in. Its arguments are compared with the
        // same flag that assignments use, whereas those of the program's own functions are not.
        const bool builtin = root_->own(node->name) == f;
        std::vector<const Signature*> signatures;
        Signature main{f->args, f->returnType};
        signatures.push_back(&main);
        for (const Signature& o : f->overloads) signatures.push_back(&o);
        // A call without arguments never enters the loop below and so keeps the main signature's
        // return type.
        const Signature* accepted = &main;
        for (size_t i = 0; i < node->args.size(); ++i) {
            // Visited once and outside the try: an error within the argument itself must reach the
            // user and not be taken for a signature that does not fit.
            const Type* t = visit(node->args[i]);
            const Signature* settled = nullptr;
            // The first fit wins, so the main signature comes before the overloads. A mismatch is
            // signalled by the exception, which is swallowed to move on to the next signature.
            for (const Signature* s : signatures) {
                try {
                    assertTypeEquality(node->args[i]->span, s->args[i]->type, t, false, builtin);
                    settled = s;
                    break;
                } catch (const VEXError&) {
                }
            }
            if (!settled) {
                // With no fit, the message lists the parameter type of every signature in the
                // order tried, joined by ή.
                std::u16string expected;
                for (const Signature* s : signatures) {
                    if (!expected.empty()) expected += u" ή ";
                    expected += printType(s->args[i]->type);
                }
                throw VEXError(node->args[i]->span, u"Περίμενα την παράμετρο '" + main.args[i]->name + u"' να είναι τύπου " +
                                                        expected + u", αλλά έλαβα μη συμβατό τύπο " + printType(t));
            }
            accepted = settled;
        }
        return accepted->returnType;
    }

    // Procedures have a single signature, so a mismatch is raised at once. The loop stops at the
    // shorter of the two lists and does not compare their lengths.
    const Type* visitProcedureCall(ProcedureCallAST* node) override {
        auto* p = static_cast<ProcedureSymbol*>(current_->resolve(node->name));
        for (size_t i = 0; i < p->args.size() && i < node->args.size(); ++i) {
            const std::u16string message = u"Περίμενα την παράμε '" + p->args[i]->name +
                                           u"' να είναι τύπου LEFT_TYPE, αλλά έλαβα μη συμβατό τύπο RIGHT_TYPE";
            assertTypeEquality(node->args[i]->span, p->args[i]->type, visit(node->args[i]), false, false, &message);
        }
        return Type::voidType();
    }

    // All four parts are typed before any is judged, so an error inside the step comes before a
    // complaint about the counter. The counter must be a VariableAST, as the cast below relies on
    // it.
    const Type* visitFor(ForAST* node) override {
        const Type* counter = visit(node->counter);
        const Type* start = visit(node->startValue);
        const Type* end = visit(node->endValue);
        const Type* step = visit(node->step);
        // Start and step must be storable in the counter: an integer counter takes only integers,
        // a real one takes both. The end value is merely compared, so any number will do: an
        // integer counter may run from 1 to 2.5 with step 1, but not with step 0.5.
        auto fits = [&](const Type* t) {
            return t && t->isNumeric() && (counter == Type::real() || t == Type::integer());
        };
        if (!counter || !counter->isNumeric())
            throw VEXError(node->counter->span, u"Ο μετρητής της ΓΙΑ πρέπει να είναι αριθμητικός.");
        if (!fits(start))
            throw VEXError(node->startValue->span, u"Η αρχική τιμή της ΓΙΑ δεν είναι συμβατή με τον τύπο του μετρητή.");
        if (!end || !end->isNumeric())
            throw VEXError(node->endValue->span, u"Η τελική τιμή της ΓΙΑ πρέπει να είναι αριθμητική.");
        if (!fits(step))
            throw VEXError(node->step->span, u"Το βήμα της ΓΙΑ δεν είναι συμβατό με τον τύπο του μετρητή.");
        // Normalised so that spellings differing only in case still count as the same counter.
        const std::u16string name = toUpperCaseNormalizedGreek(static_cast<VariableAST*>(node->counter)->name);
        if (activeCounters_.count(name))
            throw VEXError(node->counter->span, u"Δεν επιτρέπεται εμφωλευμένη ΓΙΑ με τον ίδιο μετρητή.");
        // The name stays in the set only while the body is visited. A nested loop on it is
        // refused, but a later loop beside this one may use it again.
        activeCounters_.insert(name);
        for (AST* s : node->statementList) visit(s);
        activeCounters_.erase(name);
        return Type::voidType();
    }

    void loopCondition(AST* condition) {
        const Type* t = visit(condition);
        if (t != Type::boolean())
            throw VEXError(condition->span,
                           u"Περίμενα τη συνθήκη επανάληψης να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο " + printType(t));
    }
    const Type* visitWhile(WhileAST* node) override {
        loopCondition(node->condition);
        for (AST* s : node->statementList) visit(s);
        return Type::voidType();
    }
    const Type* visitRepeat(RepeatAST* node) override {
        // The condition is checked ahead of the body, although it runs after it. When both hold an
        // error, the condition's is the one reported.
        loopCondition(node->condition);
        for (AST* s : node->statementList) visit(s);
        return Type::voidType();
    }

    const Type* visitIf(IfAST* node) override {
        const Type* t = visit(node->condition);
        // A branch is taken on ΑΛΗΘΗΣ only: any other kind of condition is a mistake.
        if (t != Type::boolean())
            throw VEXError(node->condition->span,
                           u"Περίμενα τη συνθήκη της ΑΝ να είναι τύπου Λογική, αλλά έλαβα μη συμβατό τύπο " + printType(t));
        for (AST* s : node->statementList) visit(s);
        // nextIf is null when no further condition follows; a chain is checked by recursion, one
        // link at a time.
        if (node->nextIf) visit(node->nextIf);
        for (AST* s : node->nextList) visit(s);
        return Type::voidType();
    }

    const Type* visitRead(ReadAST* node) override {
        // Tested before the arguments, so inside a function the ban is reported even when an
        // argument is wrong as well.
        if (throwOnIO_) throw VEXError(node->span, u"Απαγορεύεται εντολή Διάβασε μέσα σε συνάρτηση");
        for (AST* item : node->args) {
            const Type* t = visit(item);
            // Booleans are let through only for a read annotated as Data; an ordinary read of one
            // is refused.
            if (!canBeRead(t) && !(t == Type::boolean() && node->annotationKind == Annotation::Data))
                throw VEXError(item->span, u"Δεν μπορώ να διαβάσω μεταβλητή με τύπο " + printType(t));
        }
        return Type::voidType();
    }

    const Type* visitWrite(WriteAST* node) override {
        if (throwOnIO_) throw VEXError(node->span, u"Απαγορεύεται εντολή Γράψε μέσα σε συνάρτηση");
        for (AST* item : node->args) {
            const Type* t = visit(item);
            if (!canBeWritten(t)) throw VEXError(item->span, u"Δεν μπορώ να γράψω μεταβλητή με τύπο " + printType(t));
        }
        return Type::voidType();
    }

private:
    // Kept apart from current_ because built-in functions are recognised by being owned by this
    // scope.
    SymbolScope* root_;
    SymbolScope* current_;
    SyntaxTree& tree_;
    // True only while a function's declarations and statements are visited; visitRead and
    // visitWrite consult it.
    bool throwOnIO_ = false;
    std::unordered_set<std::u16string> activeCounters_;
};

}  // namespace

// The checker lives for this one call, so no scope, flag or counter left behind by an exception
// can reach the next check.
void checkTypes(ProgramAST* program, SymbolScope* root, SyntaxTree& tree) { TypeChecker(root, tree).visit(program); }

}  // namespace vex
