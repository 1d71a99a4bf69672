/*
 * Builds the links of the syntax tree. Constructors store their parts in named members and add
 * most of them to children as well, so a pass can walk a node without knowing its type; array
 * dimension lengths and the names of procedures and functions stay out. addChild copies height
 * upwards at the moment a child is added, so trees have to be built from the leaves up.
 */
#include "ast/ast.hpp"

#include <algorithm>

#include "text/error.hpp"

namespace vex {

// The list macro writes one case per kind, so a kind added to VEX_NODE_KINDS gets its name here by
// itself; the last return serves values outside the enum.
const char* nodeKindName(NodeKind kind) {
    switch (kind) {
#define X(k) \
    case NodeKind::k: return #k "AST";
        VEX_NODE_KINDS(X)
#undef X
    }
    return "AST";
}

// Works by position in VEX_NODE_KINDS: Plus to Or must stay together with nothing else between
// them. Assignment is tested apart because it stands earlier in the list.
bool isBinaryKind(NodeKind k) { return k == NodeKind::Assignment || (k >= NodeKind::Plus && k <= NodeKind::Or); }
// Covers UnaryPlus, UnaryMinus and Not, which must stay neighbours in the list.
bool isUnaryKind(NodeKind k) { return k >= NodeKind::UnaryPlus && k <= NodeKind::Not; }

// child must not be null. A leaf has height 1, its parent 2, the next 3; a child that grows after
// being added does not raise its parent.
void AST::addChild(AST* child) {
    children.push_back(child);
    height = std::max(height, child->height + 1);
}

namespace {
void addAll(AST* node, const std::vector<AST*>& list) {
    for (AST* n : list) node->addChild(n);
}
// Needed for lists such as std::vector<VariableAST*>, which does not convert to std::vector<AST*>.
template <class T>
void addAll(AST* node, const std::vector<T*>& list) {
    for (T* n : list) node->addChild(n);
}
}  // namespace

ArrayAST::ArrayAST(std::vector<AST*> dims, TypeAST* component, TypeStore* store)
    : TypeAST(NodeKind::Array), dimensionLength(std::move(dims)), componentType(component), store_(store) {
    addChild(component);
}

// Needs one folded length per dimension: two dimensions with one number throw. A throw leaves
// type_ null, so a later call can still succeed; after a success, changes to the lengths have no
// effect.
const Type* ArrayAST::dataType() const {
    if (type_) return type_;
    if (dimensionLengthNumbers.size() != dimensionLength.size())
        throw VEXError::plain(u"Program error: Could not calculate ArrayAST data type: dimension length numbers not filled");
    const Type* component = componentType ? componentType->dataType() : nullptr;
    if (!component)
        throw VEXError::plain(u"Program error: Could not calculate ArrayAST data type: component type has no data type");
    type_ = store_->createArray(component, dimensionLengthNumbers);
    return type_;
}

ProgramAST::ProgramAST(std::u16string n, std::vector<AST*> decls, std::vector<AST*> stmts)
    : AST(NodeKind::Program), name(std::move(n)), declarations(std::move(decls)), statementList(std::move(stmts)) {
    // The parameters were moved from, so the lists are read from the members.
    addAll(this, declarations);
    addAll(this, statementList);
}

// name is kept out of children, so a walk that must see it has to read the member.
ProcedureDeclarationAST::ProcedureDeclarationAST(VariableAST* n, std::vector<VariableAST*> a, std::vector<AST*> consts,
                                                 std::vector<AST*> vars, std::vector<AST*> stmts)
    : AST(NodeKind::ProcedureDeclaration), name(n), args(std::move(a)), constantDeclarations(std::move(consts)),
      variableDeclarations(std::move(vars)), statementList(std::move(stmts)) {
    addAll(this, args);
    addAll(this, constantDeclarations);
    addAll(this, variableDeclarations);
    addAll(this, statementList);
}

FunctionDeclarationAST::FunctionDeclarationAST(VariableAST* n, std::vector<VariableAST*> a, TypeAST* ret,
                                               std::vector<AST*> consts, std::vector<AST*> vars,
                                               std::vector<AST*> stmts)
    : AST(NodeKind::FunctionDeclaration), name(n), args(std::move(a)), returnType(ret),
      constantDeclarations(std::move(consts)), variableDeclarations(std::move(vars)), statementList(std::move(stmts)) {
    addAll(this, args);
    addChild(returnType);
    addAll(this, constantDeclarations);
    addAll(this, variableDeclarations);
    addAll(this, statementList);
}

ConstantDeclarationAST::ConstantDeclarationAST(VariableAST* v, AST* e)
    : AST(NodeKind::ConstantDeclaration), variable(v), expression(e) {
    addChild(v);
    addChild(e);
}

VariableDeclarationAST::VariableDeclarationAST(VariableAST* v, TypeAST* t)
    : AST(NodeKind::VariableDeclaration), variable(v), type(t) {
    addChild(v);
    addChild(t);
}

// Both slots start null, so here the setters just append: left, then right.
BinaryAST::BinaryAST(NodeKind k, AST* l, AST* r) : AST(k) {
    setLeft(l);
    setRight(r);
}

// The new node goes to the end: with children {L, R}, setLeft(N) gives {R, N}, so operand order
// must come from left() and right(). height does not shrink when a tall operand gives way to a
// short one; it stays an upper bound.
void BinaryAST::replace(AST*& slot, AST* n) {
    if (slot) {
        auto it = std::find(children.begin(), children.end(), slot);
        if (it != children.end()) children.erase(it);
    }
    slot = n;
    addChild(n);
}
void BinaryAST::setLeft(AST* n) { replace(left_, n); }
void BinaryAST::setRight(AST* n) { replace(right_, n); }

IfAST::IfAST(AST* cond, std::vector<AST*> stmts) : AST(NodeKind::If), condition(cond), statementList(std::move(stmts)) {
    addChild(condition);
    addAll(this, statementList);
}

// next becomes a child of this branch, so its own continuation must be attached first or this
// height comes out too low.
void IfAST::addNext(IfAST* next) {
    if (hasNext) throw VEXError::plain(u"Cannot add next if node more than once");
    hasNext = true;
    nextIf = next;
    addChild(next);
}

// An empty else still sets hasNext, which tells it from no else at all.
void IfAST::addNext(std::vector<AST*> elseStatements) {
    if (hasNext) throw VEXError::plain(u"Cannot add next if node more than once");
    hasNext = true;
    nextList = std::move(elseStatements);
    addAll(this, nextList);
}

// Children come as counter, step, start, end, body, unlike the parameters; step must be a real
// node, since addChild reads its height.
ForAST::ForAST(AST* c, AST* s, AST* e, AST* st, std::vector<AST*> stmts)
    : AST(NodeKind::For), counter(c), startValue(s), endValue(e), step(st), statementList(std::move(stmts)) {
    addChild(counter);
    addChild(step);
    addChild(startValue);
    addChild(endValue);
    addAll(this, statementList);
}

WhileAST::WhileAST(AST* cond, std::vector<AST*> stmts)
    : AST(NodeKind::While), condition(cond), statementList(std::move(stmts)) {
    addChild(condition);
    addAll(this, statementList);
}

RepeatAST::RepeatAST(AST* cond, std::vector<AST*> stmts)
    : AST(NodeKind::Repeat), condition(cond), statementList(std::move(stmts)) {
    addChild(condition);
    addAll(this, statementList);
}

ReadAST::ReadAST(std::vector<AST*> a) : AST(NodeKind::Read), args(std::move(a)) { addAll(this, args); }
WriteAST::WriteAST(std::vector<AST*> a) : AST(NodeKind::Write), args(std::move(a)) { addAll(this, args); }

ProcedureCallAST::ProcedureCallAST(std::u16string n, std::vector<AST*> a)
    : AST(NodeKind::ProcedureCall), name(std::move(n)), args(std::move(a)) {
    addAll(this, args);
}

FunctionCallAST::FunctionCallAST(std::u16string n, std::vector<AST*> a)
    : AST(NodeKind::FunctionCall), name(std::move(n)), args(std::move(a)) {
    addAll(this, args);
}

ArrayAccessAST::ArrayAccessAST(VariableAST* a, std::vector<AST*> idx)
    : AST(NodeKind::ArrayAccess), array(a), accessors(std::move(idx)) {
    addChild(array);
    addAll(this, accessors);
}

// The default serves TrueConstant and FalseConstant.
const Type* ConstantAST::dataType() const {
    switch (kind) {
        case NodeKind::IntegerConstant: return Type::integer();
        case NodeKind::RealConstant: return Type::real();
        case NodeKind::StringConstant: return Type::string();
        default: return Type::boolean();
    }
}

}  // namespace vex
