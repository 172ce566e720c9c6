// The great reset (the host's colours back as they were before this system
// first changed them, keeping the colour filters the user made since) and the
// theme reset (the active theme's brightness steps back to 0).
#pragma once
#include <string>
#include <vector>
#include "core/filters/filter_sections.h"
#include "core/filters/filter_records.h"
#include "core/filters/filter_contrast.h"

struct PluginSettings;

// The restored section with the user's settings of the section as it is now
// (CollectUserColorSettings) laid over it: a key the restored section holds
// takes the user's current value in place, a key it lacks is appended. The
// reset takes back what the system wrote, not a cursor or selection option
// the user changed since. A redirect section is left as it is.
std::vector<std::wstring> CarryUserColorSettings(const std::vector<std::wstring>& restoredSection,
                                                 const std::vector<std::wstring>& userSettings);

// A section with the user's own filters laid over its filters (a file no
// backup restores, whose filters are the user's too; or a backup where
// nothing but masks tells the generated filters, so a filter of the user's
// with such masks comes back from it): its entries in order. A filter whose
// masks the section holds keeps the section's number and takes the user's
// colour in place; any other is appended under its own number, or under the
// next free one when the section uses that number, so no key stands twice. A section that is a redirect
// is restored as it is: the filters belong into the file it names.
std::vector<std::wstring> BuildRestoredColorsSection(const std::vector<std::wstring>& backupSection,
                                                     const std::vector<ForeignColorFilter>& userFilters);

// The restored "Colors" where the host reads it after the reset: the
// backup's entries other than filters, in order, then the user's own filters
// as the section holds them now (CollectUserColorFilters: their masks, order,
// colours and deletions, a colour the repair moved given back as the user's
// own), under the numbers they have now. The backup's filters give nothing
// back: every one of them the user kept is among the user's filters now,
// the system never changes a user's masks, and a filter the user deleted
// since stays deleted. A section that is a redirect is restored as it is.
std::vector<std::wstring> RestoreColorsWithUserFilters(const std::vector<std::wstring>& backupSection,
                                                       const std::vector<ForeignColorFilter>& userFilters);

// What a great reset found and did.
enum class GreatResetResult {
    NothingToRestore,  // no backup and no active theme: nothing was written
    ColorsRestored,    // the colours came back from a backup
    NoBackup,          // no backup: only the title text and the theme were cleared
    Failed,            // a read or write failed (noted): the active theme and the backups stay
};

// Whether the reset has anything to give back: a ".bak-kolorix" backup of
// the configuration file or of a colour file its sections redirect to, or an
// active theme. Reads only.
bool IsGreatResetNeeded(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath);

// --- the great reset: read, plan, write, read back, retire -----------------

// The two colour sections, in the order the readings and plans index them.
constexpr const wchar_t* kResetColorSections[2] = {L"Colors", L"ColorsDark"};

// One host file the reset looks at, as it found it.
struct ResetFileReading {
    std::wstring path;
    bool hasBackup = false;
    // No backup, though the system changed the file (HostFileBackupLost):
    // its record goes once the reset is done.
    bool backupLost = false;
    // With a backup: the colour sections of the backup and of the file now.
    std::vector<std::wstring> backupSections[2];
    std::vector<std::wstring> nowSections[2];
    // A colour file (not the configuration file) whose other sections all
    // hold what the backup holds; then whether the backup's bytes could be
    // read and equal the file's.
    bool onlyColorsChanged = false;
    bool backupBytesReadable = false;
    unsigned long backupBytesError = 0;
    bool sameBytes = false;
};

// Everything the reset decides from, read before anything is written.
struct ResetReadings {
    std::wstring configurationFile;
    std::wstring activeTheme;
    // The file that holds "Colors" now, its "Colors", and "ColorsDark" where
    // the host reads it now.
    std::wstring lightNow;
    std::vector<std::wstring> lightSection;
    std::vector<std::wstring> darkSection;
    std::vector<MovedColor> moved;
    GeneratedFilterRecord generated;
    std::vector<ResetFileReading> files;
    // Where the host reads each colour section once the configuration file
    // is restored (the override for "Colors" when set), and that file's
    // "Colors" now when no backup restores it and it is not lightNow.
    std::wstring readAfter[2];
    std::vector<std::wstring> readAfterLightNow;
    // The configuration file's title text, in its backup and now.
    bool backupHasTitle = false;
    std::wstring backupTitle;
    bool hasTitleNow = false;
    std::wstring titleNow;
};

// A section the reset writes: entries empty removes it.
struct ResetSectionWrite {
    std::wstring file;
    std::wstring section;
    std::vector<std::wstring> entries;
};

enum class ResetTitleStep { Keep, Write, Remove };

struct ResetPlan {
    // Colour files whose backup's bytes come back whole (nothing of the
    // user's beside the colours, no user filter or setting to take in).
    std::vector<std::wstring> copies;
    // Sections that do not hold yet what they must.
    std::vector<ResetSectionWrite> writes;
    ResetTitleStep title = ResetTitleStep::Keep;
    std::wstring titleText;
    // Backups to retire once all is read back, and records of lost ones.
    std::vector<std::wstring> restoredFiles;
    std::vector<std::wstring> lostFiles;
    // The section that held the generated filters comes back from a backup:
    // their record goes.
    bool clearGeneratedRecord = false;
    // A backup whose bytes must come back could not be read: nothing is
    // written (its path and the error).
    std::wstring unreadableBackup;
    unsigned long unreadableError = 0;
};

// The reset's decisions, from the readings alone: each colour section of
// each changed file back as its backup holds it (a section the backup lacks
// is removed), the user's settings beside the colours carried over, the
// user's own filters (their own colours) where the host reads "Colors"
// afterwards, a colour file with nothing of the user's besides given its
// backup's bytes whole, and the title text as backed up (without a backup,
// only the text this system wrote is removed). Sections that already hold
// what they must are not written.
ResetPlan PlanGreatReset(const ResetReadings& readings);

// Saves the active theme's filter set (as leaving it would), then reads
// everything it needs, plans (PlanGreatReset), writes and reads back. Only
// when all of that is read back as planned does it clear ActiveTheme and
// WindowTitleBase and retire the backups it restored from
// (RetireHostFileBackup), so the next first change takes fresh ones. Never
// moves a section. Writes nothing when IsGreatResetNeeded is false; stops at
// the first failure (noted). wroteFiles, when given, tells whether any host
// file was written (the host must then reload, even after a failure later).
GreatResetResult PerformGreatReset(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath,
                                   bool* wroteFiles = nullptr);

// FontBrightness and BackgroundBrightness of the theme's settings file to "0".
void ResetTheme(const std::wstring& pluginDir, const std::wstring& displayName);

// Carries out a pending theme reset and clears its request.
void ApplyPendingResetIfRequested(const std::wstring& pluginIniPath, const std::wstring& pluginDir,
                                  const PluginSettings& state);
