// The contrast maths against WCAG 2's definitions and known examples, and
// the rating boundaries.
#include <gtest/gtest.h>

#include <cmath>

#include "core/theme/theme_colors.h"
#include "dashboard/contrast.h"
#include "dashboard/palette.h"

namespace {

// With equal channels the luminance is the linearised channel itself, because the three weights
// add up to 1.
COLORREF Grey(int v) { return RGB(v, v, v); }
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// Around the knee the two branches differ by only some millionths, so the tight tolerance is what
// tells them apart.
TEST(ContrastMaths, ChannelLinearisationFollowsBothBranchesOfTheSrgbCurve) {
    EXPECT_DOUBLE_EQ(SrgbChannelToLinear(0), 0.0);
    EXPECT_DOUBLE_EQ(SrgbChannelToLinear(255), 1.0);
    // 10/255 lies below the 0.04045 knee (linear part), 11/255 above it.
    EXPECT_NEAR(SrgbChannelToLinear(10), 10.0 / 255.0 / 12.92, 1e-12);
    EXPECT_NEAR(SrgbChannelToLinear(11), std::pow((11.0 / 255.0 + 0.055) / 1.055, 2.4), 1e-12);
    EXPECT_NEAR(SrgbChannelToLinear(128), 0.2158605, 1e-6);
}

TEST(ContrastMaths, LuminanceWeighsRedGreenBlueFromTheirBytes) {
    struct Case {
        COLORREF color;
        double luminance;
    } cases[] = {
        {kBlack, 0.0},
        {kWhite, 1.0},
        {RGB(255, 0, 0), 0.2126},
        {RGB(0, 255, 0), 0.7152},
        {RGB(0, 0, 255), 0.0722},  // blue sits in the third byte of a COLORREF
        {Grey(128), 0.2158605},
    };
    for (const Case& c : cases) {
        // A COLORREF prints as blue, green, red from the high byte down, so pure red appears as ff
        // and pure blue as ff0000.
        EXPECT_NEAR(RelativeLuminance(c.color), c.luminance, 1e-6) << std::hex << c.color;
    }
}

// The ratio is (lighter + 0.05) / (darker + 0.05): white on black gives 1.05 / 0.05 = 21, and
// equal colours give 1. The function must pick the lighter colour itself, since callers may pass
// text and background in either order.
TEST(ContrastMaths, RatiosMatchWcagExamplesInEitherOrder) {
    struct Case {
        COLORREF a;
        COLORREF b;
        double ratio;
    } cases[] = {
        {kBlack, kWhite, 21.0},
        {kWhite, kWhite, 1.0},
        {Grey(0x76), kWhite, 4.54},  // the lightest grey that passes AA on white
        {Grey(0x77), kWhite, 4.48},
        {Grey(0x94), kWhite, 3.03},
        {Grey(0x95), kWhite, 3.00},  // 2.995: prints as 3.0, still fails
        {RGB(255, 0, 0), kWhite, 4.00},
        {RGB(0, 0, 255), kWhite, 8.59},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.005) << std::hex << c.a << " on " << c.b;
        EXPECT_DOUBLE_EQ(ContrastRatio(c.a, c.b), ContrastRatio(c.b, c.a));
    }
}

// nextafter supplies the closest double below each limit, so a limit compared with > or loosened
// by an epsilon fails.
TEST(ContrastMaths, RatingBoundariesAreInclusive) {
    struct Case {
        double ratio;
        ContrastLevel level;
    } cases[] = {
        {21.0, ContrastLevel::AA},
        {4.5, ContrastLevel::AA},
        {std::nextafter(4.5, 0.0), ContrastLevel::AALarge},
        {3.0, ContrastLevel::AALarge},
        {std::nextafter(3.0, 0.0), ContrastLevel::Fail},
        {1.0, ContrastLevel::Fail},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RateContrast(c.ratio), c.level) << c.ratio;
    }
    EXPECT_STREQ(ContrastLevelName(ContrastLevel::AA), L"AA");
    EXPECT_STREQ(ContrastLevelName(ContrastLevel::AALarge), L"AA Large");
    EXPECT_STREQ(ContrastLevelName(ContrastLevel::Fail), L"Fail");
    // The dialog tests take their expected badge colours from this same function and would follow
    // a changed value; here they are fixed as numbers.
    EXPECT_EQ(ContrastBadgeColor(ContrastLevel::AA), RGB(55, 205, 150));
    EXPECT_EQ(ContrastBadgeColor(ContrastLevel::AALarge), RGB(239, 182, 0));
    EXPECT_EQ(ContrastBadgeColor(ContrastLevel::Fail), RGB(244, 84, 95));
}

TEST(ContrastMaths, ContrastTextRatesTheUnroundedRatio) {
    EXPECT_EQ(FormatContrastText(ContrastRatio(kBlack, kWhite)), L"21.0:1  AA");
    EXPECT_EQ(FormatContrastText(ContrastRatio(kWhite, kBlack)), L"21.0:1  AA");
    EXPECT_EQ(FormatContrastText(ContrastRatio(Grey(0x42), Grey(0x42))), L"1.0:1  Fail");
    EXPECT_EQ(FormatContrastText(4.5), L"4.5:1  AA");
    EXPECT_EQ(FormatContrastText(3.0), L"3.0:1  AA Large");
    EXPECT_EQ(FormatContrastText(ContrastRatio(Grey(0x77), kWhite)), L"4.5:1  AA Large");
    EXPECT_EQ(FormatContrastText(ContrastRatio(Grey(0x95), kWhite)), L"3.0:1  Fail");
}

TEST(ColorLabels, EveryThemeKeyHasItsLabelAndOtherTextsPassThrough) {
    // Every row of the field table gets a label of its own.
    for (const TermColorField& field : GetTermColorFields()) {
        // A key without a label comes back unchanged, so a field added to the table without one
        // fails here. A change of case alone counts as a label.
        EXPECT_NE(FormatColorFieldName(field.jsonKey), field.jsonKey) << field.jsonKey;
    }
    EXPECT_EQ(FormatColorFieldName(L"purple"), L"Magenta");
    EXPECT_EQ(FormatColorFieldName(L"brightPurple"), L"Bright Magenta");
    EXPECT_EQ(FormatColorFieldName(L"cursorColor"), L"Cursor");
    EXPECT_EQ(FormatColorFieldName(L"selectionBackground"), L"Selection");
    EXPECT_EQ(FormatColorFieldName(L"brightBlack"), L"Bright Black");
    // Keys compare exactly: anything else comes back as it is.
    EXPECT_EQ(FormatColorFieldName(L"Purple"), L"Purple");
    EXPECT_EQ(FormatColorFieldName(L""), L"");
    // Digits run red, green, blue with leading zeros kept. Printing the COLORREF directly would
    // give FF8000, as red sits in its lowest byte.
    EXPECT_EQ(ColorToHex(RGB(0, 128, 255)), L"#0080FF");
}

}  // namespace
