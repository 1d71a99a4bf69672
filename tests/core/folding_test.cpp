#include "text/folding.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "text/utf.hpp"

namespace vex {
namespace {

// Tests speak UTF-8 so that failures print readable Greek.
std::string fold(const std::string& name) { return utf16ToUtf8(toUpperCaseNormalizedGreek(utf8ToUtf16(name))); }

struct FoldCase {
    const char* written;
    const char* folded;
};

class Folding : public ::testing::TestWithParam<FoldCase> {};

TEST_P(Folding, FoldsToCanonicalName) { EXPECT_EQ(fold(GetParam().written), GetParam().folded); }

INSTANTIATE_TEST_SUITE_P(
    Names, Folding,
    ::testing::Values(
        // Case, tonos and final sigma.
        FoldCase{"Πρόγραμμα", "ΠΡΟΓΡΑΜΜΑ"}, FoldCase{"ΠΡΌΓΡΑΜΜΑ", "ΠΡΟΓΡΑΜΜΑ"}, FoldCase{"πρόγραμμα", "ΠΡΟΓΡΑΜΜΑ"},
        FoldCase{"τέλος_αν", "ΤΕΛΟΣ_ΑΝ"}, FoldCase{"ΤΈΛΟς_ΑΝ", "ΤΕΛΟΣ_ΑΝ"}, FoldCase{"ςσΣ", "ΣΣΣ"},
        FoldCase{"άέήίόύώ", "ΑΕΗΙΟΥΩ"}, FoldCase{"ΆΈΉΊΌΎΏ", "ΑΕΗΙΟΥΩ"},
        // Diaeresis, with and without tonos; ΐ and ΰ expand to three characters before folding.
        FoldCase{"ΐ", "Ι"}, FoldCase{"ϊ", "Ι"}, FoldCase{"Ϊ", "Ι"}, FoldCase{"ΰ", "Υ"}, FoldCase{"ϋ", "Υ"},
        FoldCase{"Ϋ", "Υ"}, FoldCase{"προΰπόθεση", "ΠΡΟΥΠΟΘΕΣΗ"}, FoldCase{"Ταΐζω", "ΤΑΙΖΩ"},
        // The decomposed Ι + diaeresis + acute is exactly what ΐ expands to, so it folds too.
        FoldCase{"ι\u0308\u0301", "Ι"}, FoldCase{"Υ\u0308\u0301", "Υ"},
        // The one-letter or-operator in all its spellings.
        FoldCase{"η", "Η"}, FoldCase{"ή", "Η"}, FoldCase{"Ή", "Η"}, FoldCase{"Η", "Η"},
        // Latin letters change only in case; digits and the underscore stay.
        FoldCase{"a_1", "A_1"}, FoldCase{"Div", "DIV"}, FoldCase{"x9_Τέλος", "X9_ΤΕΛΟΣ"},
        // Full case mapping: ß has no one-letter capital.
        FoldCase{"straße", "STRASSE"}, FoldCase{"", ""}));

TEST(FoldingKeepsApart, DecomposedAccentsAndLookAlikes) {
    // A plain vowel followed by a combining accent keeps the accent: it is not the precomposed letter.
    EXPECT_NE(fold("α\u0301"), fold("ά"));
    EXPECT_EQ(fold("α\u0301"), "Α\u0301");
    EXPECT_EQ(fold("ι\u0308"), "Ι\u0308");
    EXPECT_EQ(fold("ι\u0301\u0308"), "Ι\u0301\u0308");  // marks in the other order are not ΐ
    // Latin A, O, T, H, E look like Greek capitals but are other letters.
    EXPECT_NE(fold("AN"), fold("ΑΝ"));
    EXPECT_NE(fold("TO"), fold("ΤΟ"));
    EXPECT_NE(fold("H"), fold("Η"));
    EXPECT_EQ(fold("to"), "TO");
}

TEST(CaseInsensitiveMap, ReplacingKeepsPlaceAndRemembersLastSpelling) {
    CaseInsensitiveMap<int> map;
    map.set(u"Άλφα", 1).set(u"Βήτα", 5);
    map.set(u"ΑΛΦΑ", 2);

    EXPECT_EQ(map.size(), 2u);
    std::vector<std::pair<std::string, int>> entries;
    map.forEach([&](const std::u16string& key, int value) { entries.emplace_back(utf16ToUtf8(key), value); });
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int>>{{"ΑΛΦΑ", 2}, {"ΒΗΤΑ", 5}}));

    ASSERT_NE(map.originalKey(u"ΑΛΦΑ"), nullptr);
    EXPECT_EQ(utf16ToUtf8(*map.originalKey(u"ΑΛΦΑ")), "ΑΛΦΑ");
    ASSERT_NE(map.originalKey(u"ΒΗΤΑ"), nullptr);
    EXPECT_EQ(utf16ToUtf8(*map.originalKey(u"ΒΗΤΑ")), "Βήτα");

    ASSERT_NE(map.get(u"άλφα"), nullptr);
    EXPECT_EQ(*map.get(u"άλφα"), 2);
    EXPECT_TRUE(map.has(u"βητα"));
    EXPECT_EQ(map.get(u"Γάμμα"), nullptr);
}

TEST(CaseInsensitiveMap, EmptyMapHasNoFirstEntry) {
    CaseInsensitiveMap<int> map;
    EXPECT_EQ(map.firstEntry(), nullptr);
    map.set(u"x", 1).set(u"Χ", 2);
    ASSERT_NE(map.firstEntry(), nullptr);
    EXPECT_EQ(utf16ToUtf8(map.firstEntry()->key), "X");
    EXPECT_EQ(map.size(), 2u);
}

}  // namespace
}  // namespace vex
