#pragma once
#include <string>
#include <vector>

namespace vex::cli {

// Exit status: 0 success, 1 a fault of the program, 2 usage or file errors.
int checkCommand(const std::vector<std::string>& args);
int runCommand(const std::vector<std::string>& args);
int traceCommand(const std::vector<std::string>& args);

// One line of standard input without its line end; false at the end of input.
bool readInputLine(std::u16string& out);
// A run whose output or trace cannot be written stops: a full disk must not pass for success.
int writeFailure(const char* what, int error);

}  // namespace vex::cli
