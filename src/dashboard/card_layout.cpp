#include "dashboard/card_layout.h"

#include <algorithm>

#include "dashboard/contrast.h"
#include "dashboard/palette.h"

namespace {
// The least swatch holds a hex code whole in the small font: "#DDDDDD",
// the widest, is about 59 pixels at 96 DPI, and the code keeps a margin of
// 3 at each side.
constexpr int kMinSwatchWidth = 66;
constexpr int kMaxSwatchWidth = 74;
constexpr int kCardPadding = 10;
constexpr int kSwatchInsetY = 6;
constexpr int kSwatchToName = 10;
constexpr int kMinNameWidth = 30;
constexpr int kSubtitleReserve = 200;
constexpr int kContrastReserve = 135;
constexpr int kPlainReserve = 10;
// What a right-hand text keeps when a long name takes its room: enough for
// its first letters and the ellipsis that says it was cut.
constexpr int kMinRightText = 30;
// The right-hand text sits in the lower part of the card, under the level of
// a one-line name.
constexpr int kRightTextTop = 21;
constexpr int kRightTextBottomInset = 2;
// The narrow form, in the same height: the name's line, then the swatch
// down to a small inset from the card's bottom; a smaller padding at the
// sides leaves the longest names ("Bright Magenta") whole on a small panel.
constexpr int kStackedPadding = 6;
constexpr int kStackedNameTop = 2;
constexpr int kStackedNameBottom = 21;
constexpr int kStackedSwatchTop = 22;
constexpr int kStackedSwatchBottomInset = 4;
constexpr int kCardRadius = 8;
constexpr int kSwatchRadius = 5;
}  // namespace

int CardSwatchWidth(int cardWidth, int dpi) {
    return std::clamp(cardWidth / 3, ScaleForDpi(kMinSwatchWidth, dpi), ScaleForDpi(kMaxSwatchWidth, dpi));
}

int CardRightReserve(int cardWidth, int swatchWidth, bool hasSubtitle, bool showContrast, int dpi, int nameWidth) {
    const int plain = ScaleForDpi(kPlainReserve, dpi);
    int reserve = ScaleForDpi(hasSubtitle ? kSubtitleReserve : showContrast ? kContrastReserve : kPlainReserve, dpi);
    const int nameOffset = swatchWidth + ScaleForDpi(kCardPadding + kSwatchToName, dpi);
    if (nameWidth > 0 && cardWidth - nameOffset - reserve < nameWidth) {
        const int keep = hasSubtitle || showContrast ? ScaleForDpi(kMinRightText + kPlainReserve, dpi) : plain;
        reserve = std::max(std::min(reserve, keep), cardWidth - nameOffset - nameWidth);
    }
    const int minName = ScaleForDpi(kMinNameWidth, dpi);
    if (cardWidth - nameOffset - reserve < minName) {
        reserve = std::max(plain, cardWidth - nameOffset - minName);
    }
    return reserve;
}

ColorCardLayout LayoutColorCard(const RECT& rect, bool hasSubtitle, bool showContrast, int dpi, int nameWidth,
                                bool stacked) {
    ColorCardLayout layout;
    const int width = rect.right - rect.left;
    const int padding = ScaleForDpi(kCardPadding, dpi);
    if (stacked) {
        layout.stacked = true;
        const int left = rect.left + ScaleForDpi(kStackedPadding, dpi);
        const int right = std::max(left, static_cast<int>(rect.right) - ScaleForDpi(kStackedPadding, dpi));
        layout.swatch = {left, rect.top + ScaleForDpi(kStackedSwatchTop, dpi), right,
                         rect.bottom - ScaleForDpi(kStackedSwatchBottomInset, dpi)};
        layout.swatchWidth = right - left;
        layout.nameRect = {left, rect.top + ScaleForDpi(kStackedNameTop, dpi), right,
                           rect.top + ScaleForDpi(kStackedNameBottom, dpi)};
        layout.nameUpperRect = layout.nameRect;
        layout.nameLowerRect = RECT{left, layout.nameRect.bottom, right, layout.nameRect.bottom};
        layout.rightTextRect = RECT{right, layout.swatch.top, right, layout.swatch.top};
        return layout;
    }
    const int insetY = ScaleForDpi(kSwatchInsetY, dpi);
    layout.swatchWidth = CardSwatchWidth(width, dpi);
    layout.swatch = {rect.left + padding, rect.top + insetY, rect.left + padding + layout.swatchWidth,
                     rect.bottom - insetY};
    layout.rightReserve = CardRightReserve(width, layout.swatchWidth, hasSubtitle, showContrast, dpi, nameWidth);
    const int nameLeft = rect.left + layout.swatchWidth + ScaleForDpi(kCardPadding + kSwatchToName, dpi);
    const int nameRight = rect.right - layout.rightReserve;
    const int midY = (rect.top + rect.bottom) / 2;
    layout.nameRect = {nameLeft, rect.top, nameRight, rect.bottom};
    layout.nameUpperRect = {nameLeft, rect.top, nameRight, midY};
    layout.nameLowerRect = {nameLeft, midY, nameRight, rect.bottom};
    layout.rightTextRect = {rect.right - layout.rightReserve, rect.top + ScaleForDpi(kRightTextTop, dpi),
                            rect.right - padding, rect.bottom - ScaleForDpi(kRightTextBottomInset, dpi)};
    return layout;
}

int CardCornerRadius(int dpi) { return ScaleForDpi(kCardRadius, dpi); }
int SwatchCornerRadius(int dpi) { return ScaleForDpi(kSwatchRadius, dpi); }

CardLabelLines SplitCardLabel(const std::wstring& label) {
    CardLabelLines lines;
    const size_t blank = label.rfind(L' ');
    if (blank == std::wstring::npos) {
        lines.upper = label;
        return lines;
    }
    lines.twoLines = true;
    lines.upper = label.substr(0, blank);
    lines.lower = label.substr(blank + 1);
    return lines;
}

bool UseDarkHexText(double luminance) {
    return luminance > 0.4;
}

COLORREF HexTextColorFor(COLORREF swatchColor) {
    return UseDarkHexText(RelativeLuminance(swatchColor)) ? kHexTextDark : kHexTextLight;
}
