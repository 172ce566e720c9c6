#include "core/color_reset.h"

#include <windows.h>
#include <cwctype>
#include <unordered_set>
#include "core/color_filters.h"
#include "core/host_colors.h"
#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "core/plugin_paths.h"
#include "core/theme_pool.h"

std::vector<std::wstring> CollectPreservedForeignFilters(const std::vector<std::wstring>& colorsSection) {
    std::vector<std::wstring> out;
    for (const ForeignColorFilter& f : CollectForeignColorFilters(colorsSection, nullptr)) {
        out.push_back(L"ColorFilter" + f.number + L"=" + f.pattern);
        if (f.hasColor) out.push_back(L"ColorFilter" + f.number + L"Color=" + f.color);
    }
    return out;
}

namespace {
// An entry in a form where equal entries are equal text: profile keys compare
// without regard to letter case, values exactly, and blanks around either do
// not count (the profile service ignores them). Empty for a line without "=".
std::wstring EntryIdentity(const std::wstring& entry) {
    const ProfileEntry e = SplitProfileEntry(entry);
    if (!e.hasEquals) return L"";
    std::wstring key = TrimWs(e.key);
    for (wchar_t& c : key) c = static_cast<wchar_t>(towupper(c));
    return key + L"=" + TrimWs(e.value);
}
}  // namespace

std::vector<std::wstring> BuildRestoredColorsSection(const std::vector<std::wstring>& backupSection,
                                                     const std::vector<std::wstring>& preservedForeignFilters) {
    std::vector<std::wstring> out = backupSection;
    // A preserved entry the backup already holds, key and value alike, adds
    // nothing the host could read (the first of equal keys is the one it
    // takes), yet each reset followed by a selection would copy it again and
    // the section would grow by every unchanged user filter on every cycle.
    std::unordered_set<std::wstring> inBackup;
    for (const std::wstring& b : backupSection) inBackup.insert(EntryIdentity(b));
    for (const std::wstring& entry : preservedForeignFilters) {
        const std::wstring id = EntryIdentity(entry);
        if (id.empty() || inBackup.count(id) == 0) out.push_back(entry);
    }
    return out;
}

bool PerformGreatReset(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath) {
    // 1. The user's own filters from the colour file the host shows now. This
    // resolution may itself move a section that is not redirected yet.
    std::vector<std::wstring> preserved;
    const std::wstring activeColorsFile = ResolveTcColorsFile(wincmdIniPath, false);
    if (!activeColorsFile.empty()) {
        FlushProfileCache(activeColorsFile);
        // Whole section: thousands of user filters must all come through.
        preserved = CollectPreservedForeignFilters(ReadProfileSection(activeColorsFile, L"Colors"));
    }

    // 2. Redirected colour files back from their own backups (the backups
    // stay). Never the configuration file itself: its backup is older than
    // every other setting in it, and only its colour sections are restored.
    std::wstring restoredLightFile;
    for (bool dark : {false, true}) {
        const std::wstring target = ResolveTcColorsFile(wincmdIniPath, dark);
        if (target.empty() || IsSameFilePath(target, wincmdIniPath)) continue;
        const std::wstring backup = target + kKolorixBackupSuffix;
        if (KolorixFileExists(backup)) {
            CopyFileW(backup.c_str(), target.c_str(), FALSE);
            FlushProfileCache(target);
            if (!dark) restoredLightFile = target;
        }
    }

    // 3. The colour sections of the configuration file from its backup.
    const std::wstring backupPath = wincmdIniPath + kKolorixBackupSuffix;
    const bool haveBackup = KolorixFileExists(backupPath);
    if (haveBackup) {
        FlushProfileCache(backupPath);
        FlushProfileCache(wincmdIniPath);
        for (bool dark : {false, true}) {
            const wchar_t* section = dark ? L"ColorsDark" : L"Colors";
            const std::vector<std::wstring> toWrite = BuildRestoredColorsSection(
                ReadProfileSection(backupPath, section), dark ? std::vector<std::wstring>{} : preserved);
            // One write replaces the section whole; an empty result leaves
            // it absent, as in the backup.
            if (toWrite.empty()) {
                DeleteProfileSection(wincmdIniPath, section);
            } else {
                ReplaceProfileSection(wincmdIniPath, section, toWrite);
            }
        }
    }

    // When "Colors" still names a colour file that was just put back from
    // its backup (no configuration backup, or a redirect the user had made
    // before), that file is where the host reads the filters: the user's own
    // go there, or the restore would have dropped them.
    if (!preserved.empty() && !restoredLightFile.empty()) {
        FlushProfileCache(wincmdIniPath);
        const std::wstring redirect =
            TrimIniInlineComment(ReadProfileString(wincmdIniPath, L"Colors", L"RedirectSection", L"", 260));
        if (!redirect.empty() &&
            IsSameFilePath(ResolveRedirectTargetPath(wincmdIniPath, redirect), restoredLightFile)) {
            ReplaceProfileSection(restoredLightFile, L"Colors",
                                BuildRestoredColorsSection(ReadProfileSection(restoredLightFile, L"Colors"),
                                                           preserved));
        }
    }

    // 4. Title and active theme, with or without a backup.
    DeleteProfileKey(wincmdIniPath, L"Configuration", L"TitleExtraText");
    EnsureUnicodeProfileFile(pluginIniPath);
    WriteProfileValue(pluginIniPath, L"Kolorix", L"ActiveTheme", L"");
    DeleteProfileKey(pluginIniPath, L"Kolorix", L"WindowTitleBase");
    return haveBackup;
}

void ResetTheme(const std::wstring& pluginDir, const std::wstring& displayName) {
    const std::wstring activeIni = GetActiveIniPath(pluginDir, displayName);
    if (activeIni.empty()) return;  // not a name that can stand as a file
    EnsureActiveIniExists(pluginDir, displayName);
    WriteProfileValue(activeIni, L"Kolorix", L"FontBrightness", L"0");
    WriteProfileValue(activeIni, L"Kolorix", L"BackgroundBrightness", L"0");
}

void ApplyPendingResetIfRequested(const std::wstring& pluginIniPath, const std::wstring& pluginDir,
                                  const KolorixStartupState& state) {
    if (!state.resetRequested) return;
    if (!state.activeTheme.empty()) ResetTheme(pluginDir, state.activeTheme);
    WriteProfileValue(pluginIniPath, L"Kolorix", L"ResetTheme", L"0");
}
