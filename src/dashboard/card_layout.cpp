#include "dashboard/card_layout.h"

#include <algorithm>

#include "dashboard/contrast.h"
#include "dashboard/palette.h"

namespace {
constexpr int kMinSwatchWidth = 40;
constexpr int kMaxSwatchWidth = 74;
constexpr int kCardPadding = 10;
constexpr int kSwatchInsetY = 6;
constexpr int kSwatchToName = 10;
constexpr int kMinNameWidth = 30;
constexpr int kSubtitleReserve = 200;
constexpr int kContrastReserve = 135;
constexpr int kPlainReserve = 10;
// The right-hand text sits in the lower part of the card, under the level of
// a one-line name.
constexpr int kRightTextTop = 21;
constexpr int kRightTextBottomInset = 2;
}  // namespace

int CardSwatchWidth(int cardWidth) {
    return std::clamp(cardWidth / 3, kMinSwatchWidth, kMaxSwatchWidth);
}

int CardRightReserve(int cardWidth, int swatchWidth, bool hasSubtitle, bool showContrast) {
    int reserve = hasSubtitle ? kSubtitleReserve : showContrast ? kContrastReserve : kPlainReserve;
    const int nameOffset = swatchWidth + kCardPadding + kSwatchToName;
    if (cardWidth - nameOffset - reserve < kMinNameWidth) {
        reserve = std::max(kPlainReserve, cardWidth - nameOffset - kMinNameWidth);
    }
    return reserve;
}

ColorCardLayout LayoutColorCard(const RECT& rect, bool hasSubtitle, bool showContrast) {
    ColorCardLayout layout;
    const int width = rect.right - rect.left;
    layout.swatchWidth = CardSwatchWidth(width);
    layout.swatch = {rect.left + kCardPadding, rect.top + kSwatchInsetY,
                     rect.left + kCardPadding + layout.swatchWidth, rect.bottom - kSwatchInsetY};
    layout.rightReserve = CardRightReserve(width, layout.swatchWidth, hasSubtitle, showContrast);
    const int nameLeft = rect.left + layout.swatchWidth + kCardPadding + kSwatchToName;
    const int nameRight = rect.right - layout.rightReserve;
    const int midY = (rect.top + rect.bottom) / 2;
    layout.nameRect = {nameLeft, rect.top, nameRight, rect.bottom};
    layout.nameUpperRect = {nameLeft, rect.top, nameRight, midY};
    layout.nameLowerRect = {nameLeft, midY, nameRight, rect.bottom};
    layout.rightTextRect = {rect.right - layout.rightReserve, rect.top + kRightTextTop, rect.right - kCardPadding,
                            rect.bottom - kRightTextBottomInset};
    return layout;
}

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
