/*
 * Works out a type for each name of an algorithm from how it is used, then appends the
 * declarations to the program. Arrays are registered before plain variables, and passes over the
 * statements then push types between names until a pass changes nothing or a limit is reached.
 * Names that are read in may next be widened to real, which calls for a second round of passes
 * before declaring. The shared state is a pair of tables keyed by normalised name, whose types
 * only move from unknown to known or from integer to real.
 */
#include <unordered_map>
#include <unordered_set>

#include "pseudo/frontend.hpp"
#include "text/error.hpp"
#include "text/utf.hpp"

namespace vex {
namespace {

enum class T : uint8_t { Unknown, Integer, Real, String, Boolean };

// What is known so far about one name. The first node supplies the spelling and position for
// messages and for the declaration; dims is 0 for a plain variable and otherwise the number of
// indices.
struct Entry {
    AST* first = nullptr;  // the first name node (variables) or element access (arrays)
    T type = T::Unknown;
    size_t dims = 0;
};

// Infers the types of an algorithm's names from their use: literals, operators, loop counters,
// conditions and assignments pass types between names until nothing changes.
class Inference {
public:
    Inference(ProgramAST* program, SyntaxTree& tree) : program_(program), tree_(tree) {}

    // The order matters. registerVariables() leaves out names already known as arrays, and the
    // second propagate() spreads what widenInputs() changed. For a read of x followed by y ← x +
    // 1, the first round makes both Integer, widening makes x Real, and the second round makes y
    // Real.
    void run() {
        for (AST* s : program_->statementList) registerArrays(s);
        for (AST* s : program_->statementList) registerVariables(s, nullptr);
        propagate();
        widenInputs();
        propagate();
        declare();
    }

private:
    // Every table uses this form, so spellings that normalise alike share one entry.
    static std::u16string key(const std::u16string& name) { return toUpperCaseNormalizedGreek(name); }

    // ---------------------------------------------------------------- registration

    void registerArrays(AST* node) {
        if (node->kind == NodeKind::ArrayAccess) {
            auto* access = static_cast<ArrayAccessAST*>(node);
            const size_t dims = access->accessors.size();
            if (dims > 2) throw VEXError(access->span, u"Η Ψευδογλώσσα υποστηρίζει πίνακες έως δύο διαστάσεων.");
            const std::u16string k = key(access->array->name);
            auto it = arrays_.find(k);
            if (it == arrays_.end()) {
                // The first access fixes the number of indices: after A[1], an access A[1, 2] is
                // refused.
                arrays_.emplace(k, Entry{access, T::Unknown, dims});
                // Hash maps keep no useful order, so the order of first appearance is kept apart
                // for declare().
                arrayOrder_.push_back(k);
            } else if (it->second.dims != dims) {
                throw VEXError(access->span, u"Ο πίνακας " + access->array->name + u" έχει " +
                                                 u16(static_cast<long long>(it->second.dims)) + u" διαστάσεις.");
            }
        }
        // Descends into the indices too, so B is found in A[B[1]].
        for (AST* child : node->children) registerArrays(child);
    }

    void registerVariables(AST* node, AST* parent) {
        if (node->kind == NodeKind::ArrayAccess) {
            const std::u16string k = key(static_cast<ArrayAccessAST*>(node)->array->name);
            // Only the first parent is kept. For an element listed directly in a read it is the
            // Read node, which is what widenInputs() looks for.
            if (!firstUse_.count(k)) firstUse_.emplace(k, parent);
        }
        if (node->kind == NodeKind::Variable) {
            // The name inside an element access is not a use of a plain variable; the access
            // itself has already recorded the first use above.
            const bool arrayName = parent && parent->kind == NodeKind::ArrayAccess &&
                                   static_cast<ArrayAccessAST*>(parent)->array == node;
            const std::u16string k = key(static_cast<VariableAST*>(node)->name);
            if (!arrayName) {
                if (!firstUse_.count(k)) firstUse_.emplace(k, parent);
                // A bare use of an array's name gets no entry here, and variable() reports it when
                // a pass reaches it.
                if (!arrays_.count(k) && !vars_.count(k)) {
                    vars_.emplace(k, Entry{node, T::Unknown, 0});
                    varOrder_.push_back(k);
                }
            }
        }
        for (AST* child : node->children) registerVariables(child, node);
    }

    // ---------------------------------------------------------------- giving types

    void give(Entry& entry, T type, AST* at, const std::u16string& name) {
        // Unknown carries no evidence, so callers can hand on a result without testing it first.
        if (type == T::Unknown) return;
        if (entry.type == T::Unknown) {
            entry.type = type;
            changed_ = true;
        } else if (entry.type == T::Integer && type == T::Real) {
            // Widening goes one way. With x ← 1 and then x ← 2.5, x goes from Integer to Real; in
            // the opposite order it becomes Real at once and the integer is accepted without a
            // change.
            entry.type = T::Real;
            changed_ = true;
        } else if (entry.type != type && !(entry.type == T::Real && type == T::Integer)) {
            // What remains are true conflicts, such as a string given to a name already known as
            // Integer.
            throw VEXError(at->span, u"Ασυμβίβαστος τύπος για " + name + u".");
        }
    }

    Entry& variable(VariableAST* node) {
        const std::u16string k = key(node->name);
        // Stops a name used both with and without indices. Past this check the lookup relies on
        // registerVariables() having visited the node.
        if (arrays_.count(k))
            throw VEXError(node->span, u"Το " + node->name + u" χρησιμοποιείται και ως πίνακας και ως απλή μεταβλητή.");
        return vars_.at(k);
    }

    // Walks an expression and returns its type. The wanted type is given to a name or an element,
    // directly or under a sign; other expressions ignore it and return what they work out, so the
    // result can differ from the wish.
    T type(AST* node, T wanted) {
        switch (node->kind) {
            case NodeKind::ArrayAccess: {
                auto* access = static_cast<ArrayAccessAST*>(node);
                for (AST* index : access->accessors) type(index, T::Integer);
                Entry& entry = arrays_.at(key(access->array->name));
                give(entry, wanted, node, access->array->name);
                // Returns the type on record, not the one asked for: a name already Real stays
                // Real when Integer is wanted.
                return entry.type;
            }
            case NodeKind::Variable: {
                auto* v = static_cast<VariableAST*>(node);
                Entry& entry = variable(v);
                give(entry, wanted, node, v->name);
                return entry.type;
            }
            case NodeKind::IntegerConstant: return T::Integer;
            case NodeKind::RealConstant: return T::Real;
            case NodeKind::StringConstant: return T::String;
            case NodeKind::TrueConstant:
            case NodeKind::FalseConstant: return T::Boolean;
            case NodeKind::FunctionCall: {
                auto* call = static_cast<FunctionCallAST*>(node);
                const std::u16string k = key(call->name);
                const bool integerArgs = k == u"Τ_Α";
                // Τ_Α asks for Integer arguments and the other functions for Real, so an Integer
                // variable passed directly to one of those is widened to Real.
                for (AST* a : call->args) type(a, integerArgs ? T::Integer : T::Real);
                return (k == u"Α_Μ" || k == u"Τ_Α") ? T::Integer : T::Real;
            }
            case NodeKind::And:
            case NodeKind::Or:
            case NodeKind::Not:
                for (AST* child : node->children) type(child, T::Boolean);
                return T::Boolean;
            case NodeKind::Equals:
            case NodeKind::NotEquals:
            case NodeKind::GreaterThan:
            case NodeKind::LessThan:
            case NodeKind::GreaterEquals:
            case NodeKind::LessEquals: {
                auto* b = static_cast<BinaryAST*>(node);
                // Both sides are walked without a wish, then each passes its type to the other. In
                // x < 2.5 with x Unknown or Integer, x becomes Real.
                const T left = type(b->left(), T::Unknown);
                const T right = type(b->right(), T::Unknown);
                if (left != T::Unknown) want(b->right(), left);
                if (right != T::Unknown) want(b->left(), right);
                return T::Boolean;
            }
            case NodeKind::RealDivision: {
                auto* b = static_cast<BinaryAST*>(node);
                // The walk comes first because want() does not enter compound operands or indices.
                // After it, names on either side become Real, whatever the other operand is.
                type(b->left(), T::Unknown);
                type(b->right(), T::Unknown);
                want(b->left(), T::Real);
                want(b->right(), T::Real);
                return T::Real;
            }
            case NodeKind::Plus:
            case NodeKind::Minus:
            case NodeKind::Multiplication:
            case NodeKind::IntegerDivision:
            case NodeKind::Mod:
            case NodeKind::Exponentiation: {
                auto* b = static_cast<BinaryAST*>(node);
                const T left = type(b->left(), T::Unknown);
                const T right = type(b->right(), T::Unknown);
                // Two Unknown operands count as Integer, a guess that a later pass can still
                // widen. In x + y with nothing known both become Integer; in x + 1.5, x becomes
                // Real.
                const T result = (left == T::Real || right == T::Real) ? T::Real : T::Integer;
                want(b->left(), result);
                want(b->right(), result);
                return result;
            }
            case NodeKind::UnaryPlus:
            case NodeKind::UnaryMinus: return type(static_cast<UnaryAST*>(node)->target, wanted);
            default: return T::Unknown;
        }
    }

    // Gives a type to an expression already walked: it reaches names and element accesses (also
    // under a sign); a compound expression keeps the type it worked out itself. Walking the
    // operands again instead would cost time exponential in the depth of the expression.
    void want(AST* node, T wanted) {
        switch (node->kind) {
            case NodeKind::Variable: {
                auto* v = static_cast<VariableAST*>(node);
                give(variable(v), wanted, node, v->name);
                return;
            }
            case NodeKind::ArrayAccess: {
                auto* access = static_cast<ArrayAccessAST*>(node);
                // The indices are not visited again, since type() handled them when it walked this
                // access.
                give(arrays_.at(key(access->array->name)), wanted, node, access->array->name);
                return;
            }
            case NodeKind::UnaryPlus:
            case NodeKind::UnaryMinus: want(static_cast<UnaryAST*>(node)->target, wanted); return;
            default: return;
        }
    }

    // One pass of the statement rules over the algorithm, parents before children.
    void statement(AST* node) {
        switch (node->kind) {
            case NodeKind::Assignment: {
                auto* a = static_cast<AssignmentAST*>(node);
                // The value is typed before the target so that its type can flow to the left.
                const T right = type(a->right(), T::Unknown);
                T target;
                if (a->left()->kind == NodeKind::Variable) {
                    auto* v = static_cast<VariableAST*>(a->left());
                    Entry& entry = variable(v);
                    give(entry, right, v, v->name);
                    target = entry.type;
                } else {
                    auto* access = static_cast<ArrayAccessAST*>(a->left());
                    Entry& entry = arrays_.at(key(access->array->name));
                    give(entry, right, access, access->array->name);
                    target = entry.type;
                }
                // The type also flows back. In x ← y with x Real, y becomes Real too, even if it
                // was Unknown or Integer before.
                if (target != T::Unknown) want(a->right(), target);
                return;
            }
            case NodeKind::Read:
                for (AST* item : static_cast<ReadAST*>(node)->args) {
                    // A read says nothing about the type of its targets, so only indices get one
                    // here. For a plain name the call is made just for its check against arrays.
                    if (item->kind == NodeKind::ArrayAccess)
                        for (AST* index : static_cast<ArrayAccessAST*>(item)->accessors) type(index, T::Integer);
                    else
                        variable(static_cast<VariableAST*>(item));
                }
                return;
            case NodeKind::Write:
                for (AST* item : static_cast<WriteAST*>(node)->args) type(item, T::Unknown);
                return;
            case NodeKind::For: {
                auto* f = static_cast<ForAST*>(node);
                type(f->counter, T::Integer);  // an element counter types its array (checking refuses it later)
                type(f->startValue, T::Integer);
                type(f->endValue, T::Integer);
                type(f->step, T::Integer);
                for (AST* s : f->statementList) statement(s);
                return;
            }
            case NodeKind::While:
                type(static_cast<WhileAST*>(node)->condition, T::Boolean);
                for (AST* s : static_cast<WhileAST*>(node)->statementList) statement(s);
                return;
            case NodeKind::Repeat:
                type(static_cast<RepeatAST*>(node)->condition, T::Boolean);
                for (AST* s : static_cast<RepeatAST*>(node)->statementList) statement(s);
                return;
            case NodeKind::If: {
                auto* branch = static_cast<IfAST*>(node);
                type(branch->condition, T::Boolean);
                for (AST* s : branch->statementList) statement(s);
                // Following branches are handled as nested ifs, and the null link ends the
                // recursion.
                if (branch->nextIf) statement(branch->nextIf);
                for (AST* s : branch->nextList) statement(s);
                return;
            }
            default: return;
        }
    }

    void propagate() {
        // One pass may carry a type across a single assignment only. For a ← b, b ← c, c ← 1, the
        // first pass types c, the second b, the third a, and the fourth finds no change and stops,
        // within the limit of 3 + 3 = 6.
        const size_t limit = vars_.size() + 3;
        for (size_t pass = 0; pass < limit; ++pass) {
            changed_ = false;
            for (AST* s : program_->statementList) statement(s);
            if (!changed_) break;
        }
    }

    // ---------------------------------------------------------------- input widening

    void collectReads(AST* node, std::vector<AST*>& targets) {
        // One walk gathers the read targets and the names that must not be widened: variables that
        // count a loop, and variables standing directly as an operand of integer division or
        // remainder.
        if (node->kind == NodeKind::Read)
            for (AST* item : static_cast<ReadAST*>(node)->args) targets.push_back(item);
        if (node->kind == NodeKind::For && static_cast<ForAST*>(node)->counter->kind == NodeKind::Variable)
            integerRequired_.insert(key(static_cast<VariableAST*>(static_cast<ForAST*>(node)->counter)->name));
        if (node->kind == NodeKind::IntegerDivision || node->kind == NodeKind::Mod) {
            auto* b = static_cast<BinaryAST*>(node);
            for (AST* operand : {b->left(), b->right()})
                if (operand->kind == NodeKind::Variable)
                    integerRequired_.insert(key(static_cast<VariableAST*>(operand)->name));
        }
        for (AST* child : node->children) collectReads(child, targets);
    }

    // Settles read targets after the first round, when the algorithm's own evidence has been used
    // up. A target met a second time is already Real and passes through unchanged.
    void widenInputs() {
        std::vector<AST*> targets;
        for (AST* s : program_->statementList) collectReads(s, targets);
        for (AST* item : targets) {
            const bool element = item->kind == NodeKind::ArrayAccess;
            VariableAST* name = element ? static_cast<ArrayAccessAST*>(item)->array : static_cast<VariableAST*>(item);
            const std::u16string k = key(name->name);
            Entry& entry = element ? arrays_.at(k) : variable(name);
            AST* first = firstUse_.count(k) ? firstUse_.at(k) : nullptr;
            // A name assigned or otherwise used before its first read keeps Integer. Names in the
            // data section qualify, because that section is a read placed before the body.
            const bool readFirst = first && first->kind == NodeKind::Read;
            if (entry.type == T::Unknown) {
                // Records names that got their type only from being read, before give() replaces
                // the Unknown that identifies them.
                program_->autoReadVariables.insert(k);
                give(entry, T::Real, item, name->name);
            } else if (entry.type == T::Integer && readFirst && !integerRequired_.count(k)) {
                // An Integer here may rest on no more than a literal beside the name, as in x * 2,
                // and the value entered could have a fraction.
                give(entry, T::Real, item, name->name);
            }
        }
    }

    // ---------------------------------------------------------------- declarations

    TypeAST* typeNode(T t) {
        switch (t) {
            case T::Integer: return tree_.make<IntegerAST>();
            case T::Real: return tree_.make<RealAST>();
            case T::String: return tree_.make<StringAST>();
            // Stands for Boolean: declare() throws on an Unknown type before it calls this.
            default: return tree_.make<BooleanAST>();
        }
    }

    void append(AST* declaration) {
        // The program node was built with an empty declaration list, so a declaration has to be
        // added both there and among the children to be seen by either route.
        program_->declarations.push_back(declaration);
        program_->addChild(declaration);
    }

    void declare() {
        for (const std::u16string& k : arrayOrder_) {
            Entry& entry = arrays_.at(k);
            auto* access = static_cast<ArrayAccessAST*>(entry.first);
            // An array reaches this point untyped when nothing gave its elements a type, for
            // example when one is only written out.
            if (entry.type == T::Unknown)
                throw VEXError(access->span, u"Ο δείκτης του πίνακα «" + access->array->name +
                                                 u"» είναι εκτός ορίων: δεν έχει αρχικοποιηθεί κανένα στοιχείο.");
            std::vector<AST*> dims;
            // The algorithm states no array sizes, so each dimension gets the same fixed bound; a
            // two-index array gets two of them.
            for (size_t i = 0; i < entry.dims; ++i) dims.push_back(tree_.make<IntegerConstantAST>(2147483647.0));
            auto* array = tree_.make<ArrayAST>(std::move(dims), typeNode(entry.type), &tree_.types());
            auto* name = tree_.make<VariableAST>(access->array->name);
            // Declarations carry the position of the first use, as they have no text of their own.
            name->at(access->array->span);
            append(tree_.make<VariableDeclarationAST>(name, array)->at(access->array->span));
        }
        for (const std::u16string& k : varOrder_) {
            Entry& entry = vars_.at(k);
            auto* first = static_cast<VariableAST*>(entry.first);
            // Read targets were given a type earlier, so this catches names such as x in an
            // algorithm that only writes x.
            if (entry.type == T::Unknown)
                throw VEXError(first->span, u"Δεν προσδιορίζεται ο τύπος της μεταβλητής " + first->name + u".");
            auto* name = tree_.make<VariableAST>(first->name);
            name->at(first->span);
            append(tree_.make<VariableDeclarationAST>(name, typeNode(entry.type))->at(first->span));
        }
    }

    ProgramAST* program_;
    SyntaxTree& tree_;
    // No key is in both maps, because arrays are all registered before the first variable.
    std::unordered_map<std::u16string, Entry> vars_, arrays_;
    std::vector<std::u16string> varOrder_, arrayOrder_;
    std::unordered_map<std::u16string, AST*> firstUse_;  // the statement or node holding each name's first use
    // Filled by collectReads() and consulted by widenInputs(), so the whole tree must be collected
    // before the first target is widened.
    std::unordered_set<std::u16string> integerRequired_;
    // Set by give() and cleared at the start of each pass; it tells propagate() whether another
    // pass is worthwhile.
    bool changed_ = false;
};

}  // namespace

// The tables last for this one call, and the results stay in the program and the tree. Call it
// once per program, since a second call would append the declarations again.
void inferPseudoTypes(ProgramAST* program, SyntaxTree& tree) { Inference(program, tree).run(); }

}  // namespace vex
