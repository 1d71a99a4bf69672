#pragma once
#include <cstddef>
#include <string>

#include "machine/events.hpp"

// The console's text: how a run lays out what it writes, and how a driver shows it. The command
// line and the workbench both go through here, so they agree to the character.

namespace vex {

class Value;

// Decimals setting: kAutoDecimals (every number in its shortest form) or 0..15 decimals for reals.
inline constexpr int kAutoDecimals = -1;
inline constexpr int kMaxDecimals = 15;
bool validDecimals(int decimals);

// A ΓΡΑΨΕ line: the items' texts side by side, a blank between two adjacent numbers; a line that
// ends in a blank stays open.
WriteEvent writeLine(const Value* items, size_t count, int decimals);
// A number or any other value as ΓΡΑΨΕ and results rows print it.
std::u16string outputText(const Value& v, int decimals);

// Ψευδογλώσσα's data and results sections.
WriteEvent dataHeader();
WriteEvent dataPrompt(const std::u16string& name);
WriteEvent resultsHeader();
WriteEvent resultsRow(const std::u16string& name, const std::u16string& value);

// The text shown for a write: the final blank of a ΓΡΑΨΕ line kept open is dropped (a data
// prompt keeps its own).
std::u16string displayWriteText(const WriteEvent& write);

// The error box: "Γραμμή {n}: " and the message when the error has a line (0-based `line`;
// negative for none).
std::u16string errorDisplayText(int line, const std::u16string& message);
std::u16string errorDisplayText(const ErrorEvent& error);
inline std::u16string errorDisplayText(const VEXError& error) { return errorDisplayText(errorEvent(error)); }

}  // namespace vex
