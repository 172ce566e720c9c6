// The pool listing's one call into the scheme import. Kept apart from the
// import itself: the viewer links the pool code (for its paths) but never
// lists, and so carries none of the format readers.
#pragma once
#include <windows.h>
#include <functional>
#include <string>
#include <vector>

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

struct PoolImportResult {
    // The import changed the pool (a theme written, an original moved away
    // or a file renamed): the listing searches again.
    bool changed = false;
    // ".json" files of the pool that are no themes: scheme lists the import
    // refused, took in part or could not move away. They stay where they are
    // and are tried again at the next listing; the listing never shows them.
    std::vector<std::wstring> notThemes;
};

// Set by the plug-in that lists the pool (Hueport) when it loads; empty, the
// listing imports nothing.
using PoolImportFn = PoolImportResult (*)(const std::wstring& poolDir, const PoolSearchResult& found);
extern PoolImportFn g_poolImport;
