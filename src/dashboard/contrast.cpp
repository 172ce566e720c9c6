/*
 * Turns a contrast ratio into a card's rating text and badge colour, and words colour marks and
 * labels. Only RateContrast holds the thresholds, so text and badge agree for one ratio.
 */
#include "dashboard/contrast.h"

#include <cmath>
#include <cwchar>

#include "core/theme/theme_colors.h"
#include "dashboard/palette.h"

ContrastLevel RateContrast(double ratio) {
    // Highest bound first: 5.0 also passes the 3.0 test. NaN fails both and rates Fail.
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
    // Values outside the enumeration end here too, as Fail.
    return kBadgeFail;
}

std::wstring FormatContrastText(double ratio) {
    wchar_t buffer[32];
    // 3.2 gives "3.2:1  AA Large", well within 32 characters.
    std::swprintf(buffer, 32, L"%.1f:1  %ls", ratio, ContrastLevelName(RateContrast(ratio)));
    return buffer;
}

std::wstring FormatContrastMoveMark(COLORREF own) { return L"for contrast, was " + ColorToHex(own); }
std::wstring FormatColorBlindMoveMark(COLORREF own) { return L"for colour-blind safety, was " + ColorToHex(own); }


std::wstring FormatColorFieldName(const std::wstring& jsonKey) {
    for (const TermColorField& field : GetTermColorFields()) {
        // The match is exact, including letter case.
        if (jsonKey == field.jsonKey) return field.label;
    }
    return jsonKey;
}
