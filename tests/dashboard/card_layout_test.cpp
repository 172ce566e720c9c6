// Card geometry and the details page layout as plain numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "dashboard/card_layout.h"
#include "dashboard/palette.h"
#include "hueport/details_dialog.h"

namespace {

// Each edge is a separate non-fatal check, so one wrong rectangle reports all its wrong edges at
// once.
void ExpectRect(const RECT& r, int left, int top, int right, int bottom, const char* what) {
    EXPECT_EQ(r.left, left) << what;
    EXPECT_EQ(r.top, top) << what;
    EXPECT_EQ(r.right, right) << what;
    EXPECT_EQ(r.bottom, bottom) << what;
}

// The width is a third in whole pixels, then clamped: 200 / 3 gives 66, 210 / 3 gives 70, and 225
// / 3 gives 75, cut to 74. A card of width 0 still gets 66, so the swatch can be wider than its
// card.
TEST(CardLayout, SwatchIsAThirdOfTheCardBetween66And74) {
    struct Case {
        int cardWidth;
        int swatch;
    } cases[] = {{0, 66}, {90, 66}, {150, 66}, {200, 66}, {210, 70}, {222, 74}, {225, 74}, {300, 74}, {355, 74}};
    for (const Case& c : cases) EXPECT_EQ(CardSwatchWidth(c.cardWidth), c.swatch) << c.cardWidth;
}

// The reserve starts at 200 with a subtitle, 135 with contrast text alone and 10 with neither. It
// is cut to what the swatch, 20 pixels of gaps and the name's 30 leave over, then raised to at
// least 10. That floor wins over the name: at width 90 the remainder is 90 - 86 - 30 = -26, yet 10
// are reserved.
TEST(CardLayout, RightReserveShrinksSoTheNameKeeps30Pixels) {
    struct Case {
        int cardWidth;
        bool subtitle;
        bool contrast;
        int reserve;
    } cases[] = {
        {355, false, true, 135},  // a card of the details page
        {355, true, false, 200},
        {355, true, true, 200},  // a subtitle wins over the contrast text
        {355, false, false, 10},
        {150, false, true, 34},  // 150 - (66 + 20) - 30
        {90, false, true, 10},   // never below 10
        {90, false, false, 10},
        {300, true, false, 176},  // 300 - (74 + 20) - 30
        {259, false, true, 135},  // exactly 30 left for the name: unchanged
        {258, false, true, 134},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CardRightReserve(c.cardWidth, CardSwatchWidth(c.cardWidth), c.subtitle, c.contrast), c.reserve)
            << c.cardWidth << " subtitle " << c.subtitle << " contrast " << c.contrast;
    }
}

TEST(CardLayout, RectanglesOfACardWithContrast) {
    // The card starts away from 0,0, so a rectangle that ignores its left or top fails. Its height
    // of 43 splits at 50 + 43 / 2 = 71, the lower half taking the odd pixel. The name ends at 455
    // - 135 = 320, where the contrast text begins.
    const ColorCardLayout layout = LayoutColorCard(RECT{100, 50, 455, 93}, false, true);
    EXPECT_EQ(layout.swatchWidth, 74);
    ExpectRect(layout.swatch, 110, 56, 184, 87, "swatch");
    ExpectRect(layout.nameRect, 194, 50, 320, 93, "name");
    ExpectRect(layout.nameUpperRect, 194, 50, 320, 71, "upper half");
    ExpectRect(layout.nameLowerRect, 194, 71, 320, 93, "lower half");
    ExpectRect(layout.rightTextRect, 320, 71, 445, 91, "contrast text");
}

// The blank at the split is dropped from both halves; without one, the upper text holds the whole
// label.
TEST(CardLayout, NamesWithABlankSplitAtTheLastOne) {
    struct Case {
        const wchar_t* label;
        bool twoLines;
        const wchar_t* upper;
        const wchar_t* lower;
    } cases[] = {
        {L"Bright Magenta", true, L"Bright", L"Magenta"},
        {L"Selection", false, L"Selection", L""},
        {L"A B C", true, L"A B", L"C"},
        {L"", false, L"", L""},
    };
    for (const Case& c : cases) {
        const CardLabelLines lines = SplitCardLabel(c.label);
        EXPECT_EQ(lines.twoLines, c.twoLines) << c.label;
        EXPECT_EQ(lines.upper, c.upper);
        EXPECT_EQ(lines.lower, c.lower);
    }
}

// The limit itself still gets light text: nextafter gives the next double above 0.4, so a >= in
// place of > fails here.
TEST(CardLayout, HexTextTurnsDarkOnlyAboveLuminance04) {
    EXPECT_FALSE(UseDarkHexText(0.4));
    EXPECT_TRUE(UseDarkHexText(std::nextafter(0.4, 1.0)));
    EXPECT_EQ(HexTextColorFor(RGB(255, 255, 255)), kHexTextDark);
    EXPECT_EQ(HexTextColorFor(RGB(0, 0, 0)), kHexTextLight);
    EXPECT_EQ(HexTextColorFor(RGB(0, 0, 255)), kHexTextLight);  // luminance 0.07
    EXPECT_EQ(HexTextColorFor(RGB(0, 255, 0)), kHexTextDark);   // luminance 0.72
}

TEST(DetailsLayout, ClientHeightAndCardGrid) {
    // The cards, the preview section between them and the settings, the
    // settings line and, with warnings, their line.
    EXPECT_EQ(ThemeDetailsClientHeight(false, 96, 0), 724);
    EXPECT_EQ(ThemeDetailsClientHeight(false, 96, 400), 1124);
    EXPECT_EQ(ThemeDetailsClientHeight(true, 96, 400), 1148);
    // Two columns of 355 pixels with a gap of 9, rows 52 apart from y 107.
    ExpectRect(ThemeDetailsCardRect(760, 0), 20, 107, 375, 150, "background");
    // Even indexes go left, odd ones right, and the row is index / 2: index 19 lies in row 9, at
    // 107 + 9 * 52 = 575.
    ExpectRect(ThemeDetailsCardRect(760, 1), 384, 107, 739, 150, "selectionBackground");
    ExpectRect(ThemeDetailsCardRect(760, 2), 20, 159, 375, 202, "foreground");
    ExpectRect(ThemeDetailsCardRect(760, 19), 384, 575, 739, 618, "brightWhite");
}

TEST(DetailsLayout, TextsOfThePage) {
    ThemeDetailsView view;
    view.displayName = L"Harbor & Sea";
    view.loaded.isDark = true;
    view.loaded.colors.background = RGB(128, 128, 128);  // lightness 50.2 %
    ThemeDetailsTexts texts = DescribeThemeDetails(view);
    // The ampersand stays single: nothing is escaped here for drawing calls that read it as a
    // mnemonic prefix.
    EXPECT_EQ(texts.title, L"Harbor & Sea");
    // The kind as stored, even when the shown background is light.
    EXPECT_EQ(texts.subtitle, L"Dark Theme  \u2022  Background Lightness 50.2%");
    EXPECT_EQ(texts.settings,
              L"Font Brightness  0     Background Brightness  0     Color Filters  automatic     Color-Blind Safe  off");
    EXPECT_EQ(texts.warning, L"");

    // The same view is reused with each setting changed from its default, so a text that ignores
    // its field repeats the first half's wording and fails.
    view.loaded.isDark = false;
    view.loaded.colors.background = RGB(0xF9, 0xF9, 0xF9);
    view.fontStep = 10;  // stored values are shown as they are
    view.bgStep = -2;
    view.autoColorFilters = false;
    view.colorBlindSafe = true;
    view.loaded.invalidEntries = {{L"red", L"oops", L""}, {L"cursorColor", L"", L""}};
    texts = DescribeThemeDetails(view);
    EXPECT_EQ(texts.subtitle, L"Light Theme  \u2022  Background Lightness 97.6%");
    EXPECT_EQ(texts.settings,
              L"Font Brightness  10     Background Brightness  -2     Color Filters  manual     Color-Blind Safe  on");
    EXPECT_EQ(texts.warning, L"2 incomplete or invalid color value(s) were replaced.");
}

}  // namespace
