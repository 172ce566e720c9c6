// The file-system plug-in's start-up: once per process it obeys a requested
// reset, prepares the pool and re-applies the active theme, so the host's
// files match the theme the settings file records.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/formats/scheme_import.h"
#include "core/theme_colors.h"

// 0 until the first InitializeKolorix of this process, 1 after; changed only
// by an interlocked compare-exchange.
extern volatile LONG g_kolorixInitDone;

// Once per process: obeys a requested great reset (and then stops) or theme
// reset, prepares the pool (the import's lines go to importLog) and
// re-applies the active theme. Returns that application's warnings; empty
// when nothing was applied.
std::vector<InvalidEntry> InitializeKolorix(const std::wstring& pluginDir, const std::wstring& pluginIniPath,
                                            const std::wstring& wincmdIniPath, const std::wstring& langFilePath,
                                            const std::wstring& languageSection, ImportLogFn importLog = nullptr);
