#pragma once

namespace vex {

// The two languages: ΓΛΩΣΣΑ ("glossa") and Ψευδογλώσσα ("pseudo").
enum class LanguageMode { Glossa, Pseudo };

}  // namespace vex
