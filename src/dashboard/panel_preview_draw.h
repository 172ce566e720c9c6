// The drawing of a panel preview (core/panel_preview.h): a small file panel
// of the host in a theme's colours, as the details window and the viewer
// show it. The layout is plain geometry and texts, made once per size and
// DPI (and again when the rows' names change); painting only reads it and
// takes the colours from the preview, so a picked colour repaints without a
// new layout.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "core/apply/panel_preview.h"
#include "dashboard/draw_kit.h"

// One line of the panel: the band it fills and its texts. The texts' colours
// are set when painting (they follow the theme's colours).
struct PanelPreviewLine {
    RECT band{};
    PageText name;  // "[Music]", "setup" (the extension in its own column)
    PageText ext;   // "exe"; empty text without one or without the column
    PageText size;  // "<DIR>", "1 204 KB"
};

struct PanelPreviewLayout {
    RECT frame{};   // the whole panel, drawn with a thin frame
    RECT header{};  // the header line's band, a rule under it
    PageText path;  // the header line's text
    std::vector<PanelPreviewLine> lines;  // one per row of the preview, in order
    // Every text of the panel (for the checks of fit).
    std::vector<PageText> Texts() const;
};

// The height of a panel of `rowCount` rows at `dpi`, frame included.
int PanelPreviewHeight(size_t rowCount, int dpi);
// The panel in `box` (its height PanelPreviewHeight of the rows; a lower
// box cuts off the last lines, drawn whole or not at all).
PanelPreviewLayout LayoutPanelPreview(const PanelPreview& preview, const RECT& box, int dpi);
// Paints a laid-out panel in the preview's colours. Every text is in the
// small font of `fonts`; every GDI object made is deleted, every one
// selected put back.
void DrawPanelPreview(HDC dc, const PageFonts& fonts, const PanelPreviewLayout& layout, const PanelPreview& preview,
                      int dpi);
// Layout and painting in one step, for a picture drawn once.
void DrawPanelPreview(HDC dc, const RECT& box, const PanelPreview& preview, const PageFonts& fonts, int dpi);

// ---- The section of a page -------------------------------------------------

// "PANEL PREVIEW" over one panel, or a light/dark pair's two panels side by
// side, each under a caption that names the member and the host's mode.
struct PreviewSectionLayout {
    PageText title;
    int ruleRight = 0;
    std::vector<PageText> captions;           // one per panel when captions were given
    std::vector<PanelPreviewLayout> panels;   // one per preview
    PageText note;                            // the reason when there is no preview; else empty
    int top = 0;
    int bottom = 0;                           // of the last thing drawn
};

// The texts the windows use.
extern const wchar_t kPanelPreviewTitle[];
// "Paper Day  •  light mode": the member and the mode its preview shows.
std::wstring PanelPreviewCaption(const std::wstring& member, bool darkMode);
// A pair member's two panels in the viewer: its mode once the pair is opened
// (or the host started) in that mode, and after the host switched into it
// while running, when the filters are still the other member's.
std::wstring PanelPreviewOpenedCaption(bool darkMode);
std::wstring PanelPreviewSwitchedCaption(bool darkMode);

// The section from `top` between left and right. Captions go over the panels
// (none for a single theme). Without previews the section holds `note`.
PreviewSectionLayout LayoutPreviewSection(const std::vector<PanelPreview>& previews,
                                          const std::vector<std::wstring>& captions, const std::wstring& note,
                                          int left, int top, int right, int dpi);
// The section's height (its title's top to the bottom of the last thing
// drawn), as LayoutPreviewSection makes it at any width.
int PreviewSectionHeight(const std::vector<PanelPreview>& previews, bool captions, int dpi);
// Every text of the section, for the checks of fit.
std::vector<PageText> PreviewSectionTexts(const PreviewSectionLayout& section);
void DrawPreviewSection(HDC dc, const PageFonts& fonts, const PreviewSectionLayout& section,
                        const std::vector<PanelPreview>& previews, int dpi);
