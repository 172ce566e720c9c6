// Where the plug-in lives, and its settings read whole (the keys, their
// defaults and ranges are the rows of plugin_settings.h).
#pragma once
#include <windows.h>
#include <string>
#include "core/plugin/plugin_settings.h"
#include "core/color/readable_colors.h"
#include "core/theme/theme_colors.h"

// The module that contains this code (the plug-in, never the host's exe).
HMODULE GetOwnModuleHandle();
// Its folder with the trailing separator; the full path when it has none.
std::wstring GetOwnModuleDirectory();
// The folder without the trailing backslash: the pluginDir of everything else.
std::wstring GetPluginDir();
// <module folder>Hueport.ini
std::wstring GetPluginIniPath();
// pluginDir + "\Hueport.ini": the same file, for code that is handed the
// plug-in folder.
std::wstring PluginIniPathIn(const std::wstring& pluginDir);
// The folder of a settings file path ("." when it has none).
std::wstring PluginDirOf(const std::wstring& pluginIniPath);

// ActiveTheme as written by the plug-in and read back as written: the theme
// name is the plug-in's own value, so a ";" in it is no comment (a remark
// typed by hand after ";" is cut off only when no theme bears the whole
// text), and a name that the profile service would trim (blanks at either
// end, one pair of outer quotes) is stored inside double quotes, which the
// read strips again. False when the write failed.
bool WriteActiveTheme(const std::wstring& pluginIniPath, const std::wstring& displayName);
// The value WriteActiveTheme writes for the name.
std::wstring ActiveThemeValue(const std::wstring& displayName);
// Makes the settings file able to hold the name before anything of a
// selection is written (PrepareProfileFileFor): false when a file without a
// byte-order mark could not be converted to UTF-16.
bool SettingsFileHoldsThemeName(const std::wstring& pluginIniPath, const std::wstring& displayName);
std::wstring ReadActiveTheme(const std::wstring& pluginIniPath, bool* unreadable = nullptr);

// Every setting of [Kolorix] in the plug-in's settings file, as start-up,
// selection, reset and the details window act on them.
struct PluginSettings {
    std::wstring activeTheme;
    bool resetRequested = false;
    bool greatResetRequested = false;
    bool autoColorFilters = true;
    double minimumContrast = kDefaultMinimumContrast;
    bool colorBlindSafe = false;
    std::wstring colorIniPathOverride;
    bool autoRestartForTitle = false;
    bool autoBounceDarkmode = true;
    int colorFilterReloadMethod = 1;
    std::wstring windowTitleBase;
    bool debugLogging = true;
    bool debugTiming = false;
    // A MinimumContrast or ColorBlindSafe that reads as its default because
    // it is malformed: the warning an application logs (key empty: none).
    InvalidEntry minimumContrastProblem;
    InvalidEntry colorBlindSafeProblem;
    // The settings file is there but could not be read: the values above
    // are defaults, not the user's settings.
    bool unreadable = false;
};

// One read of the section (ReadSettingsSection: a hand edit is seen by its
// write time), each key by its row; ActiveTheme as ReadActiveTheme reads it.
PluginSettings ReadPluginSettings(const std::wstring& pluginIniPath);

// MinimumContrast of [Kolorix]: the least contrast ratio the file-type
// colours keep to the panel background. Missing or empty: the default.
// A value that is not a number (a decimal comma reads like a point) or lies
// outside 1..21 reads as the default too; then `problem`, when given,
// receives a warning for the log (else it is left alone).
double ReadMinimumContrast(const std::wstring& pluginIniPath, InvalidEntry* problem = nullptr);
