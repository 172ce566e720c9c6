// The theme pool: the folder of theme files beside the plug-in, the per-theme
// settings files, listing the pool and loading one theme.
//
//   <plugin dir>\themes                       pool
//   <plugin dir>\themes\<name>.json           theme file
//   <plugin dir>\themes\active                per-theme files
//   <plugin dir>\themes\active\<name>.active.ini
//   <plugin dir>\themes\active\<name>.ico
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/theme_colors.h"

struct ThemeListEntry {
    std::wstring displayName;
    bool isDark = false;
    FILETIME creationTime{};  // of the theme file, as the directory search reports it
};

// "! Reset": the entry that restores the host's colours. Compared exactly.
const wchar_t* GetResetEntryName();
// Whether a theme would take the reset entry's name: letter case aside, as
// the file system would take "! reset.ico" for the reset entry's icon.
bool IsResetEntryName(const std::wstring& name);

// True when name can stand as one file name inside a folder: not empty, no
// "\", "/", ":", "?", "*", quotation mark, "<", ">", "|" or control character
// (below 0x20), and not "." or "..". Display names reach us from the host
// (with whatever the user typed), so every path built from one is checked with
// this first; a name that fails never becomes a path.
bool IsPlainFileName(const std::wstring& name);

std::wstring GetThemesPoolDir(const std::wstring& pluginDir);
std::wstring GetActiveDir(const std::wstring& pluginDir);
// <pool>\<name>.json and <active>\<name>.active.ini; empty when displayName
// is not a plain file name.
std::wstring GetThemeFilePath(const std::wstring& pluginDir, const std::wstring& displayName);
std::wstring GetActiveIniPath(const std::wstring& pluginDir, const std::wstring& displayName);

// Display name of a pool file: the file name up to its last ".".
std::wstring DisplayNameFromFileName(const std::wstring& fileName);
// Schemes exported from Windows Terminal carry "-windows-terminal" in their
// file names; the pool shows them without it. Returns the short name, or an
// empty text when the rule does not apply (case-sensitive, and the name must
// be longer than the suffix).
std::wstring ShortenedThemeName(const std::wstring& displayName);

// Creates the active folder and the theme's settings file (both steps "0")
// when missing. The file is created as UTF-16 so names and values outside the
// ANSI code page survive later writes.
void EnsureActiveIniExists(const std::wstring& pluginDir, const std::wstring& displayName);

// The key of LoadTheme's note that the brightness steps were not applied
// because they left too little contrast; every other entry names a colour.
constexpr wchar_t kContrastNoteKey[] = L"FontBrightness/BackgroundBrightness";

// Never fails: missing or bad values come back as fallbacks with warnings.
// Creates the theme's settings file when missing.
LoadedTheme LoadTheme(const std::wstring& pluginDir, const std::wstring& displayName,
                      const std::wstring& langFilePath, const std::wstring& languageSection);

// A fresh snapshot of the pool, in the order of the directory search. Creates
// the pool folder, shortens "-windows-terminal" names, creates settings files
// of new themes and draws missing icons.
std::vector<ThemeListEntry> ListAvailableThemes(const std::wstring& pluginDir);
