#include <gtest/gtest.h>

#include "core/text/ini_helpers.h"
#include "core/text/text_rules.h"

// One letter-case rule, the ordinal one of the file system and the profile
// service: non-ASCII letters fold, nothing expands, no language's special
// cases (Turkish dotted and dotless i stay letters of their own).
TEST(TextRules, NoCaseCompareAndFoldCaseFollowOneOrdinalRule) {
    const struct {
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    } cases[] = {
        {L"colorfilter3color", L"ColorFilter3Color", true},
        {L"\u00E4rger.json", L"\u00C4RGER.JSON", true},         // ä / Ä
        {L"\u00FF", L"\u0178", true},                           // ÿ / Ÿ
        {L"\u03C3\u03B9", L"\u03A3\u0399", true},               // Greek
        {L"i", L"I", true},
        {L"i", L"\u0130", false},                               // Turkish İ is no "i"
        {L"stra\u00DFe", L"STRASSE", false},                    // ß does not expand
        {L"Reset", L"Reset ", false},
        {L"", L"", true},
        {L"a", L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        EXPECT_EQ(SameTextIgnoringCase(c.a, c.b), c.same);
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.same) << "FoldCase keys follow another rule";
    }
    EXPECT_EQ(FoldCase(L"i\u00E4\u00DF"), L"I\u00C4\u00DF");
    // Letters whose case mapping differs between rules: whatever the rule
    // says, the compare and the fold say the same.
    for (const wchar_t* letter : {L"\u0131", L"\u017F", L"\u00B5", L"\u01C5", L"\u1E9E"}) {
        for (const wchar_t* other : {L"I", L"S", L"\u039C", L"\u01C4", L"\u00DF"}) {
            EXPECT_EQ(SameTextIgnoringCase(letter, other), FoldCase(letter) == FoldCase(other))
                << std::hex << static_cast<unsigned>(*letter) << " / " << static_cast<unsigned>(*other);
        }
    }
    EXPECT_TRUE(StartsWithIgnoringCase(L"COLORFILTER12", L"ColorFilter"));
    EXPECT_FALSE(StartsWithIgnoringCase(L"Color", L"ColorFilter"));
    EXPECT_TRUE(EndsWithIgnoringCase(L"ColorFilter12COLOR", L"Color"));
    EXPECT_FALSE(EndsWithIgnoringCase(L"lor", L"Color"));
}

// A key in a section's line is the key the host reads: blanks around it
// and letter case do not count, anything inside it does.
TEST(TextRules, ProfileKeyMatch) {
    const struct {
        const wchar_t* entry;
        const wchar_t* wanted;
        bool same;
    } cases[] = {
        {L"BackColor=1", L"BackColor", true},
        {L"backcolor = 1", L"BackColor", true},
        {L" \tBACKCOLOR\t=1", L"BackColor", true},
        {L"Back Color=1", L"BackColor", false},
        {L"BackColor2=1", L"BackColor", false},
        {L"redirectsection=x.ini ; note", L"RedirectSection", true},
        {L"\u00C4nderung=1", L"\u00E4nderung", true},
        {L"=1", L"BackColor", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
        const std::wstring key = SplitProfileEntry(c.entry).key;
        EXPECT_EQ(SameProfileKey(key, c.wanted), c.same);
        EXPECT_EQ(ProfileKeyId(key) == ProfileKeyId(c.wanted), c.same);
    }
}
