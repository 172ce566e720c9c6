// The contrast repair as a pure function: the ratio reached after rounding,
// the hue kept, the side of the background the colour is on preferred, the
// colour moved no further than the ratio needs; on one background and on a
// pair's two.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/apply/applied_colors.h"
#include "core/color/readable_colors.h"
#include "core/theme/theme_colors.h"
#include "core/plugin/theme_pairs.h"
#include "corpus.h"
#include "testhost.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

double Chroma(const OklabColor& c) { return std::hypot(c.a, c.b); }

// Hue difference in degrees (0..180) of two Oklab colours.
double HueTurn(COLORREF x, COLORREF y) {
    const OklabColor a = ColorToOklab(x);
    const OklabColor b = ColorToOklab(y);
    double d = std::fabs(std::atan2(a.b, a.a) - std::atan2(b.b, b.a)) * 180.0 / 3.14159265358979;
    return d > 180 ? 360 - d : d;
}

bool Lighter(COLORREF x, COLORREF than) { return RelativeLuminance(x) > RelativeLuminance(than); }

std::string Hex(COLORREF c) {
    char b[8];
    std::snprintf(b, sizeof b, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return b;
}

}  // namespace

// Backgrounds at black, white, mid-grey and saturated; colours of every
// kind of hue; both ratios of the setting's usual values.
TEST(ReadableColor, ReachesTheRatioKeepsTheHueAndMovesToTheNearerSide) {
    struct Case {
        COLORREF color;
        COLORREF background;
        double ratio;
        bool lighter;  // the side of the background the result lies on
    };
    const Case cases[] = {
        {RGB(0x00, 0x00, 0xA3), kBlack, 3.0, true},  // dark blue on black: lighter blue
        {RGB(0x00, 0x00, 0xA3), kBlack, 4.5, true},
        {RGB(0xFF, 0xFF, 0x00), kWhite, 3.0, false},  // yellow on white: a darker yellow
        {RGB(0xFF, 0xFF, 0x00), kWhite, 4.5, false},
        {RGB(0x80, 0xC0, 0xFF), kWhite, 3.0, false},
        {RGB(0xFF, 0x00, 0x00), RGB(0x80, 0x80, 0x80), 3.0, false},  // a hair darker than the grey
        {RGB(0x99, 0x66, 0x66), RGB(0x80, 0x80, 0x80), 3.0, false},
        {RGB(0x99, 0xAA, 0x99), RGB(0x80, 0x80, 0x80), 3.0, true},  // a hair lighter
        {RGB(0x55, 0x55, 0xFF), RGB(0x00, 0x80, 0x00), 3.0, true},  // bright blue on a green background
        {RGB(0x00, 0xC0, 0x00), RGB(0x00, 0x80, 0x00), 3.0, true},
        {RGB(0xFF, 0x40, 0x40), RGB(0xC0, 0x00, 0x00), 3.0, true},  // on a saturated red
        {RGB(0x20, 0x20, 0xF0), RGB(0x00, 0x00, 0xFF), 3.0, true},  // on pure blue: only lighter reaches it
        {RGB(0x30, 0x30, 0x30), RGB(0x28, 0x2A, 0x36), 4.5, true},  // grey on a dark theme
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Hex(c.color) + " on " + Hex(c.background) + " at " + std::to_string(c.ratio));
        ASSERT_LT(ContrastRatio(c.color, c.background), c.ratio) << "the case needs a repair";
        const COLORREF out = ReadableColor(c.color, c.background, c.ratio);
        EXPECT_GE(ContrastRatio(out, c.background), c.ratio) << Hex(out);
        EXPECT_EQ(Lighter(out, c.background), c.lighter) << Hex(out);
        // No further than needed: just past the ratio, unless the side's end
        // (white or black) is what it takes.
        if (out != kWhite && out != kBlack) {
            EXPECT_LT(ContrastRatio(out, c.background), c.ratio * 1.06) << Hex(out);
        }
        // The hue stays where the result keeps some colour.
        if (Chroma(ColorToOklab(out)) > 0.04) {
            EXPECT_LT(HueTurn(c.color, out), 3.0) << Hex(out);
        }
    }
}

// Over a grid of colours on many backgrounds: the ratio always reached
// after rounding; a colour that reaches it already, or a least ratio of 1
// (or no number at all), leaves the colour exactly as it is.
TEST(ReadableColor, EveryColourReachesTheRatioAndReadableOnesStay) {
    const COLORREF backgrounds[] = {kBlack, kWhite, RGB(0x80, 0x80, 0x80), RGB(0x76, 0x76, 0x76),
                                    RGB(0x1E, 0x1E, 0x2E), RGB(0xFD, 0xF6, 0xE3), RGB(0x00, 0x80, 0x00),
                                    RGB(0x00, 0x00, 0xFF), RGB(0xFF, 0xFF, 0x00), RGB(0xC0, 0x30, 0x80)};
    int moved = 0;
    for (COLORREF bg : backgrounds) {
        for (double ratio : {1.5, 3.0, 4.5}) {
            for (int r = 0; r < 256; r += 51) {
                for (int g = 0; g < 256; g += 51) {
                    for (int b = 0; b < 256; b += 51) {
                        const COLORREF color = RGB(r, g, b);
                        const COLORREF out = ReadableColor(color, bg, ratio);
                        ASSERT_GE(ContrastRatio(out, bg), ratio) << Hex(color) << " on " << Hex(bg) << " -> " << Hex(out);
                        if (ContrastRatio(color, bg) >= ratio) {
                            ASSERT_EQ(out, color);
                        } else {
                            ++moved;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(moved, 500);
    EXPECT_EQ(ReadableColor(RGB(0x55, 0x55, 0xFF), RGB(0x00, 0x80, 0x00), 1.0), RGB(0x55, 0x55, 0xFF));
    EXPECT_EQ(ReadableColor(RGB(0x55, 0x55, 0xFF), RGB(0x00, 0x80, 0x00), std::nan("")), RGB(0x55, 0x55, 0xFF));
}

// A side that cannot reach the ratio gives way to the other; where neither
// can (above 4.58:1 on a mid grey), the end with more contrast is taken.
TEST(ReadableColor, TheOtherSideOnlyWhereTheNearerOneCannotReachTheRatio) {
    // Lighter than a light grey, but nothing lighter reaches 3:1 on it.
    const COLORREF lightGrey = RGB(0xC0, 0xC0, 0xC0);
    const COLORREF pale = RGB(0xE0, 0xC8, 0xC8);
    ASSERT_TRUE(Lighter(pale, lightGrey));
    ASSERT_LT(ContrastRatio(kWhite, lightGrey), 3.0);
    const COLORREF out = ReadableColor(pale, lightGrey, 3.0);
    EXPECT_FALSE(Lighter(out, lightGrey));
    EXPECT_GE(ContrastRatio(out, lightGrey), 3.0);

    // On #707070 neither side reaches 7:1; white has more contrast than
    // black (4.9 to 4.2), on #909090 black (6.6 to 3.2).
    EXPECT_EQ(ReadableColor(RGB(0x70, 0x80, 0x70), RGB(0x70, 0x70, 0x70), 7.0), kWhite);
    EXPECT_EQ(ReadableColor(RGB(0x70, 0x80, 0x70), RGB(0x90, 0x90, 0x90), 7.0), kBlack);
    // Up to 4.5 every background leaves one side that reaches it.
    for (int v = 0; v < 256; v += 5) {
        const COLORREF grey = RGB(v, v, v);
        EXPECT_GE(std::max(ContrastRatio(kWhite, grey), ContrastRatio(kBlack, grey)), 4.58);
        EXPECT_GE(ContrastRatio(ReadableColor(grey, grey, 4.5), grey), 4.5) << v;
    }
}

// The repair's size: on dark and light schemes, the colour moves a small
// distance in Oklab, far less than the lightness mirror it replaced.
TEST(ReadableColor, MovesLessThanTheLightnessMirror) {
    struct Case {
        COLORREF color;
        COLORREF background;
    };
    const Case cases[] = {
        {RGB(0x00, 0x00, 0x80), kBlack},
        {RGB(0x44, 0x47, 0x5A), RGB(0x28, 0x2A, 0x36)},
        {RGB(0xF0, 0xE6, 0x8C), kWhite},
        {RGB(0xEE, 0xE8, 0xD5), RGB(0xFD, 0xF6, 0xE3)},
    };
    for (const Case& c : cases) {
        HSL hsl = RgbToHsl(c.color);
        ASSERT_LT(std::fabs(hsl.l - RgbToHsl(c.background).l), 0.3) << "a colour the mirror moves";
        hsl.l = 1.0 - hsl.l;
        const COLORREF mirrored = HslToRgb(hsl);
        const COLORREF out = ReadableColor(c.color, c.background, 3.0);
        EXPECT_LT(OklabDistance(c.color, out), OklabDistance(c.color, mirrored)) << Hex(c.color);
        EXPECT_LT(OklabDistance(c.color, out), 0.3) << Hex(c.color);
    }
}

// A pair: the ratio on both backgrounds where a colour of the hue reaches
// it, the colour kept when it reads on both, the shown background's side
// first; where none does, the shown background alone.
TEST(ReadableColorOnBoth, ReachesTheRatioOnBothOrReportsThatNoColourCan) {
    const COLORREF pairs[][2] = {
        {RGB(0xF7, 0xF4, 0xEC), RGB(0x14, 0x20, 0x2B)},
        {RGB(0x14, 0x20, 0x2B), RGB(0xF7, 0xF4, 0xEC)},
        {kWhite, kBlack},
        {RGB(0xE0, 0xE0, 0xE0), RGB(0x30, 0x10, 0x40)},
    };
    int moved = 0;
    for (const auto& bg : pairs) {
        for (int r = 0; r < 256; r += 51) {
            for (int g = 0; g < 256; g += 51) {
                for (int b = 0; b < 256; b += 51) {
                    const COLORREF color = RGB(r, g, b);
                    COLORREF out = 0x12345678;
                    ASSERT_TRUE(ReadableColorOnBoth(color, bg[0], bg[1], 3.0, out)) << Hex(color);
                    EXPECT_GE(ContrastRatio(out, bg[0]), 3.0) << Hex(color) << " -> " << Hex(out);
                    EXPECT_GE(ContrastRatio(out, bg[1]), 3.0) << Hex(color) << " -> " << Hex(out);
                    if (ContrastRatio(color, bg[0]) >= 3.0 && ContrastRatio(color, bg[1]) >= 3.0) {
                        EXPECT_EQ(out, color);
                        continue;
                    }
                    ++moved;
                    if (Chroma(ColorToOklab(out)) > 0.05 && Chroma(ColorToOklab(color)) > 0.05) {
                        EXPECT_LT(HueTurn(color, out), 4.0) << Hex(color) << " -> " << Hex(out);
                    }
                    EXPECT_EQ(ReadableOnBothBackgrounds(color, bg[0], bg[1], 3.0), out);
                }
            }
        }
    }
    EXPECT_GT(moved, 50);

    // Dark blue on a dark shown background, a light other one: the band
    // between them, on the lighter side of the shown one.
    COLORREF out = 0;
    ASSERT_TRUE(ReadableColorOnBoth(RGB(0x00, 0x00, 0xA3), RGB(0x14, 0x20, 0x2B), kWhite, 3.0, out));
    EXPECT_TRUE(Lighter(out, RGB(0x14, 0x20, 0x2B)));

    // Greys of a quarter and three quarters: nothing reads on both at 3:1.
    const COLORREF shown = RGB(0x40, 0x40, 0x40);
    const COLORREF other = RGB(0xBF, 0xBF, 0xBF);
    for (COLORREF c : {RGB(0x4C, 0x4C, 0x4C), RGB(0x40, 0x60, 0x30), RGB(0xB3, 0xB3, 0xB3), kWhite}) {
        COLORREF untouched = 0x12345678;
        EXPECT_FALSE(ReadableColorOnBoth(c, shown, other, 3.0, untouched)) << Hex(c);
        EXPECT_EQ(untouched, 0x12345678u);
        EXPECT_EQ(ReadableOnBothBackgrounds(c, shown, other, 3.0), ReadableColor(c, shown, 3.0)) << Hex(c);
    }
}

// The mark colour: readable on the background, kept apart from the text,
// untouched where it already is both.
TEST(ReadableMarkColor, ReadsOnTheBackgroundAndStaysApartFromTheText) {
    struct Case {
        const char* what;
        COLORREF mark, background, text;
        bool kept;
    };
    const Case cases[] = {
        {"selection as dark as the background", RGB(0x28, 0x2A, 0x36), RGB(0x28, 0x2A, 0x36), RGB(0xF8, 0xF8, 0xF2),
         false},
        {"quiet selection on a dark theme", RGB(0x44, 0x47, 0x5A), RGB(0x28, 0x2A, 0x36), RGB(0xF8, 0xF8, 0xF2), false},
        {"quiet selection on a light theme", RGB(0xD0, 0xD8, 0xE8), RGB(0xFF, 0xFF, 0xFF), RGB(0x24, 0x29, 0x2E),
         false},
        {"selection equal to the text", RGB(0xF8, 0xF8, 0xF2), RGB(0x28, 0x2A, 0x36), RGB(0xF8, 0xF8, 0xF2), false},
        {"grey selection whose readable grey is the text", RGB(0x30, 0x30, 0x30), RGB(0, 0, 0),
         RGB(0x6B, 0x6B, 0x6B), false},
        {"readable and distinct yellow", RGB(0xE6, 0xC3, 0x4C), RGB(0x1E, 0x1E, 0x2E), RGB(0xCD, 0xD6, 0xF4), true},
        {"readable blue on a light theme", RGB(0x1F, 0x5F, 0xBF), RGB(0xFA, 0xFA, 0xFA), RGB(0x38, 0x3A, 0x42),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (double ratio : {3.0, 4.5}) {
            const COLORREF out = ReadableMarkColor(c.mark, c.background, c.text, ratio);
            EXPECT_GE(ContrastRatio(out, c.background), ratio) << Hex(out);
            EXPECT_GE(OklabDistance(out, c.text), kLeastMarkDistance) << Hex(out);
            if (c.kept && ratio == 3.0) {
                EXPECT_EQ(out, c.mark) << Hex(out);
            }
            if (!c.kept) {
                EXPECT_NE(out, c.mark);
            }
            // A chromatic mark keeps its hue.
            if (Chroma(ColorToOklab(c.mark)) > 0.03 && Chroma(ColorToOklab(out)) > 0.03) {
                EXPECT_LT(HueTurn(out, c.mark), 5.0) << Hex(out);
            }
        }
        EXPECT_EQ(ReadableMarkColor(c.mark, c.background, c.text, 1.0), c.mark) << "ratio 1 turns it off";
    }
}

// Every scheme of the corpus: the mark and the cursor bar readable as the
// host gets them, the mark apart from the text, a mark that was both left alone.
TEST(ReadableMarkColor, EverySchemeOfTheCorpusGetsReadableMarksAndCursor) {
    const std::vector<testhost::CorpusScheme> schemes = testhost::LoadCorpusSchemes(HUE_CORPUS_DIR);
    for (const testhost::CorpusScheme& scheme : schemes) {
        const TermColors& t = scheme.colors;
        SCOPED_TRACE(testhost::WideToUtf8(scheme.file));
        // Through the step that makes the look the host gets.
        const TermColors applied = ReadableLook(ThemeLook(t), 3.0).light;
        const COLORREF mark = applied.selectionBackground;
        EXPECT_GE(ContrastRatio(mark, t.background), 3.0);
        EXPECT_GE(OklabDistance(mark, t.foreground), kLeastMarkDistance);
        if (ContrastRatio(t.selectionBackground, t.background) >= 3.0 &&
            OklabDistance(t.selectionBackground, t.foreground) >= kLeastMarkDistance) {
            EXPECT_EQ(mark, t.selectionBackground);
        }
        const COLORREF cursor = applied.cursorColor;
        EXPECT_GE(ContrastRatio(cursor, t.background), 3.0);
        if (ContrastRatio(t.cursorColor, t.background) >= 3.0) {
            EXPECT_EQ(cursor, t.cursorColor);
        }
    }
    EXPECT_EQ(schemes.size(), 605u);
}
