// Turning a theme (or a light/dark pair) into host colours.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/theme_colors.h"

// Whether the last ApplyThemeColors wrote the theme's colours into the host's
// files (every write of the colour sections succeeded). Failures are noted
// (file_failures.h); nothing is written after the first one.
extern bool g_lastThemeApplied;

// Loads the theme (with its brightness steps), writes its six base colours
// into the colour section the host shows ("ColorsDark" of the dark colour
// file in dark mode, else "Colors" of lightColorsFile), brings the colour
// filters of "Colors" in lightColorsFile in line with the theme and saves
// them with it. Returns the theme's warnings, then the filter warnings, then
// the contrast note. Nothing is written when lightColorsFile is empty.
std::vector<InvalidEntry> ApplyThemeColors(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                                           const std::wstring& displayName, const std::wstring& wincmdIniPath,
                                           bool autoColorFilters, const std::wstring& langFilePath,
                                           const std::wstring& languageSection);
