// Contrast of two colours as WCAG 2 defines it, and the rating shown on the
// colour cards. Pure functions on COLORREF.
#pragma once
#include <windows.h>
#include <string>

// Linear value (0..1) of one sRGB channel.
double SrgbChannelToLinear(BYTE channel);
// WCAG relative luminance, 0 (black) .. 1 (white).
double RelativeLuminance(COLORREF color);
// WCAG contrast ratio, 1 .. 21; symmetric in its arguments.
double ContrastRatio(COLORREF a, COLORREF b);

enum class ContrastLevel { Fail, AALarge, AA };

// At least 4.5 is AA, at least 3.0 AA Large, below that Fail. The ratio is
// rated unrounded: 4.49 fails AA even though it prints as "4.5".
ContrastLevel RateContrast(double ratio);
// "AA", "AA Large", "Fail".
const wchar_t* ContrastLevelName(ContrastLevel level);
COLORREF ContrastBadgeColor(ContrastLevel level);
// "21.0:1  AA": one decimal, ":1", two blanks, the rating.
std::wstring FormatContrastText(double ratio);

// Display label of a theme colour key ("brightPurple" -> "Bright Magenta");
// unknown keys come back unchanged.
std::wstring FormatColorFieldName(const std::wstring& jsonKey);
