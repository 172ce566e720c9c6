// Geometry of a colour card, kept apart from the drawing so it can be checked
// with plain numbers. All values are device pixels; the measures are those of
// a 96 DPI screen, scaled to `dpi`.
#pragma once
#include <windows.h>
#include <string>

#include "dashboard/dpi.h"

// The card grid both dashboards lay out (96 DPI pixels): the page's margin,
// the gap between cards and between rows, a card's height.
constexpr int kPageMargin = 20;
constexpr int kCardGap = 9;
constexpr int kCardHeight = 43;
constexpr int kCardRowPitch = kCardHeight + kCardGap;  // 52

struct ColorCardLayout {
    // The narrow form: the name on one line across the card, the swatch
    // with its hex code under it as wide as the card, no text at the right
    // (rightTextRect is empty).
    bool stacked = false;
    int swatchWidth = 0;
    RECT swatch{};
    // Width kept free at the right for the subtitle or the contrast text.
    int rightReserve = 0;
    RECT nameRect{};
    // Halves used when the name is split over two lines.
    RECT nameUpperRect{};
    RECT nameLowerRect{};
    RECT rightTextRect{};
};

// Card width / 3, kept between 66 (a hex code's width) and 74 (at 96 DPI).
int CardSwatchWidth(int cardWidth, int dpi = kDefaultDpi);
// 200 with a subtitle, 135 with a contrast text, else 10 (at 96 DPI). The
// name comes first: when it needs more room than is left beside the
// reserve (nameWidth, its measured width; 0 when not measured), the reserve
// gives way down to 40, and the text at the right is cut with an ellipsis
// instead (as is the name when even that is too little).
// On small cards the name keeps at least 30 pixels, the reserve never drops
// below 10.
int CardRightReserve(int cardWidth, int swatchWidth, bool hasSubtitle, bool showContrast, int dpi = kDefaultDpi,
                     int nameWidth = 0);
// stacked: the narrow form, for a card too narrow for a swatch, a name and
// a hex code side by side (the page decides, so all its cards look alike).
ColorCardLayout LayoutColorCard(const RECT& rect, bool hasSubtitle, bool showContrast, int dpi = kDefaultDpi,
                                int nameWidth = 0, bool stacked = false);
// Rounded corners of a card and of its swatch.
int CardCornerRadius(int dpi);
int SwatchCornerRadius(int dpi);

// A name with a blank is shown on two lines, split at its last blank
// ("Bright Magenta" -> "Bright" over "Magenta"); otherwise on one line.
struct CardLabelLines {
    bool twoLines = false;
    std::wstring upper;  // the whole label when on one line
    std::wstring lower;
};
CardLabelLines SplitCardLabel(const std::wstring& label);

// Dark hex text on swatches whose luminance is above 0.4, light text otherwise.
bool UseDarkHexText(double luminance);
COLORREF HexTextColorFor(COLORREF swatchColor);
