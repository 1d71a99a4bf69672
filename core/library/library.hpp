#pragma once
#include <string>
#include <vector>

#include "library/random.hpp"
#include "scopes/scope.hpp"
#include "values/value.hpp"

namespace vex {

struct LibraryParameter {
    const char16_t* name;
    const Type* type;
};
struct LibrarySignature {
    std::vector<LibraryParameter> params;
    const Type* result;
};

// One built-in function: its signatures and its computation. Domain errors are raised at
// `firstArgument` (the position of the call's first argument), whichever argument is at fault.
struct LibraryFunction {
    const char16_t* name;
    std::vector<LibrarySignature> signatures;
    Value (*compute)(const Value* args, const Span& firstArgument, Random& random);
};

// The built-in functions in the order they are placed into every run's root scope.
const std::vector<LibraryFunction>& libraryFunctions();

// Declares the built-in functions in `root`; their symbols carry their index in the table.
void injectLibraryToScope(SymbolScope* root, SymbolArena& arena);

}  // namespace vex
