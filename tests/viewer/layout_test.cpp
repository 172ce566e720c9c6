// The viewer's two pages at 96, 120, 144 and 192 DPI and at small and large
// widths, as plain numbers: at 96 DPI the card grid and the editor keep their
// pixels; everywhere each text, measured with its font at that DPI, fits its
// box or ends in an ellipsis, nothing runs into anything else, and card
// names get the room the usage text does not need.
#include <gtest/gtest.h>

#include "../dashboard/fit_check.h"
#include "../dashboard/preview_sample.h"
#include "core/theme/ext_categories.h"
#include "huelens/viewer_layout.h"
#include "viewer_fixture.h"

using namespace viewertest;
using fitcheck::DpiFonts;
using fitcheck::kDpis;

namespace {

void ExpectBox(const RECT& r, RECT expected, const std::string& what) {
    EXPECT_EQ(r.left, expected.left) << what;
    EXPECT_EQ(r.top, expected.top) << what;
    EXPECT_EQ(r.right, expected.right) << what;
    EXPECT_EQ(r.bottom, expected.bottom) << what;
}

// The usage texts as the dashboard shows them (the viewer's own table is
// inside the plug-in): the longest of each length class is enough.
const wchar_t* const kUsages[] = {L"UI: panel background", L"Audio: backup/version copies",
                                  L"Images: backup/version copies", L"Backup & version markers"};

const wchar_t kLongTitle[] = L"Solarized Osaka Night Extended Edition with Extra Contrast and Blue Tint";

DashboardLayout Dashboard(int width, int dpi) {
    return LayoutDashboard(width, dpi, kLongTitle, L"Unsaved changes - press Ctrl+S to save", kAttention,
                           L"20 incomplete or invalid color value(s) were replaced with a fallback.");
}

}  // namespace

TEST(ViewerLayout, At96DpiTheGridAndTheEditorKeepTheirPixels) {
    const DashboardLayout page = Dashboard(760, 96);
    ExpectBox(page.title.box, {20, 12, 740, 38}, "title");
    ExpectBox(page.status.box, {20, 38, 740, 58}, "status");
    ExpectBox(page.toggle.box, {520, 70, 740, 90}, "toggle");
    EXPECT_EQ(page.sectionTitle.box.top, 70);
    EXPECT_EQ(page.sectionRight, 740);
    for (int i = 0; i < kDashboardCards; ++i) {
        ExpectBox(page.cards[static_cast<size_t>(i)], CardRect(760, i), "card " + std::to_string(i));
    }
    ExpectBox(page.warning.box, {20, 631, 740, 655}, "warning");
    EXPECT_EQ(page.pageHeight, 675);

    const EditorLayout editor = LayoutEditor(760, 96);
    ExpectBox(editor.title.box, {20, 13, 740, 43}, "editor title");
    ExpectBox(editor.hint.box, {20, 42, 740, 65}, "hint");
    ExpectBox(editor.back.box, {580, 77, 740, 97}, "back");
    for (int i = 0; i < kEditorRows; ++i) {
        const LONG y = 107 + 34 * i;
        ExpectBox(editor.labels[static_cast<size_t>(i)].box, {20, y, 200, y + 34}, "label " + std::to_string(i));
        ExpectBox(editor.edits[static_cast<size_t>(i)], {210, y + 5, 740, y + 29}, "edit " + std::to_string(i));
    }
    EXPECT_EQ(editor.pageHeight, 671);
    EXPECT_FALSE(editor.stacked);
    // Too narrow for a field of 160 beside its label: under it, page wide.
    const EditorLayout narrow = LayoutEditor(300, 96);
    EXPECT_TRUE(narrow.stacked);
    ExpectBox(narrow.labels[0].box, {20, 107, 280, 129}, "stacked label");
    ExpectBox(narrow.edits[0], {20, 129, 280, 153}, "stacked edit");
    ExpectBox(narrow.labels[1].box, {20, 163, 280, 185}, "second stacked label");
}

TEST(ViewerLayout, DashboardFitsAtEveryDpiAndWidth) {
    const auto& fields = GetTermColorFields();
    for (int dpi : kDpis) {
        const DpiFonts fonts(16, dpi);
        const int defaultWidth = MulDiv(760, dpi, 96);
        for (int width : {400, 600, 760, defaultWidth}) {
            const std::string at = std::to_string(dpi) + " DPI, " + std::to_string(width) + " wide";
            const DashboardLayout page = Dashboard(width, dpi);
            fitcheck::ExpectPageFits(fonts, {page.title, page.status, page.sectionTitle, page.toggle, page.warning}, at);
            EXPECT_LT(page.sectionTitle.box.right, page.toggle.box.left) << at;
            EXPECT_GT(page.warning.box.top, page.cards.back().bottom) << at;
            EXPECT_EQ(page.pageHeight, page.warning.box.bottom + ScaleForDpi(20, dpi)) << at;
            for (size_t i = 0; i < page.cards.size(); ++i) {
                const RECT card = page.cards[i];
                EXPECT_GT(card.top, page.sectionTitle.box.bottom) << at;
                if (i >= 2) {
                    EXPECT_GT(card.top, page.cards[i - 2].bottom) << at;
                }
                if (i % 2) {
                    EXPECT_GT(card.left, page.cards[i - 1].right) << at;
                }
                EXPECT_LE(card.right, width - ScaleForDpi(20, dpi)) << at;
                // At the default width of the DPI, names and hex codes are whole.
                fitcheck::ExpectCardFits(fonts, card, FormatColorFieldName(fields[i].jsonKey),
                                         kUsages[i % std::size(kUsages)], true, dpi, at,
                                         width == defaultWidth || (dpi == 96 && width == 760));
            }
        }
    }
}

// A small quick-view panel (300 x 200 screen pixels, a scroll bar's width
// off): where the whole header leaves no room for a card the header takes
// two short lines, and where one column is too narrow for the usual card
// (the least width a name and a hex code need beside each other, as the
// viewer measures it, is above the card's) the cards take their narrow form.
// The first card then shows whole, and every name and hex code fits; the
// extension editor shows its first field.
TEST(ViewerLayout, SmallWindowsGiveTheCardsTheRoom) {
    const auto& fields = GetTermColorFields();
    const struct {
        int dpi;
        bool compact;
    } kCases[] = {{96, false}, {120, true}, {144, true}, {192, true}};
    for (const auto& c : kCases) {
        const int dpi = c.dpi;
        const DpiFonts fonts(16, dpi);
        const int width = 300 - ScaleForDpi(17, dpi);
        const std::string at = std::to_string(dpi) + " DPI";
        for (const wchar_t* link : {L"", L"Dark member \u00BB"}) {
            const DashboardLayout page =
                LayoutDashboard(width, dpi, kLongTitle, L"Unsaved changes - press Ctrl+S to save", kAttention, L"",
                                link, 0, width, 200);
            EXPECT_EQ(page.compactHeader, c.compact) << at;
            EXPECT_EQ(page.columns, 1) << at;
            EXPECT_TRUE(page.stackedCards) << at;
            EXPECT_LE(page.cards[0].bottom, 200) << at << ": the first card is out of view";
            std::vector<PageText> header = {page.title, page.status, page.toggle};
            if (!page.memberLink.text.empty()) header.push_back(page.memberLink);
            if (!c.compact) header.push_back(page.sectionTitle);
            fitcheck::ExpectPageFits(fonts, header, at);
            for (const PageText& text : header) {
                EXPECT_LT(text.box.bottom, page.cards[0].top + 1) << at << ": " << fitcheck::Describe(text);
            }
            for (size_t i = 0; i < fields.size(); ++i) {
                const std::wstring name = FormatColorFieldName(fields[i].jsonKey);
                const ColorCardLayout card = LayoutColorCard(page.cards[i], true, false, dpi, 0, true);
                const std::string what = at + " card \"" + testhost::WideToUtf8(name) + "\"";
                EXPECT_LE(fonts.Measure(FontRole::Regular, name).cx, card.nameRect.right - card.nameRect.left) << what;
                EXPECT_LE(fonts.Measure(FontRole::Regular, name).cy, card.nameRect.bottom - card.nameRect.top) << what;
                const SIZE hex = fonts.Measure(FontRole::Small, L"#DDDDDD");
                EXPECT_LE(hex.cx, card.swatch.right - card.swatch.left) << what;
                EXPECT_LE(hex.cy, card.swatch.bottom - card.swatch.top) << what;
                EXPECT_LT(card.nameRect.bottom, card.swatch.top + 1) << what;
                EXPECT_LE(card.swatch.bottom, page.cards[i].bottom) << what;
            }
        }
    }
    // The editor in the same window: its first field under a header of the
    // same kind, every text fitting.
    for (const auto& c : kCases) {
        const DpiFonts fonts(16, c.dpi);
        const int width = 300 - ScaleForDpi(17, c.dpi);
        const std::string at = std::to_string(c.dpi) + " DPI editor";
        const EditorLayout editor =
            LayoutEditor(width, c.dpi, L"Edit file extensions  \u2022  " + std::wstring(kLongTitle), 200);
        EXPECT_EQ(editor.compactHeader, c.compact) << at;
        EXPECT_LE(editor.edits[0].bottom, 200) << at << ": the first field is out of view";
        PageText label = editor.labels[0];
        label.text = L"Folders";
        std::vector<PageText> texts = {editor.title, editor.hint, editor.back, label};
        if (!c.compact) texts.push_back(editor.sectionTitle);
        fitcheck::ExpectPageFits(fonts, texts, at);
        EXPECT_GE(editor.edits[0].top, editor.hint.box.bottom) << at;
    }
    // Without the window's height (or in a high one) the header stays whole.
    EXPECT_FALSE(LayoutEditor(300, 192, L"").compactHeader);
    EXPECT_FALSE(LayoutEditor(300, 192, L"", 800).compactHeader);
    EXPECT_FALSE(LayoutDashboard(300, 144, kLongTitle, L"", kAttention, L"", L"", 0, 0).compactHeader);
    EXPECT_FALSE(LayoutDashboard(300, 144, kLongTitle, L"", kAttention, L"", L"", 0, 0, 600).compactHeader);
}

// A light/dark pair's member link sits at the right of the status line,
// which ends before it, at every DPI and width.
TEST(ViewerLayout, PairMemberLinkKeepsClearOfTheStatusLine) {
    for (int dpi : kDpis) {
        const DpiFonts fonts(16, dpi);
        for (int width : {400, 600, 760, MulDiv(760, dpi, 96)}) {
            const std::string at = std::to_string(dpi) + " DPI, " + std::to_string(width) + " wide";
            for (const wchar_t* link : {L"Dark member \u00BB", L"\u00AB Light member"}) {
                const DashboardLayout page =
                    LayoutDashboard(width, dpi, kLongTitle, L"Unsaved changes - press Ctrl+S to save", kAttention,
                                    L"", link);
                ASSERT_EQ(page.memberLink.text, link);
                fitcheck::ExpectPageFits(fonts, {page.title, page.status, page.memberLink, page.sectionTitle,
                                                 page.toggle},
                                         at);
                EXPECT_LT(page.status.box.right, page.memberLink.box.left) << at;
                EXPECT_LE(page.memberLink.box.right, width - ScaleForDpi(20, dpi)) << at;
            }
        }
    }
    EXPECT_TRUE(Dashboard(760, 96).memberLink.text.empty());
}

// The panel preview: under the cards (after the warning line) on windows of
// the dashboard's width, beside them from 1080 pixels (scaled) on, where
// the cards keep two thirds; never over a card, and its texts fit.
TEST(ViewerLayout, PanelPreviewGoesUnderTheCardsOrBesideThem) {
    const PanelPreview preview = previewtest::Sample();
    // At 96 DPI: under the warning line, and beside the cards of a wide window.
    const int height96 = PreviewSectionHeight({preview}, false, 96);
    DashboardLayout page = LayoutDashboard(760, 96, kLongTitle, L"", kAttention, L"warning", L"", height96);
    EXPECT_FALSE(page.previewBeside);
    ExpectBox(page.preview, {20, 666, 740, 666 + height96}, "preview under the warning");
    EXPECT_EQ(page.pageHeight, 666 + height96 + 20);
    page = LayoutDashboard(760, 96, kLongTitle, L"", kAttention, L"", L"", height96);
    ExpectBox(page.preview, {20, 631, 740, 631 + height96}, "preview under the cards");
    page = LayoutDashboard(1080, 96, kLongTitle, L"", kAttention, L"", L"", height96);
    EXPECT_TRUE(page.previewBeside);
    ExpectBox(page.preview, {1060 - 340, 70, 1060, 70 + height96}, "preview beside");
    EXPECT_EQ(page.sectionRight, 1060 - 340 - 20);
    EXPECT_EQ(page.toggle.box.right, page.sectionRight);
    EXPECT_NEAR(page.cards[1].right, page.sectionRight, 1);  // two columns of whole pixels
    EXPECT_FALSE(LayoutDashboard(1079, 96, kLongTitle, L"", kAttention, L"", L"", height96).previewBeside);
    EXPECT_FALSE(LayoutDashboard(1300, 96, kLongTitle, L"", kAttention, L"", L"", 0).previewBeside);

    for (int dpi : kDpis) {
        const DpiFonts fonts(16, dpi);
        const int height = PreviewSectionHeight({preview}, true, dpi);
        for (int width96 : {400, 760, 1080, 1600}) {
            const int width = ScaleForDpi(width96, dpi);
            const std::string at = std::to_string(dpi) + " DPI, " + std::to_string(width) + " wide";
            const DashboardLayout p = LayoutDashboard(width, dpi, kLongTitle, L"Unsaved changes - press Ctrl+S to save",
                                                      kAttention, L"2 incomplete or invalid color value(s)", L"", height);
            EXPECT_EQ(p.previewBeside, width96 >= 1080) << at;
            EXPECT_EQ(p.preview.bottom - p.preview.top, height) << at;
            EXPECT_LE(p.preview.right, width - ScaleForDpi(20, dpi)) << at;
            EXPECT_GE(p.pageHeight, p.preview.bottom + ScaleForDpi(20, dpi)) << at;
            for (const RECT& card : p.cards) {
                RECT both;
                EXPECT_FALSE(IntersectRect(&both, &card, &p.preview)) << at;
            }
            EXPECT_FALSE(fitcheck::Intersect(p.warning.box, p.preview)) << at;
            EXPECT_FALSE(fitcheck::Intersect(p.toggle.box, p.preview)) << at;
            fitcheck::ExpectPageFits(fonts, {p.title, p.status, p.sectionTitle, p.toggle, p.warning}, at);
            const PreviewSectionLayout section =
                LayoutPreviewSection({preview}, {PanelPreviewCaption(L"Harbor Night", true)}, L"", p.preview.left,
                                     p.preview.top, p.preview.right, dpi);
            EXPECT_EQ(section.bottom, p.preview.bottom) << at;
            fitcheck::ExpectPageFits(fonts, PreviewSectionTexts(section), at);
        }
    }
}

TEST(ViewerLayout, EditorFitsAtEveryDpiAndItsEditsHoldTheirText) {
    const auto& categories = GetAllExtCategories();
    for (int dpi : kDpis) {
        const DpiFonts fonts(16, dpi);
        HFONT editFont = CreateUiFontForDpi(10, FW_NORMAL, dpi);
        HGDIOBJ old = SelectObject(fonts.dc(), editFont);
        TEXTMETRICW metrics{};
        GetTextMetricsW(fonts.dc(), &metrics);
        SelectObject(fonts.dc(), old);
        DeleteObject(editFont);
        for (int width : {283, 400, 600, 760, MulDiv(760, dpi, 96)}) {
            const std::string at = std::to_string(dpi) + " DPI, " + std::to_string(width) + " wide";
            const EditorLayout page = LayoutEditor(width, dpi, L"Edit file extensions  \u2022  " + std::wstring(kLongTitle));
            std::vector<PageText> texts = {page.title, page.hint, page.sectionTitle, page.back};
            for (size_t i = 0; i < page.labels.size(); ++i) {
                PageText label = page.labels[i];
                label.text = ExtCategoryToKeyName(categories[i]);
                texts.push_back(label);
                const RECT edit = page.edits[i];
                // The sunken border takes two pixels at each edge, the
                // control one more inside: the letters need the rest.
                EXPECT_GE(edit.bottom - edit.top - 6, metrics.tmHeight) << at << ", edit " << i;
                if (page.stacked) {
                    // Under its label, and above the next one.
                    EXPECT_GE(edit.top, label.box.bottom) << at;
                    if (i + 1 < page.labels.size()) {
                        EXPECT_LT(edit.bottom, page.labels[i + 1].box.top) << at;
                    }
                } else {
                    EXPECT_GT(edit.left, label.box.right) << at;
                    EXPECT_GE(edit.top, label.box.top) << at;
                    EXPECT_LE(edit.bottom, label.box.bottom) << at;
                }
                // Within the window, and wide enough to show a few masks:
                // no field is out of sight sideways.
                EXPECT_GE(edit.left, ScaleForDpi(20, dpi)) << at;
                EXPECT_LE(edit.right, width - ScaleForDpi(20, dpi)) << at;
                EXPECT_GE(edit.right - edit.left, std::min(ScaleForDpi(160, dpi), width - 2 * ScaleForDpi(20, dpi)))
                    << at;
                EXPECT_GT(edit.top, page.sectionTitle.box.bottom) << at;
            }
            fitcheck::ExpectPageFits(fonts, texts, at);
            EXPECT_EQ(page.pageHeight, std::max(page.labels.back().box.bottom, page.edits.back().bottom) +
                                           ScaleForDpi(20, dpi))
                << at;
        }
    }
}
