// Light/dark pairs: recognising a pair's text, and the rule that keeps a
// filter colour readable on both of the pair's backgrounds.
#include <gtest/gtest.h>
#include <cmath>
#include "core/color_filters.h"
#include "core/theme_pairs.h"

namespace {

double Lightness(COLORREF c) { return RgbToHsl(c).l; }

bool KeepsLimit(COLORREF c, COLORREF bg) {
    return std::fabs(Lightness(c) - Lightness(bg)) >= kMinContrastLightness - 1e-9;
}

// A grey of the given lightness on the 8-bit scale (l = 2v / 510).
COLORREF GreyOf(double lightness) {
    const int v = static_cast<int>(std::lround(lightness * 255.0));
    return RGB(v, v, v);
}

COLORREF Mirrored(COLORREF c) {
    HSL hsl = RgbToHsl(c);
    hsl.l = 1.0 - hsl.l;
    return HslToRgb(hsl);
}

}  // namespace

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

// The lightnesses that keep 0.3 to both backgrounds, and the nearest of them.
TEST(PairRule, NearestLightnessThatKeepsTheLimitToBothBackgrounds) {
    struct Case {
        double lightness, backgroundA, backgroundB;
        bool exists;
        double expected;
    };
    const Case cases[] = {
        // A light and a dark background: the band [0.40, 0.65] between them.
        {0.50, 0.95, 0.10, true, 0.50},  // inside: unchanged
        {0.40, 0.95, 0.10, true, 0.40},  // on the band's edges: unchanged
        {0.65, 0.95, 0.10, true, 0.65},
        {0.39, 0.95, 0.10, true, 0.40},  // just off the edges: onto them
        {0.66, 0.95, 0.10, true, 0.65},
        {0.12, 0.95, 0.10, true, 0.40},  // close to the dark background
        {0.00, 0.95, 0.10, true, 0.40},
        {0.90, 0.95, 0.10, true, 0.65},  // close to the light one
        {1.00, 0.10, 0.95, true, 0.65},  // the order of the backgrounds does not matter
        // Two mid backgrounds: no band between them, but room at both ends.
        {0.45, 0.50, 0.60, true, 0.20},
        {0.70, 0.50, 0.60, true, 0.90},
        {0.10, 0.50, 0.60, true, 0.10},
        // One background twice: as for a theme, but to the nearest edge.
        {0.20, 0.10, 0.10, true, 0.40},
        // Backgrounds too close: no lightness keeps the limit to both.
        {0.50, 0.25, 0.75, false, 0.0},
        {0.10, 0.35, 0.65, true, 0.05},  // a little room at the dark end still counts
    };
    for (const Case& c : cases) {
        double out = -1;
        EXPECT_EQ(NearestLightnessReadableOnBoth(c.lightness, c.backgroundA, c.backgroundB, out), c.exists)
            << c.lightness << " on " << c.backgroundA << " / " << c.backgroundB;
        if (c.exists) {
            EXPECT_NEAR(out, c.expected, 1e-9) << c.lightness << " on " << c.backgroundA << " / " << c.backgroundB;
        }
    }
}

// Every colour, moved for a pair whose backgrounds leave a band, keeps the
// limit to both after rounding to 8-bit channels, keeps its hue, and a
// colour that needs no move stays exactly as it was.
TEST(PairRule, ColoursEndReadableOnBothWithTheirHue) {
    const COLORREF backgrounds[][2] = {
        {RGB(0xF7, 0xF4, 0xEC), RGB(0x14, 0x20, 0x2B)},  // Paper Day / Harbor Night
        {RGB(0x14, 0x20, 0x2B), RGB(0xF7, 0xF4, 0xEC)},  // the host in dark mode
        {RGB(0xFF, 0xFF, 0xFF), RGB(0x00, 0x00, 0x00)},
        {RGB(0xE0, 0xE0, 0xE0), RGB(0x30, 0x10, 0x40)},
        {RGB(0x80, 0x80, 0x80), RGB(0x99, 0x99, 0x99)},  // no band, room at the ends
    };
    int moved = 0;
    for (const auto& bg : backgrounds) {
        for (int r = 0; r < 256; r += 17) {
            for (int g = 0; g < 256; g += 51) {
                for (int b = 0; b < 256; b += 85) {
                    const COLORREF color = RGB(r, g, b);
                    const COLORREF out = ReadableOnBothBackgrounds(color, bg[0], bg[1]);
                    ASSERT_TRUE(KeepsLimit(out, bg[0]) && KeepsLimit(out, bg[1]))
                        << std::hex << color << " -> " << out << " on " << bg[0] << " / " << bg[1];
                    if (KeepsLimit(color, bg[0]) && KeepsLimit(color, bg[1])) {
                        EXPECT_EQ(out, color);
                        continue;
                    }
                    ++moved;
                    const HSL before = RgbToHsl(color);
                    const HSL after = RgbToHsl(out);
                    // Hue survives where the colour keeps some colour at both ends.
                    if (before.s > 0.3 && after.s > 0.3 && after.l > 0.1 && after.l < 0.9) {
                        const double dh = std::fabs(before.h - after.h);
                        EXPECT_LT(std::min(dh, 1.0 - dh), 0.03) << std::hex << color << " -> " << out;
                    }
                }
            }
        }
    }
    EXPECT_GT(moved, 100);
}

// Where no lightness keeps the limit to both, the shown background decides,
// as for a single theme: mirrored when too close to it, else left.
TEST(PairRule, BackgroundsTooCloseFallBackToTheShownBackground) {
    const COLORREF shown = GreyOf(0.25);
    const COLORREF other = GreyOf(0.75);
    struct Case {
        COLORREF color;
        COLORREF expected;
    };
    const Case cases[] = {
        {GreyOf(0.30), Mirrored(GreyOf(0.30))},  // too close to the shown one: mirrored
        {RGB(0x40, 0x60, 0x30), Mirrored(RGB(0x40, 0x60, 0x30))},
        {GreyOf(0.70), GreyOf(0.70)},           // readable on the shown one: left as it is
        {GreyOf(0.95), GreyOf(0.95)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadableOnBothBackgrounds(c.color, shown, other), c.expected) << std::hex << c.color;
    }
}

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
    EXPECT_EQ(onPair.mirroredCount, 1);
    ASSERT_EQ(onPair.records.size(), 1u);
    EXPECT_EQ(onPair.records[0].ownValue, ownText);

    // A light theme alone keeps the user's colour: the record gives it back.
    const ContrastRepair onTheme = RepairLowContrastEntries(onPair.entries, light, onPair.records, nullptr);
    EXPECT_EQ(onTheme.entries[2], L"ColorFilter1Color=" + ownText);
    EXPECT_EQ(onTheme.entries[0], L"BackColor=1");
}
