/*
 * Defines the syntax tree: node types derived from AST and tagged with a NodeKind, and SyntaxTree,
 * which owns them. Nodes are created with SyntaxTree::make and point to each other with plain
 * pointers that stay valid as long as the tree. Most parts can be reached twice, through a named
 * member and through children, so a change to one must be matched in the other. Type nodes answer
 * dataType() directly, except ArrayAST, which needs its dimension lengths folded first.
 */
#pragma once
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "text/position.hpp"
#include "values/types.hpp"
#include "values/value.hpp"

namespace vex {

// The one list of kinds: the enum and nodeKindName are both generated from it. Its order matters,
// since isUnaryKind and isBinaryKind compare positions; a new operator belongs inside its range,
// and a kind of another sort outside.
#define VEX_NODE_KINDS(X)                                                                        \
    X(Program) X(ProcedureDeclaration) X(FunctionDeclaration) X(ConstantDeclaration)             \
    X(VariableDeclaration) X(Integer) X(Real) X(String) X(Boolean) X(Array) X(Assignment) X(If)   \
    X(For) X(While) X(Repeat) X(Read) X(Write) X(ProcedureCall) X(Empty) X(Variable)              \
    X(ArrayAccess) X(FunctionCall) X(IntegerConstant) X(RealConstant) X(StringConstant) X(TrueConstant) \
    X(FalseConstant) X(UnaryPlus) X(UnaryMinus) X(Not) X(Plus) X(Minus) X(Multiplication)                 \
    X(RealDivision) X(IntegerDivision) X(Mod) X(Exponentiation) X(Equals) X(NotEquals)           \
    X(GreaterThan) X(LessThan) X(GreaterEquals) X(LessEquals) X(And) X(Or)

enum class NodeKind : uint8_t {
#define X(k) k,
    VEX_NODE_KINDS(X)
#undef X
};

// "IfAST", "ForAST", ...: the kind names the debugger and internal messages use.
const char* nodeKindName(NodeKind kind);

enum class Annotation : uint8_t { None, Data, Results };

// Base of every syntax-tree node. Nodes are owned by the tree's arena; links are plain
// pointers because some nodes are shared (a line's type node, a select's selector).
struct AST {
    explicit AST(NodeKind k) : kind(k) {}
    // SyntaxTree deletes nodes through unique_ptr<AST>, so the destructor must be virtual.
    virtual ~AST() = default;

    NodeKind kind;
    Span span;
    // Not in parameter order everywhere: ForAST puts step second, and a replaced BinaryAST operand
    // moves to the end.
    std::vector<AST*> children;
    int32_t closingLine = -1;
    int32_t height = 1;  // 1 + the tallest child: bounds the depth of every pass over the tree

    Point start() const { return span.start; }
    void addChild(AST* child);
    // Returns AST*, not the derived type, so keep the typed pointer first if its members are still
    // needed.
    AST* at(Point s, Point e) { span = Span{s, e}; return this; }
    AST* at(const Span& s) { span = s; return this; }
};

struct TypeAST : AST {
    using AST::AST;
    // Throws for an array whose lengths are not folded yet; the basic types return at once.
    virtual const Type* dataType() const = 0;
};
struct IntegerAST final : TypeAST {
    IntegerAST() : TypeAST(NodeKind::Integer) {}
    const Type* dataType() const override { return Type::integer(); }
};
struct RealAST final : TypeAST {
    RealAST() : TypeAST(NodeKind::Real) {}
    const Type* dataType() const override { return Type::real(); }
};
struct StringAST final : TypeAST {
    StringAST() : TypeAST(NodeKind::String) {}
    const Type* dataType() const override { return Type::string(); }
};
struct BooleanAST final : TypeAST {
    BooleanAST() : TypeAST(NodeKind::Boolean) {}
    const Type* dataType() const override { return Type::boolean(); }
};
struct ArrayAST final : TypeAST {
    ArrayAST(std::vector<AST*> dims, TypeAST* component, TypeStore* store);
    // A pass over children does not meet these lengths and has to visit them through this member.
    std::vector<AST*> dimensionLength;  // not children
    TypeAST* componentType;
    // One entry per dimensionLength, to be filled before dataType() is called.
    std::vector<double> dimensionLengthNumbers;
    // Made once, on the first request after folding (each declaration has its own type).
    const Type* dataType() const override;

private:
    // Not owned; it must still exist when dataType() is first called.
    TypeStore* store_;
    // mutable so that the const dataType() can cache its result.
    mutable const Type* type_ = nullptr;
};

struct VariableAST final : AST {
    explicit VariableAST(std::u16string n) : AST(NodeKind::Variable), name(std::move(n)) {}
    std::u16string name;
};

struct ProgramAST final : AST {
    ProgramAST(std::u16string n, std::vector<AST*> decls, std::vector<AST*> stmts);
    std::u16string name;
    std::vector<AST*> declarations;
    std::vector<AST*> statementList;
    bool pseudo = false;
    std::unordered_set<std::u16string> autoReadVariables;  // folded names
};

struct ProcedureDeclarationAST final : AST {
    ProcedureDeclarationAST(VariableAST* n, std::vector<VariableAST*> a, std::vector<AST*> consts,
                            std::vector<AST*> vars, std::vector<AST*> stmts);
    VariableAST* name;
    std::vector<VariableAST*> args;
    std::vector<AST*> constantDeclarations, variableDeclarations, statementList;
};

struct FunctionDeclarationAST final : AST {
    FunctionDeclarationAST(VariableAST* n, std::vector<VariableAST*> a, TypeAST* ret, std::vector<AST*> consts,
                           std::vector<AST*> vars, std::vector<AST*> stmts);
    VariableAST* name;
    std::vector<VariableAST*> args;
    TypeAST* returnType;
    std::vector<AST*> constantDeclarations, variableDeclarations, statementList;
};

struct ConstantDeclarationAST final : AST {
    ConstantDeclarationAST(VariableAST* v, AST* e);
    VariableAST* variable;
    AST* expression;
    const Type* type = nullptr;  // set by constant folding
    Value value;
};

struct VariableDeclarationAST final : AST {
    VariableDeclarationAST(VariableAST* v, TypeAST* t);
    VariableAST* variable;
    TypeAST* type;
};

// left/right are kept in step with children: replacing an operand removes the old node from
// children and appends the new one.
struct BinaryAST : AST {
    BinaryAST(NodeKind k, AST* l, AST* r);
    AST* left() const { return left_; }
    AST* right() const { return right_; }
    void setLeft(AST* n);
    void setRight(AST* n);

private:
    // slot is a reference to left_ or right_ itself, so one routine serves both setters.
    void replace(AST*& slot, AST* n);
    AST* left_ = nullptr;
    AST* right_ = nullptr;
};

struct UnaryAST : AST {
    // target and children[0] are the same node; code that swaps one must swap the other, as there
    // is no setter like BinaryAST's to do it.
    UnaryAST(NodeKind k, AST* t) : AST(k), target(t) { addChild(t); }
    AST* target;
};

struct AssignmentAST final : BinaryAST {
    AssignmentAST(AST* l, AST* r) : BinaryAST(NodeKind::Assignment, l, r) {}
};

// One branch of a conditional; the next branch hangs from nextIf and is also a child, so a chain
// adds depth. Three branches with leaf conditions and statements, and no else, have heights 4, 3
// and 2. Neither the constructor nor addNext puts selector in children, so a pass that needs it
// must read the member.
struct IfAST final : AST {
    IfAST(AST* cond, std::vector<AST*> stmts);
    AST* condition;
    std::vector<AST*> statementList;
    // The continuation: another branch, the statements of the else branch, or nothing.
    IfAST* nextIf = nullptr;
    // Also empty for an else without statements, so test hasNext, not this list.
    std::vector<AST*> nextList;
    bool hasNext = false;
    // A case of ΕΠΙΛΕΞΕ: the selector it compares, and the case's text after ΠΕΡΙΠΤΩΣΗ.
    AST* selector = nullptr;
    Span caseText;
    void addNext(IfAST* next);
    void addNext(std::vector<AST*> elseStatements);
};

struct ForAST final : AST {
    ForAST(AST* counter, AST* start, AST* end, AST* step, std::vector<AST*> stmts);
    AST* counter;
    AST* startValue;
    AST* endValue;
    AST* step;
    std::vector<AST*> statementList;
};

struct WhileAST final : AST {
    WhileAST(AST* cond, std::vector<AST*> stmts);
    AST* condition;
    std::vector<AST*> statementList;
};

struct RepeatAST final : AST {
    RepeatAST(AST* cond, std::vector<AST*> stmts);
    AST* condition;
    std::vector<AST*> statementList;
};

struct ReadAST final : AST {
    explicit ReadAST(std::vector<AST*> a);
    std::vector<AST*> args;
    Annotation annotationKind = Annotation::None;
};

struct WriteAST final : AST {
    explicit WriteAST(std::vector<AST*> a);
    std::vector<AST*> args;
    Annotation annotationKind = Annotation::None;
};

struct ProcedureCallAST final : AST {
    ProcedureCallAST(std::u16string n, std::vector<AST*> a);
    // Plain text, not a VariableAST, so a pass looking for Variable nodes does not take it for
    // one.
    std::u16string name;
    std::vector<AST*> args;
};

struct FunctionCallAST final : AST {
    FunctionCallAST(std::u16string n, std::vector<AST*> a);
    std::u16string name;
    std::vector<AST*> args;
};

struct EmptyAST final : AST {
    EmptyAST() : AST(NodeKind::Empty) {}
};

struct ArrayAccessAST final : AST {
    ArrayAccessAST(VariableAST* a, std::vector<AST*> idx);
    // Also the first child, ahead of the indices, so a pass over Variable nodes does meet the
    // array's name.
    VariableAST* array;
    std::vector<AST*> accessors;
};

// kind and value must agree, because dataType() looks at kind alone; the subclasses below fix both
// together.
struct ConstantAST : AST {
    ConstantAST(NodeKind k, Value v) : AST(k), value(std::move(v)) {}
    Value value;
    const Type* dataType() const;
};
struct IntegerConstantAST final : ConstantAST {
    // The number arrives as a double, which is exact for whole numbers up to 2^53.
    explicit IntegerConstantAST(double d) : ConstantAST(NodeKind::IntegerConstant, Value::integer(d)) {}
};
struct RealConstantAST final : ConstantAST {
    explicit RealConstantAST(double d) : ConstantAST(NodeKind::RealConstant, Value::real(d)) {}
};
struct StringConstantAST final : ConstantAST {
    explicit StringConstantAST(std::u16string s) : ConstantAST(NodeKind::StringConstant, Value::string(std::move(s))) {}
};
// True and false are separate kinds, so kind alone tells them apart without reading value.
struct TrueConstantAST final : ConstantAST {
    TrueConstantAST() : ConstantAST(NodeKind::TrueConstant, Value::boolean(true)) {}
};
struct FalseConstantAST final : ConstantAST {
    FalseConstantAST() : ConstantAST(NodeKind::FalseConstant, Value::boolean(false)) {}
};

// VEX_UNARY(Not) defines NotAST with the kind NodeKind::Not, so Name must be an entry of
// VEX_NODE_KINDS.
#define VEX_UNARY(Name)                                              \
    struct Name##AST final : UnaryAST {                              \
        explicit Name##AST(AST* t) : UnaryAST(NodeKind::Name, t) {} \
    };
VEX_UNARY(UnaryPlus)
VEX_UNARY(UnaryMinus)
VEX_UNARY(Not)
#undef VEX_UNARY

#define VEX_BINARY(Name)                                                        \
    struct Name##AST final : BinaryAST {                                        \
        Name##AST(AST* l, AST* r) : BinaryAST(NodeKind::Name, l, r) {}          \
    };
VEX_BINARY(Plus)
VEX_BINARY(Minus)
VEX_BINARY(Multiplication)
VEX_BINARY(RealDivision)
VEX_BINARY(IntegerDivision)
VEX_BINARY(Mod)
VEX_BINARY(Exponentiation)
VEX_BINARY(Equals)
VEX_BINARY(NotEquals)
VEX_BINARY(GreaterThan)
VEX_BINARY(LessThan)
VEX_BINARY(GreaterEquals)
VEX_BINARY(LessEquals)
VEX_BINARY(And)
VEX_BINARY(Or)
#undef VEX_BINARY

bool isBinaryKind(NodeKind k);
bool isUnaryKind(NodeKind k);

// Owns every node of one tree and the array types made for it.
class SyntaxTree {
public:
    // Keeps the new node in nodes_ and hands back a plain pointer that the caller must not delete.
    // Growth of the vector moves the unique_ptrs, not the nodes, so earlier pointers stay valid. A
    // node taken out of the tree, for example by setLeft, is freed with the SyntaxTree and not
    // before.
    template <class T, class... A>
    T* make(A&&... args) {
        auto node = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = node.get();
        nodes_.push_back(std::move(node));
        return raw;
    }
    // Pass this store to ArrayAST, so that its types last as long as the tree whose nodes cache
    // them.
    TypeStore& types() { return types_; }
    ProgramAST* root = nullptr;
    int32_t lineCount = 0;  // lines of the parsed text, as the parser met them

private:
    std::vector<std::unique_ptr<AST>> nodes_;
    // Declared after nodes_, so destroyed first: a node's destructor must not follow a Type
    // pointer into this store.
    TypeStore types_;
};

}  // namespace vex
