// Turning foreign scheme files in the pool into Windows Terminal themes.
//
// Runs at the start of every pool listing. Each scheme of a file that a row of
// the format table reads becomes <pool>\<name>.json (written to a temporary
// file and moved into place, never over an existing file); the original then
// moves, unchanged, into <pool>\imported\. A file that cannot be read or
// holds no complete scheme stays where it is, and every listing logs one line
// naming it and the reason.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include <functional>
#include "core/formats/scheme_formats.h"

// A file (not a folder) the listing's search of the pool found.
struct PoolFile {
    std::wstring name;
    ULONGLONG size = 0;
};

// What the listing's two folder searches (the pool, the active folder)
// found, so the import needs no searches of its own: every listing pays for
// them.
struct PoolSearchResult {
    std::vector<PoolFile> files;
    // Whether active\ holds that file name (letter case ignored).
    std::function<bool(const std::wstring& fileName)> activeHas;
};

// Where the import's lines go (one line per file); null: nowhere.
using ImportLogFn = void (*)(const std::wstring& line);

// Schemes are a few KB; a settings file with many schemes stays far below
// this. Larger files are skipped unread, and the log says so.
constexpr DWORD kMaxForeignFileBytes = 1024 * 1024;

struct ImportCounts {
    int filesImported = 0;   // originals moved to imported\ after their schemes went in
    int themesWritten = 0;   // new theme files
    int themesExisting = 0;  // schemes whose colours a theme of the pool already had
    int filesRefused = 0;    // left where they are, with a log line
    int filesRenamed = 0;    // themes that bore the reset entry's name
    // ".json" scheme lists left in the pool (refused, taken in part, not
    // moved): no themes, so the listing leaves them out.
    std::vector<std::wstring> notThemes;
};

// The import on what the listing's searches found.
ImportCounts ImportForeignSchemes(const std::wstring& poolDir, const PoolSearchResult& found, ImportLogFn log);

// The name as one plain file name: characters Windows refuses in names
// become "_", trailing dots and blanks go, a name whose part before the first
// dot is a device name (CON, NUL, COM1, COM and LPT with a superscript
// digit ...) gets "_" after that
// part ("CON.x" becomes "CON_.x"); an empty result is "Import".
std::wstring MakePlainThemeName(const std::wstring& name);

// The theme file's text: UTF-8, "name" and the twenty colours as "#rrggbb"
// in the field table's order.
std::string ThemeJsonText(const ForeignScheme& scheme);
