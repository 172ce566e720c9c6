// Drawing primitives of the dark dashboards: plain GDI on a device context the
// caller owns. Every brush and pen is created and deleted inside the call and
// every object selected is put back; only CreateUiFontForDpi and
// CreatePageFontsForDpi hand out objects, which the caller deletes.
#pragma once
#include <windows.h>
#include <string>

#include "core/theme/theme_colors.h"  // ColorToHex
#include "dashboard/card_layout.h"
#include "dashboard/contrast.h"
#include "dashboard/palette.h"

// "Cascadia Code" at pointSize points for a screen of `dpi`: a window's fonts
// follow its monitor, which a memory device context does not know.
HFONT CreateUiFontForDpi(int pointSize, int weight, int dpi);

// The four fonts every dashboard page draws with: the page title (its size
// differs per page), section titles, card names and small text.
enum class FontRole { Title, Section, Regular, Small };
struct PageFonts {
    HFONT title = nullptr;
    HFONT section = nullptr;
    HFONT regular = nullptr;
    HFONT small = nullptr;
    HFONT Of(FontRole role) const;
};
PageFonts CreatePageFontsForDpi(int titlePointSize, int dpi);
void DeletePageFonts(const PageFonts& fonts);

// One text of a page where the page's layout put it: the layout functions
// return these so the painting and the checks of fit read the same boxes.
struct PageText {
    FontRole role = FontRole::Regular;
    RECT box{};
    std::wstring text;
    UINT format = 0;
    COLORREF color = 0;
};
void DrawPageText(HDC dc, const PageFonts& fonts, const PageText& text);

// Width and height of text in font, as DrawTextW lays out one line, with
// the slack DrawLabel keeps at a text's end: a text fits a box whole exactly
// when this width is not larger than the box.
SIZE MeasureText(HDC dc, HFONT font, const std::wstring& text);
// The room DrawLabel keeps after a text in font for letters drawn past the
// width the font reports.
int TextSlack(HDC dc, HFONT font);

// The whole client area in the page colour.
void FillPage(HDC dc, const RECT& client);

void FillRoundedRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF border, int radius, int penWidth = 1);

// One text with DrawTextW and the given format; an ampersand is always shown
// as itself, never as a mnemonic prefix. Leaves the text colour set and the
// background mode transparent.
void DrawLabel(HDC dc, HFONT font, COLORREF color, const std::wstring& text, RECT rect, UINT format);

// The title in the muted colour over a rule, at `dpi` (one pixel at top + 21
// at 96 DPI, scaled); the title is kept left of textRight
// (a text button may stand at the right end of the rule) and ends in an
// ellipsis when it does not fit.
void DrawSectionTitle(HDC dc, HFONT font, const std::wstring& title, int left, int top, int right, int textRight,
                      int dpi);
// The box of a section title at `top`, 22 pixels high at 96 DPI, and the
// distance of its rule from top.
RECT SectionTitleBox(int left, int top, int right, int dpi);
int SectionRuleOffset(int dpi);

// One colour card: swatch with hex code, name, and at the right either the
// subtitle (when subtitleOverride is not null), the contrast of color against
// background (showContrast), or nothing. stacked: the narrow form (see
// LayoutColorCard), which shows the name and the hex code only.
void DrawColorCard(HDC dc, HFONT regularFont, HFONT smallFont, const RECT& rect, const std::wstring& label,
                   COLORREF color, COLORREF background, bool showContrast, bool isSelected,
                   const std::wstring* subtitleOverride, int dpi = kDefaultDpi, bool stacked = false);

// The widest line of a card's name as the card shows it (one line, or two
// split at the last blank), in font.
int MeasureCardName(HDC dc, HFONT font, const std::wstring& label);

// Asks the window manager for a dark title bar; silently does nothing where
// the window manager cannot.
void EnableImmersiveDarkTitleBar(HWND window);
