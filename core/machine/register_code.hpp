#pragma once
#include <cstdint>
#include <vector>

#include "machine/program.hpp"

namespace vex {

// Rewrites the expressions of run-mode code (pause points already filtered out, positions
// remapped) as groups of register instructions, each group in the place of the stack
// instructions it does the work of, so that every position, jump and return still holds.
// `fused` is the same code with its pairs fused, what a group is weighed against. `entries` are
// the positions a run may start at other than by going on from the instruction before (the
// subprograms' entries, where a dropped pause point was). `groupStart` gets, for each register
// instruction, the position its group starts at, where the unfused code redoes the group when one
// of its instructions finds something to refuse. Returns the number of registers the groups use.
int32_t toRegisterCode(std::vector<Instr>& code, const std::vector<Instr>& fused, const CompiledProgram& program,
                       const std::vector<int32_t>& entries, std::vector<int32_t>& groupStart);

}  // namespace vex
