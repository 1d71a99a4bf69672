/*
 * Records a run as a table of variable values and writes that table as CSV or plain text. The
 * recorder's constructor gives variables their columns; row then opens or continues a line's row,
 * which scalar, element and condition fill, and close moves it to the finished rows. take hands
 * over the finished rows and any new column list, and TraceTable::add joins these pieces into one
 * table. Both writers read the table through Fields, which turns each row into its filled fields
 * in column order. Cells refer to columns by name, so the column list can grow while earlier rows
 * stay valid.
 */
#include "machine/trace.hpp"

#include <algorithm>
#include <unordered_map>

#include "machine/output.hpp"
#include "text/folding.hpp"
#include "text/utf.hpp"
#include "values/array.hpp"
#include "values/value.hpp"

namespace vex {
namespace {

const std::u16string kCutNotice = u"Ο πίνακας τιμών κόπηκε στις 10.000 γραμμές.";

// The compiler's own variables (Ψευδογλώσσα's swap keeps a value in one) get no column.
bool hidden(const std::u16string& folded) { return folded.rfind(u"__VEX_", 0) == 0; }

struct Declared {
    std::u16string name;
    SlotRef ref;
    bool array;
};

}  // namespace

TraceRecorder::TraceRecorder(const CompiledProgram& p, int decimals)
    : decimals_(decimals), conditionTexts_(p.conditionTexts) {
    // Each scope's variables in declaration order: the program's, then each subprogram's
    // parameters, its other variables and its result.
    std::vector<std::vector<Declared>> scopes;
    auto list = [](const std::vector<SnapshotSlot>& rows, auto keep) {
        std::vector<Declared> out;
        for (const SnapshotSlot& r : rows)
            if (!r.constant && keep(r)) out.push_back({r.name, r.ref, r.array});
        return out;
    };
    auto all = [](const SnapshotSlot&) { return true; };
    scopes.push_back(list(p.programRows, all));
    for (const Subprogram& sub : p.subprograms) {
        std::vector<Declared> vars;
        // Going by sub.params puts the parameters in their own order, whatever order the rows
        // have.
        for (int32_t param : sub.params)
            for (Declared& d : list(sub.rows, [&](const SnapshotSlot& r) { return r.ref.slot == param; }))
                vars.push_back(std::move(d));
        for (Declared& d : list(sub.rows, [&](const SnapshotSlot& r) {
                 return std::find(sub.params.begin(), sub.params.end(), r.ref.slot) == sub.params.end();
             }))
            vars.push_back(std::move(d));
        // The result has no row of its own here, so it gets a column under the function's name,
        // tied to its local result slot.
        if (sub.function) vars.push_back({sub.name, SlotRef{true, sub.resultSlot}, false});
        scopes.push_back(std::move(vars));
    }
    std::unordered_map<std::u16string, int> scopesOfName;
    for (const auto& vars : scopes) {
        // A name counts once per scope, so a count above 1 means that different scopes share it.
        // Folding makes spellings that differ only in case or accents the same name.
        std::vector<std::u16string> seen;
        for (const Declared& d : vars) {
            std::u16string folded = toUpperCaseNormalizedGreek(d.name);
            if (std::find(seen.begin(), seen.end(), folded) == seen.end()) {
                seen.push_back(folded);
                ++scopesOfName[folded];
            }
        }
    }

    // Room for a whole table at once: a driver that takes the rows only at the end (the command
    // line) would otherwise copy them into fresh memory at every doubling.
    rows_.reserve(kMaxTraceRows);
    // -1 marks a slot without a column; entryOf turns it into null, and values put there are
    // ignored.
    globals_.assign(static_cast<size_t>(p.globals), -1);
    locals_.resize(p.subprograms.size());
    // scopes[0] is the program and scopes[s] the subprogram s - 1, hence the shift in every lookup
    // below.
    for (size_t s = 0; s < scopes.size(); ++s) {
        const std::u16string& scopeName = s == 0 ? p.programName : p.subprograms[s - 1].name;
        if (s > 0) locals_[s - 1].assign(static_cast<size_t>(p.subprograms[s - 1].locals), -1);
        std::vector<int32_t>& slots = s == 0 ? globals_ : locals_[s - 1];
        for (const Declared& d : scopes[s]) {
            const std::u16string folded = toUpperCaseNormalizedGreek(d.name);
            if (hidden(folded) || static_cast<size_t>(d.ref.slot) >= slots.size()) continue;
            Entry e;
            // A variable X found in both the program P and the subprogram S gets the columns P.X
            // and S.X; a name used in one scope stays as it is.
            e.name = scopesOfName[folded] > 1 ? scopeName + u"." + d.name : d.name;
            e.array = d.array;
            // Slots keep positions rather than pointers, since entries_ may move its contents as
            // it grows.
            slots[static_cast<size_t>(d.ref.slot)] = static_cast<int32_t>(entries_.size());
            entries_.push_back(std::move(e));
        }
    }
}

// A set hold_ uses up one mark and leaves the row open; without it the mark ends the row.
void TraceRecorder::mark(int) {
    if (hold_) {
        hold_ = false;
        return;
    }
    close();
}

// The open row for `line`, continued if it is already that line's, otherwise a new one. Null once
// the table is cut, so callers must check. The pointer is to open_, which the next row reuses.
TraceRow* TraceRecorder::row(int line) {
    if (cut_) return nullptr;
    if (isOpen_ && open_.line == line) return &open_;
    close();
    // Tested after close, which may give back the count of an empty row. count_ also includes rows
    // that take has already handed over, so the limit is for the whole run.
    if (count_ == kMaxTraceRows) {
        cut_ = true;
        return nullptr;
    }
    open_ = TraceRow{};
    open_.line = line;
    isOpen_ = true;
    ++count_;
    return &open_;
}

void TraceRecorder::close() {
    hold_ = false;
    if (!isOpen_) return;
    isOpen_ = false;
    if (open_.cells.empty() && !open_.condition && !open_.output) {
        --count_;  // nothing was given after all (a parameter left without a value)
        return;
    }
    rows_.push_back(std::move(open_));
}

// Looks a reference up in the subprogram's slots when it is local and `sub` is not negative,
// otherwise in the globals. Null means that the variable has no column.
TraceRecorder::Entry* TraceRecorder::entryOf(int32_t sub, const SlotRef& ref) {
    const std::vector<int32_t>& slots = ref.local && sub >= 0 ? locals_[static_cast<size_t>(sub)] : globals_;
    if (ref.slot < 0 || static_cast<size_t>(ref.slot) >= slots.size()) return nullptr;
    const int32_t e = slots[static_cast<size_t>(ref.slot)];
    return e < 0 ? nullptr : &entries_[static_cast<size_t>(e)];
}

// A row has one cell per column: a variable assigned twice within the row shows its last value.
void TraceRecorder::put(TraceRow& row, const std::u16string& column, const Value& value) {
    std::u16string text = outputText(value, decimals_);
    for (auto& cell : row.cells)
        if (cell.first == column) {
            cell.second = std::move(text);
            return;
        }
    row.cells.emplace_back(column, std::move(text));
}

// A plain variable gives one cell. A whole array gives a cell for each assigned element whose
// printed text differs from the one in `before`, or for all of them when there is no earlier
// array. A difference that does not show at the chosen number of decimals therefore adds nothing.
void TraceRecorder::scalar(TraceRow& row, int32_t sub, const SlotRef& ref, const Value& value, const Value* before) {
    const Entry* e = entryOf(sub, ref);
    if (!e || value.empty()) return;
    if (!e->array || !value.isArray()) {
        if (!e->array) put(row, e->name, value);
        return;
    }
    const ArrayObject* old = before && before->isArray() ? before->arrayObject() : nullptr;
    value.arrayObject()->forEachAssigned([&](const std::vector<int64_t>& at, const Value& cell) {
        const Value* was = old ? old->at(at.data()) : nullptr;
        if (!was || outputText(*was, decimals_) != outputText(cell, decimals_)) element(row, sub, ref, at, cell);
    });
}

// An element gets its column when it first receives a value, so unused elements of a large array
// take no room. Indices come 0-based and are named from 1: {0, 2} of A becomes A[1,3].
void TraceRecorder::element(TraceRow& row, int32_t sub, const SlotRef& ref, const std::vector<int64_t>& indices,
                            const Value& value) {
    Entry* e = entryOf(sub, ref);
    if (!e || value.empty()) return;
    auto it = e->elements.find(indices);
    if (it == e->elements.end()) {
        std::u16string name = e->name + u"[";
        for (size_t i = 0; i < indices.size(); ++i) {
            if (i) name += u",";
            name += u16(static_cast<long long>(indices[i] + 1));
        }
        name += u"]";
        it = e->elements.emplace(indices, std::move(name)).first;
        // Makes the next take send the column list again, without which the new cells would have
        // no column to go to.
        columnsChanged_ = true;
    }
    put(row, it->second, value);
}

// A negative index means there is no condition text to show. A later condition on the same row
// replaces the earlier one.
void TraceRecorder::condition(TraceRow& row, int32_t textIndex, bool value) {
    if (textIndex < 0) return;
    row.condition = conditionTexts_[static_cast<size_t>(textIndex)] + (value ? u": ΑΛΗΘΗΣ" : u": ΨΕΥΔΗΣ");
}

// Hands over what was finished since the last call; a row still open stays for a later one, so the
// last row needs a close first.
TraceEvent TraceRecorder::take() {
    TraceEvent e;
    if (columnsChanged_) {
        columnsChanged_ = false;
        std::vector<std::u16string> columns;
        // The list is sent whole because a new element's column goes beside its array's others,
        // possibly before existing columns. An array itself has no column.
        for (const Entry& entry : entries_) {
            if (!entry.array) columns.push_back(entry.name);
            for (const auto& element : entry.elements) columns.push_back(element.second);
        }
        e.columns = std::move(columns);
    }
    e.rows = std::move(rows_);
    // A moved-from vector has no guaranteed contents, so it is emptied explicitly before new rows
    // arrive.
    rows_.clear();
    // The cut is announced in one event only; TraceTable::add keeps it from then on.
    if (cut_ && !cutSent_) e.cut = cutSent_ = true;
    return e;
}

// ---------------------------------------------------------------- the table as text

void TraceTable::add(TraceEvent event) {
    // The new list replaces the old one entirely; rows already added find their columns by name.
    if (event.columns) columns = std::move(*event.columns);
    if (rows.empty()) rows = std::move(event.rows);
    else for (TraceRow& r : event.rows) rows.push_back(std::move(r));
    cut = cut || event.cut;
}

namespace {

// The table's rows as sparse fields: field 0 the line, 1..n the variable columns, then the
// condition and the output. A wide table (an array's elements each in a column) is mostly empty
// cells, so only the filled ones are listed, in field order.
struct Field {
    size_t index;
    const std::u16string* text;
};

// Holds a reference to the table, which must outlive it. row refills the same buffers at each
// call, so the fields of one row must be used before the next is asked for.
class Fields {
public:
    explicit Fields(const TraceTable& table) : table_(table) {
        header_.push_back(u"Γραμμή");
        header_.insert(header_.end(), table.columns.begin(), table.columns.end());
        header_.push_back(u"Συνθήκη");
        header_.push_back(u"Έξοδος");
        for (size_t i = 0; i < table.columns.size(); ++i) at_.emplace(table.columns[i], i + 1);
    }
    size_t count() const { return header_.size(); }
    const std::vector<std::u16string>& header() const { return header_; }
    // The filled fields of row r, in ascending order.
    const std::vector<Field>& row(size_t r) {
        const TraceRow& row = table_.rows[r];
        line_ = u16(static_cast<long long>(row.line) + 1);
        filled_.clear();
        filled_.push_back({0, &line_});
        for (const auto& cell : row.cells) {
            auto it = at_.find(cell.first);
            // A cell whose column is not in the list is left out.
            if (it != at_.end()) filled_.push_back({it->second, &cell.second});
        }
        // Cells come in the order they were first assigned, so they are sorted by column, leaving
        // the line number in front. The condition and the output have the two highest indices and
        // can simply follow: with 3 columns count() is 6, and they are fields 4 and 5.
        std::sort(filled_.begin() + 1, filled_.end(), [](const Field& a, const Field& b) { return a.index < b.index; });
        if (row.condition) filled_.push_back({count() - 2, &*row.condition});
        if (row.output) filled_.push_back({count() - 1, &*row.output});
        return filled_;
    }

private:
    const TraceTable& table_;
    std::vector<std::u16string> header_;
    std::unordered_map<std::u16string, size_t> at_;
    std::u16string line_;
    std::vector<Field> filled_;
};

// Columns a text takes in a terminal: combining marks none, wide East Asian characters two.
size_t displayWidth(const std::u16string& text) {
    size_t width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
            // Joins a surrogate pair into one character: D83D DE00 gives 0x10000 + 0xF400 + 0x200
            // = 0x1F600, which counts as two columns below.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if ((c >= 0x0300 && c <= 0x036F) || (c >= 0x200B && c <= 0x200F) || (c >= 0xFE00 && c <= 0xFE0F)) continue;
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
                          (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F900 && c <= 0x1F9FF) ||
                          (c >= 0x20000 && c <= 0x3FFFD);
        width += wide ? 2 : 1;
    }
    return width;
}

}  // namespace

std::string traceCsv(const TraceTable& table) {
    // The UTF-8 byte order mark, by which spreadsheet programs recognise the encoding.
    std::string out = "\xEF\xBB\xBF";
    auto field = [&](const std::u16string& text) {
        const std::string utf8 = utf16ToUtf8(text);
        if (utf8.find_first_of(",\"\r\n") == std::string::npos) {
            out += utf8;
            return;
        }
        // Quotes inside a quoted field are doubled: a"b is written as "a""b".
        out.push_back('"');
        for (char c : utf8) {
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    };
    Fields fields(table);
    const size_t n = fields.count();
    for (size_t i = 0; i < n; ++i) {
        if (i) out.push_back(',');
        field(fields.header()[i]);
    }
    out += "\r\n";
    for (size_t r = 0; r < table.rows.size(); ++r) {
        size_t at = 0;
        for (const Field& f : fields.row(r)) {
            // One comma for each step from the last field written, so empty fields need no visit.
            // With n = 6 and fields 0, 2 and 5 filled this writes 0, 2 and 3 commas, and the line
            // below adds none: 5 in all, as in every row.
            out.append(f.index - at, ',');
            at = f.index;
            field(*f.text);
        }
        out.append(n - 1 - at, ',');
        out += "\r\n";
    }
    if (table.cut) {
        field(kCutNotice);
        // The notice is padded to the same number of fields as the other rows.
        out.append(n - 1, ',');
        out += "\r\n";
    }
    return out;
}

std::string traceText(const TraceTable& table) {
    // A field shows on one line: line breaks inside an output become « / ».
    auto flat = [](const std::u16string& text) {
        std::u16string out;
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            // Dropping the \r of a \r\n pair leaves one separator for the break instead of two.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
            if (c == u'\n' || c == u'\r') out += u" / ";
            else out.push_back(c == u'\t' ? u' ' : c);
        }
        return out;
    };
    Fields fields(table);
    const size_t n = fields.count();
    // Every field is measured before a line is written, in the flattened form that gets printed. A
    // field wider than its column would make the unsigned subtraction for the padding wrap around.
    std::vector<size_t> widths(n, 0);
    for (size_t i = 0; i < n; ++i) widths[i] = displayWidth(fields.header()[i]);
    for (size_t r = 0; r < table.rows.size(); ++r)
        for (const Field& f : fields.row(r)) widths[f.index] = std::max(widths[f.index], displayWidth(flat(*f.text)));

    std::string out;
    // One line: the line number right-aligned, every other field left-aligned.
    auto line = [&](const std::vector<Field>& filled) {
        std::string text;
        size_t next = 0;
        for (size_t i = 0; i < n; ++i) {
            std::u16string shown;
            // `next` moves on only when its field's turn comes, which relies on the ascending
            // order that Fields::row gives; the other columns stay blank.
            if (next < filled.size() && filled[next].index == i) shown = flat(*filled[next++].text);
            const std::string pad(widths[i] - displayWidth(shown), ' ');
            if (i) text += " │ ";
            if (i == 0) text += pad + utf16ToUtf8(shown);
            else text += utf16ToUtf8(shown) + pad;
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        out += text + "\n";
    };
    std::vector<Field> header;
    for (size_t i = 0; i < n; ++i) header.push_back({i, &fields.header()[i]});
    line(header);
    for (size_t i = 0; i < n; ++i) {
        // Three columns wide like the " │ " between fields, so the crossings line up with the
        // bars.
        if (i) out += "─┼─";
        for (size_t k = 0; k < widths[i]; ++k) out += "─";
    }
    out += "\n";
    for (size_t r = 0; r < table.rows.size(); ++r) line(fields.row(r));
    if (table.cut) out += utf16ToUtf8(kCutNotice) + "\n";
    return out;
}

}  // namespace vex
