#pragma once
#include <memory>
#include <string_view>

#include "library/random.hpp"
#include "semantic/analysis.hpp"
#include "text/language.hpp"

namespace vex {

// Parses normalised text with the front end of `mode` and runs the three checks; raises the
// first error as a VEXError. Constant folding draws Τ_Π and Τ_Α from `random`.
std::unique_ptr<CheckedProgram> parseAndAnalyse(std::u16string_view normalised, LanguageMode mode, Random& random);
// As above, with a freshly seeded generator: for checking alone.
std::unique_ptr<CheckedProgram> parseAndAnalyse(std::u16string_view normalised, LanguageMode mode);

}  // namespace vex
