#pragma once
#include <string>
#include <vector>

namespace vex::cli {

// Exit status: 0 success, 1 a fault of the program, 2 usage or file errors.
int checkCommand(const std::vector<std::string>& args);
int runCommand(const std::vector<std::string>& args);

}  // namespace vex::cli
