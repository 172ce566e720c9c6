/*
 * Turns the hand-edited text of a settings file into typed values, driven by one table of rows.
 * ReadSettingsSection reads the section into entries; a reader such as SettingFlag or SettingRatio
 * then finds its row through SettingRowOf, takes the key's text from those entries and applies the
 * row's default. The ReadSetting functions join both steps for a single key, so a caller that
 * needs several settings saves file reads by keeping one section. No reader refuses a row of
 * another kind: choosing the one that fits is up to the caller.
 */
#include "core/plugin/plugin_settings.h"

#include <cwchar>
#include "core/text/ini_helpers.h"
#include "core/color/readable_colors.h"
#include "core/theme/theme_colors.h"

const std::vector<SettingRow>& SettingsTable() {
    using F = SettingsFile;
    using K = SettingKind;
    // Built on the first call and kept until the module goes, so references to rows stay valid.
    // The columns follow SettingRow: id, file, key, kind, default, least, most, chars, readBy.
    static const std::vector<SettingRow> rows = {
        {Setting::ActiveTheme, F::Plugin, L"ActiveTheme", K::Text, 0, 0, 0, 260,
         L"start-up, selection, reset, details window, viewer, title"},
        {Setting::AutoColorFilters, F::Plugin, L"AutoColorFilters", K::Flag, 1, 0, 0, 0,
         L"start-up, selection, application, preview, details window"},
        {Setting::MinimumContrast, F::Plugin, L"MinimumContrast", K::Ratio, kDefaultMinimumContrast,
         kLeastContrastSetting, kMostContrastSetting, 64,
         L"application, preview, details window, viewer"},
        {Setting::ColorBlindSafe, F::Plugin, L"ColorBlindSafe", K::Switch, 0, 0, 1, 64,
         L"application, preview, details window, viewer"},
        // Paths may be long: a value cut at 260 characters would name another file.
        {Setting::ColorIniPathOverride, F::Plugin, L"ColorIniPathOverride", K::Path, 0, 0, 0, 32768,
         L"start-up, selection, reset, preview"},
        {Setting::AutoRestartForTitle, F::Plugin, L"AutoRestartForTitle", K::Flag, 0, 0, 0, 0,
         L"reload after a selection"},
        {Setting::AutoBounceDarkmode, F::Plugin, L"AutoBounceDarkmode", K::Flag, 1, 0, 0, 0,
         L"reload after a selection"},
        {Setting::ColorFilterReloadMethod, F::Plugin, L"ColorFilterReloadMethod", K::Number, 1, 0, 0, 0,
         L"reload after a selection"},
        {Setting::ResetTheme, F::Plugin, L"ResetTheme", K::Flag, 0, 0, 0, 0, L"start-up"},
        {Setting::GreatReset, F::Plugin, L"GreatReset", K::Flag, 0, 0, 0, 0, L"start-up"},
        {Setting::WindowTitleBase, F::Plugin, L"WindowTitleBase", K::Text, 0, 0, 0, 512, L"title"},
        {Setting::DebugLogging, F::Plugin, L"DebugLogging", K::Flag, 1, 0, 0, 0, L"every export (log)"},
        {Setting::DebugTiming, F::Plugin, L"DebugTiming", K::Flag, 0, 0, 0, 0, L"every export (log)"},
        {Setting::FontBrightness, F::Theme, L"FontBrightness", K::Step, 0, -3, 3, 0,
         L"loading a theme, details window, viewer"},
        {Setting::BackgroundBrightness, F::Theme, L"BackgroundBrightness", K::Step, 0, -3, 3, 0,
         L"loading a theme, details window, viewer"},
    };
    return rows;
}

// The enum value is the index, and the row's id is not compared: a row added or moved here without
// the same change in the enum would hand out another setting's key and default.
const SettingRow& SettingRowOf(Setting setting) { return SettingsTable()[static_cast<size_t>(setting)]; }

SettingsSection ReadSettingsSection(const std::wstring& iniPath) {
    SettingsSection section;
    // The plug-in's and the themes' settings files name their section alike.
    section.entries = ReadProfileSection(iniPath, kPluginIniSection, &section.unreadable);
    return section;
}

// Any number but 0 is on, so 2 and -1 count as on too.
bool SettingFlag(const SettingsSection& section, Setting setting) { return SettingNumber(section, setting) != 0; }

// The row's range is not applied here: FontBrightness=9 comes back as 9 although its row ends at
// 3.
int SettingNumber(const SettingsSection& section, Setting setting) {
    const SettingRow& row = SettingRowOf(setting);
    return ProfileIntIn(section.entries, row.key, static_cast<int>(row.defaultValue));
}

// Only a Path loses a remark after ";". Other text keeps it, because ActiveThemeIn must see the
// whole value to tell a remark from a theme name with ";" in it.
std::wstring SettingText(const SettingsSection& section, Setting setting) {
    const SettingRow& row = SettingRowOf(setting);
    const std::wstring value = ProfileStringIn(section.entries, row.key, row.chars);
    return row.kind == SettingKind::Path ? TrimIniInlineComment(value) : value;
}

double SettingRatio(const SettingsSection& section, Setting setting, InvalidEntry* problem) {
    const SettingRow& row = SettingRowOf(setting);
    const std::wstring raw = ProfileStringIn(section.entries, row.key, row.chars);
    const std::wstring text = TrimIniInlineComment(raw);
    // Nothing left after the cut counts as not set: the default, with no warning and problem
    // untouched.
    if (text.empty()) return row.defaultValue;
    // Digits with at most one decimal point (a comma reads like a point):
    // what a user types for a ratio. The C library would also take "0x10"
    // as 16, "1e1" as 10 and "inf", none of which a user means as a ratio.
    std::wstring number = text;
    int digits = 0;
    int points = 0;
    bool decimal = true;
    // Commas become points before they are counted, so "4,5" gives two digits and one point and
    // reads as 4.5, while "1,234.5" gives two points and is refused. A sign is no digit either, so
    // "-3" fails here and not at the range.
    for (wchar_t& c : number) {
        if (c == L',') c = L'.';
        if (c == L'.') ++points;
        else if (c >= L'0' && c <= L'9') ++digits;
        else decimal = false;
    }
    // At least one digit, since a lone "." would otherwise pass.
    decimal = decimal && digits > 0 && points <= 1;
    const double value = decimal ? std::wcstod(number.c_str(), nullptr) : 0.0;
    // Both bounds are allowed values. The 0.0 that stands in for refused text is never returned,
    // as decimal is tested first.
    if (decimal && value >= row.least && value <= row.most) return value;
    if (problem) {
        // The numbers come from the row and not from the user's text, so the length of the
        // sentence depends on the table alone. The user's text goes into the entry as raw, with
        // its remark.
        wchar_t reason[160];
        std::swprintf(reason, 160, L"kein Kontrastverhaeltnis von %g bis %g - %g wird verwendet", row.least, row.most,
                      row.defaultValue);
        *problem = {row.key, raw, reason};
    }
    return row.defaultValue;
}

bool SettingSwitch(const SettingsSection& section, Setting setting, InvalidEntry* problem) {
    const SettingRow& row = SettingRowOf(setting);
    const std::wstring raw = ProfileStringIn(section.entries, row.key, row.chars);
    const std::wstring text = TrimIniInlineComment(raw);
    const bool byDefault = row.defaultValue != 0;
    if (text.empty()) return byDefault;
    // Compared as text, not as a number: "01" or "2" gets the default and a warning, where
    // SettingFlag would take a number like 2 as on.
    if (text == L"0" || text == L"1") return text == L"1";
    if (problem) {
        wchar_t reason[120];
        std::swprintf(reason, 120, L"weder 0 noch 1 - %d wird verwendet", byDefault ? 1 : 0);
        *problem = {row.key, raw, reason};
    }
    return byDefault;
}

namespace {

// The flag is set on success too, so a true left from an earlier read does not linger in the
// caller's variable.
SettingsSection ReadNoting(const std::wstring& iniPath, bool* unreadable) {
    SettingsSection section = ReadSettingsSection(iniPath);
    if (unreadable) *unreadable = section.unreadable;
    return section;
}

}  // namespace

bool ReadSettingFlag(const std::wstring& iniPath, Setting setting, bool* unreadable) {
    return SettingFlag(ReadNoting(iniPath, unreadable), setting);
}

int ReadSettingNumber(const std::wstring& iniPath, Setting setting, bool* unreadable) {
    return SettingNumber(ReadNoting(iniPath, unreadable), setting);
}

std::wstring ReadSettingText(const std::wstring& iniPath, Setting setting, bool* unreadable) {
    return SettingText(ReadNoting(iniPath, unreadable), setting);
}

double ReadSettingRatio(const std::wstring& iniPath, Setting setting, InvalidEntry* problem, bool* unreadable) {
    return SettingRatio(ReadNoting(iniPath, unreadable), setting, problem);
}

bool ReadSettingSwitch(const std::wstring& iniPath, Setting setting, InvalidEntry* problem, bool* unreadable) {
    return SettingSwitch(ReadNoting(iniPath, unreadable), setting, problem);
}

BrightnessSteps ReadBrightnessSteps(const std::wstring& themeIniPath) {
    BrightnessSteps steps;
    // GetActiveIniPath gives an empty path for a name that is no plain file name; such a theme
    // keeps steps 0 and 0 without a profile read.
    if (themeIniPath.empty()) return steps;
    const SettingsSection section = ReadSettingsSection(themeIniPath);
    steps.font = SettingNumber(section, Setting::FontBrightness);
    steps.background = SettingNumber(section, Setting::BackgroundBrightness);
    return steps;
}
