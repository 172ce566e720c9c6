// The drawing of the panel preview: its layout as plain numbers at 96 DPI,
// every text fitting or ending in "…" at every DPI and width, and the
// pixels it paints at 96 and 144 DPI (background, frame, header rule, the
// cursor bar, each line's text in its own colour), with every GDI object
// given back.
#include <gtest/gtest.h>

#include "dashboard/dpi.h"
#include "dashboard/palette.h"
#include "dashboard/panel_preview_draw.h"
#include "fit_check.h"
#include "gdi_objects.h"
#include "preview_sample.h"

using fitcheck::DpiFonts;
using fitcheck::kDpis;
using namespace previewtest;

namespace {

void ExpectBox(const RECT& r, RECT expected, const std::string& what) {
    EXPECT_EQ(r.left, expected.left) << what;
    EXPECT_EQ(r.top, expected.top) << what;
    EXPECT_EQ(r.right, expected.right) << what;
    EXPECT_EQ(r.bottom, expected.bottom) << what;
}

std::string Utf8(const std::wstring& s) { return testhost::WideToUtf8(s); }

// A top-down 32-bit picture to draw into, read as COLORREFs.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height), dc_(CreateCompatibleDC(nullptr)) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        const RECT all{0, 0, width, height};
        FillPage(dc_, all);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    HDC dc() const { return dc_; }
    COLORREF At(int x, int y) const {
        GdiFlush();
        const uint32_t p = bits_[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // Pixels of r within `tolerance` of color.
    int Count(const RECT& r, COLORREF color, int tolerance = 24) const {
        int n = 0;
        for (int y = std::max<LONG>(0, r.top); y < r.bottom && y < height_; ++y) {
            for (int x = std::max<LONG>(0, r.left); x < r.right && x < width_; ++x) {
                const COLORREF c = At(x, y);
                const int d = std::abs(GetRValue(c) - GetRValue(color)) + std::abs(GetGValue(c) - GetGValue(color)) +
                              std::abs(GetBValue(c) - GetBValue(color));
                if (d <= tolerance) ++n;
            }
        }
        return n;
    }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// What a line's text is drawn in.
COLORREF TextColorOf(const PanelPreviewRow& row) {
    return row.marked ? kMark : row.cursor ? kCursorText : row.text;
}

}  // namespace

TEST(PanelPreviewLayout, At96DpiHeaderLinesAndColumns) {
    const PanelPreview preview = Sample();
    ASSERT_EQ(preview.rows.size(), 19u);
    EXPECT_EQ(PanelPreviewHeight(19, 96), 1 + 21 + 19 * 17 + 3 + 1);
    const RECT box{20, 100, 380, 100 + PanelPreviewHeight(19, 96)};
    const PanelPreviewLayout layout = LayoutPanelPreview(preview, box, 96);
    ExpectBox(layout.frame, box, "frame");
    ExpectBox(layout.header, {21, 101, 379, 122}, "header");
    ExpectBox(layout.path.box, {27, 101, 373, 122}, "path");
    EXPECT_EQ(layout.path.text, L"c:\\work\\*.*");
    ASSERT_EQ(layout.lines.size(), 19u);
    // Name | extension | size, from the right: size 64, a gap of 8, the
    // extension 40, a gap of 8, the name the rest.
    ExpectBox(layout.lines[0].band, {21, 122, 379, 139}, "first line");
    ExpectBox(layout.lines[0].name.box, {27, 122, 253, 139}, "name");
    ExpectBox(layout.lines[2].ext.box, {261, 156, 301, 173}, "extension");
    ExpectBox(layout.lines[2].size.box, {309, 156, 373, 173}, "size");
    ExpectBox(layout.lines[18].band, {21, 428, 379, 445}, "last line");
    EXPECT_LE(layout.lines[18].band.bottom, box.bottom - 1);
    const struct {
        size_t line;
        const wchar_t* name;
        const wchar_t* ext;
        const wchar_t* size;
    } cases[] = {
        {0, L"[..]", L"", L"<DIR>"},         {1, L"[Music]", L"", L"<DIR>"},  {2, L"notes", L"bak", L"1 204 KB"},
        {4, L"song.mp3", L"bak", L"1 204 KB"}, {17, L"readme", L"md", L"3 KB"}, {18, L"picked", L"txt", L"12 KB"},
    };
    for (const auto& c : cases) {
        const PanelPreviewLine& line = layout.lines[c.line];
        EXPECT_EQ(line.name.text, c.name) << c.line;
        EXPECT_EQ(line.ext.text, c.ext) << c.line;
        EXPECT_EQ(line.size.text, c.size) << c.line;
        EXPECT_TRUE(line.size.format & DT_RIGHT);
    }

    // A narrow panel keeps the extension with the name; a low box keeps
    // whole lines only.
    const PanelPreviewLayout narrow = LayoutPanelPreview(preview, RECT{0, 0, 200, 200}, 96);
    EXPECT_EQ(narrow.lines[2].name.text, L"notes.bak");
    EXPECT_EQ(narrow.lines[2].ext.text, L"");
    EXPECT_EQ(narrow.lines.size(), static_cast<size_t>((200 - 1 - 1 - 21) / 17));
    for (const PanelPreviewLine& line : narrow.lines) EXPECT_LE(line.band.bottom, 199);
}

TEST(PanelPreviewLayout, EveryTextFitsOrEndsInAnEllipsisAtEveryDpiAndWidth) {
    PanelPreview preview = Sample();
    preview.path = L"c:\\Users\\somebody\\Documents\\Projects\\a folder with a long name\\*.*";
    preview.rows[11].name = L"a source file whose name is far longer than any panel column.cpp";
    for (int dpi : kDpis) {
        const DpiFonts fonts(18, dpi);
        for (int width96 : {150, 240, 355, 720}) {
            const int width = ScaleForDpi(width96, dpi);
            const std::string at = std::to_string(dpi) + " DPI, " + std::to_string(width) + " wide";
            const RECT box{0, 0, width, PanelPreviewHeight(preview.rows.size(), dpi)};
            const PanelPreviewLayout layout = LayoutPanelPreview(preview, box, dpi);
            ASSERT_EQ(layout.lines.size(), preview.rows.size()) << at;
            fitcheck::ExpectPageFits(fonts, layout.Texts(), at);
            for (const PageText& t : layout.Texts()) {
                EXPECT_GE(t.box.left, box.left) << at;
                EXPECT_LE(t.box.right, box.right) << at;
            }
            // From the width of a card on, the sizes and the sample names
            // are whole; only the long ones end in an ellipsis.
            if (width96 >= 355) {
                for (size_t i = 0; i < layout.lines.size(); ++i) {
                    const PanelPreviewLine& line = layout.lines[i];
                    // The long name ends in an ellipsis on a card-wide panel.
                    const bool whole = fitcheck::ExpectFits(fonts, line.name, at);
                    if (i != 11 || width96 == 355) {
                        EXPECT_EQ(whole, i != 11) << at << " " << Utf8(line.name.text);
                    }
                    EXPECT_TRUE(fitcheck::ExpectFits(fonts, line.size, at)) << at;
                    if (!line.ext.text.empty()) {
                        EXPECT_TRUE(fitcheck::ExpectFits(fonts, line.ext, at)) << at;
                    }
                }
            }
        }
    }
}

// A pair: two panels side by side under their captions, the section as
// high as it says.
TEST(PanelPreviewLayout, APairSectionShowsTwoPanelsSideBySide) {
    const std::vector<PanelPreview> previews = {Sample(RGB(0xF4, 0xF1, 0xE8)), Sample()};
    const std::vector<std::wstring> captions = {PanelPreviewCaption(L"Paper Day", false),
                                                PanelPreviewCaption(L"Harbor Night", true)};
    EXPECT_EQ(captions[0], L"Paper Day  \u2022  light mode");
    EXPECT_EQ(captions[1], L"Harbor Night  \u2022  dark mode");
    for (int dpi : kDpis) {
        const std::string at = std::to_string(dpi) + " DPI";
        const int left = ScaleForDpi(20, dpi), right = ScaleForDpi(740, dpi), top = ScaleForDpi(638, dpi);
        const PreviewSectionLayout section = LayoutPreviewSection(previews, captions, L"", left, top, right, dpi);
        EXPECT_EQ(section.title.text, L"PANEL PREVIEW");
        ASSERT_EQ(section.panels.size(), 2u);
        ASSERT_EQ(section.captions.size(), 2u);
        EXPECT_EQ(section.panels[0].frame.left, left) << at;
        EXPECT_EQ(section.panels[1].frame.right, right - (right - left - ScaleForDpi(9, dpi)) % 2) << at;
        EXPECT_LT(section.panels[0].frame.right, section.panels[1].frame.left) << at;
        EXPECT_EQ(section.panels[0].frame.top, section.panels[1].frame.top) << at;
        for (int i = 0; i < 2; ++i) {
            EXPECT_LE(section.captions[i].box.bottom, section.panels[i].frame.top) << at;
            EXPECT_EQ(section.captions[i].box.left, section.panels[i].frame.left) << at;
        }
        EXPECT_EQ(section.bottom - top, PreviewSectionHeight(previews, true, dpi)) << at;
        const DpiFonts fonts(18, dpi);
        fitcheck::ExpectPageFits(fonts, PreviewSectionTexts(section), at);

        // No preview: the section says why, in one line.
        const PreviewSectionLayout none = LayoutPreviewSection({}, {}, L"No preview: the theme cannot be applied as it is.",
                                                               left, top, right, dpi);
        EXPECT_TRUE(none.panels.empty());
        EXPECT_EQ(none.bottom - top, PreviewSectionHeight({}, false, dpi)) << at;
        fitcheck::ExpectPageFits(fonts, PreviewSectionTexts(none), at);
    }
}

// The pixels as painted: the panel's background, its frame and header
// rule, the cursor bar, and every line's text in the colour the line
// stands for (the marked file in the mark colour, the cursor's in the
// cursor text colour). Drawing again and again makes no GDI object that
// stays.
TEST(PanelPreviewDrawing, PixelsAt96And144Dpi) {
    const PanelPreview preview = Sample();
    for (int dpi : {96, 144}) {
        SCOPED_TRACE(std::to_string(dpi) + " DPI");
        const int width = ScaleForDpi(400, dpi);
        const RECT box{ScaleForDpi(10, dpi), ScaleForDpi(10, dpi), ScaleForDpi(10, dpi) + width,
                       ScaleForDpi(10, dpi) + PanelPreviewHeight(preview.rows.size(), dpi)};
        Canvas canvas(box.right + ScaleForDpi(10, dpi), box.bottom + ScaleForDpi(10, dpi));
        const PageFonts fonts = CreatePageFontsForDpi(18, dpi);
        const PanelPreviewLayout layout = LayoutPanelPreview(preview, box, dpi);
        DrawPanelPreview(canvas.dc(), fonts, layout, preview, dpi);

        const int frame = ScaleForDpi(1, dpi);
        // Outside the panel the page, its frame in the outline colour.
        EXPECT_EQ(canvas.At(box.left - 1, box.top + 40), kPageBackground);
        for (int i = 0; i < frame; ++i) {
            EXPECT_EQ(canvas.At(box.left + i, box.top + 40), kSwatchOutline);
            EXPECT_EQ(canvas.At(box.right - 1 - i, box.bottom - 5), kSwatchOutline);
            EXPECT_EQ(canvas.At(box.left + 60, box.top + i), kSwatchOutline);
        }
        // Inside it the theme's background, left of the texts.
        EXPECT_EQ(canvas.At(box.left + frame + 1, layout.lines[3].band.top + 2), kBack);
        // The header's rule: the text colour faded into the background.
        const COLORREF rule = canvas.At(box.left + 40, layout.header.bottom - 1);
        EXPECT_NE(rule, kBack);
        EXPECT_NE(rule, kFore);
        EXPECT_GT(canvas.Count(layout.path.box, kFore), 5) << "no path in the header";

        for (size_t i = 0; i < layout.lines.size(); ++i) {
            const PanelPreviewLine& line = layout.lines[i];
            const PanelPreviewRow& row = preview.rows[i];
            SCOPED_TRACE("line " + std::to_string(i) + " " + Utf8(row.name));
            // The band: the cursor bar in the cursor colour, any other line
            // on the background, at its very left.
            EXPECT_EQ(canvas.At(line.band.left + 1, line.band.top + 1), row.cursor ? kCursor : kBack);
            EXPECT_EQ(canvas.At(line.band.right - 1, line.band.bottom - 1), row.cursor ? kCursor : kBack);
            const COLORREF text = TextColorOf(row);
            EXPECT_GT(canvas.Count(line.name.box, text), 4) << "the name is not in its colour";
            EXPECT_GT(canvas.Count(line.size.box, text), 4) << "the size is not in its colour";
            // No other line's colour in this line's name.
            for (size_t j = 0; j < preview.rows.size(); ++j) {
                const COLORREF other = TextColorOf(preview.rows[j]);
                if (other != text) {
                    EXPECT_EQ(canvas.Count(line.name.box, other, 6), 0) << "colour of line " << j;
                }
            }
        }

        const DWORD before = testhost::GdiObjectCount();
        for (int i = 0; i < 50; ++i) DrawPanelPreview(canvas.dc(), box, preview, fonts, dpi);
        EXPECT_EQ(testhost::GdiObjectCount(), before);
        DeletePageFonts(fonts);
    }
}
