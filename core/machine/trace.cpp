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
        for (int32_t param : sub.params)
            for (Declared& d : list(sub.rows, [&](const SnapshotSlot& r) { return r.ref.slot == param; }))
                vars.push_back(std::move(d));
        for (Declared& d : list(sub.rows, [&](const SnapshotSlot& r) {
                 return std::find(sub.params.begin(), sub.params.end(), r.ref.slot) == sub.params.end();
             }))
            vars.push_back(std::move(d));
        if (sub.function) vars.push_back({sub.name, SlotRef{true, sub.resultSlot}, false});
        scopes.push_back(std::move(vars));
    }
    std::unordered_map<std::u16string, int> scopesOfName;
    for (const auto& vars : scopes) {
        std::vector<std::u16string> seen;
        for (const Declared& d : vars) {
            std::u16string folded = toUpperCaseNormalizedGreek(d.name);
            if (std::find(seen.begin(), seen.end(), folded) == seen.end()) {
                seen.push_back(folded);
                ++scopesOfName[folded];
            }
        }
    }

    globals_.assign(static_cast<size_t>(p.globals), -1);
    locals_.resize(p.subprograms.size());
    for (size_t s = 0; s < scopes.size(); ++s) {
        const std::u16string& scopeName = s == 0 ? p.programName : p.subprograms[s - 1].name;
        if (s > 0) locals_[s - 1].assign(static_cast<size_t>(p.subprograms[s - 1].locals), -1);
        std::vector<int32_t>& slots = s == 0 ? globals_ : locals_[s - 1];
        for (const Declared& d : scopes[s]) {
            const std::u16string folded = toUpperCaseNormalizedGreek(d.name);
            if (hidden(folded) || static_cast<size_t>(d.ref.slot) >= slots.size()) continue;
            Entry e;
            e.name = scopesOfName[folded] > 1 ? scopeName + u"." + d.name : d.name;
            e.array = d.array;
            slots[static_cast<size_t>(d.ref.slot)] = static_cast<int32_t>(entries_.size());
            entries_.push_back(std::move(e));
        }
    }
}

void TraceRecorder::mark(int) {
    if (hold_) {
        hold_ = false;
        return;
    }
    close();
}

TraceRow* TraceRecorder::row(int line) {
    if (cut_) return nullptr;
    if (isOpen_ && open_.line == line) return &open_;
    close();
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

TraceRecorder::Entry* TraceRecorder::entryOf(int32_t sub, const SlotRef& ref) {
    const std::vector<int32_t>& slots = ref.local && sub >= 0 ? locals_[static_cast<size_t>(sub)] : globals_;
    if (ref.slot < 0 || static_cast<size_t>(ref.slot) >= slots.size()) return nullptr;
    const int32_t e = slots[static_cast<size_t>(ref.slot)];
    return e < 0 ? nullptr : &entries_[static_cast<size_t>(e)];
}

void TraceRecorder::put(TraceRow& row, const std::u16string& column, const Value& value) {
    std::u16string text = outputText(value, decimals_);
    for (auto& cell : row.cells)
        if (cell.first == column) {
            cell.second = std::move(text);
            return;
        }
    row.cells.emplace_back(column, std::move(text));
}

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
        columnsChanged_ = true;
    }
    put(row, it->second, value);
}

void TraceRecorder::condition(TraceRow& row, int32_t textIndex, bool value) {
    if (textIndex < 0) return;
    row.condition = conditionTexts_[static_cast<size_t>(textIndex)] + (value ? u": ΑΛΗΘΗΣ" : u": ΨΕΥΔΗΣ");
}

TraceEvent TraceRecorder::take() {
    TraceEvent e;
    if (columnsChanged_) {
        columnsChanged_ = false;
        std::vector<std::u16string> columns;
        for (const Entry& entry : entries_) {
            if (!entry.array) columns.push_back(entry.name);
            for (const auto& element : entry.elements) columns.push_back(element.second);
        }
        e.columns = std::move(columns);
    }
    e.rows = std::move(rows_);
    rows_.clear();
    if (cut_ && !cutSent_) e.cut = cutSent_ = true;
    return e;
}

// ---------------------------------------------------------------- the table as text

void TraceTable::add(TraceEvent event) {
    if (event.columns) columns = std::move(*event.columns);
    for (TraceRow& r : event.rows) rows.push_back(std::move(r));
    cut = cut || event.cut;
}

namespace {

// Every row of the table as its fields: the line, the variable columns, condition and output.
std::vector<std::vector<std::u16string>> fields(const TraceTable& table) {
    std::vector<std::vector<std::u16string>> out;
    std::vector<std::u16string> header{u"Γραμμή"};
    header.insert(header.end(), table.columns.begin(), table.columns.end());
    header.push_back(u"Συνθήκη");
    header.push_back(u"Έξοδος");
    out.push_back(std::move(header));
    std::unordered_map<std::u16string, size_t> at;
    for (size_t i = 0; i < table.columns.size(); ++i) at.emplace(table.columns[i], i + 1);
    for (const TraceRow& r : table.rows) {
        std::vector<std::u16string> f(table.columns.size() + 3);
        f[0] = u16(static_cast<long long>(r.line) + 1);
        for (const auto& cell : r.cells) {
            auto it = at.find(cell.first);
            if (it != at.end()) f[it->second] = cell.second;
        }
        if (r.condition) f[f.size() - 2] = *r.condition;
        if (r.output) f[f.size() - 1] = *r.output;
        out.push_back(std::move(f));
    }
    return out;
}

// Columns a text takes in a terminal: combining marks none, wide East Asian characters two.
size_t displayWidth(const std::u16string& text) {
    size_t width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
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
    std::u16string out = u"\uFEFF";
    auto line = [&](const std::vector<std::u16string>& f) {
        for (size_t i = 0; i < f.size(); ++i) {
            if (i) out += u",";
            if (f[i].find_first_of(u",\"\r\n") == std::u16string::npos) {
                out += f[i];
                continue;
            }
            out += u"\"";
            for (char16_t c : f[i]) {
                if (c == u'"') out += u"\"";
                out.push_back(c);
            }
            out += u"\"";
        }
        out += u"\r\n";
    };
    const auto rows = fields(table);
    for (const auto& f : rows) line(f);
    if (table.cut) {
        std::vector<std::u16string> notice(rows[0].size());
        notice[0] = kCutNotice;
        line(notice);
    }
    return utf16ToUtf8(out);
}

std::string traceText(const TraceTable& table) {
    auto rows = fields(table);
    // A field shows on one line: line breaks inside an output become « / ».
    for (auto& f : rows)
        for (auto& text : f) {
            std::u16string flat;
            for (size_t i = 0; i < text.size(); ++i) {
                const char16_t c = text[i];
                if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
                if (c == u'\n' || c == u'\r') flat += u" / ";
                else flat.push_back(c == u'\t' ? u' ' : c);
            }
            text = std::move(flat);
        }
    std::vector<size_t> widths(rows[0].size(), 0);
    for (const auto& f : rows)
        for (size_t i = 0; i < f.size(); ++i) widths[i] = std::max(widths[i], displayWidth(f[i]));
    std::u16string out;
    auto line = [&](const std::vector<std::u16string>& f) {
        std::u16string text;
        for (size_t i = 0; i < f.size(); ++i) {
            if (i) text += u" │ ";
            text += f[i];
            // The line number is right-aligned, every other field left-aligned.
            const std::u16string pad(widths[i] - displayWidth(f[i]), u' ');
            if (i == 0) text.insert(0, pad);
            else text += pad;
        }
        while (!text.empty() && text.back() == u' ') text.pop_back();
        out += text + u"\n";
    };
    line(rows[0]);
    std::u16string rule;
    for (size_t i = 0; i < widths.size(); ++i) {
        if (i) rule += u"─┼─";
        rule += std::u16string(widths[i], u'─');
    }
    out += rule + u"\n";
    for (size_t r = 1; r < rows.size(); ++r) line(rows[r]);
    if (table.cut) out += kCutNotice + u"\n";
    return utf16ToUtf8(out);
}

}  // namespace vex
