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

// Set by the plug-in that lists the pool (Hueport) when it loads; empty, the
// listing imports nothing. True when the import changed the pool (a theme
// written or an original moved away): the listing then searches again.
using PoolImportFn = bool (*)(const std::wstring& poolDir, const PoolSearchResult& found);
extern PoolImportFn g_poolImport;
