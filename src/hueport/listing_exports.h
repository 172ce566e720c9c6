// The plug-in's virtual folder: "! Reset" followed by the themes of the pool.
#pragma once
#include <windows.h>
#include <vector>
#include "core/plugin/theme_pool.h"
#include "pool/pool_listing.h"

// One enumeration; the handle the host holds is its address.
struct FindState {
    std::vector<ThemeListEntry> entries;  // snapshot taken by FsFindFirstW
    size_t index = 0;                     // next entry to hand out
    bool holdsLog = false;                // HoldDebugLogOpen still to be released
};

// The entry as the host sees it: a plain file dated with the theme file's
// creation time (also as its write time, which the host shows).
void FillFindData(const ThemeListEntry& entry, WIN32_FIND_DATAW* fd);
