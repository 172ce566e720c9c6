// The great reset (the host's colours back as they were before this system
// first changed them, keeping the colour filters the user made since) and the
// theme reset (the active theme's brightness steps back to 0).
#pragma once
#include <string>
#include <vector>
#include "core/filter_sections.h"
#include "core/filter_records.h"
#include "core/filter_contrast.h"

struct PluginSettings;

// The restored section with the user's settings of the section as it is now
// (CollectUserColorSettings) laid over it: a key the restored section holds
// takes the user's current value in place, a key it lacks is appended. The
// reset takes back what the system wrote, not a cursor or selection option
// the user changed since. A redirect section is left as it is.
std::vector<std::wstring> CarryUserColorSettings(const std::vector<std::wstring>& restoredSection,
                                                 const std::vector<std::wstring>& userSettings);

// The restored section: the backup's entries in order, with the user's own
// filters laid over them. A filter whose masks the backup holds keeps the
// backup's number and takes the user's colour in place; any other is
// appended under its own number, or under the next free one when the backup
// uses that number, so no key stands twice. A section that is a redirect
// is restored as it is: the filters belong into the file it names.
std::vector<std::wstring> BuildRestoredColorsSection(const std::vector<std::wstring>& backupSection,
                                                     const std::vector<ForeignColorFilter>& userFilters);

// What a great reset found and did.
enum class GreatResetResult {
    NothingToRestore,  // no backup and no active theme: nothing was written
    ColorsRestored,    // the colours came back from a backup
    NoBackup,          // no backup: only the title text and the theme were cleared
    Failed,            // a read or write failed (noted): the active theme and the backups stay
};

// Whether the last PerformGreatReset wrote into any host file (the host must
// then reload, even after a failure later on).
extern bool g_lastGreatResetWroteFiles;

// Whether the reset has anything to give back: a ".bak-kolorix" backup of
// the configuration file or of a colour file its sections redirect to, or an
// active theme. Reads only.
bool IsGreatResetNeeded(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath);

// Saves the active theme's filter set (as leaving it would), then reads
// everything it needs, builds each section in pure steps, writes them and
// reads them back: "Colors" and "ColorsDark" of every changed host file
// (the configuration file, the colour files, the user's override file) as
// their ".bak-kolorix" backups hold them, with the user's own filters (their
// own colours, not those the contrast repair moved) where the host reads
// them afterwards, and the title text as backed up (without a backup, only
// the text this system wrote is removed). Only when all of that is read back
// as planned does it clear ActiveTheme and WindowTitleBase and retire the
// backups it restored from (RetireHostFileBackup), so the next first change
// takes fresh ones. Never moves a section. Writes nothing when
// IsGreatResetNeeded is false; stops at the first failure (noted).
GreatResetResult PerformGreatReset(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath);

// FontBrightness and BackgroundBrightness of the theme's settings file to "0".
void ResetTheme(const std::wstring& pluginDir, const std::wstring& displayName);

// Carries out a pending theme reset and clears its request.
void ApplyPendingResetIfRequested(const std::wstring& pluginIniPath, const std::wstring& pluginDir,
                                  const PluginSettings& state);
