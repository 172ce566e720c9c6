// Where the plug-in lives and its settings file "Hueport.ini", section
// [Kolorix]. Keys of that section:
//   ActiveTheme            text   ""  display name of the applied theme
//   ResetTheme             flag   0   reset the active theme's brightness steps at start-up
//   GreatReset             flag   0   restore the host's colours from the backups at start-up
//   AutoColorFilters       flag   1   generate the host's colour filters from the theme
//   MinimumContrast        number 3   least WCAG 2 contrast ratio of the file-type colours (1 to 21; 1: no repair)
//   ColorIniPathOverride   text   ""  explicit path of the host's colour file
//   WindowTitleBase        text   ""  host title without the theme suffix (up to 511 characters)
//   AutoRestartForTitle    flag   0   restart the host instead of the lighter reload
//   AutoBounceDarkmode     flag   1   0: no automatic reload after a theme change
//   ColorFilterReloadMethod int   1   1: file-type colour command, else dark-mode switch
//   DebugLogging           flag   1   write Hueport_debug.log
//   DebugTiming            flag   0   add timing lines to the log
// Every key has its default; the file exists only once something wrote a key.
#pragma once
#include <windows.h>
#include <string>

constexpr wchar_t kPluginIniSection[] = L"Kolorix";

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
std::wstring ReadActiveTheme(const std::wstring& pluginIniPath, bool* unreadable = nullptr);

// What the start-up needs from the settings file.
struct KolorixStartupState {
    std::wstring activeTheme;
    bool resetRequested = false;
    bool greatResetRequested = false;
    bool autoColorFilters = true;
    std::wstring colorIniPathOverride;
    // The settings file is there but could not be read: the values above
    // are defaults, not the user's settings.
    bool unreadable = false;
};

// Reads afresh (the cache is dropped first: the user edits the file by hand);
// ColorIniPathOverride is cleaned of an inline comment, ActiveTheme is read
// by ReadActiveTheme.
KolorixStartupState ReadKolorixStartupState(const std::wstring& pluginIniPath);

// MinimumContrast of [Kolorix]: the least contrast ratio the file-type
// colours keep to the panel background. Missing or empty: the default.
// A value that is not a number (a decimal comma reads like a point) or lies
// outside 1..21 reads as the default too; then `problem`, when given,
// receives a warning for the log (else it is left alone).
struct InvalidEntry;
double ReadMinimumContrast(const std::wstring& pluginIniPath, InvalidEntry* problem = nullptr);
