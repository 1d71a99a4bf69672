#pragma once
#include "ast/ast.hpp"
#include "text/error.hpp"
#include "text/utf.hpp"

namespace vex {

// Base of every pass over the tree: maps a node's kind to the pass's operation for it. The
// base supplies no default walk; each pass descends itself.
template <class R>
class ASTVisitor {
public:
    virtual ~ASTVisitor() = default;

    virtual R visit(AST* node) {
        switch (node->kind) {
#define X(k) \
    case NodeKind::k: return visit##k(static_cast<k##AST*>(node));
            VEX_NODE_KINDS(X)
#undef X
        }
        throw VEXError(node->span, u"Program error: Unknown AST node type on visitor " + u16(nodeKindName(node->kind)));
    }

protected:
#define X(k) virtual R visit##k(k##AST* node) = 0;
    VEX_NODE_KINDS(X)
#undef X
};

}  // namespace vex
