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
            entries_.push_back(Entry{std::move(folded), std::move(value)});
        }
        return *this;
    }

    const std::u16string* originalKey(const std::u16string& folded) const {
        auto it = originalKey_.find(folded);
        return it == originalKey_.end() ? nullptr : &it->second;
    }

    size_t size() const { return index_.size(); }

    // Visits the entries in order of first insertion.
    template <class F>
    void forEach(F&& f) const {
        for (const Entry& e : entries_) f(e.key, e.value);
    }
    const Entry* firstEntry() const { return entries_.empty() ? nullptr : &entries_.front(); }

private:
    V* find(const std::u16string& folded) {
        auto it = index_.find(folded);
        return it == index_.end() ? nullptr : &entries_[it->second].value;
    }

    std::vector<Entry> entries_;
    std::unordered_map<std::u16string, size_t> index_;
    std::unordered_map<std::u16string, std::u16string> originalKey_;
};

}  // namespace vex
