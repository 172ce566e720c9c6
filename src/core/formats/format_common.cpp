/*
 * Turns the raw colours a format reader has found into a full set of terminal colours, and holds
 * parsing and text helpers for the readers. A colour text goes through ParseSchemeColor into a
 * FoundColors map under the format's own key; CompleteScheme then maps those keys to theme fields
 * through the reader's rows. One constant table decides which colours a file must give and what
 * replaces the others.
 */
#include <cmath>
#include <cstring>
#include "core/formats/scheme_formats.h"
#include "core/text/text_rules.h"

namespace {

// What stands in for a colour a scheme file does not give. The background,
// the foreground and the eight normal colours have no stand-in: without them
// a file is no scheme.
struct StandIn {
    const wchar_t* themeKey;
    const wchar_t* from;  // null: required
};
const StandIn kStandIns[] = {
    {L"background", nullptr},         {L"foreground", nullptr},
    {L"black", nullptr},              {L"red", nullptr},
    {L"green", nullptr},              {L"yellow", nullptr},
    {L"blue", nullptr},               {L"purple", nullptr},
    {L"cyan", nullptr},               {L"white", nullptr},
    // Terminals draw the cursor and the selection in the foreground colour
    // when a scheme names neither.
    {L"cursorColor", L"foreground"},  {L"selectionBackground", L"foreground"},
    // Without brights, terminals show bold text in the normal colours.
    {L"brightBlack", L"black"},       {L"brightRed", L"red"},
    {L"brightGreen", L"green"},       {L"brightYellow", L"yellow"},
    {L"brightBlue", L"blue"},         {L"brightPurple", L"purple"},
    {L"brightCyan", L"cyan"},         {L"brightWhite", L"white"},
};

const StandIn* FindStandIn(const wchar_t* themeKey) {
    for (const StandIn& s : kStandIns) {
        if (std::wcscmp(s.themeKey, themeKey) == 0) return &s;
    }
    return nullptr;
}

// A theme key may have several rows: the first one whose format key was found wins, so a row
// without a colour does not end the search. On false, out stays as it was.
bool Lookup(const FoundColors& found, const std::vector<FormatKeyRow>& rows, const wchar_t* themeKey,
            COLORREF& out) {
    for (const FormatKeyRow& row : rows) {
        if (std::wcscmp(row.themeKey, themeKey) != 0) continue;
        const auto it = found.find(row.formatKey);
        if (it != found.end()) {
            out = it->second;
            return true;
        }
    }
    return false;
}

// Names a missing colour as the file would write it: a base16 file without its background is told
// about 'base00', not 'background'.
std::wstring FormatKeyFor(const std::vector<FormatKeyRow>& rows, const wchar_t* themeKey) {
    for (const FormatKeyRow& row : rows) {
        if (std::wcscmp(row.themeKey, themeKey) == 0) return Utf8ToWideText(row.formatKey);
    }
    return themeKey;
}

bool AllHex(const std::string& s) {
    for (char c : s) {
        if (HexDigitValue(static_cast<unsigned char>(c)) < 0) return false;
    }
    return !s.empty();
}

// One component of rgb(): a number 0..255 or a percentage.
bool ParseRgbComponent(std::string t, int& out) {
    t = TrimBlanks(t);
    if (t.empty()) return false;
    bool percent = false;
    if (t.back() == '%') {
        percent = true;
        t.pop_back();
    }
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    // The whole text must be one finite number: "12px" and "nan" are refused, while a number out
    // of range is clamped below.
    if (end == t.c_str() || *end != '\0' || !std::isfinite(v)) return false;
    double x = percent ? v * 255.0 / 100.0 : v;
    if (x < 0) x = 0;
    if (x > 255) x = 255;
    // Halves round away from zero: 50% is 127.5 and becomes 128.
    out = static_cast<int>(std::lround(x));
    return true;
}

bool ParseRgbFunction(const std::string& text, COLORREF& out) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    size_t open = lower.find('(');
    if (open == std::string::npos || lower.back() != ')') return false;
    const std::string fn = TrimBlanks(lower.substr(0, open));
    if (fn != "rgb" && fn != "rgba") return false;
    std::string inner = lower.substr(open + 1, lower.size() - open - 2);
    // "rgb(10 20 30 / 50%)" and "rgb(10, 20, 30)": the alpha is ignored.
    const size_t slash = inner.find('/');
    if (slash != std::string::npos) inner = inner.substr(0, slash);
    for (char& c : inner) {
        if (c == ',') c = ' ';
    }
    std::vector<std::string> parts;
    std::string cur;
    for (char c : inner) {
        if (c == ' ' || c == '\t') {
            if (!cur.empty()) parts.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) parts.push_back(cur);
    // A fourth part is the alpha of the comma form, as in "rgba(10, 20, 30, 0.5)", and is dropped.
    // An alpha after a slash is already cut off above and does not count here.
    if (parts.size() != 3 && !(parts.size() == 4 && fn == "rgba")) return false;
    int rgb[3];
    for (int i = 0; i < 3; ++i) {
        if (!ParseRgbComponent(parts[i], rgb[i])) return false;
    }
    out = RGB(rgb[0], rgb[1], rgb[2]);
    return true;
}

// The sRGB transfer curve and its inverse, for components in 0..1: a straight piece near black, a
// power curve above it.
double SrgbToLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double LinearToSrgb(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055; }

}  // namespace

bool IsRequiredSchemeColor(const wchar_t* themeKey) {
    const StandIn* s = FindStandIn(themeKey);
    return s && !s->from;
}

// On a refusal out is untouched, as the first loop only checks.
bool CompleteScheme(const FoundColors& found, const std::vector<FormatKeyRow>& rows, TermColors& out,
                    std::wstring& refusal) {
    // Required colours first, so the reason names the first missing one of
    // those rather than whatever the field table happens to list first.
    for (const StandIn& s : kStandIns) {
        COLORREF c;
        if (!s.from && !Lookup(found, rows, s.themeKey, c)) {
            refusal = L"Farbe fehlt: '" + FormatKeyFor(rows, s.themeKey) + L"'";
            return false;
        }
    }
    for (const TermColorField& field : GetTermColorFields()) {
        COLORREF c = 0;
        if (!Lookup(found, rows, field.jsonKey, c)) {
            const StandIn* s = FindStandIn(field.jsonKey);
            if (s && s->from) Lookup(found, rows, s->from, c);
        }
        out.*field.member = c;
    }
    return true;
}

// The first form that fits decides, with no second try: where 0x is allowed, "0x1234" is refused
// for its length and not read as bare digits. The '#' form needs no permission from the syntax and
// is the only one that may have three digits. out is written on success only.
bool ParseSchemeColor(const std::string& raw, const ColorSyntax& syntax, COLORREF& out) {
    const std::string text = TrimBlanks(raw);
    std::string hex;
    if (!text.empty() && text[0] == '#') {
        hex = text.substr(1);
    } else if (syntax.allowHex0x && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        hex = text.substr(2);
        if (hex.size() != 6) return false;
    } else if (syntax.allowRgbFunction && text.find('(') != std::string::npos) {
        return ParseRgbFunction(text, out);
    } else if (syntax.allowBare && text.size() == 6) {
        hex = text;
    } else {
        return false;
    }
    if (!AllHex(hex)) return false;
    auto digit = [&hex](size_t i) { return HexDigitValue(static_cast<unsigned char>(hex[i])); };
    if (hex.size() == 6) {
        out = RGB(digit(0) * 16 + digit(1), digit(2) * 16 + digit(3), digit(4) * 16 + digit(5));
        return true;
    }
    if (hex.size() == 3) {
        // X11 reads each digit as the high nibble ("#fff" is #f0f0f0); CSS
        // and most terminals double it.
        const int lo = syntax.x11Short ? 0 : 1;
        // "#1af" gives 17, 170, 255 when doubled and 16, 160, 240 the X11 way.
        out = RGB(digit(0) * 16 + digit(0) * lo, digit(1) * 16 + digit(1) * lo, digit(2) * 16 + digit(2) * lo);
        return true;
    }
    return false;
}

void DisplayP3ToSrgb(double& r, double& g, double& b) {
    // Both spaces share the D65 white point and the sRGB transfer curve; the
    // matrix is P3-to-XYZ followed by XYZ-to-sRGB, as CSS Color 4 gives them.
    const double lr = SrgbToLinear(r), lg = SrgbToLinear(g), lb = SrgbToLinear(b);
    double sr = 1.2249401762805598 * lr - 0.22494017628055996 * lg;
    double sg = -0.042056954709688163 * lr + 1.0420569547096881 * lg;
    double sb = -0.019637554590334432 * lr - 0.078636045550631889 * lg + 1.0982736001409663 * lb;
    // P3 reaches beyond sRGB: pure P3 red gives about 1.22, -0.04, -0.02 and is clipped to 1, 0,
    // 0. Unclipped, such values would wrap when packed into the bytes of a COLORREF.
    auto clamp = [](double v) { return v < 0 ? 0.0 : (v > 1 ? 1.0 : v); };
    r = LinearToSrgb(clamp(sr));
    g = LinearToSrgb(clamp(sg));
    b = LinearToSrgb(clamp(sb));
}

// Lines count from 1. An offset on a line break belongs to the line it ends; one past the end
// gives the last line.
std::wstring LineOf(const std::string& bytes, size_t offset) {
    size_t line = 1;
    for (size_t i = 0; i < offset && i < bytes.size(); ++i) {
        if (bytes[i] == '\n') ++line;
    }
    return L"Zeile " + std::to_wstring(line);
}

std::wstring Utf8ToWideText(const std::string& s) {
    if (s.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    // With flags of 0 Windows replaces malformed UTF-8 instead of failing. Should the call fail
    // all the same, each byte becomes one character, so the text is not lost.
    if (n <= 0) return std::wstring(s.begin(), s.end());
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), &w[0], n);
    return w;
}

std::string TrimBlanks(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}
