// The file-system plug-in's start-up: once per process it obeys a requested
// reset, prepares the pool and re-applies the active theme, so the host's
// files match the theme the settings file records.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/formats/scheme_import.h"
#include "core/theme/theme_colors.h"
#include "pool/pool_listing.h"

// 0 until the first InitializeKolorix of this process, 1 after; changed only
// by an interlocked compare-exchange.
extern volatile LONG g_kolorixInitDone;

// What the start-up did, for the diagnostics around it.
struct StartupOutcome {
    // The application's warnings; empty when nothing was applied.
    std::vector<InvalidEntry> warnings;
    // The pool as the start-up listed it (listed false: it did not list,
    // as in a process where it ran before, or before a great reset).
    bool listed = false;
    std::vector<ThemeListEntry> themes;
    // The light colour file was resolved for the active theme (the step
    // that may move the host's colour section into a colour file of its
    // own); colorsFile is empty when that could not be done safely.
    bool colorsFileResolved = false;
    std::wstring colorsFile;
};

// Once per process: obeys a requested great reset (and then stops) or theme
// reset, prepares the pool (the import's lines go to importLog) and
// re-applies the active theme.
StartupOutcome InitializeKolorix(const std::wstring& pluginDir, const std::wstring& pluginIniPath,
                                 const std::wstring& wincmdIniPath, ImportLogFn importLog = nullptr);
