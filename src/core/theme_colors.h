// A theme's twenty colours, the field table, the tolerant theme-file reader
// and the colour arithmetic everything else rests on.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/lang_config.h"

// Colours are COLORREF (0x00BBGGRR) everywhere; "#RRGGBB" only at the edges.
struct TermColors {
    COLORREF background = 0;
    COLORREF foreground = 0;
    COLORREF cursorColor = 0;
    COLORREF selectionBackground = 0;
    COLORREF black = 0;
    COLORREF red = 0;
    COLORREF green = 0;
    COLORREF yellow = 0;
    COLORREF blue = 0;
    COLORREF purple = 0;
    COLORREF cyan = 0;
    COLORREF white = 0;
    COLORREF brightBlack = 0;
    COLORREF brightRed = 0;
    COLORREF brightGreen = 0;
    COLORREF brightYellow = 0;
    COLORREF brightBlue = 0;
    COLORREF brightPurple = 0;
    COLORREF brightCyan = 0;
    COLORREF brightWhite = 0;
};

enum class BrightnessCategory { Background = 0, Font = 1 };

struct TermColorField {
    const wchar_t* jsonKey;
    COLORREF TermColors::*member;
    BrightnessCategory category;
};

struct HSL {
    double h = 0;
    double s = 0;
    double l = 0;
};

struct InvalidEntry {
    std::wstring key;
    std::wstring rawValue;
    std::wstring reason;
};

struct LoadedTheme {
    std::wstring displayName;
    TermColors colors;
    bool isDark = false;
    std::vector<InvalidEntry> invalidEntries;
};

constexpr double kMinContrastLightness = 0.3;

// The twenty rows, in the order every loop over a theme's colours follows:
// background, selectionBackground, foreground, cursorColor, the sixteen ANSI.
const std::vector<TermColorField>& GetTermColorFields();

std::wstring ReadJsonFileAsUtf8(const std::wstring& path);
// A text search, not a JSON parse: the first quoted key, its colon, the next
// quoted text. outValue is left unchanged on failure.
bool ExtractJsonStringValue(const std::wstring& content, const std::wstring& key, std::wstring& outValue);
bool ParseHexColorStrict(const std::wstring& v, COLORREF& out);
COLORREF GetFactoryFallbackFor(const wchar_t* jsonKey);
TermColors ParseTermColors(const std::wstring& jsonContent, const LangStrings& lang,
                           std::vector<InvalidEntry>& outInvalid);

HSL RgbToHsl(COLORREF c);
COLORREF HslToRgb(const HSL& hsl);
double HueToRgbChannel(double p, double q, double t);
COLORREF AdjustLightness(COLORREF c, double deltaPercentagePoints);
TermColors ApplyBrightness(const TermColors& t, int fontStep, int bgStep);
bool ClassifyIsDark(COLORREF background);
bool CheckContrastOk(const TermColors& t);

// "#RRGGBB" in upper case.
std::wstring ColorToHex(COLORREF c);
