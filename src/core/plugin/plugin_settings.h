// The settings the user edits by hand: one row per key, with its file, kind,
// default and range, and one reader per kind. Every place that reads a
// setting goes through these rows, so a default or a range is stated once
// (the README's tables are checked against them).
//
// "Hueport.ini" beside the plug-in, section [Kolorix]; and each theme's
// settings file "<theme>.active.ini", section [Kolorix] too. Every key has
// its default; a file exists only once something wrote a key.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

struct InvalidEntry;

constexpr wchar_t kPluginIniSection[] = L"Kolorix";
constexpr wchar_t kThemeSettingsSection[] = L"Kolorix";

enum class Setting {
    ActiveTheme,
    AutoColorFilters,
    MinimumContrast,
    ColorBlindSafe,
    ColorIniPathOverride,
    AutoRestartForTitle,
    AutoBounceDarkmode,
    ColorFilterReloadMethod,
    ResetTheme,
    GreatReset,
    WindowTitleBase,
    DebugLogging,
    DebugTiming,
    FontBrightness,
    BackgroundBrightness,
};

enum class SettingsFile { Plugin, Theme };

enum class SettingKind {
    Text,    // the value as the profile service gives it
    Path,    // a file path: a remark after ";" is cut, blanks around it too
    Flag,    // a whole number: 0 is off, any other is on
    Number,  // a whole number, as the profile service reads it
    Ratio,   // a decimal (point or comma) within least..most; else the default, with a warning
    Step,    // a whole number; beyond least..most it acts as the bound
    Switch,  // 0 or 1; anything else is the default, with a warning
};

struct SettingRow {
    Setting id;
    SettingsFile file;
    const wchar_t* key;
    SettingKind kind;
    double defaultValue;  // Text and Path: empty
    double least;         // Ratio and Step only
    double most;
    size_t chars;         // Text, Path and Ratio: the read buffer
    const wchar_t* readBy;
};

// The rows, in the order of the enum (and of the README).
const std::vector<SettingRow>& SettingsTable();
const SettingRow& SettingRowOf(Setting setting);

// A settings file's [Kolorix] section as read once: every setting of that
// file is taken from these entries, each key as the profile service would
// give it (ProfileStringIn). A command reads each settings file once and
// hands the values on. No read drops the profile cache: the service reads a
// file again once its write time changed (a hand edit), and Wine also every
// file written within the last two seconds. unreadable: the file is there
// but could not be read (every setting reads as its default).
struct SettingsSection {
    std::vector<std::wstring> entries;
    bool unreadable = false;
};
SettingsSection ReadSettingsSection(const std::wstring& iniPath);

bool SettingFlag(const SettingsSection& section, Setting setting);
int SettingNumber(const SettingsSection& section, Setting setting);
std::wstring SettingText(const SettingsSection& section, Setting setting);
// A value that is not a number or lies outside the range reads as the
// default; then `problem`, when given, receives a warning for the log.
double SettingRatio(const SettingsSection& section, Setting setting, InvalidEntry* problem = nullptr);
// "0" or "1" (a remark after ";" cut): any other value reads as the default,
// and `problem`, when given, receives a warning for the log.
bool SettingSwitch(const SettingsSection& section, Setting setting, InvalidEntry* problem = nullptr);

// One setting read from the file on its own (ReadSettingsSection, then the
// reader above), for a caller that needs no other.
bool ReadSettingFlag(const std::wstring& iniPath, Setting setting, bool* unreadable = nullptr);
int ReadSettingNumber(const std::wstring& iniPath, Setting setting, bool* unreadable = nullptr);
std::wstring ReadSettingText(const std::wstring& iniPath, Setting setting, bool* unreadable = nullptr);
double ReadSettingRatio(const std::wstring& iniPath, Setting setting, InvalidEntry* problem = nullptr,
                        bool* unreadable = nullptr);
bool ReadSettingSwitch(const std::wstring& iniPath, Setting setting, InvalidEntry* problem = nullptr,
                       bool* unreadable = nullptr);

// The brightness steps of a theme's settings file, from one read of it;
// 0 and 0 for an empty path. As written: the colour step clamps them
// (ApplyBrightnessSteps).
struct BrightnessSteps {
    int font = 0;
    int background = 0;
};
BrightnessSteps ReadBrightnessSteps(const std::wstring& themeIniPath);
