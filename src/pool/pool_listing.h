// Listing the theme pool, as the file-system plug-in shows it: one search
// of the pool and one of its active folder, the import of other terminals'
// scheme files first, "-windows-terminal" names shortened, and new themes
// prepared (their settings files made, their icons drawn, on up to four
// threads for a large first listing).
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/formats/scheme_import.h"

struct ThemeListEntry {
    std::wstring displayName;
    bool isDark = false;
    FILETIME creationTime{};  // of the theme file, as the directory search reports it
};

// A fresh snapshot of the pool, in the order of the directory search. Creates
// the pool folder, imports scheme files of other formats (their lines go to
// importLog), shortens "-windows-terminal" names, creates settings files of
// new themes and draws missing icons.
std::vector<ThemeListEntry> ListAvailableThemes(const std::wstring& pluginDir, ImportLogFn importLog = nullptr);
