// The two line-per-setting formats: kitty ("key value") and Ghostty
// ("key = value", files without an extension).
#include <cctype>
#include "core/formats/scheme_formats.h"

namespace {

// One setting line after splitting, with both halves trimmed but the value's quotes still on.
struct ConfLine {
    // Counted from 1 over all lines of the file, blank and comment lines included, so refusal
    // messages point at the line an editor shows.
    size_t number;
    std::string key;
    std::string value;
};

// Non-blank lines that are no "#" comment, cut at the first separator
// ("=" for Ghostty, blanks for kitty).
std::vector<ConfLine> ConfLines(const std::string& bytes, bool equalsSign) {
    std::vector<ConfLine> lines;
    size_t start = 0, number = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string line = TrimBlanks(bytes.substr(start, end - start));
        // Without a final newline this passes the end of the text, which ends the loop.
        start = end + 1;
        ++number;
        if (line.empty() || line[0] == '#') continue;
        // Only the first "=" cuts: "palette = 3=#aabbcc" gives the key "palette" and the value
        // "3=#aabbcc", which ReadGhostty splits again.
        size_t cut = equalsSign ? line.find('=') : line.find_first_of(" \t");
        // A line without a separator becomes a key with an empty value. The npos test is needed
        // because npos + 1 wraps to 0 and would repeat the whole line as the value.
        ConfLine l{number, TrimBlanks(line.substr(0, cut)),
                   cut == std::string::npos ? std::string() : TrimBlanks(line.substr(cut + 1))};
        lines.push_back(l);
    }
    return lines;
}

// Strips one matching pair of quotes. The length test keeps a lone quote character from counting
// as both ends of a pair.
std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

std::wstring BadColor(size_t number, const std::string& key) {
    return L"Zeile " + std::to_wstring(number) + L": ungueltige Farbe fuer '" + Utf8ToWideText(key) + L"'";
}

const std::vector<FormatKeyRow>& KittyRows() {
    static const std::vector<FormatKeyRow> rows = {
        {"background", L"background"}, {"foreground", L"foreground"},
        {"cursor", L"cursorColor"},    {"selection_background", L"selectionBackground"},
        {"color0", L"black"},          {"color1", L"red"},
        {"color2", L"green"},          {"color3", L"yellow"},
        {"color4", L"blue"},           {"color5", L"purple"},
        {"color6", L"cyan"},           {"color7", L"white"},
        {"color8", L"brightBlack"},    {"color9", L"brightRed"},
        {"color10", L"brightGreen"},   {"color11", L"brightYellow"},
        {"color12", L"brightBlue"},    {"color13", L"brightPurple"},
        {"color14", L"brightCyan"},    {"color15", L"brightWhite"},
    };
    return rows;
}

// The "palette N" keys never stand in a file like this: ReadGhostty builds them from the index, so
// their spelling here must match what it builds.
const std::vector<FormatKeyRow>& GhosttyRows() {
    static const std::vector<FormatKeyRow> rows = {
        {"background", L"background"},  {"foreground", L"foreground"},
        {"cursor-color", L"cursorColor"}, {"selection-background", L"selectionBackground"},
        {"palette 0", L"black"},         {"palette 1", L"red"},
        {"palette 2", L"green"},         {"palette 3", L"yellow"},
        {"palette 4", L"blue"},          {"palette 5", L"purple"},
        {"palette 6", L"cyan"},          {"palette 7", L"white"},
        {"palette 8", L"brightBlack"},   {"palette 9", L"brightRed"},
        {"palette 10", L"brightGreen"},  {"palette 11", L"brightYellow"},
        {"palette 12", L"brightBlue"},   {"palette 13", L"brightPurple"},
        {"palette 14", L"brightCyan"},   {"palette 15", L"brightWhite"},
    };
    return rows;
}

// Exact comparison, letter case included.
bool IsKnownKey(const std::vector<FormatKeyRow>& rows, const std::string& key) {
    for (const FormatKeyRow& row : rows) {
        if (key == row.formatKey) return true;
    }
    return false;
}

}  // namespace

// One bad value under a known key refuses the whole file; unknown keys are passed over.
FormatReadResult ReadKittyConf(const std::string& bytes, const std::wstring& fileStem) {
    FormatReadResult result;
    FoundColors found;
    for (const ConfLine& line : ConfLines(bytes, false)) {
        // Must come before the colour parse, or an unrelated setting such as a font size would
        // refuse the file.
        if (!IsKnownKey(KittyRows(), line.key)) continue;
        // "none" leaves the colour to its default: for a scheme, the stand-in.
        if (line.value == "none") continue;
        COLORREF c;
        if (!ParseSchemeColor(line.value, ColorSyntax{}, c)) {
            result.refusal = BadColor(line.number, line.key);
            return result;
        }
        // A repeated key overwrites, so the last line wins.
        found[line.key] = c;
    }
    ForeignScheme s;
    s.name = fileStem;
    // On failure the refusal is already filled in and the scheme list stays empty.
    if (!CompleteScheme(found, KittyRows(), s.colors, result.refusal)) return result;
    result.schemes.push_back(s);
    return result;
}

bool LooksLikeGhostty(const std::string& bytes) {
    // Text, every setting line "key = value" with a plain key, and at least
    // one colour setting: a missing extension alone proves nothing.
    if (bytes.find('\0') != std::string::npos) return false;
    bool colour = false;
    for (const ConfLine& line : ConfLines(bytes, true)) {
        // This also turns away lines without "=", as ConfLines gives them an empty value.
        if (line.key.empty() || line.value.empty()) return false;
        for (char c : line.key) {
            // The cast matters: std::isalnum is undefined for negative values, which bytes above
            // 127 can be where char is signed.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
        }
        colour = colour || line.key == "palette" || line.key == "background" || line.key == "foreground";
    }
    return colour;
}

FormatReadResult ReadGhostty(const std::string& bytes, const std::wstring& fileStem) {
    FormatReadResult result;
    FoundColors found;
    const ColorSyntax syntax{false, true, false, false};
    for (const ConfLine& line : ConfLines(bytes, true)) {
        std::string key = line.key;
        // Unquoted before the palette split, so "3=#aabbcc" in quotes works too.
        std::string value = Unquote(line.value);
        if (key == "palette") {
            // "palette = N=#rrggbb"; entries beyond 15 are the 256-colour
            // cube, which a theme has no place for.
            const size_t eq = value.find('=');
            const std::string index = TrimBlanks(value.substr(0, eq));
            // At most three digits, so std::stoi below can neither throw nor overflow.
            if (eq == std::string::npos || index.empty() || index.size() > 3 ||
                index.find_first_not_of("0123456789") != std::string::npos) {
                result.refusal = L"Zeile " + std::to_wstring(line.number) + L": ungueltiger Eintrag 'palette'";
                return result;
            }
            // Skipped before its colour is parsed, so a malformed entry 200 does not refuse the
            // file.
            if (std::stoi(index) > 15) continue;
            // Going through the number drops leading zeros: "07" becomes "palette 7" and finds its
            // row.
            key = "palette " + std::to_string(std::stoi(index));
            value = TrimBlanks(value.substr(eq + 1));
        }
        if (!IsKnownKey(GhosttyRows(), key)) continue;
        COLORREF c;
        if (!ParseSchemeColor(value, syntax, c)) {
            result.refusal = BadColor(line.number, key);
            return result;
        }
        found[key] = c;
    }
    ForeignScheme s;
    s.name = fileStem;
    if (!CompleteScheme(found, GhosttyRows(), s.colors, result.refusal)) return result;
    result.schemes.push_back(s);
    return result;
}
