/*
 * Lays out console text in two stages: write events carrying text, a newline flag and a group,
 * then the strings shown for them. writeLine clears the flag when a line ends in a blank, and
 * displayWriteText relies on that to trim it.
 */
#include "machine/output.hpp"

#include "text/utf.hpp"
#include "values/arith.hpp"
#include "values/numbers.hpp"

namespace vex {

bool validDecimals(int decimals) { return decimals == kAutoDecimals || (decimals >= 0 && decimals <= kMaxDecimals); }

std::u16string outputText(const Value& v, int decimals) {
    return v.isNumber() ? formatNumber(v.number(), v.isReal(), decimals) : printValue(v);
}

WriteEvent writeLine(const Value* items, size_t count, int decimals) {
    WriteEvent line;
    for (size_t i = 0; i < count; ++i) {
        // Decided by the values' types, not their text: 3, 4 gives "3 4", but 3, "a", 4 gives
        // "3a4".
        if (i > 0 && items[i].isNumber() && items[i - 1].isNumber()) line.text.push_back(u' ');
        line.text += outputText(items[i], decimals);
    }
    // With no items the text is empty and the line still ends, giving a blank line.
    line.newline = line.text.empty() || line.text.back() != u' ';
    return line;
}

WriteEvent dataHeader() { return WriteEvent{u"Είσοδος δεδομένων:", true, WriteGroup::Data}; }
WriteEvent dataPrompt(const std::u16string& name) { return WriteEvent{name + u" = ", false, WriteGroup::Data}; }
WriteEvent resultsHeader() { return WriteEvent{u"Έξοδος αποτελεσμάτων:", true, WriteGroup::Results}; }
WriteEvent resultsRow(const std::u16string& name, const std::u16string& value) {
    return WriteEvent{name + u" = " + value, true, WriteGroup::Results};
}

std::u16string displayWriteText(const WriteEvent& e) {
    // Drops one blank at most.
    if (e.group == WriteGroup::None && !e.newline && !e.text.empty() && e.text.back() == u' ')
        return e.text.substr(0, e.text.size() - 1);
    return e.text;
}

std::u16string errorDisplayText(int line, const std::u16string& message) {
    // Widened before adding 1, so the largest int cannot overflow.
    if (line >= 0) return u"Γραμμή " + u16(static_cast<long long>(line) + 1) + u": " + message;
    return message;
}

std::u16string errorDisplayText(const ErrorEvent& e) { return errorDisplayText(e.at ? e.at->line : -1, e.message); }

}  // namespace vex
