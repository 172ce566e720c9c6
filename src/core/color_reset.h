// The great reset (the host's colours back as they were before this system
// first changed them, keeping the colour filters the user made since) and the
// theme reset (the active theme's brightness steps back to 0).
#pragma once
#include <string>
#include <vector>

struct KolorixStartupState;

// The user's own colour filters of a colour section (generated ones left
// out), as entries "ColorFilter<n>=..." and "ColorFilter<n>Color=...", under
// their own numbers, ascending; colour entries without masks are dropped.
std::vector<std::wstring> CollectPreservedForeignFilters(const std::vector<std::wstring>& colorsSection);

// The restored section: the backup's entries in order, then the preserved
// filters that the backup does not already hold (same key and value).
std::vector<std::wstring> BuildRestoredColorsSection(const std::vector<std::wstring>& backupSection,
                                                     const std::vector<std::wstring>& preservedForeignFilters);

// Restores "Colors" and "ColorsDark" from the ".bak-kolorix" backups, keeps
// the user's own filters, clears the title text, ActiveTheme and
// WindowTitleBase. True when the configuration file's backup existed.
bool PerformGreatReset(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath);

// FontBrightness and BackgroundBrightness of the theme's settings file to "0".
void ResetTheme(const std::wstring& pluginDir, const std::wstring& displayName);

// Carries out a pending theme reset and clears its request.
void ApplyPendingResetIfRequested(const std::wstring& pluginIniPath, const std::wstring& pluginDir,
                                  const KolorixStartupState& state);
