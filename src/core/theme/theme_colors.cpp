/*
 * Turns the text of a theme file into a full set of colours and does the arithmetic that lightens
 * or darkens them. One field table drives it: each row ties a key to a struct member through a
 * member pointer, so parsing and brightness changes loop over the same rows. Text passes from the
 * tolerant key scan to the strict hex parser, and a colour that fails either gets its row's
 * fallback and an entry in the invalid list. Brightness steps go through HSL and back to RGB, and
 * are kept only if the foreground still contrasts with the background.
 */
#include "core/theme/theme_colors.h"
#include "core/color/readable_colors.h"
#include "core/text/text_rules.h"

#include <algorithm>
#include <cmath>

const std::vector<TermColorField>& GetTermColorFields() {
    // Function-local static: built once, thread-safe, lives until unload.
    static const std::vector<TermColorField> kFields = {
        // key, member, brightness, label, fallback, interface colour, alias
        {L"background", &TermColors::background, BrightnessCategory::Background,
          L"Background", RGB(0xFF, 0xFF, 0xFF), true, nullptr},
        {L"selectionBackground", &TermColors::selectionBackground, BrightnessCategory::Background,
          L"Selection", RGB(0xD0, 0xD0, 0xD0), true, nullptr},
        {L"foreground", &TermColors::foreground, BrightnessCategory::Font,
          L"Foreground", RGB(0, 0, 0), true, nullptr},
        {L"cursorColor", &TermColors::cursorColor, BrightnessCategory::Font,
          L"Cursor", RGB(0, 0, 0), true, nullptr},
        {L"black", &TermColors::black, BrightnessCategory::Font,
          L"Black", RGB(0, 0, 0), false, nullptr},
        {L"red", &TermColors::red, BrightnessCategory::Font,
          L"Red", RGB(0x80, 0, 0), false, nullptr},
        {L"green", &TermColors::green, BrightnessCategory::Font,
          L"Green", RGB(0, 0x80, 0), false, nullptr},
        {L"yellow", &TermColors::yellow, BrightnessCategory::Font,
          L"Yellow", RGB(0x80, 0x80, 0), false, nullptr},
        {L"blue", &TermColors::blue, BrightnessCategory::Font,
          L"Blue", RGB(0, 0, 0x80), false, nullptr},
        {L"purple", &TermColors::purple, BrightnessCategory::Font,
          L"Magenta", RGB(0x80, 0, 0x80), false, L"magenta"},
        {L"cyan", &TermColors::cyan, BrightnessCategory::Font,
          L"Cyan", RGB(0, 0x80, 0x80), false, nullptr},
        {L"white", &TermColors::white, BrightnessCategory::Font,
          L"White", RGB(0xC0, 0xC0, 0xC0), false, nullptr},
        {L"brightBlack", &TermColors::brightBlack, BrightnessCategory::Font,
          L"Bright Black", RGB(0x80, 0x80, 0x80), false, nullptr},
        {L"brightRed", &TermColors::brightRed, BrightnessCategory::Font,
          L"Bright Red", RGB(0xFF, 0, 0), false, nullptr},
        {L"brightGreen", &TermColors::brightGreen, BrightnessCategory::Font,
          L"Bright Green", RGB(0, 0xFF, 0), false, nullptr},
        {L"brightYellow", &TermColors::brightYellow, BrightnessCategory::Font,
          L"Bright Yellow", RGB(0xFF, 0xFF, 0), false, nullptr},
        {L"brightBlue", &TermColors::brightBlue, BrightnessCategory::Font,
          L"Bright Blue", RGB(0, 0, 0xFF), false, nullptr},
        {L"brightPurple", &TermColors::brightPurple, BrightnessCategory::Font,
          L"Bright Magenta", RGB(0xFF, 0, 0xFF), false, L"brightMagenta"},
        {L"brightCyan", &TermColors::brightCyan, BrightnessCategory::Font,
          L"Bright Cyan", RGB(0, 0xFF, 0xFF), false, nullptr},
        {L"brightWhite", &TermColors::brightWhite, BrightnessCategory::Font,
          L"Bright White", RGB(0xFF, 0xFF, 0xFF), false, nullptr},
    };
    return kFields;
}

std::wstring ReadJsonFileAsUtf8(const std::wstring& path, bool* unreadable) {
    return ReadFileAsUtf8(path, unreadable);
}

// A start beyond the end is allowed: the loop is then not entered and the result is clamped to
// text.size().
size_t SkipJsonBlanks(const std::wstring& text, size_t from) {
    size_t i = from;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
            ++i;
        } else if (c == L'/' && i + 1 < text.size() && text[i + 1] == L'/') {
            // Stops on the line break itself, which the blank branch takes in the next round. A
            // comment on the last line, without a break, ends the text.
            const size_t lineEnd = text.find_first_of(L"\r\n", i + 2);
            i = lineEnd == std::wstring::npos ? text.size() : lineEnd;
        } else if (c == L'/' && i + 1 < text.size() && text[i + 1] == L'*') {
            const size_t close = text.find(L"*/", i + 2);
            // An unclosed block comment swallows the rest of the text, so no key behind it is
            // found.
            i = close == std::wstring::npos ? text.size() : close + 2;
        } else {
            break;
        }
    }
    return std::min(i, text.size());
}

size_t JsonStringEnd(const std::wstring& text, size_t open) {
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] == L'\\') {
            // Steps over the escaped character, whatever it is. In "a\\" the second backslash is
            // skipped as escaped, so the mark behind it does close the string.
            ++i;
        } else if (text[i] == L'"') {
            return i + 1;
        }
    }
    return std::wstring::npos;
}

namespace {
// The end of a bare token (null, true, false, a number) that starts at `at`.
size_t ScalarEnd(const std::wstring& text, size_t at) {
    // The slash and the quotation mark end a token too, so null//x yields null. If the first
    // character already ends it, the result is `at` and the span is empty.
    size_t i = at;
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c == L',' || c == L'}' || c == L']' || c == L' ' || c == L'\t' || c == L'\r' || c == L'\n' ||
            c == L'/' || c == L'"')
            break;
        ++i;
    }
    return i;
}
}  // namespace

// Walks the text flat, without tracking nesting, so the first match in text order wins even if it
// sits in an inner object ahead of an outer key of the same name. Each round moves i forward,
// which ends the loop.
bool FindJsonMember(const std::wstring& content, const std::wstring& key, JsonValueSpan& out) {
    size_t i = SkipJsonBlanks(content, 0);
    while (i < content.size()) {
        if (content[i] != L'"') {
            // Braces, commas and bare tokens are passed one character at a time. Skipping blanks
            // after each step jumps a comment whole, before a quotation mark inside it could be
            // taken for a key.
            i = SkipJsonBlanks(content, i + 1);
            continue;
        }
        const size_t end = JsonStringEnd(content, i);
        if (end == std::wstring::npos) return false;
        const size_t next = SkipJsonBlanks(content, end);
        if (next >= content.size() || content[next] != L':') {
            i = next;  // a value, or text that is no member at all
            continue;
        }
        // Compares the raw text between the marks: for "red" opening at 10, end is 15 and the
        // length 15 - 10 - 2 = 3. Letter case counts, and escapes in a key are not decoded.
        if (content.compare(i + 1, end - i - 2, key) != 0) {
            // Goes on right behind the colon, not behind the value. That is how keys inside an
            // object value are reached; a string value is dropped in the next round because no
            // colon follows it.
            i = SkipJsonBlanks(content, next + 1);
            continue;
        }
        const size_t value = SkipJsonBlanks(content, next + 1);
        if (value >= content.size()) return false;
        if (content[value] == L'"') {
            const size_t valueEnd = JsonStringEnd(content, value);
            if (valueEnd == std::wstring::npos) return false;
            out = {value + 1, valueEnd - 1, JsonValueKind::String};
        } else if (content[value] == L'{' || content[value] == L'[') {
            out = {value, value + 1, JsonValueKind::Container};
        } else {
            // Empty for "key": followed by "," or "}": the key is there, its
            // value is not a colour.
            out = {value, ScalarEnd(content, value), JsonValueKind::Scalar};
        }
        return true;
    }
    return false;
}

// An object or array gives just its opening bracket, which ParseHexColorStrict then rejects.
bool ExtractJsonStringValue(const std::wstring& content, const std::wstring& key, std::wstring& outValue) {
    JsonValueSpan span;
    if (!FindJsonMember(content, key, span)) return false;
    outValue = content.substr(span.begin, span.end - span.begin);
    return true;
}

// Leaves out unchanged on failure. "#1AF" takes each digit twice and gives 11, AA, FF; in
// "#1E90FF" channel 1 starts at index 3 and reads 90.
bool ParseHexColorStrict(const std::wstring& v, COLORREF& out) {
    if ((v.size() != 7 && v.size() != 4) || v[0] != L'#') return false;
    const bool shortForm = v.size() == 4;
    int channel[3];
    for (int c = 0; c < 3; ++c) {
        const size_t at = shortForm ? static_cast<size_t>(c) + 1 : static_cast<size_t>(c) * 2 + 1;
        const int high = HexDigitValue(v[at]);
        const int low = shortForm ? high : HexDigitValue(v[at + 1]);
        if (high < 0 || low < 0) return false;
        channel[c] = high * 16 + low;
    }
    out = RGB(channel[0], channel[1], channel[2]);
    return true;
}

// Matches the main key exactly and ignores aliases: "magenta" gets the same neutral grey as a null
// or unknown key.
COLORREF GetFactoryFallbackFor(const wchar_t* jsonKey) {
    if (jsonKey) {
        for (const TermColorField& field : GetTermColorFields())
            if (wcscmp(field.jsonKey, jsonKey) == 0) return field.fallback;
    }
    return RGB(0x80, 0x80, 0x80);
}

// Every field ends up with a colour, and each fallback adds exactly one entry to outInvalid, which
// is appended to and not cleared. Keep it at one per field: ApplyThemeColors compares a theme's
// number of invalid entries with the table size to decide whether the file may be a pair.
TermColors ParseTermColors(const std::wstring& jsonContent, std::vector<InvalidEntry>& outInvalid) {
    TermColors colors;
    for (const auto& field : GetTermColorFields()) {
        std::wstring raw;
        // Windows Terminal reads "magenta" where the key is missing.
        const bool found = ExtractJsonStringValue(jsonContent, field.jsonKey, raw) ||
                           (field.alias && ExtractJsonStringValue(jsonContent, field.alias, raw));
        COLORREF parsed = 0;
        // The alias is tried only where the main key is not found. A "purple" with a malformed
        // value gets the fallback even if "magenta" holds a valid colour.
        if (found && ParseHexColorStrict(raw, parsed)) {
            colors.*field.member = parsed;
            continue;
        }
        colors.*field.member = GetFactoryFallbackFor(field.jsonKey);
        if (found)
            outInvalid.push_back({field.jsonKey, raw, L"kein #RRGGBB-Format"});
        else
            outInvalid.push_back({field.jsonKey, L"(fehlt)", L"Schluessel nicht gefunden"});
    }
    return colors;
}

// Hue is a fraction of a full turn, not degrees. #800080 has equal red and blue: h = (0 - 0.502) /
// 0.502 + 6 = 5, stored as 5 / 6, with s = 1 and l = 0.251.
HSL RgbToHsl(COLORREF c) {
    const double r = GetRValue(c) / 255.0;
    const double g = GetGValue(c) / 255.0;
    const double b = GetBValue(c) / 255.0;
    const double maxV = std::max({r, g, b});
    const double minV = std::min({r, g, b});
    HSL out;
    out.l = (maxV + minV) / 2;
    // Greys keep hue and saturation at 0; leaving here also avoids dividing by a zero d below.
    if (maxV == minV) return out;
    const double d = maxV - minV;
    out.s = out.l > 0.5 ? d / (2 - maxV - minV) : d / (maxV + minV);
    double h;
    if (maxV == r)
        h = (g - b) / d + (g < b ? 6 : 0);
    else if (maxV == g)
        h = (b - r) / d + 2;
    else
        h = (r - g) / d + 4;
    out.h = h / 6;
    return out;
}

// The callers pass a hue shifted by a third of a turn either way, so one wrap brings t back into
// 0..1. The channel climbs from p to q in the first sixth, holds q up to one half, falls back to p
// by two thirds and stays there.
double HueToRgbChannel(double p, double q, double t) {
    if (t < 0) t += 1;
    if (t > 1) t -= 1;
    if (t < 1.0 / 6) return p + (q - p) * 6 * t;
    if (t < 1.0 / 2) return q;
    if (t < 2.0 / 3) return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

namespace {
int ToChannel(double x) {
    // std::lround rounds halves away from zero.
    const long v = std::lround(x * 255);
    return static_cast<int>(std::clamp(v, 0L, 255L));
}
}  // namespace

// Pure red (h 0, s 1, l 0.5) gives q = 1 and p = 0: red is read at 1/3 and gets q, green at 0 gets
// p, blue wraps to 2/3 and gets p.
COLORREF HslToRgb(const HSL& hsl) {
    double r, g, b;
    if (hsl.s == 0) {
        r = g = b = hsl.l;
    } else {
        const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
        const double p = 2 * hsl.l - q;
        r = HueToRgbChannel(p, q, hsl.h + 1.0 / 3);
        g = HueToRgbChannel(p, q, hsl.h);
        b = HueToRgbChannel(p, q, hsl.h - 1.0 / 3);
    }
    return RGB(ToChannel(r), ToChannel(g), ToChannel(b));
}

COLORREF AdjustLightness(COLORREF c, double deltaPercentagePoints) {
    HSL hsl = RgbToHsl(c);
    // The limits keep colours off pure black and white: white raised by 7 points stops at 0.95,
    // which is #F2F2F2.
    hsl.l = std::clamp(hsl.l + deltaPercentagePoints / 100.0, 0.05, 0.95);
    return HslToRgb(hsl);
}

TermColors ApplyBrightness(const TermColors& t, int fontStep, int bgStep) {
    fontStep = std::clamp(fontStep, -3, 3);
    bgStep = std::clamp(bgStep, -3, 3);
    // Returns the theme untouched. Even a zero delta sent through AdjustLightness would meet its
    // limits and turn #000000 into #0D0D0D.
    if (fontStep == 0 && bgStep == 0) return t;
    const double fontDelta = 7.0 * fontStep;
    const double bgDelta = 5.0 * bgStep;
    TermColors out = t;
    for (const auto& field : GetTermColorFields()) {
        // The selection colour moves with the background. With bgStep 1, #1E1E1E goes from
        // lightness 0.118 to 0.168 and becomes #2B2B2B.
        const double delta = field.category == BrightnessCategory::Background ? bgDelta : fontDelta;
        out.*field.member = AdjustLightness(t.*field.member, delta);
    }
    return out;
}

// Lightness is the mean of the largest and smallest channel, so pure blue has exactly 0.5 and
// counts as light.
bool ClassifyIsDark(COLORREF background) { return RgbToHsl(background).l < 0.5; }

bool CheckContrastOk(const TermColors& t) {
    return ContrastRatio(t.foreground, t.background) >= kDefaultMinimumContrast;
}

// The check also runs with both steps at 0, so a theme whose own text lacks contrast comes back
// unchanged with refused set.
SteppedColors ApplyBrightnessSteps(const TermColors& t, int fontStep, int bgStep) {
    const TermColors adjusted = ApplyBrightness(t, fontStep, bgStep);
    if (CheckContrastOk(adjusted)) return {adjusted, false};
    return {t, true};
}

std::wstring ColorToHex(COLORREF c) {
    // Seven characters and the terminating null.
    wchar_t buf[8];
    swprintf(buf, 8, L"#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
    return buf;
}
