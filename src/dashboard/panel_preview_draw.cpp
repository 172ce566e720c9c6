/*
 * Turns panel previews into boxes and texts, then paints them with GDI, alone or as a titled
 * section of a page. The layout functions take no device context; the drawing functions read their
 * result and take the panel's colours from the preview. A section lays out and draws its panels
 * through the same functions as a single panel. Layout lines and preview rows are matched by
 * index, so painting needs a preview with the rows that were laid out, though its colours may have
 * changed since.
 */
#include "dashboard/panel_preview_draw.h"

#include <algorithm>

#include "dashboard/dpi.h"
#include "dashboard/palette.h"

// A const at namespace scope is private to its source file by default; the extern declaration in
// the included header is what lets the windows link to this one.
const wchar_t kPanelPreviewTitle[] = L"PANEL PREVIEW";

namespace {

// Measures of a 96 DPI screen. A line is about as high as the host's own
// panel lines in its default font, so the preview reads as a panel.
constexpr int kFrame = 1;
constexpr int kHeaderHeight = 21;
constexpr int kLineHeight = 17;
constexpr int kBottomPad = 3;
constexpr int kPadX = 6;
constexpr int kColumnGap = 8;
constexpr int kSizeWidth = 64;
constexpr int kExtWidth = 40;
// Narrower than this inside its frame, the panel shows names with their
// extension in one column (as the host does in a narrow panel).
constexpr int kMinWidthForExtColumn = 240;

// Section (96 DPI).
constexpr int kTitleToContent = 30;
constexpr int kCaptionHeight = 20;
// Counted from the caption's top, not its bottom: with a caption 20 high this leaves 2 pixels
// before the panel.
constexpr int kCaptionToPanel = 22;
constexpr int kPanelGap = 9;
constexpr int kNoteHeight = 24;

// DT_VCENTER works only together with DT_SINGLELINE; a text too long for its box ends in an
// ellipsis.
constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;

int S(int px96, int dpi) { return ScaleForDpi(px96, dpi); }

// The host lists a folder in brackets.
std::wstring ShownName(const PanelPreviewRow& row, bool extColumn, std::wstring& ext) {
    // Cleared first, so that each early return below leaves no extension and the caller draws
    // none. A folder is never split: "v1.2" becomes "[v1.2]".
    ext.clear();
    if (row.folder) return L"[" + row.name + L"]";
    if (!extColumn) return row.name;
    // A leading dot (".gitignore") is a name, not an extension.
    const size_t dot = row.name.rfind(L'.');
    // The last dot decides: "a.tar.gz" gives "a.tar" and "gz". A name that ends in a dot has
    // nothing to put in the column and stays whole.
    if (dot == std::wstring::npos || dot == 0 || dot + 1 == row.name.size()) return row.name;
    ext = row.name.substr(dot + 1);
    return row.name.substr(0, dot);
}

// A size text given for a folder wins over the "<DIR>" mark; a file without one gets an empty
// text, which painting skips.
std::wstring SizeText(const PanelPreviewRow& row) {
    if (!row.size.empty() || !row.folder) return row.size;
    return L"<DIR>";
}

// `part` of a over b, per channel.
COLORREF Mix(COLORREF a, COLORREF b, int partOf100) {
    // Adding 50 before the division rounds to the nearest value: 35 parts of 10 over 0 are 350,
    // and 400 / 100 gives 4. The share must lie in 0 to 100 to keep a channel within 0 to 255.
    const auto channel = [&](int x, int y) { return (x * partOf100 + y * (100 - partOf100) + 50) / 100; };
    return RGB(channel(GetRValue(a), GetRValue(b)), channel(GetGValue(a), GetGValue(b)),
               channel(GetBValue(a), GetBValue(b)));
}

void FillSolid(HDC dc, const RECT& r, COLORREF color) {
    HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

// A frame `width` pixels wide inside r.
void DrawFrame(HDC dc, RECT r, COLORREF color, int width) {
    HBRUSH brush = CreateSolidBrush(color);
    // FrameRect draws a border one unit thick, so a thicker frame is made of nested ones. The
    // rectangle is passed by value; shrinking it leaves the caller's as it was.
    for (int i = 0; i < width; ++i) {
        FrameRect(dc, &r, brush);
        InflateRect(&r, -1, -1);
    }
    DeleteObject(brush);
}

size_t MostRows(const std::vector<PanelPreview>& previews) {
    size_t rows = 0;
    for (const PanelPreview& p : previews) rows = std::max(rows, p.rows.size());
    return rows;
}

}  // namespace

// Leaves out empty extensions and sizes, just as painting does; the path and the names are listed
// even when empty.
std::vector<PageText> PanelPreviewLayout::Texts() const {
    std::vector<PageText> texts{path};
    for (const PanelPreviewLine& line : lines) {
        texts.push_back(line.name);
        if (!line.ext.text.empty()) texts.push_back(line.ext);
        if (!line.size.text.empty()) texts.push_back(line.size);
    }
    return texts;
}

int PanelPreviewHeight(size_t rowCount, int dpi) {
    // Each measure is scaled before it is multiplied or added, as LayoutPanelPreview does it.
    // Scaling the sum instead could round differently and cost the last line its place. Five rows
    // at 96 DPI: 2 + 21 + 85 + 3 = 111.
    return 2 * S(kFrame, dpi) + S(kHeaderHeight, dpi) + static_cast<int>(rowCount) * S(kLineHeight, dpi) +
           S(kBottomPad, dpi);
}

PanelPreviewLayout LayoutPanelPreview(const PanelPreview& preview, const RECT& box, int dpi) {
    PanelPreviewLayout layout;
    layout.frame = box;
    const int frame = S(kFrame, dpi);
    const RECT inner{box.left + frame, box.top + frame, box.right - frame, box.bottom - frame};
    const int padX = S(kPadX, dpi);
    const int textLeft = inner.left + padX;
    // Here and in the columns below, no edge goes left of textLeft, so a very narrow box gives
    // empty text boxes and not reversed ones.
    const int textRight = std::max(textLeft, static_cast<int>(inner.right) - padX);

    layout.header = RECT{inner.left, inner.top, inner.right, inner.top + S(kHeaderHeight, dpi)};
    layout.path = {FontRole::Small, RECT{textLeft, layout.header.top, textRight, layout.header.bottom}, preview.path,
                   kLine | DT_LEFT, preview.foreground};

    // Columns from the right: size, then the extension where there is room,
    // the name takes the rest.
    const int gap = S(kColumnGap, dpi);
    // A box from 0 to 300 at 96 DPI has its text between 7 and 293: the size starts at 229, the
    // extension runs from 181 to 221, and the name ends at 173. In a box 200 wide the inside is
    // 198, under the limit of 240, so the name runs up to the gap before the size, at 121.
    const int sizeLeft = std::max(textLeft, textRight - S(kSizeWidth, dpi));
    const bool extColumn = inner.right - inner.left >= S(kMinWidthForExtColumn, dpi);
    const int extRight = std::max(textLeft, sizeLeft - gap);
    const int extLeft = std::max(textLeft, extRight - S(kExtWidth, dpi));
    const int nameRight = std::max(textLeft, (extColumn ? extLeft : sizeLeft) - gap);

    const int lineHeight = S(kLineHeight, dpi);
    int top = layout.header.bottom;
    for (const PanelPreviewRow& row : preview.rows) {
        // Only whole lines: a box lower than the panel cuts off the last ones.
        if (top + lineHeight > inner.bottom) break;
        PanelPreviewLine line;
        line.band = RECT{inner.left, top, inner.right, top + lineHeight};
        std::wstring ext;
        const std::wstring name = ShownName(row, extColumn, ext);
        // The row's colour stored in these texts is only a default; DrawPanelPreview chooses the
        // colour anew from the row's mark and cursor.
        line.name = {FontRole::Small, RECT{textLeft, top, nameRight, top + lineHeight}, name, kLine | DT_LEFT, row.text};
        line.ext = {FontRole::Small, RECT{extLeft, top, extRight, top + lineHeight}, ext, kLine | DT_LEFT, row.text};
        line.size = {FontRole::Small, RECT{sizeLeft, top, textRight, top + lineHeight}, SizeText(row),
                     kLine | DT_RIGHT, row.text};
        layout.lines.push_back(line);
        top += lineHeight;
    }
    return layout;
}

void DrawPanelPreview(HDC dc, const PageFonts& fonts, const PanelPreviewLayout& layout, const PanelPreview& preview,
                      int dpi) {
    const int frame = S(kFrame, dpi);
    FillSolid(dc, layout.frame, preview.background);

    // The header line over the files, parted from them by a rule of the
    // text colour faded into the background.
    DrawLabel(dc, fonts.small, preview.foreground, layout.path.text, layout.path.box, layout.path.format);
    // The rule takes the lowest pixels of the header band itself. The first line starts right
    // below it, so a cursor bar there does not paint over it.
    const RECT rule{layout.header.left, layout.header.bottom - frame, layout.header.right, layout.header.bottom};
    FillSolid(dc, rule, Mix(preview.foreground, preview.background, 35));

    // A low box may have cut off the last lines, so the layout can be shorter than the rows. Lines
    // are dropped only from the end, which keeps index i the same row in both.
    for (size_t i = 0; i < layout.lines.size() && i < preview.rows.size(); ++i) {
        const PanelPreviewLine& line = layout.lines[i];
        const PanelPreviewRow& row = preview.rows[i];
        // The bar goes down before the texts, or it would cover them.
        if (row.cursor) FillSolid(dc, line.band, preview.cursorColor);
        // A marked file keeps its mark colour on the cursor bar too, as in
        // the host.
        const COLORREF text = row.marked ? preview.markColor : row.cursor ? preview.cursorText : row.text;
        DrawLabel(dc, fonts.small, text, line.name.text, line.name.box, line.name.format);
        if (!line.ext.text.empty()) DrawLabel(dc, fonts.small, text, line.ext.text, line.ext.box, line.ext.format);
        if (!line.size.text.empty()) {
            DrawLabel(dc, fonts.small, text, line.size.text, line.size.box, line.size.format);
        }
    }
    // Drawn after the background, which fills the whole box, the frame's pixels included.
    DrawFrame(dc, layout.frame, kSwatchOutline, frame);
}

void DrawPanelPreview(HDC dc, const RECT& box, const PanelPreview& preview, const PageFonts& fonts, int dpi) {
    DrawPanelPreview(dc, fonts, LayoutPanelPreview(preview, box, dpi), preview, dpi);
}

std::wstring PanelPreviewCaption(const std::wstring& member, bool darkMode) {
    return member + (darkMode ? L"  \u2022  dark mode" : L"  \u2022  light mode");
}

std::wstring PanelPreviewOpenedCaption(bool darkMode) {
    return darkMode ? L"Opened or started in dark mode" : L"Opened or started in light mode";
}

std::wstring PanelPreviewSwitchedCaption(bool darkMode) {
    return darkMode ? L"Switched to dark while running" : L"Switched to light while running";
}

PreviewSectionLayout LayoutPreviewSection(const std::vector<PanelPreview>& previews,
                                          const std::vector<std::wstring>& captions, const std::wstring& note,
                                          int left, int top, int right, int dpi) {
    PreviewSectionLayout section;
    section.top = top;
    section.title = {FontRole::Section, SectionTitleBox(left, top, right, dpi), kPanelPreviewTitle, kLine | DT_LEFT,
                     kMutedText};
    section.ruleRight = right;
    const int contentTop = top + S(kTitleToContent, dpi);
    // Returning here also keeps the count below from being zero where the width is divided by it.
    if (previews.empty()) {
        section.note = {FontRole::Small, RECT{left, contentTop, right, contentTop + S(kNoteHeight, dpi)}, note, kLine,
                        kMutedText};
        section.bottom = section.note.box.bottom;
        return section;
    }
    // Captions are used only when there is one for each preview. Any other number drops them all,
    // and the panels move up into their place.
    const bool withCaptions = captions.size() == previews.size();
    const int count = static_cast<int>(previews.size());
    const int gap = S(kPanelGap, dpi);
    // The division rounds down, so a few pixels may stay free at the right: two panels in 610
    // pixels with a gap of 9 are 300 wide each and end at 609. A section too narrow for its gaps
    // gives panels of width 0.
    const int width = std::max(0, (right - left - (count - 1) * gap) / count);
    const int panelTop = contentTop + (withCaptions ? S(kCaptionToPanel, dpi) : 0);
    // The preview with the most rows sets the height for all, so panels side by side end level and
    // a shorter list leaves background below its last line.
    const int panelHeight = PanelPreviewHeight(MostRows(previews), dpi);
    section.bottom = contentTop;
    for (int i = 0; i < count; ++i) {
        const int colLeft = left + i * (width + gap);
        const int colRight = colLeft + width;
        if (withCaptions) {
            section.captions.push_back({FontRole::Small,
                                        RECT{colLeft, contentTop, colRight, contentTop + S(kCaptionHeight, dpi)},
                                        captions[static_cast<size_t>(i)], kLine | DT_LEFT, kCardText});
        }
        section.panels.push_back(LayoutPanelPreview(previews[static_cast<size_t>(i)],
                                                    RECT{colLeft, panelTop, colRight, panelTop + panelHeight}, dpi));
        section.bottom = panelTop + panelHeight;
    }
    return section;
}

// Must add up the same measures as LayoutPreviewSection. Pass true for captions only when that
// call gets one per preview, or the two heights differ. Five rows with captions at 96 DPI: 30 + 22
// + 111 = 163; without previews it is 30 + 24 = 54.
int PreviewSectionHeight(const std::vector<PanelPreview>& previews, bool captions, int dpi) {
    if (previews.empty()) return S(kTitleToContent, dpi) + S(kNoteHeight, dpi);
    return S(kTitleToContent, dpi) + (captions ? S(kCaptionToPanel, dpi) : 0) +
           PanelPreviewHeight(MostRows(previews), dpi);
}

std::vector<PageText> PreviewSectionTexts(const PreviewSectionLayout& section) {
    std::vector<PageText> texts{section.title};
    for (const PageText& caption : section.captions) texts.push_back(caption);
    for (const PanelPreviewLayout& panel : section.panels) {
        for (const PageText& t : panel.Texts()) texts.push_back(t);
    }
    // The layout sets the note only when there are no previews, so it never stands beside panels.
    if (!section.note.text.empty()) texts.push_back(section.note);
    return texts;
}

// Takes the previews again because a panel's layout does not hold its cursor and mark colours.
// They must come in the order they were laid out in; a panel without a preview at its index is not
// drawn.
void DrawPreviewSection(HDC dc, const PageFonts& fonts, const PreviewSectionLayout& section,
                        const std::vector<PanelPreview>& previews, int dpi) {
    DrawSectionTitle(dc, fonts.section, section.title.text, section.title.box.left, section.title.box.top,
                     section.ruleRight, section.title.box.right, dpi);
    for (const PageText& caption : section.captions) DrawPageText(dc, fonts, caption);
    for (size_t i = 0; i < section.panels.size() && i < previews.size(); ++i) {
        DrawPanelPreview(dc, fonts, section.panels[i], previews[i], dpi);
    }
    if (!section.note.text.empty()) DrawPageText(dc, fonts, section.note);
}
