// The rating of a WCAG 2 contrast ratio shown on the colour cards (the
// ratio itself is the core's: the contrast repair measures with it too).
#pragma once
#include <windows.h>
#include <string>
#include "core/color/readable_colors.h"

enum class ContrastLevel { Fail, AALarge, AA };

// At least 4.5 is AA, at least 3.0 AA Large, below that Fail. The ratio is
// rated unrounded: 4.49 fails AA even though it prints as "4.5".
ContrastLevel RateContrast(double ratio);
// "AA", "AA Large", "Fail".
const wchar_t* ContrastLevelName(ContrastLevel level);
COLORREF ContrastBadgeColor(ContrastLevel level);
// "21.0:1  AA": one decimal, ":1", two blanks, the rating.
std::wstring FormatContrastText(double ratio);
// The mark of a file-type colour the contrast repair moves, naming the
// theme's own value: "for contrast, was #0000A3".
std::wstring FormatContrastMoveMark(COLORREF own);
// The same for a colour the colour-blind step moved ("for colour-blind
// safety, was #RRGGBB").
std::wstring FormatColorBlindMoveMark(COLORREF own);

// Display label of a theme colour key ("brightPurple" -> "Bright Magenta");
// unknown keys come back unchanged.
std::wstring FormatColorFieldName(const std::wstring& jsonKey);
