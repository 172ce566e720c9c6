#include "dashboard/contrast.h"

#include <cmath>
#include <cwchar>
#include <utility>

#include "dashboard/palette.h"

// WCAG 2 relative luminance: sRGB channels linearised with the piecewise
// sRGB transfer curve, weighted by the Rec. 709 luminance coefficients.
double SrgbChannelToLinear(BYTE channel) {
    const double x = channel / 255.0;
    return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(COLORREF color) {
    return 0.2126 * SrgbChannelToLinear(GetRValue(color)) + 0.7152 * SrgbChannelToLinear(GetGValue(color)) +
           0.0722 * SrgbChannelToLinear(GetBValue(color));
}

// WCAG 2 contrast ratio (L1 + 0.05) / (L2 + 0.05), L1 the lighter colour.
double ContrastRatio(COLORREF a, COLORREF b) {
    double la = RelativeLuminance(a);
    double lb = RelativeLuminance(b);
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}

ContrastLevel RateContrast(double ratio) {
    if (ratio >= 4.5) return ContrastLevel::AA;
    if (ratio >= 3.0) return ContrastLevel::AALarge;
    return ContrastLevel::Fail;
}

const wchar_t* ContrastLevelName(ContrastLevel level) {
    switch (level) {
    case ContrastLevel::AA: return L"AA";
    case ContrastLevel::AALarge: return L"AA Large";
    case ContrastLevel::Fail: break;
    }
    return L"Fail";
}

COLORREF ContrastBadgeColor(ContrastLevel level) {
    switch (level) {
    case ContrastLevel::AA: return kBadgeAA;
    case ContrastLevel::AALarge: return kBadgeAALarge;
    case ContrastLevel::Fail: break;
    }
    return kBadgeFail;
}

std::wstring FormatContrastText(double ratio) {
    wchar_t buffer[32];
    std::swprintf(buffer, 32, L"%.1f:1  %ls", ratio, ContrastLevelName(RateContrast(ratio)));
    return buffer;
}

namespace {
struct FieldLabel {
    const wchar_t* key;
    const wchar_t* label;
};
constexpr FieldLabel kFieldLabels[] = {
    {L"background", L"Background"},       {L"foreground", L"Foreground"},
    {L"cursorColor", L"Cursor"},          {L"selectionBackground", L"Selection"},
    {L"black", L"Black"},                 {L"red", L"Red"},
    {L"green", L"Green"},                 {L"yellow", L"Yellow"},
    {L"blue", L"Blue"},                   {L"purple", L"Magenta"},
    {L"cyan", L"Cyan"},                   {L"white", L"White"},
    {L"brightBlack", L"Bright Black"},    {L"brightRed", L"Bright Red"},
    {L"brightGreen", L"Bright Green"},    {L"brightYellow", L"Bright Yellow"},
    {L"brightBlue", L"Bright Blue"},      {L"brightPurple", L"Bright Magenta"},
    {L"brightCyan", L"Bright Cyan"},      {L"brightWhite", L"Bright White"},
};
}  // namespace

std::wstring FormatColorFieldName(const std::wstring& jsonKey) {
    for (const FieldLabel& row : kFieldLabels) {
        if (jsonKey == row.key) return row.label;
    }
    return jsonKey;
}
