// Shared by the import tests: the corpus folders, reading a theme's colours,
// and the rule by which each format may differ from its Windows Terminal twin.
#pragma once
#include <windows.h>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>
#include "core/formats/scheme_formats.h"
#include "core/theme/theme_colors.h"
#include "testhost.h"

namespace importtest {

// <project>\corpus\<folder>; the build names the Windows Terminal folder.
inline std::wstring CorpusFolder(const std::wstring& folder) {
    std::wstring wt = HUE_CORPUS_DIR;
    return wt.substr(0, wt.rfind(L'\\') + 1) + folder;
}

inline TermColors ThemeFileColors(const std::wstring& path, size_t* warnings = nullptr) {
    std::vector<InvalidEntry> invalid;
    const TermColors c = ParseTermColors(ReadJsonFileAsUtf8(path), invalid);
    if (warnings) *warnings = invalid.size();
    return c;
}

// The twin of a corpus scheme, by its name; false when it has none.
inline bool Twin(const std::wstring& stem, TermColors& out) {
    const std::wstring path = CorpusFolder(L"windowsterminal") + L"\\" + stem + L".json";
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    out = ThemeFileColors(path);
    return true;
}

// WCAG 2 contrast of two colours.
inline double Contrast(COLORREF a, COLORREF b) {
    auto lum = [](COLORREF c) {
        auto ch = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * ch(GetRValue(c)) + 0.7152 * ch(GetGValue(c)) + 0.0722 * ch(GetBValue(c));
    };
    const double la = lum(a), lb = lum(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

enum class TwinRule {
    Equal,         // all twenty colours equal
    KittySelection,  // selection is the foreground, the rest equal
    Iterm,         // equal, except colours the generator raised to contrast 1.75
};

// Compares an import with its twin by the corpus README's rule. Returns the
// keys that differ beyond the rule; counts the allowed contrast raises.
inline std::vector<std::wstring> Differences(const TermColors& imported, const TermColors& twin, TwinRule rule,
                                             int* raised = nullptr, int* rounded = nullptr) {
    std::vector<std::wstring> bad;
    for (const TermColorField& f : GetTermColorFields()) {
        const COLORREF mine = imported.*f.member;
        COLORREF expected = twin.*f.member;
        if (rule == TwinRule::KittySelection && f.member == &TermColors::selectionBackground) expected = twin.foreground;
        if (mine == expected) continue;
        // The generator raised a colour whose contrast with the background
        // was under 1.75 until it reached 1.75.
        // It raised in steps, so the result lies at or a little above 1.75.
        if (rule == TwinRule::Iterm && f.member != &TermColors::background &&
            Contrast(mine, twin.background) < 1.75 && Contrast(expected, twin.background) >= 1.74) {
            if (raised) ++*raised;
            continue;
        }
        // Its Display P3 conversion differs from ours in the last bit for a
        // few components that land next to a half (x.5): one step in one
        // channel. Counted, so any other difference still fails.
        if (rule == TwinRule::Iterm && rounded && std::abs(GetRValue(mine) - GetRValue(expected)) <= 1 &&
            std::abs(GetGValue(mine) - GetGValue(expected)) <= 1 && std::abs(GetBValue(mine) - GetBValue(expected)) <= 1) {
            ++*rounded;
            continue;
        }
        bad.push_back(std::wstring(f.jsonKey) + L": " + ColorToHex(mine) + L" / " + ColorToHex(expected));
    }
    return bad;
}

inline std::string Narrow(const std::wstring& w) { return testhost::WideToUtf8(w); }

// A terminal's settings file with comments and trailing commas, holding
// these corpus schemes in its "schemes" list.
inline std::string SettingsJson(const std::vector<std::wstring>& names) {
    std::string text = "// settings of a terminal\n{\n  \"profiles\": { \"list\": [], },\n  \"schemes\": [\n";
    for (const std::wstring& n : names) {
        text += "    /* " + Narrow(n) + " */\n    " +
                testhost::ReadBytes(CorpusFolder(L"windowsterminal") + L"\\" + n + L".json") + ",\n";
    }
    return text + "  ],\n}\n";
}

}  // namespace importtest
