// The theme pool: the folder of theme files beside the plug-in, the names
// and paths in it, the per-theme settings files and loading one theme. (The
// listing, which also imports and draws icons, is pool/pool_listing.h.)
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
#include "core/theme/theme_colors.h"

// "! Reset": the entry that restores the host's colours. Compared exactly.
const wchar_t* GetResetEntryName();
// Whether a theme would take the reset entry's name: letter case aside, as
// the file system would take "! reset.ico" for the reset entry's icon.
bool IsResetEntryName(const std::wstring& name);

// Where a device name ends when the name's part before its first dot is one
// (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM and LPT with a digit or a
// superscript 1-3, any letter case, blanks before the dot included), else
// npos. Windows reserves these with any extension.
size_t DeviceNameEnd(const std::wstring& name);

// True when name can stand as one file name inside a folder: not empty, no
// "\", "/", ":", "?", "*", quotation mark, "<", ">", "|" or control character
// (below 0x20), not "." or "..", and no device name before its first dot. Display names reach us from the host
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

// Creates a theme's settings file (both steps "0"); false when it exists
// already or cannot be written.
bool CreateActiveIni(const std::wstring& iniPath);

// Never fails: missing or bad values come back as fallbacks with warnings.
// Creates the theme's settings file when missing.
LoadedTheme LoadTheme(const std::wstring& pluginDir, const std::wstring& displayName);
// The same for a caller that knows more: freshSettings, the settings file
// was made just now, so it holds 0 and 0 and is not read; themeText, the
// theme file's text when the caller has read it already.
// LoadTheme on the theme file's text as the caller read it (unreadable: that
// read failed), so the file is not read again.
LoadedTheme LoadThemeFromText(const std::wstring& pluginDir, const std::wstring& displayName,
                              const std::wstring& themeText, bool unreadable);
LoadedTheme LoadThemeWithSettings(const std::wstring& pluginDir, const std::wstring& displayName, bool freshSettings,
                                  const std::wstring* themeText = nullptr);
