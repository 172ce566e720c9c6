// Turning a theme (or a light/dark pair) into host colours.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/theme/theme_colors.h"
#include "core/plugin/plugin_paths.h"
#include "core/plugin/theme_pairs.h"

// Why an application stopped; each file failure is noted besides
// (file_failures.h) with its path and error. Nothing is written after the
// first one.
enum class ApplyFailure {
    None,
    NoColourFile,          // no colour file to write to (lightColorsFile empty)
    NoTheme,               // a name that cannot be a file: no theme, no settings file
    PairRefused,           // a pair naming a member that cannot be applied (its warning says why)
    ThemeUnreadable,       // the theme's (or a pair member's) file could not be read
    HostUnreadable,        // the host's configuration file (DarkMode) could not be read
    DarkFileUnsafe,        // the dark colour file could not be made safe (backup, move)
    BaseColorsNotWritten,  // a write of the six base colours failed
    SectionUnreadable,     // the colour section could not be read
    RecordsUnreadable,     // the plug-in's records could not be read
    RecordsNotWritten,     // the plug-in's records could not be written
    SectionNotWritten,     // the colour section could not be written
    TextNotHeld,           // the colour file cannot hold the section's masks (not converted to UTF-16)
};

// The log's words for why an application stopped (empty for None).
const wchar_t* ApplyFailureText(ApplyFailure failure);

// What an application did: applied when the colours are in the host's files
// (every write of the colour sections succeeded); the warnings to report;
// failure, why it stopped otherwise.
struct ApplyOutcome {
    bool applied = false;
    std::vector<InvalidEntry> warnings;
    ApplyFailure failure = ApplyFailure::None;
    // The base colours were among what could not be written (the six
    // values, or the section that carried them).
    bool baseColorsFailed = false;
    // The dark section was moved into a colour file of its own just now (the
    // running host does not notice a new redirect).
    bool sectionMoved = false;
    // With generated filters: which categories the extension lists
    // override (BuildExtensionOverrideDiagnostic), for the log.
    std::wstring extensionDiagnostic;
};

// What an application reads before it decides anything: the entry's file
// (a theme, or a light/dark pair checked against the pool), which colour
// set the host shows and the plug-in's settings. The selection reads it
// first (to refuse a pair before anything is written, and for its log) and
// hands it over, so the application reads none of them again.
struct ApplyEntry {
    std::wstring displayName;
    std::wstring text;             // the entry's file as read
    bool textUnreadable = false;   // the file is there and could not be read
    bool textMissing = false;      // there is no such file
    DWORD textError = 0;           // the system's error of that read
    ThemePairCheck pair;           // the text checked as a pair
    bool hostDark = false;         // DarkMode of the host's configuration file
    bool hostUnreadable = false;   // ... which could not be read
    DWORD hostError = 0;           // the system's error of that read
    PluginSettings settings;       // the plug-in's settings file, read once
};
ApplyEntry ReadApplyEntry(const std::wstring& pluginDir, const std::wstring& displayName,
                          const std::wstring& wincmdIniPath);
// The same for a caller that has read the plug-in's settings already.
ApplyEntry ReadApplyEntry(const std::wstring& pluginDir, const std::wstring& displayName,
                          const std::wstring& wincmdIniPath, const PluginSettings& settings);

// Loads the theme (with its brightness steps), writes its six base colours
// into the colour section the host shows ("ColorsDark" of the dark colour
// file in dark mode, else "Colors" of lightColorsFile), brings the colour
// filters of "Colors" in lightColorsFile in line with the theme and saves
// them with it. A light/dark pair fills both sets from its members, by the
// same steps. Warnings: the theme's (a pair's members', prefixed with their
// names), then the filter warnings, then the contrast note. Nothing is
// written when lightColorsFile is empty.
ApplyOutcome ApplyThemeColors(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                              const ApplyEntry& entry, const std::wstring& wincmdIniPath, bool autoColorFilters);
// The same for a caller that has read nothing yet: ReadApplyEntry first.
ApplyOutcome ApplyThemeColors(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                              const std::wstring& displayName, const std::wstring& wincmdIniPath,
                              bool autoColorFilters);
