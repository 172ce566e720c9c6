// Light/dark pairs: recognising a pair's text, and the rule that keeps a
// filter colour readable on both of the pair's backgrounds, through the
// section repair.
#include <gtest/gtest.h>
#include "core/filters/filter_contrast.h"
#include "core/color/readable_colors.h"
#include "core/plugin/theme_pairs.h"

TEST(PairText, RecognisedByLightAndDarkWithoutColourKeys) {
    struct Case {
        const wchar_t* text;
        bool isPair;
        const wchar_t* light;
        const wchar_t* dark;
    };
    const Case cases[] = {
        {L"{\"name\": \"Day and Night\", \"light\": \"Paper Day\", \"dark\": \"Harbor Night\"}", true, L"Paper Day",
         L"Harbor Night"},
        // Comments as in any theme file; the order of the keys is free.
        {L"{\n // both looks\n \"dark\": \"B\", /* note */ \"light\": \"A\"\n}", true, L"A", L"B"},
        // Escapes are undone: the names are checked as the user meant them.
        {L"{\"light\": \"..\\\\x\", \"dark\": \"a\\/b\"}", true, L"..\\x", L"a/b"},
        {L"{\"light\": \"Caf\\u00e9\", \"dark\": \"\\\"q\\\"\"}", true, L"Caf\u00e9", L"\"q\""},
        // A theme that carries such keys stays a theme.
        {L"{\"light\": \"A\", \"dark\": \"B\", \"background\": \"#000000\"}", false, L"", L""},
        {L"{\"light\": \"A\", \"dark\": \"B\", \"brightWhite\": \"#FFFFFF\"}", false, L"", L""},
        // Both names are needed, as texts.
        {L"{\"light\": \"A\"}", false, L"", L""},
        {L"{\"light\": \"A\", \"dark\": 3}", false, L"", L""},
        {L"{\"light\": \"A\", \"dark\": {\"name\": \"B\"}}", false, L"", L""},
        // Keys only inside a comment are no keys.
        {L"{\"light\": \"A\" // \"dark\": \"B\"\n}", false, L"", L""},
        {L"", false, L"", L""},
    };
    for (const Case& c : cases) {
        ThemePairMembers members;
        EXPECT_EQ(ParseThemePair(c.text, members), c.isPair) << testing::PrintToString(std::wstring(c.text));
        if (!c.isPair) continue;
        EXPECT_EQ(members.light, c.light);
        EXPECT_EQ(members.dark, c.dark);
    }
}

// The colour rule itself is tested with the other contrast functions.

// Through the section repair: a pair's move is recorded like a mirror, so
// the user's own colour comes back for a single theme that does not need it.
TEST(PairRule, TheSectionRepairRecordsPairMovesAndGivesTheOwnColourBack) {
    const COLORREF light = RGB(0xF7, 0xF4, 0xEC);
    const COLORREF dark = RGB(0x14, 0x20, 0x2B);
    const COLORREF own = RGB(0x20, 0x30, 0x60);  // readable on the light background, not on the dark one
    const std::wstring ownText = std::to_wstring(static_cast<unsigned long>(own));
    const std::vector<std::wstring> section = {L"BackColor=1", L"ColorFilter1=*.mine;", L"ColorFilter1Color=" + ownText};

    const ContrastRepair onPair = RepairLowContrastEntries(section, light, {}, nullptr, &dark);
    const COLORREF moved = ReadableOnBothBackgrounds(own, light, dark);
    ASSERT_NE(moved, own);
    EXPECT_EQ(onPair.entries[2], L"ColorFilter1Color=" + std::to_wstring(static_cast<unsigned long>(moved)));
    EXPECT_EQ(onPair.movedCount, 1);
    ASSERT_EQ(onPair.records.size(), 1u);
    EXPECT_EQ(onPair.records[0].ownValue, ownText);

    // A light theme alone keeps the user's colour: the record gives it back.
    const ContrastRepair onTheme = RepairLowContrastEntries(onPair.entries, light, onPair.records, nullptr);
    EXPECT_EQ(onTheme.entries[2], L"ColorFilter1Color=" + ownText);
    EXPECT_EQ(onTheme.entries[0], L"BackColor=1");
}
