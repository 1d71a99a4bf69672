/*
 * Parses small program texts and checks the syntax trees, source positions and errors that come
 * out. A text goes through parse, which runs a Lexer and a Parser and returns the text and tree
 * together; shape then flattens a subtree into a string and at prints a position, so most
 * expectations are plain string comparisons. Failing texts go through parseError instead, which
 * hands back the thrown error. Node pointers are raw and belong to the tree, so a test keeps its
 * Parsed or SyntaxTree alive while it looks at them. Lines and columns count from zero, and the
 * wrapper functions fix the line on which a test's own text starts.
 */
#include "parser/parser.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "machine/output.hpp"
#include "session/engine.hpp"
#include "text/lines.hpp"
#include "text/error.hpp"
#include "text/utf.hpp"
#include "values/numbers.hpp"

namespace vex {
namespace {

// Held through a unique_ptr, so the text and the tree keep their addresses when the result is
// handed from function to function.
struct Parsed {
    std::u16string text;  // the lexer reads from it while parsing
    SyntaxTree tree;
    ProgramAST* program = nullptr;
};

std::unique_ptr<Parsed> parse(const std::string& utf8) {
    auto p = std::make_unique<Parsed>();
    // The text is stored in its final place before the lexer is built on it; a local string would
    // not share the lifetime of the tree.
    p->text = utf8ToUtf16(utf8);
    Lexer lexer(p->text);
    Parser parser(lexer, p->tree);
    p->program = parser.run();
    return p;
}

// A main program around `body`, whose first line is line 2 of the text.
std::string inProgram(const std::string& body) {
    return "ΠΡΟΓΡΑΜΜΑ Τ\nΑΡΧΗ\n" + body + "\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
}

// The tree below a node written as nested calls over its children, so that the order of
// `children` is part of what is compared.
std::string shape(const AST* node) {
    // Leaves return their own text here; other kinds fall through to the generic form below, which
    // recurses. The node must not be null. String constants get quotes, so 'α' cannot be confused
    // with a variable α.
    switch (node->kind) {
        case NodeKind::Variable: return utf16ToUtf8(static_cast<const VariableAST*>(node)->name);
        case NodeKind::IntegerConstant:
        case NodeKind::RealConstant:
            return utf16ToUtf8(numberText(static_cast<const ConstantAST*>(node)->value.number()));
        case NodeKind::StringConstant:
            return "'" + utf16ToUtf8(static_cast<const ConstantAST*>(node)->value.text()) + "'";
        case NodeKind::TrueConstant: return "ΑΛΗΘΗΣ";
        case NodeKind::FalseConstant: return "ΨΕΥΔΗΣ";
        case NodeKind::Empty: return "Empty";
        default: break;
    }
    std::string name = nodeKindName(node->kind);
    // Relies on the kind name ending in these three letters: "PlusAST" becomes "Plus".
    name.resize(name.size() - 3);  // without "AST"
    // A function call shows the name it calls, as in g(1, 'α'). Procedure calls have no such case
    // and print as ProcedureCall(...), so their names need a separate check.
    if (node->kind == NodeKind::FunctionCall) name = utf16ToUtf8(static_cast<const FunctionCallAST*>(node)->name);
    std::string out = name + "(";
    for (size_t i = 0; i < node->children.size(); ++i) out += (i ? ", " : "") + shape(node->children[i]);
    return out + ")";
}

// The single statement of a one-line body.
AST* firstStatement(Parsed& p) { return p.program->statementList.at(0); }

// The right-hand side of x <- text.
struct Expr {
    // Owns the tree that node points into; keeping only the node would leave it dangling.
    std::unique_ptr<Parsed> parsed;
    AST* node;
};
Expr expr(const std::string& text) {
    Expr e{parse(inProgram("x <- " + text)), nullptr};
    e.node = static_cast<AssignmentAST*>(firstStatement(*e.parsed))->right();
    return e;
}

// Only a VEXError is caught; another exception would escape to the test. If the text parses after
// all, a failure is recorded and an error with an empty message and span is returned, so the
// caller can carry on with its own checks.
VEXError parseError(const std::string& text) {
    try {
        parse(text);
    } catch (const VEXError& e) {
        return e;
    }
    ADD_FAILURE() << "no error for:\n" << text;
    return VEXError(Span{}, u"");
}

std::string at(const Point& p) { return std::to_string(p.line) + ":" + std::to_string(p.column); }

TEST(ParserProgram, MinimalProgramHoldsOneEmptyStatement) {
    auto p = parse("\n! σχόλιο\n\nΠΡΟΓΡΑΜΜΑ Ελάχιστο\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n");
    ProgramAST* program = p->program;
    EXPECT_EQ(utf16ToUtf8(program->name), "Ελάχιστο");
    EXPECT_TRUE(program->declarations.empty());
    ASSERT_EQ(program->statementList.size(), 1u);
    EXPECT_EQ(program->statementList[0]->kind, NodeKind::Empty);
    // With no declarations, the children are just the statements.
    EXPECT_EQ(program->children, program->statementList);
    EXPECT_EQ(at(program->span.start), "3:0");  // the ΠΡΟΓΡΑΜΜΑ keyword
    EXPECT_EQ(program->closingLine, 5);
    EXPECT_EQ(p->tree.root, program);
}

// A line declaring several names yields one node per name: two constants, then α, β, γ and δ, then
// the two subprograms. That is why the function is at index 6 and the procedure at index 7.
TEST(ParserProgram, DeclarationsComeFirstInSourceOrder) {
    auto p = parse(
        "ΠΡΟΓΡΑΜΜΑ Τ\nΣΤΑΘΕΡΕΣ\n  Ν = 10\n  Μ = Ν * 2\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α, β[10], γ[2, Ν]\n"
        "  ΧΑΡΑΚΤΗΡΕΣ: δ\nΑΡΧΗ\n  ΚΑΛΕΣΕ Δ()\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n"
        "ΣΥΝΑΡΤΗΣΗ Φ: ΑΚΕΡΑΙΑ\nΑΡΧΗ Φ <- 1\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n"
        "ΔΙΑΔΙΚΑΣΙΑ Δ\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\n");
    std::vector<std::string> kinds;
    for (AST* d : p->program->declarations) kinds.push_back(nodeKindName(d->kind));
    EXPECT_EQ(kinds, (std::vector<std::string>{"ConstantDeclarationAST", "ConstantDeclarationAST",
                                               "VariableDeclarationAST", "VariableDeclarationAST",
                                               "VariableDeclarationAST", "VariableDeclarationAST",
                                               "FunctionDeclarationAST", "ProcedureDeclarationAST"}));
    // Parameterless subprograms, with and without parentheses.
    auto* function = static_cast<FunctionDeclarationAST*>(p->program->declarations[6]);
    auto* procedure = static_cast<ProcedureDeclarationAST*>(p->program->declarations[7]);
    EXPECT_TRUE(function->args.empty());
    EXPECT_TRUE(procedure->args.empty());
    EXPECT_EQ(function->returnType->kind, NodeKind::Integer);
    EXPECT_EQ(function->closingLine, 12);
    EXPECT_EQ(procedure->closingLine, 15);
    // In a subprogram the first statement may stand on the ΑΡΧΗ line.
    EXPECT_EQ(shape(function->statementList.at(0)), "Assignment(Φ, 1)");
    EXPECT_EQ(at(function->span.start), "10:0");
}

// The names on one declaration line share a single type node: α points to it directly, β and γ
// through an ArrayAST of their own. Code that alters the node for one name therefore alters it for
// the others.
TEST(ParserProgram, OneTypeNodePerDeclarationLine) {
    auto p = parse("ΠΡΟΓΡΑΜΜΑ Τ\nΜΕΤΑΒΛΗΤΕΣ\n  ΑΚΕΡΑΙΕΣ: α, β[10], γ[2, 3]\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n");
    const auto& decls = p->program->declarations;
    ASSERT_EQ(decls.size(), 3u);
    auto* alpha = static_cast<VariableDeclarationAST*>(decls[0]);
    auto* beta = static_cast<VariableDeclarationAST*>(decls[1]);
    auto* gamma = static_cast<VariableDeclarationAST*>(decls[2]);
    TypeAST* lineType = alpha->type;
    EXPECT_EQ(lineType->kind, NodeKind::Integer);
    EXPECT_EQ(at(lineType->span.start), "2:2");
    // Columns count characters, not UTF-8 bytes; each Greek letter before γ takes two bytes in the
    // source string but one column here.
    EXPECT_EQ(at(gamma->span.start), "2:22");  // a declaration sits at its name

    // These assertions stop the test before the static_casts below, which would be undefined for a
    // node of another kind.
    ASSERT_EQ(beta->type->kind, NodeKind::Array);
    ASSERT_EQ(gamma->type->kind, NodeKind::Array);
    auto* betaArray = static_cast<ArrayAST*>(beta->type);
    auto* gammaArray = static_cast<ArrayAST*>(gamma->type);
    EXPECT_EQ(betaArray->componentType, lineType);
    EXPECT_EQ(gammaArray->componentType, lineType);
    EXPECT_EQ(betaArray->dimensionLength.size(), 1u);
    EXPECT_EQ(gammaArray->dimensionLength.size(), 2u);
    // The dimension expressions are not children; the shared type node is.
    EXPECT_EQ(gammaArray->children, std::vector<AST*>{lineType});
    // The array node carries no position, so code that reports on it has to take the place from
    // elsewhere, such as the declaration's name.
    EXPECT_FALSE(gammaArray->span.start.hasLine());
    EXPECT_EQ(gamma->children, (std::vector<AST*>{gamma->variable, gammaArray}));
    // Its data type exists only once folding has filled the sizes.
    try {
        // Parsing stores the size expressions without evaluating them, so asking for the data type
        // at this stage throws. Reaching the next line means that guard is gone.
        gammaArray->dataType();
        ADD_FAILURE() << "array type made before folding";
    } catch (const VEXError& e) {
        EXPECT_TRUE(e.isPlain());
        EXPECT_EQ(utf16ToUtf8(e.message()),
                  "Program error: Could not calculate ArrayAST data type: dimension length numbers not filled");
    }
}

// One expression in source form and the string that shape should give for its tree.
struct ShapeCase {
    const char* text;
    const char* shape;
};

class ExpressionShape : public ::testing::TestWithParam<ShapeCase> {};

// The temporary Expr lives until the whole comparison is done, so its node is still valid while
// shape walks it.
TEST_P(ExpressionShape, Builds) { EXPECT_EQ(shape(expr(GetParam().text).node), GetParam().shape); }

// From loosest to tightest the levels are Η, ΚΑΙ, comparisons, + and -, the multiplying operators,
// ^, and the prefix operators. So -2^2 means (-2)^2 = 4, not -4, and 2^3^2 means (2^3)^2 = 64, not
// 512. The last case also shows that a keyword is recognised in lower case and with an accent.
INSTANTIATE_TEST_SUITE_P(
    Precedence, ExpressionShape,
    ::testing::Values(
        // Prefix operators bind tighter than every binary operator, exponent included.
        ShapeCase{"-2^2", "Exponentiation(UnaryMinus(2), 2)"},
        ShapeCase{"-a * b", "Multiplication(UnaryMinus(a), b)"},
        ShapeCase{"ΟΧΙ x > 5", "GreaterThan(Not(x), 5)"},
        ShapeCase{"ΟΧΙ (x > 5)", "Not(GreaterThan(x, 5))"},
        ShapeCase{"2 * -3", "Multiplication(2, UnaryMinus(3))"},
        ShapeCase{"2 ^ -1", "Exponentiation(2, UnaryMinus(1))"},
        ShapeCase{"- - +5", "UnaryMinus(UnaryMinus(UnaryPlus(5)))"},
        // Every binary level is left-associative, the exponent too.
        ShapeCase{"2^3^2", "Exponentiation(Exponentiation(2, 3), 2)"},
        ShapeCase{"a - b - c", "Minus(Minus(a, b), c)"},
        ShapeCase{"a < b < c", "LessThan(LessThan(a, b), c)"},
        ShapeCase{"a / b DIV c MOD d * e", "Multiplication(Mod(IntegerDivision(RealDivision(a, b), c), d), e)"},
        // Looser levels take tighter ones as operands.
        ShapeCase{"a Η b ΚΑΙ c", "Or(a, And(b, c))"},
        ShapeCase{"a ΚΑΙ b = c + d * e ^ f", "And(a, Equals(b, Plus(c, Multiplication(d, Exponentiation(e, f)))))"},
        ShapeCase{"(a + b) * c", "Multiplication(Plus(a, b), c)"},
        ShapeCase{"Π[i + 1, 2] <> f() Η g(1, 'α')", "Or(NotEquals(ArrayAccess(Π, Plus(i, 1), 2), f()), g(1, 'α'))"},
        ShapeCase{"1.5 + ΑΛΗΘΗΣ - ψευδής", "Minus(Plus(1.5, ΑΛΗΘΗΣ), ΨΕΥΔΗΣ)"}));

// In a run of additive, multiplying or comparison operators, each node takes the position of the
// run's first operator, not its own. An error in the second subtraction of a - b - c is thus
// placed at the first "-".
TEST(ExpressionPositions, ChainsOfOneLevelSitAtTheirFirstOperator) {
    // x <- a - b - c: the "-" signs are at columns 7 and 11 of line 2.
    Expr minus = expr("a - b - c");
    auto* outer = static_cast<BinaryAST*>(minus.node);
    EXPECT_EQ(at(outer->span.start), "2:7");
    EXPECT_EQ(at(outer->left()->span.start), "2:7");

    // A new run of a level starts a new position: both products keep their own first "*".
    Expr mixed = expr("a * b + c * d - e");
    auto* minusNode = static_cast<BinaryAST*>(mixed.node);
    auto* plusNode = static_cast<BinaryAST*>(minusNode->left());
    // The "-" itself stands at column 19; its node reports 11 because "+" and "-" belong to one
    // run that began at the "+".
    EXPECT_EQ(at(minusNode->span.start), "2:11");
    EXPECT_EQ(at(plusNode->span.start), "2:11");
    EXPECT_EQ(at(plusNode->left()->span.start), "2:7");
    EXPECT_EQ(at(plusNode->right()->span.start), "2:15");

    // "<" and "=" are on the same level, so the outer Equals node also sits at the "<" in column
    // 7.
    Expr comparisons = expr("a < b = c");
    EXPECT_EQ(at(comparisons.node->span.start), "2:7");
    EXPECT_EQ(at(static_cast<BinaryAST*>(comparisons.node)->left()->span.start), "2:7");
}

// These three levels behave differently from the runs above: each node keeps its own operator's
// position. In a Η b Η c the outer node is at the second Η, column 11, and the inner one at the
// first, column 7.
TEST(ExpressionPositions, OrAndAndPowerSitAtTheirOwnOperator) {
    Expr disjunction = expr("a Η b Η c");
    EXPECT_EQ(at(disjunction.node->span.start), "2:11");
    EXPECT_EQ(at(static_cast<BinaryAST*>(disjunction.node)->left()->span.start), "2:7");
    Expr conjunction = expr("a ΚΑΙ b ΚΑΙ c");
    EXPECT_EQ(at(conjunction.node->span.start), "2:13");
    EXPECT_EQ(at(static_cast<BinaryAST*>(conjunction.node)->left()->span.start), "2:7");
    Expr power = expr("2^3^2");
    EXPECT_EQ(at(power.node->span.start), "2:8");
    EXPECT_EQ(at(static_cast<BinaryAST*>(power.node)->left()->span.start), "2:6");
}

TEST(ExpressionPositions, ElementAndCallNodes) {
    // An element runs from its name to the end of its last index; a call sits at its name.
    Expr element = expr("Πίνακας[1, 22]");
    EXPECT_EQ(at(element.node->span.start), "2:5");
    // End columns are one past the last character. The last index fills columns 16 and 17, so the
    // end is 18 and the "]" standing there is left out.
    EXPECT_EQ(at(element.node->span.end), "2:18");
    Expr call = expr("Τ_Ρ(2)");
    EXPECT_EQ(at(call.node->span.start), "2:5");
    EXPECT_EQ(at(call.node->span.end), "2:8");
}

// A setter removes the old operand from children and appends the new one. After setLeft(c) the
// list is b, c although c is the left operand, so code that needs the sides must ask left() and
// right(), not the child order. shape reads children and would print such a node with its operands
// swapped.
TEST(BinaryNode, ReplacingAnOperandMovesItToTheEnd) {
    SyntaxTree tree;
    auto* a = tree.make<VariableAST>(u"a");
    auto* b = tree.make<VariableAST>(u"b");
    auto* c = tree.make<RealConstantAST>(2.0);
    auto* plus = tree.make<PlusAST>(a, b);
    EXPECT_EQ(plus->children, (std::vector<AST*>{a, b}));
    plus->setLeft(c);
    EXPECT_EQ(plus->left(), c);
    EXPECT_EQ(plus->right(), b);
    EXPECT_EQ(plus->children, (std::vector<AST*>{b, c}));
    // Replacing the right operand next takes b out and appends a, which brings the list back into
    // left-right order.
    plus->setRight(a);
    EXPECT_EQ(plus->children, (std::vector<AST*>{c, a}));
}

TEST(BinaryNode, ReplacingASharedOperandOnOneSideKeepsTheOther) {
    // x = x: the same node on both sides; replacing the left removes one occurrence only.
    SyntaxTree tree;
    auto* x = tree.make<VariableAST>(u"x");
    auto* y = tree.make<VariableAST>(u"y");
    auto* eq = tree.make<EqualsAST>(x, x);
    eq->setLeft(y);
    // Removing both occurrences of x would leave only y in the list, and a walk over the children
    // would miss the right operand.
    EXPECT_EQ(eq->children, (std::vector<AST*>{x, y}));
    EXPECT_EQ(eq->right(), x);
}

// An else-if branch is an IfAST held in nextIf; a final else is a statement list held in nextList.
// Either one is also appended to children, after the condition and the body, so a generic walk
// reaches the whole chain.
TEST(IfChain, BranchesAreLinkedThroughNextAndChildren) {
    auto p = parse(inProgram(
        "ΑΝ α ΤΟΤΕ\n  x <- 1\nΑΛΛΙΩΣ_ΑΝ β ΤΟΤΕ\n  x <- 2\nΑΛΛΙΩΣ_ΑΝ γ ΤΟΤΕ\n  x <- 3\nΑΛΛΙΩΣ\n  x <- 4\nΤΕΛΟΣ_ΑΝ"));
    auto* first = static_cast<IfAST*>(firstStatement(*p));
    // Each body ends with the empty statement before the next keyword.
    EXPECT_EQ(shape(first),
              "If(α, Assignment(x, 1), Empty, If(β, Assignment(x, 2), Empty, "
              "If(γ, Assignment(x, 3), Empty, Assignment(x, 4), Empty)))");
    // The assertions keep a broken chain from being followed through a null pointer.
    ASSERT_NE(first->nextIf, nullptr);
    IfAST* second = first->nextIf;
    ASSERT_NE(second->nextIf, nullptr);
    IfAST* third = second->nextIf;
    EXPECT_EQ(first->children.back(), second);
    EXPECT_EQ(third->nextIf, nullptr);
    EXPECT_EQ(third->nextList.size(), 2u);
    EXPECT_EQ(third->children.back(), third->nextList.back());

    EXPECT_EQ(first->closingLine, 10);
    EXPECT_EQ(second->closingLine, -1);
    EXPECT_EQ(third->closingLine, -1);
    EXPECT_EQ(at(first->span.start), "2:0");
    EXPECT_EQ(at(second->span.start), "4:0");
    EXPECT_EQ(at(third->span.start), "6:0");
}

// A branch accepts one continuation. Once addNext has been called, both overloads throw, whether
// given a list or another branch.
TEST(IfChain, SecondLinkIsAnInternalFault) {
    SyntaxTree tree;
    auto* cond = tree.make<TrueConstantAST>();
    auto* a = tree.make<IfAST>(cond, std::vector<AST*>{});
    auto* b = tree.make<IfAST>(cond, std::vector<AST*>{});
    a->addNext(b);
    EXPECT_THROW(a->addNext(std::vector<AST*>{}), VEXError);
    EXPECT_THROW(a->addNext(b), VEXError);
    // The condition and the one accepted link: the two rejected calls added nothing.
    EXPECT_EQ(a->children.size(), 2u);
}

// There is no select node in the tree: each case becomes an IfAST whose condition compares the
// selector with the case's items. A range such as 1..5 turns into s >= 1 And s <= 5. Lists nest to
// the right, 20, 30, 40 giving Or(20, Or(30, 40)), whereas a written chain of Η nests to the left.
TEST(Select, CasesBecomeAnIfChainOverOneSelector) {
    auto p = parse(inProgram(
        "ΕΠΙΛΕΞΕ s\n"
        "  ΠΕΡΙΠΤΩΣΗ 1..5, 8\n    x <- 1\n"
        "  ΠΕΡΙΠΤΩΣΗ > 10\n    x <- 2\n"
        "  ΠΕΡΙΠΤΩΣΗ 20, 30, 40\n    x <- 3\n"
        "  ΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ x <- 4\n"
        "ΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ"));
    auto* first = static_cast<IfAST*>(firstStatement(*p));
    EXPECT_EQ(shape(first),
              "If(Or(And(GreaterEquals(s, 1), LessEquals(s, 5)), Equals(s, 8)), Assignment(x, 1), Empty, "
              "If(GreaterThan(s, 10), Assignment(x, 2), Empty, "
              "If(Or(Equals(s, 20), Or(Equals(s, 30), Equals(s, 40))), Assignment(x, 3), Empty, "
              "Assignment(x, 4), Empty)))");

    // Every comparison holds the very same selector node.
    std::set<const AST*> selectors;
    // Only the conditions are searched, because the bodies assign to x and would add other
    // variables to the set. The set holds addresses, so two separate nodes both named s would
    // count as two and fail the check.
    std::vector<const AST*> stack{first->condition, first->nextIf->condition, first->nextIf->nextIf->condition};
    while (!stack.empty()) {
        const AST* n = stack.back();
        stack.pop_back();
        if (n->kind == NodeKind::Variable) selectors.insert(n);
        for (const AST* c : n->children) stack.push_back(c);
    }
    EXPECT_EQ(selectors.size(), 1u);

    // Positions: the case keyword for branches, ".." for the range pair, the value for a plain item,
    // none for the joining Or and And.
    auto* orNode = static_cast<BinaryAST*>(first->condition);
    auto* andNode = static_cast<BinaryAST*>(orNode->left());
    EXPECT_FALSE(orNode->span.start.hasLine());
    EXPECT_FALSE(andNode->span.start.hasLine());
    // In "  ΠΕΡΙΠΤΩΣΗ 1..5, 8" the ".." starts at column 13 and the 8 is at column 18; both halves
    // of the range share the former.
    EXPECT_EQ(at(andNode->left()->span.start), "3:13");
    EXPECT_EQ(at(andNode->right()->span.start), "3:13");
    EXPECT_EQ(at(orNode->right()->span.start), "3:18");
    EXPECT_EQ(at(first->span.start), "3:2");
    EXPECT_EQ(at(first->nextIf->condition->span.start), "5:12");
    EXPECT_EQ(first->closingLine, 10);
    EXPECT_EQ(first->nextIf->closingLine, -1);
}

// The children are not in source order: the step comes second, before the start and end values,
// although it is written last. The counter may be an array element.
TEST(Loops, ForChildrenAndDefaultStep) {
    auto p = parse(inProgram("ΓΙΑ Π[2] ΕΠΑΝΑΛΑΒΕ 1 ΜΕΧΡΙ 3\n  x <- 1\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ"));
    auto* loop = static_cast<ForAST*>(firstStatement(*p));
    // counter, step, start, end, statements
    EXPECT_EQ(shape(loop), "For(ArrayAccess(Π, 2), 1, 1, 3, Assignment(x, 1), Empty)");
    // A step that was left out is supplied as the constant 1. It has no line, which tells it apart
    // from a step written in the source.
    EXPECT_EQ(loop->step->kind, NodeKind::IntegerConstant);
    EXPECT_FALSE(loop->step->span.start.hasLine());
    EXPECT_EQ(loop->closingLine, 4);

    auto stepped = parse(inProgram("ΓΙΑ i ΑΠΟ 10 TO 1 ΜΕ_ΒΗΜΑ -2\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ"));
    // With the step written as -2 it still comes before 10 and 1, as a UnaryMinus node and not as
    // a negative constant.
    EXPECT_EQ(shape(firstStatement(*stepped)), "For(i, UnaryMinus(2), 10, 1, Empty)");
}

// A repeat loop lists its condition before its statements, just like a while loop, although the
// source has it last. Its closing line stays at -1, since it ends with the condition line and not
// with a ΤΕΛΟΣ keyword.
TEST(Loops, WhileAcceptsFromAndRepeatHasNoClosingLine) {
    auto p = parse(inProgram("ΟΣΟ x > 0 ΑΠΟ\n  x <- x - 1\nΤΕΛΟΣ_ΕΠΑΝΑΛΗΨΗΣ\nΑΡΧΗ_ΕΠΑΝΑΛΗΨΗΣ\n  x <- x + 1\nΜΕΧΡΙΣ_ΟΤΟΥ x > 9"));
    const auto& list = p->program->statementList;
    ASSERT_EQ(list.size(), 3u);  // the last line before ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ leaves an empty statement
    EXPECT_EQ(list[2]->kind, NodeKind::Empty);
    EXPECT_EQ(shape(list[0]), "While(GreaterThan(x, 0), Assignment(x, Minus(x, 1)), Empty)");
    EXPECT_EQ(list[0]->closingLine, 4);
    EXPECT_EQ(shape(list[1]), "Repeat(GreaterThan(x, 9), Assignment(x, Plus(x, 1)), Empty)");
    EXPECT_EQ(list[1]->closingLine, -1);
    EXPECT_EQ(at(list[1]->span.start), "5:0");
}

TEST(Statements, ReadWriteAndCallShapes) {
    auto p = parse(inProgram("ΓΡΑΨΕ\nΔΙΑΒΑΣΕ\nΔΙΑΒΑΣΕ α, Π[1, 2]\nΓΡΑΨΕ 'α', 1 + 2\nΚΑΛΕΣΕ Δ()\nΚΑΛΕΣΕ Ε(1, x)"));
    const auto& list = p->program->statementList;
    // Six written statements and the trailing Empty one.
    ASSERT_EQ(list.size(), 7u);
    EXPECT_EQ(shape(list[0]), "Write()");
    EXPECT_EQ(shape(list[1]), "Read()");
    EXPECT_EQ(shape(list[2]), "Read(α, ArrayAccess(Π, 1, 2))");
    EXPECT_EQ(shape(list[3]), "Write('α', Plus(1, 2))");
    EXPECT_EQ(shape(list[4]), "ProcedureCall()");
    EXPECT_EQ(shape(list[5]), "ProcedureCall(1, x)");
    // A read element ends at its "]"; a call sits at the called name, not at ΚΑΛΕΣΕ.
    const AST* element = list[2]->children[1];
    EXPECT_EQ(at(element->span.start), "4:11");
    // Here the end lies past the "]" in column 17, unlike an element inside an expression, whose
    // span stops before the bracket.
    EXPECT_EQ(at(element->span.end), "4:18");
    EXPECT_EQ(at(list[5]->span.start), "7:7");
    // shape leaves out the name of a called procedure, so it is checked here.
    EXPECT_EQ(utf16ToUtf8(static_cast<ProcedureCallAST*>(list[5])->name), "Ε");
}

// One failing text with the error it should give. The name becomes part of the generated test
// name, so it has to be unique and made of letters and digits.
struct ErrorCase {
    const char* name;
    std::string text;
    const char* message;
    const char* position;  // start line:column
};

class ParseErrors : public ::testing::TestWithParam<ErrorCase> {};

// Checks the message and the start of the span; where the span ends is not compared.
TEST_P(ParseErrors, MessageAndPlace) {
    VEXError e = parseError(GetParam().text);
    EXPECT_EQ(utf16ToUtf8(e.message()), GetParam().message);
    EXPECT_EQ(at(e.span().start), GetParam().position);
}

std::string withDeclarations(const std::string& declarations) {
    return "ΠΡΟΓΡΑΜΜΑ Τ\n" + declarations + "\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";
}
const std::string kEmptyMain = "ΠΡΟΓΡΑΜΜΑ Τ\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n";

// The cases are grouped by the token the error is pinned to, which is not always the one the
// message names. For "ΑΝ x > 10" without ΤΟΤΕ the place is the last character of 10, column 8. For
// the missing parenthesis the message speaks of the line break, but the place is the start of the
// next line, 3:0.
INSTANTIATE_TEST_SUITE_P(
    Placements, ParseErrors,
    ::testing::Values(
        // previous: the name that lacks the arrow
        ErrorCase{"MisspeltKeyword", inProgram("ΓΡΑΦΕ x"), "Μη έγκυρη εντολή", "2:0"},
        ErrorCase{"ElementWithoutArrow", inProgram("Π[1] 5"), "Μη έγκυρη εντολή", "2:3"},
        // current: two statements on one line end the list at the second one
        ErrorCase{"TwoStatementsOnALine", inProgram("x <- 1 y <- 2"),
                  "Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος", "2:7"},
        // current at a line break: the first token of the next line
        ErrorCase{"MissingParenthesis", inProgram("x <- (1 + 2\ny <- 1"),
                  "Expected NewLineToken to be ClosingParenthesisToken", "3:0"},
        ErrorCase{"ProgramWithoutName", "ΠΡΟΓΡΑΜΜΑ\nΑΡΧΗ\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
                  "Expected NewLineToken to be IdToken", "1:0"},
        ErrorCase{"TextEndsEarly", "ΠΡΟΓΡΑΜΜΑ Τ\nΑΡΧΗ\nx <- 1\n",
                  "Περίμενα ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ στο τέλος του προγράμματος", "3:0"},
        // previous end: the last character before the missing piece
        ErrorCase{"IfWithoutThen", inProgram("ΑΝ x > 10\nΤΕΛΟΣ_ΑΝ"), "Περίμενα ΤΟΤΕ μετά από συνθήκη επιλογής", "2:8"},
        ErrorCase{"CallWithoutParentheses", inProgram("ΚΑΛΕΣΕ Δέλτα"),
                  "Περίμενα άνοιγμα παρένθεσης μετά από όνομα διαδικασίας", "2:11"},
        ErrorCase{"StatementAfterMainBegin", "ΠΡΟΓΡΑΜΜΑ Τ\nΑΡΧΗ x <- 1\nΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ\n",
                  "Περίμενα νέα γραμμή μετά από ΑΡΧΗ", "1:3"},
        ErrorCase{"ElseIfWrittenAsTwoWords", inProgram("ΑΝ α ΤΟΤΕ\nΑΛΛΙΩΣ ΑΝ β ΤΟΤΕ\nΤΕΛΟΣ_ΑΝ"),
                  "Περίμενα νέα γραμμή μετά από ΑΛΛΙΩΣ", "3:5"},
        // the token itself, a line break included
        ErrorCase{"MissingOperand", inProgram("x <- \ny <- 1"), "Μη έγκυρος παράγοντας έκφρασης", "2:5"},
        ErrorCase{"DefaultCaseAlone", inProgram("ΕΠΙΛΕΞΕ s\nΠΕΡΙΠΤΩΣΗ ΑΛΛΙΩΣ\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ"),
                  "Μη έγκυρος παράγοντας έκφρασης", "3:10"},
        ErrorCase{"SignedRange", inProgram("ΕΠΙΛΕΞΕ s\nΠΕΡΙΠΤΩΣΗ -5..5\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ"),
                  "Περίμενα νέα γραμμή μετά από την περίπτωση δομής επιλογής", "3:11"},
        ErrorCase{"OpenRange", inProgram("ΕΠΙΛΕΞΕ s\nΠΕΡΙΠΤΩΣΗ 1..\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ"),
                  "Περίμενα δεξιά ακέραια τιμή για το εύρος", "3:11"},
        ErrorCase{"RangeToAName", inProgram("ΕΠΙΛΕΞΕ s\nΠΕΡΙΠΤΩΣΗ 1..ν\nΤΕΛΟΣ_ΕΠΙΛΟΓΩΝ"),
                  "Περίμενα να δώ ακέραια τιμή για το εύρος", "3:13"},
        // the comma that nothing follows
        ErrorCase{"WriteEndsInComma", inProgram("ΓΡΑΨΕ 1,"), "Περίμενα έκφραση μετά το κόμμα στην εντολή ΓΡΑΨΕ", "2:7"},
        ErrorCase{"CallEndsInComma", inProgram("x <- f(1,)"), "Περίμενα έκφραση μετά το κόμμα στο κάλεσμα συνάρτησης",
                  "2:8"},
        // declarations
        ErrorCase{"PluralFunctionType", kEmptyMain + "ΣΥΝΑΡΤΗΣΗ Φ(α): ΑΚΕΡΑΙΕΣ\nΑΡΧΗ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
                  "Περίμενα τύπο συνάρτησης μετά από την άνω-κάτω τελεία", "3:14"},
        ErrorCase{"NameAsFunctionType", kEmptyMain + "ΣΥΝΑΡΤΗΣΗ Φ(α): Κ\nΑΡΧΗ\nΤΕΛΟΣ_ΣΥΝΑΡΤΗΣΗΣ\n",
                  "Μη έγκυρος τύπος συνάρτησης. Περίμενα ΠΡΑΓΜΑΤΙΚΗ ή ΑΚΕΡΑΙΑ ή ΧΑΡΑΚΤΗΡΑΣ ή ΛΟΓΙΚΗ", "3:16"},
        ErrorCase{"SingularVariableType", withDeclarations("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΑ: α"), "Μη έγκυρος τύπος μεταβλητής",
                  "2:0"},
        ErrorCase{"ConstantsAfterVariables", withDeclarations("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: α\nΣΤΑΘΕΡΕΣ\nΝ = 1"),
                  "Οι σταθερές πρέπει να δηλώνονται πρίν από τις μεταβλητές", "3:0"},
        ErrorCase{"EmptyVariablesSection", withDeclarations("ΜΕΤΑΒΛΗΤΕΣ"),
                  "Περίμενα δήλωση μεταβλητών μετά από ΜΕΤΑΒΛΗΤΕΣ", "1:0"},
        ErrorCase{"NoCommaBetweenVariables", withDeclarations("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ: αβ γ"),
                  "Περίμενα κόμμα ανάμεσα από τις δηλώσεις δύο μεταβλητών", "2:10"},
        ErrorCase{"ColonEndsLine", withDeclarations("ΜΕΤΑΒΛΗΤΕΣ\nΑΚΕΡΑΙΕΣ:"),
                  "Περίμενα όνομα μεταβλητής μετά από άνω-κάτω τελεία", "2:8"},
        ErrorCase{"ConstantWithoutValue", withDeclarations("ΣΤΑΘΕΡΕΣ\nΝ ="),
                  "Περίμενα έκφραση μετά από το '=' στη δήλωση σταθεράς", "2:2"},
        ErrorCase{"TextAfterSubprograms", kEmptyMain + "ΔΙΑΔΙΚΑΣΙΑ Δ\nΑΡΧΗ\nΤΕΛΟΣ_ΔΙΑΔΙΚΑΣΙΑΣ\nx <- 1\n",
                  "Περίμενα ΔΙΑΔΙΚΑΣΙΑ ή ΣΥΝΑΡΤΗΣΗ μετά από ΤΕΛΟΣ_ΠΡΟΓΡΑΜΜΑΤΟΣ", "6:0"},
        // lexical errors surface when the parser reaches them
        ErrorCase{"Semicolon", inProgram("x <- 1;"), "Μη δεκτός χαρακτήρας ';'", "2:6"}),
    [](const ::testing::TestParamInfo<ErrorCase>& info) { return std::string(info.param.name); });

TEST(ParseErrors, SyntaxErrorBeforeALaterLexicalError) {
    VEXError e = parseError(inProgram("x <- \ny <- 'never closed"));
    EXPECT_EQ(utf16ToUtf8(e.message()), "Μη έγκυρος παράγοντας έκφρασης");
}

TEST(ErrorDisplay, LinePrefixOnlyWhenTheErrorHasALine) {
    EXPECT_EQ(utf16ToUtf8(errorDisplayText(parseError("ΠΡΟΓΡΑΜΜΑ 1\n"))),
              "Γραμμή 1: Expected IntegerConstToken to be IdToken");
    // An empty span has no line, so the message is shown without a prefix; an error made with
    // plain comes out the same way.
    EXPECT_EQ(utf16ToUtf8(errorDisplayText(VEXError(Span{}, u"μήνυμα"))), "μήνυμα");
    EXPECT_EQ(utf16ToUtf8(errorDisplayText(VEXError::plain(u"Μη πεπερασμένο αριθμητικό αποτέλεσμα."))),
              "Μη πεπερασμένο αριθμητικό αποτέλεσμα.");
}

}  // namespace
}  // namespace vex
