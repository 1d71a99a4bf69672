#pragma once
#include <functional>

namespace vex::cli {

// Runs `command` on a thread with a stack of its own fixed size and returns its result, so that
// the checks and the compiler, which recurse over the program's nesting, hold the deepest
// program the parser accepts whatever `ulimit -s` the shell gives the main thread.
int runOnOwnStack(const std::function<int()>& command);

}  // namespace vex::cli
