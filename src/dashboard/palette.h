// The fixed colours of the dark dashboards (details dialog and viewer).
#pragma once
#include <windows.h>

constexpr COLORREF kPageBackground = RGB(0x0F, 0x20, 0x3F);
constexpr COLORREF kTitleText = RGB(0xF2, 0xF6, 0xFC);
constexpr COLORREF kCardFill = RGB(29, 48, 82);
constexpr COLORREF kCardBorder = RGB(43, 66, 105);
constexpr COLORREF kCardBorderSelected = RGB(90, 160, 240);
constexpr COLORREF kCardText = RGB(232, 238, 248);
constexpr COLORREF kMutedText = RGB(139, 161, 198);
constexpr COLORREF kSwatchOutline = RGB(85, 102, 132);
constexpr COLORREF kHexTextDark = RGB(20, 20, 24);
constexpr COLORREF kHexTextLight = RGB(245, 245, 248);
constexpr COLORREF kBadgeAA = RGB(55, 205, 150);
constexpr COLORREF kBadgeAALarge = RGB(239, 182, 0);
constexpr COLORREF kBadgeFail = RGB(244, 84, 95);
// Texts that ask for attention: unsaved changes, a failed save, replaced
// colour values, a pair that cannot be shown.
constexpr COLORREF kAttentionText = RGB(0xF4, 0xB6, 0x47);
