// The colour-blind step: the colour difference it measures by, a table of
// small fixtures, and its rules over every scheme of the corpus.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/color/colorblind_colors.h"
#include "core/color/readable_colors.h"
#include "core/theme/theme_colors.h"
#include "corpus.h"
#include "testhost.h"

namespace {

double HueTurn(COLORREF from, COLORREF to) {
    double d = std::fmod(ColorToOklch(to).hue - ColorToOklch(from).hue + 540.0, 360.0) - 180.0;
    return std::fabs(d);
}

double Shortfall(const std::array<COLORREF, 6>& given, const std::array<COLORREF, 6>& now, size_t i, size_t j) {
    const double normal = Ciede2000(SeenAsCielab(given[i], ColorVision::Normal), SeenAsCielab(given[j], ColorVision::Normal));
    const double target = std::min(kColorBlindTarget, normal - 1.0);
    return std::max(0.0, target - RedGreenBlindDifference(now[i], now[j]));
}

// Every rule the step promises, checked on one input and its result.
void ExpectRulesHeld(const ColorBlindInput& in, const ColorBlindResult& out) {
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(OklabDistance(out.colors[i], in.colors[i]), kColorBlindMostMove + 1e-9);
        if (ColorToOklch(in.colors[i]).C >= 0.02 && out.colors[i] != in.colors[i]) {
            EXPECT_LE(HueTurn(in.colors[i], out.colors[i]), kColorBlindMostHueShift + 1e-6);
        }
        for (COLORREF background : in.backgrounds) {
            EXPECT_GE(ContrastRatio(out.colors[i], background),
                      std::min(in.minRatio, ContrastRatio(in.colors[i], background)) - 1e-9);
        }
        for (size_t j = i + 1; j < 6; ++j)
            EXPECT_LE(Shortfall(in.colors, out.colors, i, j), Shortfall(in.colors, in.colors, i, j) + 1e-6) << j;
    }
    // The chromatic colours keep their order around the hue circle.
    std::vector<size_t> chromatic;
    for (size_t i = 0; i < 6; ++i)
        if (ColorToOklch(in.colors[i]).C >= 0.02) chromatic.push_back(i);
    auto order = [&](const std::array<COLORREF, 6>& c) {
        std::vector<size_t> v = chromatic;
        std::sort(v.begin(), v.end(), [&](size_t a, size_t b) { return ColorToOklch(c[a]).hue < ColorToOklch(c[b]).hue; });
        // As a cycle: start at the first chromatic colour.
        std::rotate(v.begin(), std::find(v.begin(), v.end(), chromatic.front()), v.end());
        return v;
    };
    if (chromatic.size() >= 3) {
        EXPECT_EQ(order(out.colors), order(in.colors));
    }
}

}  // namespace

// Published test pairs of the CIEDE2000 formula (Sharma, Wu & Dalal 2005).
TEST(ColorBlindColors, Ciede2000GivesThePublishedDifferences) {
    const struct {
        CielabColor a, b;
        double difference;
    } cases[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{50, 2.5, 0}, {50, 0, -2.5}, 4.3065},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Ciede2000(c.a, c.b), c.difference, 1e-4);
        EXPECT_NEAR(Ciede2000(c.b, c.a), c.difference, 1e-4);
    }
    // Red and green of equal lightness: far apart to a normal eye, close
    // to a red-green blind one.
    const COLORREF red = RGB(0xC0, 0x50, 0x40), green = RGB(0x70, 0x90, 0x30);
    EXPECT_GT(Ciede2000(SeenAsCielab(red, ColorVision::Normal), SeenAsCielab(green, ColorVision::Normal)), 30);
    EXPECT_LT(RedGreenBlindDifference(red, green), 10);
}

// Small fixtures: red, green, yellow, blue, purple, cyan on a background.
TEST(ColorBlindColors, MovesOnlyWhatAColourBlindEyeCannotTellApart) {
    const COLORREF dark = RGB(0x1E, 0x1E, 0x2E), light = RGB(0xFA, 0xF4, 0xED);
    const struct {
        const char* what;
        std::array<COLORREF, 6> colors;
        std::vector<COLORREF> backgrounds;
        bool moves;
    } cases[] = {
        {"red and green alike in lightness, on dark",
         {RGB(0xD0, 0x60, 0x50), RGB(0x80, 0xA0, 0x40), RGB(0xD0, 0xB0, 0x50), RGB(0x60, 0x90, 0xE0),
          RGB(0xB0, 0x70, 0xD0), RGB(0x50, 0xB0, 0xB0)},
         {dark},
         true},
        {"a light theme's, on light and a pair's dark background",
         {RGB(0xA0, 0x30, 0x30), RGB(0x40, 0x70, 0x30), RGB(0x90, 0x70, 0x10), RGB(0x30, 0x50, 0xA0),
          RGB(0x80, 0x30, 0x90), RGB(0x20, 0x70, 0x80)},
         {light, dark},
         true},
        {"monochrome: six greens a normal eye hardly tells apart",
         {RGB(0x40, 0xA0, 0x40), RGB(0x44, 0xA4, 0x44), RGB(0x48, 0xA8, 0x48), RGB(0x4C, 0xAC, 0x4C),
          RGB(0x50, 0xB0, 0x50), RGB(0x54, 0xB4, 0x54)},
         {dark},
         false},
        {"two identical slots, the rest well apart",
         {RGB(0xFF, 0x40, 0x40), RGB(0xFF, 0x40, 0x40), RGB(0xFF, 0xF0, 0x60), RGB(0x30, 0x60, 0xFF),
          RGB(0x90, 0x30, 0x90), RGB(0xE0, 0xE0, 0xFF)},
         {dark},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ColorBlindInput in;
        in.colors = c.colors;
        in.backgrounds = c.backgrounds;
        const ColorBlindResult out = ColorBlindSafeColors(in);
        ExpectRulesHeld(in, out);
        EXPECT_EQ(out.colors != in.colors, c.moves);
        if (!c.moves) {
            EXPECT_EQ(out.moves, 0);
            continue;
        }
        // Every pair at its target, or named as short.
        for (size_t i = 0; i < 6; ++i) {
            for (size_t j = i + 1; j < 6; ++j) {
                const bool named = std::any_of(out.shortPairs.begin(), out.shortPairs.end(), [&](const ColorBlindPair& p) {
                    return p.first == static_cast<int>(i) && p.second == static_cast<int>(j);
                });
                EXPECT_EQ(Shortfall(in.colors, out.colors, i, j) > 1e-9, named) << i << "/" << j;
            }
        }
        EXPECT_EQ(ColorBlindSafeColors(in).colors, out.colors) << "not deterministic";
    }
}

// A backup-marked colour follows its base colour's move and stays readable.
TEST(ColorBlindColors, AFollowerTakesItsBaseColoursMove) {
    const COLORREF background = RGB(0x1E, 0x1E, 0x2E);
    const COLORREF base = RGB(0xD0, 0x60, 0x50), moved = RGB(0xE8, 0x70, 0x48);
    const COLORREF follower = RGB(0xF0, 0x80, 0x70);
    const COLORREF after = FollowColorBlindMove(follower, base, moved, {background}, 3.0);
    EXPECT_NE(after, follower);
    EXPECT_GT(ColorToOklch(after).L, ColorToOklch(follower).L);  // lighter, as its base went
    EXPECT_GE(ContrastRatio(after, background), 3.0);
    EXPECT_EQ(FollowColorBlindMove(follower, base, base, {background}, 3.0), follower);
}

// Every scheme of the corpus, its six category colours after the contrast
// repair: the rules hold, and the step reaches the targets in most.
TEST(ColorBlindColors, EverySchemeOfTheCorpusKeepsTheRules) {
    const std::vector<testhost::CorpusScheme> schemes = testhost::LoadCorpusSchemes(HUE_CORPUS_DIR);
    int met = 0;
    for (const testhost::CorpusScheme& scheme : schemes) {
        const TermColors& t = scheme.colors;
        SCOPED_TRACE(testhost::WideToUtf8(scheme.file));
        ColorBlindInput in;
        const COLORREF own[6] = {t.red, t.green, t.yellow, t.blue, t.purple, t.cyan};
        for (size_t i = 0; i < 6; ++i) in.colors[i] = ReadableColor(own[i], t.background, 3.0);
        in.backgrounds = {t.background};
        const ColorBlindResult out = ColorBlindSafeColors(in);
        ExpectRulesHeld(in, out);
        if (out.shortPairs.empty()) ++met;
    }
    EXPECT_EQ(schemes.size(), 605u);
    EXPECT_GE(met, 450);
}
