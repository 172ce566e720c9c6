// A theme's twenty colours, the field table, the tolerant theme-file reader
// and the colour arithmetic everything else rests on.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/text/text_files.h"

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

// Every fact about one of the twenty colours, in one row.
struct TermColorField {
    const wchar_t* jsonKey;
    COLORREF TermColors::*member;
    BrightnessCategory category;
    const wchar_t* label;     // as the windows name it ("Bright Magenta")
    COLORREF fallback;        // where a theme lacks the colour or holds no "#RRGGBB"
    bool interfaceColor;      // a colour of the panel itself, not of file types
    const wchar_t* alias;     // the other name Windows Terminal reads it by, or null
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
    // The brightness steps of its settings file, as written (0 and 0 for a
    // settings file made just now).
    int fontStep = 0;
    int bgStep = 0;
    // The theme file is there but could not be read: its colours are the
    // fallbacks, and they must not be written as the theme's.
    bool unreadable = false;
};

// The twenty rows, in the order every loop over a theme's colours follows:
// background, selectionBackground, foreground, cursorColor, the sixteen ANSI.
const std::vector<TermColorField>& GetTermColorFields();

std::wstring ReadJsonFileAsUtf8(const std::wstring& path, bool* unreadable = nullptr);

// --- reading a theme's text -------------------------------------------------
// A tolerant scan, not a full JSON parse. Theme files are written by hand and
// by other programs, so the scan takes what such files hold: "//" and "/* */"
// comments (never keys, and "//" inside a string is no comment), keys at any
// depth, the first of duplicate keys.

// The first position at or after `from` that is neither blank nor inside a
// comment; text.size() when there is none.
size_t SkipJsonBlanks(const std::wstring& text, size_t from);
// One past the closing quotation mark of the string that opens at `open`
// (escaped marks do not close it); npos when it is not closed.
size_t JsonStringEnd(const std::wstring& text, size_t open);

// Where the value of a member stands: [begin, end) is the text inside the
// quotation marks for a string, the whole token for null, true, false or a
// number, and the opening "{" or "[" for an object or array.
enum class JsonValueKind { String, Scalar, Container };
struct JsonValueSpan {
    size_t begin = 0;
    size_t end = 0;
    JsonValueKind kind = JsonValueKind::String;
};
// The first member named key (a quoted text followed by a colon; a quoted
// text that stands as a value is no key). False when there is none or its
// value is cut off.
bool FindJsonMember(const std::wstring& content, const std::wstring& key, JsonValueSpan& out);

// The text of key's value as FindJsonMember locates it: a string's raw text
// (escapes left as written), or the token of any other value. outValue is left
// unchanged on failure.
bool ExtractJsonStringValue(const std::wstring& content, const std::wstring& key, std::wstring& outValue);
// "#RRGGBB", or the short form "#RGB" (each digit doubled, as Windows
// Terminal and CSS read it); any case, nothing around it.
bool ParseHexColorStrict(const std::wstring& v, COLORREF& out);
COLORREF GetFactoryFallbackFor(const wchar_t* jsonKey);
TermColors ParseTermColors(const std::wstring& jsonContent, std::vector<InvalidEntry>& outInvalid);

HSL RgbToHsl(COLORREF c);
COLORREF HslToRgb(const HSL& hsl);
double HueToRgbChannel(double p, double q, double t);
COLORREF AdjustLightness(COLORREF c, double deltaPercentagePoints);
TermColors ApplyBrightness(const TermColors& t, int fontStep, int bgStep);
bool ClassifyIsDark(COLORREF background);
// Whether the text colour reads on the background: a WCAG 2 contrast ratio
// of at least kDefaultMinimumContrast (the measure the filter repair and the
// colour cards use).
bool CheckContrastOk(const TermColors& t);
// The brightness steps applied where they leave the text readable
// (CheckContrastOk); otherwise the colours as they are, refused set.
struct SteppedColors {
    TermColors colors;
    bool refused = false;
};
SteppedColors ApplyBrightnessSteps(const TermColors& t, int fontStep, int bgStep);

// "#RRGGBB" in upper case.
std::wstring ColorToHex(COLORREF c);
