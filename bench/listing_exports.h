// The plug-in's listing exports, looked up once, and one whole listing of
// its folder as the host makes it: shared by the benchmark programs.
#pragma once
#include <windows.h>
#include "sdk/fsplugin.h"
#include "testhost.h"

struct ListingExports {
    FsFindFirstWFn first = nullptr;
    FsFindNextWFn next = nullptr;
    FsFindCloseFn close = nullptr;
    explicit ListingExports(const testhost::LoadedPlugin& p)
        : first(p.get<FsFindFirstWFn>("FsFindFirstW")),
          next(p.get<FsFindNextWFn>("FsFindNextW")),
          close(p.get<FsFindCloseFn>("FsFindClose")) {}
    bool ok() const { return first && next && close; }
    // The number of entries listed, "! Reset" included; 0 when the listing failed.
    size_t ListOnce() const {
        if (!ok()) return 0;
        WCHAR path[] = L"\\";
        WIN32_FIND_DATAW fd;
        HANDLE h = first(path, &fd);
        if (h == INVALID_HANDLE_VALUE) return 0;
        size_t n = 1;
        while (next(h, &fd)) ++n;
        close(h);
        return n;
    }
};
