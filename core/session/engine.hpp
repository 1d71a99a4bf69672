#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "ast/ast.hpp"
#include "semantic/analysis.hpp"
#include "source/source_file.hpp"
#include "text/error.hpp"

namespace vex {

// The text as every run sees it: one leading byte-order mark removed, CR LF and lone CR turned
// into LF, and one LF appended, so that line numbers match the editor's.
std::u16string normaliseSource(std::u16string_view source);

// A parsed and checked program, ready to be compiled and run.
struct CheckedProgram {
    SyntaxTree tree;
    Analysis analysis;
};

// Parses normalised text with the front end of `mode` and runs the three checks; raises the
// first error as a VEXError.
std::unique_ptr<CheckedProgram> parseAndAnalyse(std::u16string_view normalised, LanguageMode mode);

// The first line that opens the program (ΠΡΟΓΡΑΜΜΑ or ΑΛΓΟΡΙΘΜΟΣ followed by a blank), however it
// is accented or indented; -1 when none does.
int headerLine(std::u16string_view normalised, LanguageMode mode);

// How the workbench shows an error: "Γραμμή {n}: " and the message when it has a line (0-based
// `line`; negative for none).
std::u16string errorDisplayText(int line, const std::u16string& message);
std::u16string errorDisplayText(const VEXError& error);

}  // namespace vex
