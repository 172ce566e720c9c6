// The details page and the colour cards at 96, 120, 144 and 192 DPI, as plain
// numbers: at 96 DPI the page keeps its pixels; at every DPI each text,
// measured with its font at that DPI, fits its box or ends in an ellipsis,
// and nothing runs into anything else.
#include <gtest/gtest.h>

#include "dashboard/card_layout.h"
#include "dashboard/dpi.h"
#include "dashboard/scroll_page.h"
#include "fit_check.h"
#include "core/plugin/theme_pool.h"
#include "hueport/details_dialog.h"
#include "preview_sample.h"

namespace {

using fitcheck::DpiFonts;
using fitcheck::kDpis;

std::string AtDpi(int dpi) { return std::to_string(dpi) + " DPI"; }

void ExpectBox(const RECT& r, RECT expected, const std::string& what) {
    EXPECT_EQ(r.left, expected.left) << what;
    EXPECT_EQ(r.top, expected.top) << what;
    EXPECT_EQ(r.right, expected.right) << what;
    EXPECT_EQ(r.bottom, expected.bottom) << what;
}

// A view whose texts are as long as they come: a 72-character name, the
// widest settings, the warning line with the contrast note, a preview.
ThemeDetailsView LongestView() {
    ThemeDetailsView view;
    view.previews = {previewtest::Sample()};
    view.displayName = L"Solarized Osaka Night Extended Edition with Extra Contrast and Blue Tint";
    view.fontStep = -10;
    view.bgStep = -10;
    view.autoColorFilters = true;
    view.loaded.invalidEntries = {{L"red", L"x", L""}, {L"blue", L"y", L""}, {kContrastNoteKey, L"", L""}};
    return view;
}

TEST(DpiScale, RoundsToTheNearestPixel) {
    struct Case {
        int px, dpi, scaled;
    } cases[] = {{20, 96, 20}, {20, 120, 25}, {20, 144, 30}, {20, 192, 40}, {43, 120, 54},
                 {43, 144, 65}, {1, 144, 2}, {1, 120, 1}, {9, 120, 11}, {0, 192, 0}};
    for (const Case& c : cases) EXPECT_EQ(ScaleForDpi(c.px, c.dpi), c.scaled) << c.px << " at " << c.dpi;
    EXPECT_EQ(DpiFromDpiChangedParam(MAKEWPARAM(144, 144)), 144);
}

// One wheel message's distance for the system's lines per notch: a third of
// a card row a line, a window a notch for WHEEL_PAGESCROLL, down for a turn
// towards the user.
TEST(DpiScale, WheelDistance) {
    const struct {
        int delta;
        UINT lines;
        int distance;
    } cases[] = {
        {-120, 3, 52}, {120, 3, -52}, {-240, 3, 104}, {-60, 3, 26}, {-120, 1, 17}, {-120, 0, 0},
        {-120, WHEEL_PAGESCROLL, 500}, {120, WHEEL_PAGESCROLL, -500}, {-240, WHEEL_PAGESCROLL, 1000},
        {-120, 0x7FFFFFFF, 1 << 24},  // any number of lines, never the wrong way
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WheelScrollDistance(c.delta, c.lines, 52, 500), c.distance) << c.delta << ", " << c.lines;
    }
    EXPECT_EQ(PageLineStep(96), 52);
    EXPECT_EQ(PageLineStep(144), 78);
}

TEST(DpiLayout, DetailsPageAt96DpiKeepsItsPixels) {
    ThemeDetailsView view = LongestView();
    // The preview of 19 lines: its title 30 over a panel of a frame, a
    // header line of 21, lines of 17 and 3 below them.
    const int preview = ThemeDetailsPreviewHeight(view, 96);
    EXPECT_EQ(preview, 30 + 1 + 21 + 19 * 17 + 3 + 1);
    const ThemeDetailsPage page = LayoutThemeDetailsPage(DescribeThemeDetails(view), 760, 96, preview);
    ASSERT_EQ(page.texts.size(), 6u);
    ExpectBox(page.texts[0].box, {20, 13, 740, 43}, "title");
    ExpectBox(page.texts[1].box, {20, 42, 740, 65}, "subtitle");
    ExpectBox(page.texts[2].box, {20, 77, 740, 99}, "COLORS");
    // The preview where the settings were, the settings after it.
    EXPECT_EQ(page.previewTop, 638);
    ExpectBox(page.texts[3].box, {20, 638 + preview + 11, 740, 660 + preview + 11}, "ACTIVE SETTINGS");
    ExpectBox(page.texts[4].box, {20, 668 + preview + 11, 740, 693 + preview + 11}, "settings line");
    ExpectBox(page.texts[5].box, {20, 693 + preview + 11, 740, 717 + preview + 11}, "warning line");
    EXPECT_EQ(ThemeDetailsClientWidth(96), 760);
    EXPECT_EQ(ThemeDetailsClientHeight(false, 96, preview), 713 + preview + 11);
    EXPECT_EQ(ThemeDetailsClientHeight(true, 96, preview), 737 + preview + 11);
    view.dpi = 96;
    const PreviewSectionLayout section = LayoutThemeDetailsPreview(view, 760);
    ExpectBox(section.title.box, {20, 638, 740, 660}, "PANEL PREVIEW");
    ASSERT_EQ(section.panels.size(), 1u);
    ExpectBox(section.panels[0].frame, {20, 668, 740, 638 + preview}, "panel");
    for (size_t i = 0; i < 20; ++i) {
        const LONG left = i % 2 ? 384 : 20;
        const LONG top = 107 + static_cast<LONG>(i / 2) * 52;
        ExpectBox(ThemeDetailsCardRect(760, i, 96), {left, top, left + 355, top + 43}, "card " + std::to_string(i));
    }
    // A card of the page with its contrast text, as before.
    const ColorCardLayout card = LayoutColorCard(RECT{100, 50, 455, 93}, false, true, 96, 60);
    ExpectBox(card.swatch, {110, 56, 184, 87}, "swatch");
    ExpectBox(card.nameRect, {194, 50, 320, 93}, "name");
    ExpectBox(card.rightTextRect, {320, 71, 445, 91}, "contrast text");
}

TEST(DpiLayout, DetailsPageScalesAndEveryTextFits) {
    const ThemeDetailsView view = LongestView();
    const ThemeDetailsTexts texts = DescribeThemeDetails(view);
    for (int dpi : kDpis) {
        const std::string at = AtDpi(dpi);
        const DpiFonts fonts(18, dpi);
        const int width = ThemeDetailsClientWidth(dpi);
        const int preview = ThemeDetailsPreviewHeight(view, dpi);
        const int height = ThemeDetailsClientHeight(true, dpi, preview);
        EXPECT_NEAR(width, 760 * dpi / 96, 1) << at;
        EXPECT_NEAR(height, (737 + ThemeDetailsPreviewHeight(view, 96) + 11) * dpi / 96, 30) << at;
        const ThemeDetailsPage page = LayoutThemeDetailsPage(texts, width, dpi, preview);
        ThemeDetailsView atDpi = view;
        atDpi.dpi = dpi;
        const PreviewSectionLayout section = LayoutThemeDetailsPreview(atDpi, width);
        std::vector<PageText> all = page.texts;
        for (const PageText& t : PreviewSectionTexts(section)) all.push_back(t);
        fitcheck::ExpectPageFits(fonts, all, at);
        // The preview between the cards and the settings, its last line
        // inside its frame.
        EXPECT_GT(section.title.box.top, ThemeDetailsCardRect(width, 19, dpi).bottom) << at;
        ASSERT_EQ(section.panels.size(), 1u);
        EXPECT_EQ(section.panels[0].lines.size(), view.previews[0].rows.size()) << at;
        EXPECT_LE(section.panels[0].lines.back().band.bottom, section.panels[0].frame.bottom) << at;
        EXPECT_LT(section.bottom, page.settingsTitleTop) << at;
        EXPECT_EQ(section.bottom, page.previewTop + preview) << at;
        // The long name is cut with an ellipsis, never mid-letter.
        EXPECT_FALSE(fitcheck::ExpectFits(fonts, page.texts[0], at));

        const RECT colors = page.texts[2].box;
        const RECT settingsTitle = page.texts[3].box;
        const RECT lastText = page.texts.back().box;
        EXPECT_LE(lastText.bottom, height) << at;
        const auto& fields = GetTermColorFields();
        for (size_t i = 0; i < fields.size(); ++i) {
            const RECT card = ThemeDetailsCardRect(width, i, dpi);
            EXPECT_GT(card.top, colors.bottom) << at;
            EXPECT_LT(card.bottom, settingsTitle.top) << at;
            EXPECT_GE(card.left, ScaleForDpi(20, dpi)) << at;
            EXPECT_LE(card.right, width - ScaleForDpi(20, dpi)) << at;
            if (i >= 2) {
                EXPECT_GT(card.top, ThemeDetailsCardRect(width, i - 2, dpi).bottom) << at;
            }
            if (i % 2) {
                EXPECT_GT(card.left, ThemeDetailsCardRect(width, i - 1, dpi).right) << at;
            }
            // The widest contrast text there is.
            fitcheck::ExpectCardFits(fonts, card, FormatColorFieldName(fields[i].jsonKey), L"21.0:1  AA Large", false,
                                     dpi, at, true);
        }
    }
}

// The details window on a small screen at a high DPI (1280 x 800 at 192 DPI,
// with and without a task bar): the window stays within the work area in
// both directions, and the page at the width left for it still fits every
// text, the right column's ratings whole.
TEST(DpiLayout, DetailsWindowFitsASmallHighDpiScreen) {
    const ThemeDetailsTexts texts = DescribeThemeDetails(LongestView());
    constexpr DWORD kDialogStyle = 0x80CC00C0;
    for (int dpi : {144, 192}) {
        for (const SIZE work : {SIZE{1280, 800}, SIZE{1280, 760}, SIZE{1024, 600}}) {
            const std::string at = AtDpi(dpi) + " on " + std::to_string(work.cx) + "x" + std::to_string(work.cy);
            RECT frame{0, 0, 0, 0};
            AdjustWindowRectForDpi(frame, kDialogStyle, 0, dpi);
            const SIZE frameSize{frame.right - frame.left, frame.bottom - frame.top};
            const int scrollBar = ScaleForDpi(17, dpi);
            const int preview = ThemeDetailsPreviewHeight(LongestView(), dpi);
            const SIZE page{ThemeDetailsClientWidth(dpi), ThemeDetailsClientHeight(true, dpi, preview)};
            const SIZE window = FitThemeDetailsWindow(page, frameSize, work, scrollBar);
            EXPECT_LE(window.cx, work.cx) << at;
            EXPECT_LE(window.cy, work.cy) << at;
            const bool scrolls = page.cy + frameSize.cy > work.cy;
            const int width = window.cx - frameSize.cx - (scrolls ? scrollBar : 0);
            EXPECT_LE(width, page.cx) << at;

            const DpiFonts fonts(18, dpi);
            fitcheck::ExpectPageFits(fonts, LayoutThemeDetailsPage(texts, width, dpi, preview).texts, at);
            // A pair's two panels side by side on the narrowed page.
            ThemeDetailsView pair = LongestView();
            pair.dpi = dpi;
            pair.previews.push_back(previewtest::Sample(RGB(0xF0, 0xF0, 0xF0)));
            pair.previewCaptions = {PanelPreviewCaption(L"Paper Day With A Rather Long Name", false),
                                    PanelPreviewCaption(L"Harbor Night", true)};
            fitcheck::ExpectPageFits(fonts, PreviewSectionTexts(LayoutThemeDetailsPreview(pair, width)), at);
            const auto& fields = GetTermColorFields();
            for (size_t i = 0; i < fields.size(); ++i) {
                const RECT card = ThemeDetailsCardRect(width, i, dpi);
                EXPECT_LE(card.right, width - ScaleForDpi(20, dpi)) << at;
                fitcheck::ExpectCardFits(fonts, card, FormatColorFieldName(fields[i].jsonKey), L"21.0:1  AA Large",
                                         false, dpi, at, false);
                // From 1280 pixels on, the rating is shown whole, also in
                // the right column (narrower, it ends in an ellipsis).
                const ColorCardLayout layout = LayoutColorCard(card, false, true, dpi,
                                                               MeasureCardName(fonts.dc(), fonts.fonts().regular,
                                                                               FormatColorFieldName(fields[i].jsonKey)));
                if (work.cx >= 1280) {
                    EXPECT_LE(fonts.Measure(FontRole::Small, L"21.0:1  AA Large").cx,
                              layout.rightTextRect.right - layout.rightTextRect.left)
                        << at << " card " << i;
                }
            }
        }
    }
    // Where it fits, nothing changes; an unknown work area limits nothing.
    EXPECT_EQ(FitThemeDetailsWindow(SIZE{760, 1103}, SIZE{16, 39}, SIZE{1600, 1200}, 17).cx, 776);
    EXPECT_EQ(FitThemeDetailsWindow(SIZE{1520, 1426}, SIZE{16, 39}, SIZE{0, 0}, 17).cy, 1465);
}

TEST(DpiLayout, CardMeasuresScaleAndNamesTakeRoomFromTheRightText) {
    struct Case {
        int dpi;
        int cardWidth;
        bool subtitle;
        int nameWidth;  // as measured; 0: not measured
        int swatch;
        int reserve;
    } cases[] = {
        {96, 355, true, 0, 74, 200},     // the viewer's card as it was
        {96, 355, true, 80, 74, 181},    // "Background" takes what it needs
        {96, 355, true, 40, 74, 200},    // a short name leaves the reserve alone
        {96, 175, true, 80, 66, 40},     // the right text keeps room for its ellipsis
        {96, 355, false, 60, 74, 135},   // the details card as it was
        {120, 355, false, 60, 93, 169},  // 74 and 135 at 120 DPI
        {144, 533, false, 90, 111, 203},
        {144, 343, true, 120, 111, 82},
        {192, 710, true, 160, 148, 362},
        {192, 300, true, 160, 132, 68},  // never below 66 (scaled); the name keeps 60
    };
    for (const Case& c : cases) {
        const int swatch = CardSwatchWidth(c.cardWidth, c.dpi);
        EXPECT_EQ(swatch, c.swatch) << c.cardWidth << " at " << c.dpi;
        EXPECT_EQ(CardRightReserve(c.cardWidth, swatch, c.subtitle, !c.subtitle, c.dpi, c.nameWidth), c.reserve)
            << c.cardWidth << " at " << c.dpi << ", name " << c.nameWidth;
    }
    // Insets and the right text's band scale too.
    const ColorCardLayout card = LayoutColorCard(RECT{0, 0, 533, 65}, false, true, 144, 90);
    ExpectBox(card.swatch, {15, 9, 126, 56}, "swatch at 144");
    ExpectBox(card.rightTextRect, {330, 32, 518, 62}, "contrast text at 144");
    EXPECT_EQ(CardCornerRadius(144), 12);
    EXPECT_EQ(SwatchCornerRadius(192), 10);
}

}  // namespace
