// Drawing primitives of the dark dashboards: plain GDI on a device context the
// caller owns. Every brush and pen is created and deleted inside the call and
// every object selected is put back; only CreateUiFont and CreatePageFonts
// hand out objects, which the caller deletes.
#pragma once
#include <windows.h>
#include <string>

#include "core/theme_colors.h"  // ColorToHex
#include "dashboard/card_layout.h"
#include "dashboard/contrast.h"
#include "dashboard/palette.h"

// "Cascadia Code" at pointSize points for the device's vertical resolution.
HFONT CreateUiFont(HDC dc, int pointSize, int weight);

// The four fonts every dashboard page draws with: the page title (its size
// differs per page), section titles, card names and small text.
struct PageFonts {
    HFONT title = nullptr;
    HFONT section = nullptr;
    HFONT regular = nullptr;
    HFONT small = nullptr;
};
PageFonts CreatePageFonts(HDC dc, int titlePointSize);
void DeletePageFonts(const PageFonts& fonts);

// The whole client area in the page colour.
void FillPage(HDC dc, const RECT& client);

void FillRoundedRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF border, int radius);

// One text with DrawTextW and the given format; an ampersand is always shown
// as itself, never as a mnemonic prefix. Leaves the text colour set and the
// background mode transparent.
void DrawLabel(HDC dc, HFONT font, COLORREF color, const std::wstring& text, RECT rect, UINT format);

// The title in the muted colour over a one-pixel rule at top + 21.
void DrawSectionTitle(HDC dc, HFONT font, const std::wstring& title, int left, int top, int right);

// One colour card: swatch with hex code, name, and at the right either the
// subtitle (when subtitleOverride is not null), the contrast of color against
// background (showContrast), or nothing.
void DrawColorCard(HDC dc, HFONT regularFont, HFONT smallFont, const RECT& rect, const std::wstring& label,
                   COLORREF color, COLORREF background, bool showContrast, bool isSelected,
                   const std::wstring* subtitleOverride);

// Asks the window manager for a dark title bar; silently does nothing where
// the window manager cannot.
void EnableImmersiveDarkTitleBar(HWND window);
