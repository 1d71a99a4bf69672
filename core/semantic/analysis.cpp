/*
 * Runs the analysis passes over one shared root scope; the library goes in first because folding
 * looks up built-in functions there.
 */
#include "semantic/analysis.hpp"

#include "library/library.hpp"

namespace vex {

SymbolScope* Analysis::programScope() const {
    const auto* first = root ? root->children().firstEntry() : nullptr;
    // Null before analyse has made the root, or while it has no children.
    return first ? first->value : nullptr;
}

void analyse(SyntaxTree& tree, Analysis& analysis, Random& random) {
    analysis.root = analysis.arena.scope(u"root", ScopeKind::Root, nullptr);
    injectLibraryToScope(analysis.root, analysis.arena);
    simplifyConstants(tree.root, analysis.root, analysis.arena, random);
    buildSymbols(tree.root, analysis.root, analysis.arena);
    checkTypes(tree.root, analysis.root, tree);
}

}  // namespace vex
