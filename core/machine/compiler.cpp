/*
 * Translates a checked tree into a CompiledProgram: a list of instructions plus side tables they
 * refer to by index. compile gives the globals their slots, reserves an entry for each subprogram,
 * emits the main program up to Halt and then the subprogram bodies. The visit methods append code
 * as they walk; a jump to a place ahead is emitted first and patched once that place is reached.
 * They depend on scope_, sub_ and line_ matching the code being compiled. compileProgram finally
 * completes calls and function returns with figures known only when all bodies are done.
 */
#include <algorithm>
#include <unordered_map>

#include "ast/visitor.hpp"
#include "machine/program.hpp"
#include "semantic/analysis.hpp"
#include "text/folding.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

std::vector<int64_t> dimsOf(const Type* type) {
    std::vector<int64_t> dims;
    for (double d : type->dims) dims.push_back(static_cast<int64_t>(d));
    return dims;
}

// What a READ into a value of this scalar type (an array's component) converts its text to.
ReadTarget readTarget(const Type* t) {
    // Types are compared by address, so a scalar type must be the shared object that
    // Type::integer() and its siblings return. Whatever matches none of the three is taken as
    // Boolean, which is why callers pass an array's component and not the array.
    return t == Type::integer() ? ReadTarget::Integer
           : t == Type::real()  ? ReadTarget::Real
           : t == Type::string() ? ReadTarget::String
                                 : ReadTarget::Boolean;
}

// Only a count of exactly 1 takes the singular wording; 0 takes the plural.
std::u16string indexCountMessage(size_t dims, size_t given) {
    return u"Ο πίνακας είναι " + u16(static_cast<long long>(dims)) + u"-διάστατος αλλά " +
           (given == 1 ? std::u16string(u"δόθηκε 1 δείκτης")
                       : u"δόθηκαν " + u16(static_cast<long long>(given)) + u" δείκτες");
}

// Turns a checked tree into the machine's instruction stream. Expressions leave one value on
// the stack; statements leave none. Pause instructions stand exactly at the pause points.
class Compiler final : public ASTVisitor<void> {
public:
    Compiler(CheckedProgram& program, CompiledProgram& out, std::u16string_view source)
        : program_(program), out_(out), source_(source) {
        // Offset of each line's first character, used to turn a line and column into a place in
        // the source. For "α\nβ" the list is 0, 2.
        lineStarts_.push_back(0);
        for (size_t i = 0; i < source_.size(); ++i)
            if (source_[i] == u'\n') lineStarts_.push_back(i + 1);
    }

    void compile(int headerLine) {
        ProgramAST* root = program_.tree.root;
        programScope_ = program_.analysis.programScope();
        scope_ = programScope_;
        out_.programName = root->name;

        // Globals: the program's variables, in declaration order.
        placeVariables(programScope_, false, out_.globals, out_.globalArrays, out_.programRows);

        // All entries are made before any code is compiled. A call can then name a subprogram
        // declared further down, and the vector no longer grows, so the pointer kept in sub_ stays
        // valid.
        for (AST* d : root->declarations)
            if (d->kind == NodeKind::ProcedureDeclaration || d->kind == NodeKind::FunctionDeclaration) {
                subIndex_[d] = static_cast<int32_t>(out_.subprograms.size());
                out_.subprograms.emplace_back();
            }

        // Emitted directly and not through pause, so line_ stays -1 and this instruction belongs
        // to no statement. A negative header line leaves the pause out.
        if (headerLine >= 0) emit({Op::Pause, kHeaderPause, headerLine});
        for (AST* s : root->statementList) visit(s);
        pause(root->closingLine);
        // Subprogram bodies follow in the same instruction list; without Halt the main program
        // would run on into the first of them.
        emit({Op::Halt});

        for (AST* d : root->declarations)
            if (d->kind == NodeKind::ProcedureDeclaration || d->kind == NodeKind::FunctionDeclaration) visit(d);
    }

private:
    int32_t pc() const { return static_cast<int32_t>(out_.code.size()); }
    // Adds one trace point per instruction, so the returned index serves both lists. Code must be
    // appended only here, or the two fall out of step. Callers keep the index to patch a jump or
    // attach a condition.
    int32_t emit(Instr i) {
        out_.code.push_back(i);
        out_.tracePoints.push_back({line_, -1});
        return pc() - 1;
    }
    // A pause point also starts the statement that the following instructions belong to.
    void pause(int32_t line) {
        // A negative line means the node has no place in the source. No pause is made, and line_
        // keeps the preceding statement's line for the code that follows.
        if (line < 0) return;
        line_ = line;
        emit({Op::Pause, 0, line});
    }

    // An expression's whole extent: its operators' and operands' spans together.
    static void extent(const AST* node, Span& whole) {
        const Span& s = node->span;
        // A node without a position adds nothing itself, but its children are still visited, since
        // they may have one.
        if (s.start.line >= 0 && s.end.line >= 0) {
            auto before = [](const Point& a, const Point& b) {
                return a.line < b.line || (a.line == b.line && a.column < b.column);
            };
            // A negative line in `whole` means that nothing has been taken in yet, so the first
            // usable span is copied as it is.
            if (whole.start.line < 0 || before(s.start, whole.start)) whole.start = s.start;
            if (whole.end.line < 0 || before(whole.end, s.end)) whole.end = s.end;
        }
        for (const AST* child : node->children) extent(child, whole);
    }
    std::u16string textOf(const AST* expression) const {
        Span whole;
        extent(expression, whole);
        return textOf(whole, true);
    }

    // The source text of a construct as written, its lines joined by a blank. With `balance`,
    // the parentheses around an operand at either end, which no node's span holds, are taken in.
    std::u16string textOf(const Span& span, bool balance = false) const {
        // A span that does not fit the source gives an empty text, which conditionText and
        // caseText treat as having no text to show.
        if (span.start.line < 0 || span.end.line < span.start.line ||
            static_cast<size_t>(span.end.line) >= lineStarts_.size())
            return {};
        size_t from = lineStarts_[static_cast<size_t>(span.start.line)] + static_cast<size_t>(span.start.column);
        size_t to = lineStarts_[static_cast<size_t>(span.end.line)] + static_cast<size_t>(span.end.column);
        if (from >= to || to > source_.size()) return {};
        // Each turn counts the parentheses between `from` and `to` and widens the range by at most
        // one. A `)` without its opener pulls the start left; otherwise an unclosed `(` pushes the
        // end right. For `(α + β) * γ` the spans cover `α + β) * γ`: the lowest depth is -1, the
        // start moves onto the `(`, and the next turn finds a balance and stops.
        while (balance) {
            long depth = 0, lowest = 0;
            // Parentheses inside a string literal do not count, so `α = ')'` is already balanced.
            char16_t quote = 0;
            for (size_t i = from; i < to; ++i) {
                const char16_t c = source_[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == u'\'' || c == u'"') {
                    quote = c;
                } else if (c == u'(') {
                    ++depth;
                } else if (c == u')') {
                    lowest = std::min(lowest, --depth);
                }
            }
            auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; };
            size_t at = lowest < 0 ? from : to;
            if (lowest < 0) {
                while (at > 0 && blank(source_[at - 1])) --at;
                // When the nearest character that is not blank is no parenthesis, the range is
                // left as it stands; going on would repeat the same count for ever.
                if (at == 0 || source_[at - 1] != u'(') break;
                from = at - 1;
            } else if (depth > 0) {
                while (at < source_.size() && blank(source_[at])) ++at;
                if (at == source_.size() || source_[at] != u')') break;
                to = at + 1;
            } else {
                break;
            }
        }
        std::u16string text;
        bool blank = false;
        for (char16_t c : source_.substr(from, to - from)) {
            if (c == u'\n' || c == u'\r' || c == u'\t' || c == u' ') {
                // A blank is only noted here and written when another character follows, so runs
                // shrink to one and none is left at either end. `α  >` continued on the next line
                // by `5` becomes `α > 5`.
                blank = !text.empty();
                continue;
            }
            if (blank) text.push_back(u' ');
            blank = false;
            text.push_back(c);
        }
        return text;
    }
    // Gives the test at `at` the text of its condition, when it has one.
    void conditionText(int32_t at, std::u16string text) {
        // The trace point then stays as emit made it.
        if (text.empty()) return;
        out_.tracePoints[static_cast<size_t>(at)].condition = static_cast<int32_t>(out_.conditionTexts.size());
        out_.conditionTexts.push_back(std::move(text));
    }
    // A case of ΕΠΙΛΕΞΕ reads as the comparison it makes: «χ = 3, 5», «χ < 0».
    std::u16string caseText(IfAST* branch) const {
        std::u16string selector = textOf(branch->selector), items = textOf(branch->caseText);
        if (selector.empty() || items.empty()) return {};
        // The first character decides. Items that open with a comparison sign, typed in ASCII or
        // as a mathematical symbol, already carry their operator; others are values to be
        // equalled.
        const bool comparison = items[0] == u'<' || items[0] == u'>' || items[0] == u'=' || items[0] == u'≠' ||
                                items[0] == u'≤' || items[0] == u'≥';
        return selector + (comparison ? u" " : u" = ") + items;
    }
    void pauseAt(AST* node) { pause(node->span.start.line); }
    // Appends without looking for an equal value, so the same literal used twice has two entries.
    // Entries are never removed, which keeps earlier indices valid.
    int32_t constant(Value v) {
        out_.constants.push_back(std::move(v));
        return static_cast<int32_t>(out_.constants.size() - 1);
    }
    // Operators pass an empty name and variable operands their own, so an entry tells which kind
    // of place it stands for.
    int32_t site(std::u16string name, const Span& span) {
        out_.sites.push_back({std::move(name), span});
        return static_cast<int32_t>(out_.sites.size() - 1);
    }
    int32_t error(std::u16string message, const Span& span) {
        out_.errors.push_back({std::move(message), span});
        return static_cast<int32_t>(out_.errors.size() - 1);
    }
    // Takes a hidden slot after those already given out, in the subprogram's frame or among the
    // globals. placeVariables must therefore have run for the current scope.
    int32_t newTemp() {
        if (sub_) return sub_->locals++;
        return out_.globals++;
    }
    bool tempsLocal() const { return sub_ != nullptr; }

    // The storage of a variable as seen from the current scope.
    SlotRef refOf(VariableSymbol* v) { return slots_.at(v); }

    // Null when the name resolves to something other than a variable. The callers use the result
    // without a test, relying on the tree having been checked.
    VariableSymbol* variableSymbol(const std::u16string& name) {
        Symbol* s = scope_->resolve(name);
        return s && s->kind == SymbolKind::Variable ? static_cast<VariableSymbol*>(s) : nullptr;
    }

    // One record is made per access, not per array, because it holds the spans of this access and
    // its indices.
    int32_t arrayInfo(ArrayAccessAST* node, VariableSymbol* symbol) {
        ArrayInfo info;
        info.ref = refOf(symbol);
        info.name = node->array->name;
        info.dims = dimsOf(symbol->type);
        info.realComponent = symbol->type->component == Type::real();
        info.access = node->span;
        for (AST* i : node->accessors) info.indexSpans.push_back(i->span);
        info.rank = static_cast<int32_t>(info.dims.size());
        // The first two sizes are also kept as doubles, with 0 for a missing dimension: a 3 by 4
        // array gives rank 2, sizes 3 and 4; a single dimension of 3 gives 3 and 0.
        info.size0 = info.dims.empty() ? 0 : static_cast<double>(info.dims[0]);
        info.size1 = info.dims.size() < 2 ? 0 : static_cast<double>(info.dims[1]);
        out_.arrays.push_back(std::move(info));
        return static_cast<int32_t>(out_.arrays.size() - 1);
    }

    // Evaluates the indices of an element access, or raises the index-count error when their
    // number does not match the array's. Returns the array info, or -1 after the error.
    // With `carry`, a single index that is a literal, a constant or a variable travels with the
    // element instruction instead of being pushed.
    int32_t indices(ArrayAccessAST* node, Instr* carry = nullptr) {
        VariableSymbol* symbol = variableSymbol(node->array->name);
        size_t dims = symbol->type->dims.size();
        if (dims != node->accessors.size()) {
            // The mismatch becomes an instruction, so the error appears only if a run reaches this
            // access. The indices themselves are not compiled, and the caller must emit no element
            // instruction after a -1.
            emit({Op::Raise, 0, error(indexCountMessage(dims, node->accessors.size()), node->span)});
            return -1;
        }
        // carriedOperand writes the index into `carry` when it accepts it, and then nothing is
        // pushed. In the other cases the indices go on the stack from first to last.
        if (!(carry && dims == 1 && carriedOperand(node->accessors[0], *carry)))
            for (AST* i : node->accessors) visit(i);
        return arrayInfo(node, symbol);
    }

    // ------------------------------------------------------------ declarations

    // Gives every variable of `scope` a slot, in declaration order, and lists the scope's rows
    // for the variables panel (constants with their values).
    void placeVariables(SymbolScope* scope, bool local, int32_t& slots, std::vector<ArrayInit>& arrays,
                        std::vector<SnapshotSlot>& rows) {
        scope->symbols().forEach([&](const std::u16string&, Symbol* const& s) {
            if (s->kind != SymbolKind::Variable) return;
            auto* v = static_cast<VariableSymbol*>(s);
            SnapshotSlot row;
            row.name = v->name;
            // An array is described by the type of its components, the same rule visitRead
            // applies.
            row.type = readTarget(v->isArray() ? v->type->component : v->type);
            // autoReadVariables is looked up by the folded name, so case and accents in the
            // declaration make no difference.
            std::u16string folded = toUpperCaseNormalizedGreek(v->name);
            if (program_.tree.root->autoReadVariables.count(folded)) row.autoRead = std::move(folded);
            // A constant gets a row but no slot: its value is known now, and uses of it carry the
            // value itself.
            if (v->isConstant) {
                row.constant = true;
                row.value = *scope->resolveValueThisScopeOnly(v->name);
            } else {
                // `slots` refers to the counter of the globals or of the subprogram's locals, so
                // numbering continues there. An array also takes a single slot, and its dimensions
                // go into `arrays`.
                SlotRef ref{local, slots++};
                slots_[v] = ref;
                row.ref = ref;
                row.array = v->isArray();
                if (v->isArray()) arrays.push_back({ref.slot, dimsOf(v->type)});
            }
            rows.push_back(std::move(row));
        });
    }


    template <class Decl>
    void subprogram(Decl* node, bool function) {
        // The entry was reserved by compile, so this number already agrees with calls compiled
        // earlier.
        const int32_t index = subIndex_.at(node);
        Subprogram& sub = out_.subprograms[index];
        sub.name = node->name->name;
        sub.function = function;
        SymbolScope* previousScope = scope_;
        // scope_ and sub_ are switched together: names then resolve inside the subprogram, and
        // newTemp draws from its frame. Both are put back at the end.
        scope_ = programScope_->child(node->name->name);
        sub_ = &sub;

        placeVariables(scope_, true, sub.locals, sub.arrays, sub.rows);
        // Looked up in the program's scope and not in the subprogram's, where a parameter or local
        // may have the same name.
        auto* symbol = static_cast<Symbol*>(programScope_->own(node->name->name));
        const std::vector<VariableSymbol*>& params =
            function ? static_cast<FunctionSymbol*>(symbol)->args : static_cast<ProcedureSymbol*>(symbol)->args;
        // Slots follow the order of the scope's declarations, while arguments come in the order of
        // the parameter list. `params` records the slot for each argument position.
        for (VariableSymbol* p : params) {
            sub.params.push_back(slots_.at(p).slot);
            sub.paramReal.push_back(p->type == Type::real());
        }
        if (function) {
            // The result has a slot of its own after the variables, so it cannot collide with a
            // parameter or local named like the function.
            sub.resultSlot = sub.locals++;
            sub.resultReal = static_cast<FunctionSymbol*>(symbol)->returnType == Type::real();
        }

        // The entry is taken before the pause on the header, so that pause comes first and the
        // parameters are bound after it.
        sub.entry = pc();
        pauseAt(node);
        emit({Op::BindParams, 0, index});
        for (AST* s : node->statementList) visit(s);
        pause(node->closingLine);
        // This is the only return emitted for a subprogram; its code always leaves through the
        // end.
        emit({function ? Op::ReturnFunc : Op::ReturnProc, 0, index});

        sub_ = nullptr;
        scope_ = previousScope;
    }
    void visitProcedureDeclaration(ProcedureDeclarationAST* n) override { subprogram(n, false); }
    void visitFunctionDeclaration(FunctionDeclarationAST* n) override { subprogram(n, true); }

    // These nodes produce no code here: compile handles the program node itself, and
    // placeVariables reads the declarations from the scope. The bodies exist because the base
    // class leaves each operation pure virtual.
    void visitProgram(ProgramAST*) override {}
    void visitConstantDeclaration(ConstantDeclarationAST*) override {}
    void visitVariableDeclaration(VariableDeclarationAST*) override {}
    void visitInteger(IntegerAST*) override {}
    void visitReal(RealAST*) override {}
    void visitString(StringAST*) override {}
    void visitBoolean(BooleanAST*) override {}
    void visitArray(ArrayAST*) override {}
    void visitEmpty(EmptyAST*) override {}

    // ------------------------------------------------------------ expressions

    void visitIntegerConstant(IntegerConstantAST* n) override { emit({Op::Const, 0, constant(n->value)}); }
    void visitRealConstant(RealConstantAST* n) override { emit({Op::Const, 0, constant(n->value)}); }
    void visitStringConstant(StringConstantAST* n) override { emit({Op::Const, 0, constant(n->value)}); }
    void visitTrueConstant(TrueConstantAST*) override { emit({Op::Const, 0, constant(Value::boolean(true))}); }
    void visitFalseConstant(FalseConstantAST*) override { emit({Op::Const, 0, constant(Value::boolean(false))}); }

    void visitVariable(VariableAST* node) override {
        VariableSymbol* v = variableSymbol(node->name);
        // Constants have no slot and refOf would throw for them, so the value is emitted instead.
        // It is asked of the scope that declares the name, which inside a subprogram need not be
        // the current one.
        if (v->isConstant) {
            SymbolScope* declaring = scope_->findScope(node->name);
            emit({Op::Const, 0, constant(*declaring->resolveValueThisScopeOnly(node->name))});
            return;
        }
        SlotRef ref = refOf(v);
        emit({ref.local ? Op::LoadL : Op::LoadG, 0, ref.slot, site(node->name, node->span)});
    }

    void visitArrayAccess(ArrayAccessAST* node) override {
        Instr load{Op::ArrLoad};
        load.a = indices(node, &load);
        // After a -1 the Raise instruction already stands in place of the load.
        if (load.a >= 0) emit(load);
    }

    void unary(UnaryAST* node, Op op) {
        visit(node->target);
        emit({op, 0, site(u"", node->span)});
    }
    void visitUnaryPlus(UnaryPlusAST* n) override { unary(n, Op::Pos); }
    void visitUnaryMinus(UnaryMinusAST* n) override { unary(n, Op::Neg); }
    void visitNot(NotAST* n) override { unary(n, Op::Not); }

    // Compiles the left operand onto the stack, then either carries the right one in the
    // instruction or pushes it too. `α + 2` becomes a load of α and an Add holding 2, whereas in
    // `α + β * 2` the product is pushed before the Add.
    void binary(BinaryAST* node, Op op) {
        visit(node->left());
        Instr in{op, 0, site(u"", node->span)};
        // And and Or take both operands from the stack. No jump is emitted around the right one,
        // so both sides are evaluated whatever the left gives.
        if (op != Op::And && op != Op::Or && carriedOperand(node->right(), in)) {
            emit(in);
            return;
        }
        visit(node->right());
        emit(in);
    }

    // A literal, a constant or a variable as right operand travels with the operation.
    bool carriedOperand(AST* operand, Instr& in) {
        // `in` is changed only when the answer is true. On false the caller pushes the operand and
        // emits the instruction unmarked.
        switch (operand->kind) {
            case NodeKind::IntegerConstant:
            case NodeKind::RealConstant:
            case NodeKind::StringConstant:
            case NodeKind::TrueConstant:
            case NodeKind::FalseConstant:
                in.flag = kConstant;
                in.b = constant(static_cast<ConstantAST*>(operand)->value);
                return true;
            case NodeKind::Variable: {
                auto* name = static_cast<VariableAST*>(operand);
                VariableSymbol* v = variableSymbol(name->name);
                if (v->isConstant) {
                    in.flag = kConstant;
                    in.b = constant(*scope_->findScope(name->name)->resolveValueThisScopeOnly(name->name));
                    return true;
                }
                SlotRef ref = refOf(v);
                in.flag = ref.local ? kLocal : kGlobal;
                in.b = ref.slot;
                // Field `d` holds the operand's own name and place, since in a binary operation
                // `a` already holds the operator's.
                in.d = site(name->name, name->span);
                return true;
            }
            default:
                return false;
        }
    }
    void visitPlus(PlusAST* n) override { binary(n, Op::Add); }
    void visitMinus(MinusAST* n) override { binary(n, Op::Sub); }
    void visitMultiplication(MultiplicationAST* n) override { binary(n, Op::Mul); }
    void visitRealDivision(RealDivisionAST* n) override { binary(n, Op::Div); }
    void visitIntegerDivision(IntegerDivisionAST* n) override { binary(n, Op::IDiv); }
    void visitMod(ModAST* n) override { binary(n, Op::Mod); }
    void visitExponentiation(ExponentiationAST* n) override { binary(n, Op::Pow); }
    void visitEquals(EqualsAST* n) override { binary(n, Op::Eq); }
    void visitNotEquals(NotEqualsAST* n) override { binary(n, Op::Ne); }
    void visitGreaterThan(GreaterThanAST* n) override { binary(n, Op::Gt); }
    void visitLessThan(LessThanAST* n) override { binary(n, Op::Lt); }
    void visitGreaterEquals(GreaterEqualsAST* n) override { binary(n, Op::Ge); }
    void visitLessEquals(LessEqualsAST* n) override { binary(n, Op::Le); }
    void visitAnd(AndAST* n) override { binary(n, Op::And); }
    void visitOr(OrAST* n) override { binary(n, Op::Or); }

    void visitFunctionCall(FunctionCallAST* node) override {
        for (AST* a : node->args) visit(a);
        auto* f = static_cast<FunctionSymbol*>(scope_->resolve(node->name));
        if (f->builtin >= 0) {
            // With no arguments there is no first argument to point at, so the whole call stands
            // in.
            const Span& first = node->args.empty() ? node->span : node->args[0]->span;
            emit({Op::CallBuiltin, 0, f->builtin, static_cast<int32_t>(node->args.size()), site(u"", first)});
            return;
        }
        out_.calls.push_back({node->name, node->span});
        // Only the subprogram's number is known for certain here, as its body may not be compiled
        // yet; compileProgram adds the entry and frame size.
        emit({Op::CallFunc, 0, subIndex_.at(f->declaration), static_cast<int32_t>(out_.calls.size() - 1)});
    }

    // ------------------------------------------------------------ statements

    void store(VariableSymbol* v) {
        // The widening flag depends on the variable's declared type, not on the expression being
        // stored.
        SlotRef ref = refOf(v);
        emit({ref.local ? Op::StoreL : Op::StoreG, (v->type == Type::real() ? kWiden : uint8_t{0}), ref.slot});
    }

    void visitAssignment(AssignmentAST* node) override {
        pauseAt(node);
        AST* target = node->left();
        if (target->kind == NodeKind::Variable) {
            auto* name = static_cast<VariableAST*>(target);
            Symbol* s = scope_->resolve(name->name);
            visit(node->right());
            // Inside a function its own name is its result, even where a parameter or a local
            // variable has that name.
            const bool ownName = sub_ && sub_->function &&
                                 toUpperCaseNormalizedGreek(name->name) == toUpperCaseNormalizedGreek(sub_->name);
            // Either way the value goes to the slot that ReturnFunc is given by compileProgram,
            // not to an ordinary variable.
            if (ownName || s->kind == SymbolKind::Function) {
                emit({Op::StoreL, sub_->resultReal ? kWiden : uint8_t{0}, sub_->resultSlot});
            } else {
                store(static_cast<VariableSymbol*>(s));
            }
            return;
        }
        // The value is compiled before the indices, so an error in the right side comes ahead of
        // one in an index. With a wrong number of indices the value is still evaluated before the
        // Raise.
        visit(node->right());
        Instr store{Op::ArrStore};
        store.a = indices(static_cast<ArrayAccessAST*>(target), &store);
        if (store.a >= 0) emit(store);
    }

    // Each branch is laid out as pause, condition, JumpFalse, statements and, where another part
    // follows, a Jump to the common end. Testing a later branch thus pauses at that branch's own
    // line.
    void visitIf(IfAST* first) override {
        std::vector<int32_t> toEnd;
        for (IfAST* branch = first; branch; branch = branch->nextIf) {
            pauseAt(branch);
            visit(branch->condition);
            int32_t skip = emit({Op::JumpFalse, 0, 0, 0, 0, branch->span.start.line});
            conditionText(skip, branch->selector ? caseText(branch) : textOf(branch->condition));
            // A block the front end made of one statement (Ψευδογλώσσα's swap) is one row.
            const bool oneStatement = branch->condition->span.start.line < 0;
            // Remembers where the statements begin, so the loop below can find the pauses they
            // emitted.
            const size_t from = out_.code.size();
            for (AST* s : branch->statementList) visit(s);
            if (oneStatement)
                for (size_t i = from; i < out_.code.size(); ++i)
                    if (out_.code[i].op == Op::Pause) out_.tracePoints[i].sameRow = true;
            // The last part needs no jump, as it runs straight into the end.
            if (branch->hasNext) toEnd.push_back(emit({Op::Jump}));
            // Set after the Jump has been emitted, so a failed test lands beyond it. With the
            // pause at 10, a one-instruction condition at 11, JumpFalse at 12, statements at 13
            // and 14 and the Jump at 15, the target is 16.
            out_.code[skip].a = pc();
            for (AST* s : branch->nextList) visit(s);
        }
        // The taken branches meet just before the closing pause, so it happens whichever branch
        // ran, or if none did.
        for (int32_t j : toEnd) out_.code[j].a = pc();
        pause(first->closingLine);
    }

    void visitWhile(WhileAST* node) override {
        // Taken before the pause, so the loop stops at its first line ahead of each test and not
        // only on entry.
        int32_t top = pc();
        pauseAt(node);
        visit(node->condition);
        int32_t exit = emit({Op::JumpFalse, 0, 0, 0, 0, node->span.start.line});
        conditionText(exit, textOf(node->condition));
        for (AST* s : node->statementList) visit(s);
        // The closing line gets two pauses: this one ends each pass before the jump back, and the
        // one after the patch is reached when the test fails, even if the body never ran.
        pause(node->closingLine);
        emit({Op::Jump, 0, top});
        out_.code[exit].a = pc();
        pause(node->closingLine);
    }

    void visitRepeat(RepeatAST* node) override {
        pauseAt(node);
        // Taken after the opening pause, so the first line is paused at once per execution of the
        // statement and not on each pass.
        int32_t top = pc();
        for (AST* s : node->statementList) visit(s);
        // The test stands at the foot of the loop, so its pause takes the condition's line and not
        // the statement's.
        int32_t line = node->condition->span.start.line;
        pause(line);
        visit(node->condition);
        // A false condition goes back to `top` and a true one falls through. The target is already
        // known, so nothing is patched.
        conditionText(emit({Op::JumpFalse, 0, top, 0, 0, line}), textOf(node->condition));
    }

    void visitFor(ForAST* node) override {
        auto* counter = variableSymbol(static_cast<VariableAST*>(node->counter)->name);
        SlotRef ref = refOf(counter);
        // The loop needs two hidden slots side by side, but its instructions carry only the first.
        // The second call must follow directly, with no other temporary taken between them.
        int32_t temps = newTemp();
        newTemp();
        // Start, end and step are evaluated once, ahead of the loop, and wait on the stack in this
        // order for ForInit. Changing a variable used in them does not move the limits during the
        // loop.
        visit(node->startValue);
        visit(node->endValue);
        visit(node->step);
        uint8_t flags = static_cast<uint8_t>((ref.local ? kCounterLocal : 0) | (tempsLocal() ? kTempsLocal : 0) |
                                             (counter->type == Type::real() ? kRealCounter : 0));
        // The counter's first value and each next one belong to the row of the loop's test.
        const int32_t line = node->span.start.line;
        // The loop's own pause comes later, so line_ still names an earlier statement and the
        // trace line is set by hand.
        out_.tracePoints[static_cast<size_t>(emit({Op::ForInit, flags, ref.slot, temps, site(u"", node->step->span)}))]
            .line = line;
        int32_t top = pc();
        pauseAt(node);
        int32_t test = emit({Op::ForTest, flags, ref.slot, temps, 0, line});
        const std::u16string counterName = static_cast<VariableAST*>(node->counter)->name, end = textOf(node->endValue);
        // Two texts are stored next to each other, such as `ι <= 10` and `ι >= 10`. The trace
        // point refers only to the first; the second is found by following it, so nothing may be
        // added between them.
        if (!end.empty()) {
            conditionText(test, counterName + u" <= " + end);
            out_.conditionTexts.push_back(counterName + u" >= " + end);
        }
        for (AST* s : node->statementList) visit(s);
        pause(node->closingLine);
        // Here line_ is the closing line, which would be the wrong row for the new counter value,
        // so it is replaced too.
        out_.tracePoints[static_cast<size_t>(emit({Op::ForIncr, flags, ref.slot, temps, top}))].line = line;
        // The exit lies just past ForIncr, where the closing pause for a finished loop stands.
        out_.code[test].c = pc();
        pause(node->closingLine);
    }

    void visitRead(ReadAST* node) override {
        pauseAt(node);
        if (node->args.empty()) {
            emit({Op::ReadEnter, 0, node->span.start.line});
            return;
        }
        const auto& autoRead = program_.tree.root->autoReadVariables;
        // One buffer serves all reads, so it must fit the longest: reads of 2 and 5 items give a
        // size of 5.
        out_.readBufferSize = std::max<int32_t>(out_.readBufferSize, static_cast<int32_t>(node->args.size()));
        std::vector<VariableSymbol*> symbols;
        // The first pass only reads values into the buffer, each at its item's position; nothing
        // is stored until all have been read.
        for (size_t i = 0; i < node->args.size(); ++i) {
            AST* item = node->args[i];
            VariableAST* name = item->kind == NodeKind::Variable ? static_cast<VariableAST*>(item)
                                                                 : static_cast<ArrayAccessAST*>(item)->array;
            VariableSymbol* v = variableSymbol(name->name);
            symbols.push_back(v);
            const Type* t = v->isArray() ? v->type->component : v->type;
            ReadInfo info;
            info.name = name->name;
            info.type = readTarget(t);
            std::u16string folded = toUpperCaseNormalizedGreek(name->name);
            if (autoRead.count(folded)) info.autoRead = folded;
            info.data = node->annotationKind == Annotation::Data;
            info.line = item->span.start.line;
            info.target = item->span;
            out_.reads.push_back(std::move(info));
            emit({Op::ReadValue, 0, static_cast<int32_t>(out_.reads.size() - 1), static_cast<int32_t>(i)});
        }
        // The second pass stores from left to right, compiling indices as it goes. For `ι, Α[ι]`
        // the new ι is stored before the index is evaluated, so the element is chosen by the value
        // just read.
        for (size_t i = 0; i < node->args.size(); ++i) {
            AST* item = node->args[i];
            VariableSymbol* v = symbols[i];
            if (item->kind == NodeKind::Variable) {
                SlotRef ref = refOf(v);
                emit({ref.local ? Op::ReadStoreL : Op::ReadStoreG, (v->type == Type::real() ? kWiden : uint8_t{0}), ref.slot,
                      static_cast<int32_t>(i)});
                continue;
            }
            auto* access = static_cast<ArrayAccessAST*>(item);
            // Called without `carry`, so the indices are always pushed; the instruction's second
            // operand holds the buffer position.
            int32_t info = indices(access);
            if (info >= 0) emit({Op::ReadStoreElem, 0, info, static_cast<int32_t>(i)});
        }
    }

    void visitWrite(WriteAST* node) override {
        pauseAt(node);
        WriteInfo info;
        info.results = node->annotationKind == Annotation::Results;
        for (AST* item : node->args) {
            visit(item);
            // An item that is not a plain variable adds an empty name, which keeps names and
            // values in step.
            if (info.results)
                info.names.push_back(item->kind == NodeKind::Variable ? static_cast<VariableAST*>(item)->name : u"");
        }
        out_.writes.push_back(std::move(info));
        emit({Op::Write, 0, static_cast<int32_t>(node->args.size()), static_cast<int32_t>(out_.writes.size() - 1)});
    }

    void visitProcedureCall(ProcedureCallAST* node) override {
        pauseAt(node);
        auto* p = static_cast<ProcedureSymbol*>(scope_->resolve(node->name));
        // Remembers where each argument's final value must go. If both pointers stay null, the
        // argument is an expression or a constant and nothing is copied back.
        struct Target {
            VariableSymbol* variable = nullptr;
            ArrayAccessAST* element = nullptr;
        };
        std::vector<Target> targets(node->args.size());
        for (size_t i = 0; i < node->args.size(); ++i) {
            AST* arg = node->args[i];
            if (arg->kind == NodeKind::Variable) {
                VariableSymbol* v = variableSymbol(static_cast<VariableAST*>(arg)->name);
                // A constant falls out of this branch to the plain visit below: it has no slot to
                // load from or copy back to.
                if (!v->isConstant) {
                    SlotRef ref = refOf(v);
                    emit({ref.local ? Op::LoadArgL : Op::LoadArgG, 0, ref.slot});
                    targets[i].variable = v;
                    continue;
                }
            } else if (arg->kind == NodeKind::ArrayAccess) {
                auto* access = static_cast<ArrayAccessAST*>(arg);
                int32_t info = indices(access);
                if (info >= 0) emit({Op::ArrLoadArg, 0, info});
                // The access itself is kept, not its index values, because the copy-back compiles
                // the indices again.
                targets[i].element = access;
                continue;
            }
            visit(arg);
        }
        out_.calls.push_back({node->name, node->span});
        emit({Op::CallProc, 0, subIndex_.at(p->declaration), static_cast<int32_t>(out_.calls.size() - 1)});
        // Copy-back, from the last parameter to the first, in the caller's scope.
        for (size_t i = node->args.size(); i-- > 0;) {
            if (targets[i].variable) {
                VariableSymbol* v = targets[i].variable;
                SlotRef ref = refOf(v);
                emit({ref.local ? Op::CopyBackL : Op::CopyBackG, (v->type == Type::real() ? kWiden : uint8_t{0}), ref.slot,
                      static_cast<int32_t>(i)});
            } else if (targets[i].element) {
                // The indices are evaluated anew after the call. With the arguments `Α[ι], ι` the
                // last one, ι, is copied back first, so the element written is the one its new
                // value selects.
                int32_t info = indices(targets[i].element);
                if (info >= 0) emit({Op::CopyBackElem, 0, info, static_cast<int32_t>(i)});
            }
        }
        emit({Op::EndCopyBack});
    }

    CheckedProgram& program_;
    CompiledProgram& out_;
    std::u16string_view source_;
    // Offsets into source_, one per line.
    std::vector<size_t> lineStarts_;
    int32_t line_ = -1;  // of the statement being compiled
    SymbolScope* programScope_ = nullptr;
    SymbolScope* scope_ = nullptr;
    // Null while the main program is compiled, otherwise the entry in out_.subprograms being
    // filled.
    Subprogram* sub_ = nullptr;
    // Keyed by symbol and not by name, so equal names in different subprograms keep separate
    // slots.
    std::unordered_map<const Symbol*, SlotRef> slots_;
    std::unordered_map<const AST*, int32_t> subIndex_;
};

}  // namespace

CompiledProgram compileProgram(CheckedProgram& program, std::u16string_view source) {
    CompiledProgram out;
    out.lines = program.tree.lineCount;
    Compiler(program, out, source).compile(program.tree.root->span.start.line);
    // A call carries its subprogram's entry, known once every subprogram is compiled, and a
    // function's return the slot of its result.
    for (Instr& in : out.code) {
        if (in.op == Op::CallFunc || in.op == Op::CallProc) {
            const Subprogram& sub = out.subprograms[static_cast<size_t>(in.a)];
            in.c = sub.entry;
            // The count is final only now: compiling a body adds the result slot and the
            // temporaries of its loops to the declared variables.
            in.e = sub.locals;
            if (!sub.arrays.empty()) in.flag |= kCallArrays;
        }
        if (in.op == Op::ReturnFunc) in.b = out.subprograms[static_cast<size_t>(in.a)].resultSlot;
    }
    return out;
}

}  // namespace vex
