#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vex {

// The canonical form of a name: upper case, Greek tonos and diaeresis removed. Two names are
// the same name exactly when their folded forms are equal.
std::u16string toUpperCaseNormalizedGreek(std::u16string_view text);

// Locale-independent upper-case mapping (full mapping for the characters that expand).
std::u16string toUpperCase(std::u16string_view text);

// Canonical decomposition, combining marks U+0300..U+036F removed, then upper case. Used to
// recognise header keywords however they are accented.
std::u16string wordKey(std::u16string_view text);

// White space as the lexer and the input conversions see it (line feed included here).
bool isUnicodeSpace(char16_t c);

// Insertion-ordered map keyed by folded names, remembering the key as it was last given.
template <class V>
class CaseInsensitiveMap {
public:
    struct Entry {
        std::u16string key;  // folded
        V value;
    };

    V* get(std::u16string_view key) { return find(toUpperCaseNormalizedGreek(key)); }
    const V* get(std::u16string_view key) const {
        return const_cast<CaseInsensitiveMap*>(this)->find(toUpperCaseNormalizedGreek(key));
    }
    bool has(std::u16string_view key) const { return get(key) != nullptr; }

    // Lookup by a key that is already folded.
    V* getFolded(const std::u16string& folded) { return find(folded); }

    CaseInsensitiveMap& set(std::u16string_view key, V value) {
        std::u16string folded = toUpperCaseNormalizedGreek(key);
        originalKey_[folded] = std::u16string(key);
        auto it = index_.find(folded);
        if (it != index_.end()) {
            entries_[it->second].value = std::move(value);
        } else {
            index_.emplace(folded, entries_.size());
            live_.push_back(true);
            entries_.push_back(Entry{std::move(folded), std::move(value)});
        }
        return *this;
    }

    bool erase(std::u16string_view key) {
        std::u16string folded = toUpperCaseNormalizedGreek(key);
        auto it = index_.find(folded);
        if (it == index_.end()) return false;
        live_[it->second] = false;
        index_.erase(it);
        originalKey_.erase(folded);
        // The keyword table gains and loses the same spellings on every Ψευδογλώσσα parse;
        // dropping the dead slots once they outnumber the live ones keeps it from growing.
        if (entries_.size() > 2 * index_.size() + 8) compact();
        return true;
    }

    const std::u16string* originalKey(const std::u16string& folded) const {
        auto it = originalKey_.find(folded);
        return it == originalKey_.end() ? nullptr : &it->second;
    }

    size_t size() const { return index_.size(); }

    // Visits the live entries in order of first insertion.
    template <class F>
    void forEach(F&& f) const {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (live_[i]) f(entries_[i].key, entries_[i].value);
    }
    const Entry* firstEntry() const {
        for (size_t i = 0; i < entries_.size(); ++i)
            if (live_[i]) return &entries_[i];
        return nullptr;
    }

private:
    void compact() {
        size_t kept = 0;
        for (size_t i = 0; i < entries_.size(); ++i) {
            if (!live_[i]) continue;
            if (kept != i) entries_[kept] = std::move(entries_[i]);
            index_[entries_[kept].key] = kept;
            ++kept;
        }
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(kept), entries_.end());
        live_.assign(kept, true);
    }

    V* find(const std::u16string& folded) {
        auto it = index_.find(folded);
        return it == index_.end() ? nullptr : &entries_[it->second].value;
    }

    std::vector<Entry> entries_;
    std::vector<bool> live_;
    std::unordered_map<std::u16string, size_t> index_;
    std::unordered_map<std::u16string, std::u16string> originalKey_;
};

}  // namespace vex
