#include "dashboard/contrast.h"

#include <cmath>
#include <cwchar>

#include "core/theme_colors.h"
#include "dashboard/palette.h"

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

std::wstring FormatContrastMoveMark(COLORREF own) { return L"for contrast, was " + ColorToHex(own); }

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
