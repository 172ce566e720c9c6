#include "core/color_reset.h"

#include <windows.h>
#include <cwctype>
#include <map>
#include <set>
#include "core/base_colors.h"
#include "core/color_filters.h"
#include "core/host_colors.h"
#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "core/plugin_paths.h"
#include "core/theme_pool.h"

namespace {

std::wstring Upper(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(towupper(c));
    return s;
}

// A filter key as the host reads it: its profile reads match keys in any
// letter case, so "colorfilter3color" in a backup is filter 3's colour.
bool ParseFilterKeyAnyCase(const std::wstring& rawKey, std::wstring& number, bool& isColor) {
    const std::wstring key = TrimWs(rawKey);
    const std::wstring upper = Upper(key);
    const std::wstring prefix = L"COLORFILTER";
    if (upper.compare(0, prefix.size(), prefix) != 0) return false;
    std::wstring normal = L"ColorFilter" + key.substr(prefix.size());
    if (upper.size() > prefix.size() + 5 && upper.compare(upper.size() - 5, 5, L"COLOR") == 0)
        normal = normal.substr(0, normal.size() - 5) + L"Color";
    return ParseColorFilterKey(normal, number, isColor);
}

bool IsRedirectEntry(const std::wstring& entry) {
    return Upper(TrimWs(SplitProfileEntry(entry).key)) == L"REDIRECTSECTION";
}

// n + 1 for a decimal digit string.
std::wstring NextNumber(std::wstring n) {
    for (size_t i = n.size(); i-- > 0;) {
        if (n[i] != L'9') {
            ++n[i];
            return n;
        }
        n[i] = L'0';
    }
    return L"1" + n;
}

// The value of key in the section, as stored (quotes kept); false when the
// section has no such key.
bool FindEntryValue(const std::vector<std::wstring>& section, const std::wstring& key, std::wstring& value) {
    for (const std::wstring& entry : section) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (e.hasEquals && Upper(TrimWs(e.key)) == Upper(key)) {
            value = e.value;
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::wstring> BuildRestoredColorsSection(const std::vector<std::wstring>& backupSection,
                                                     const std::vector<ForeignColorFilter>& userFilters) {
    for (const std::wstring& entry : backupSection) {
        if (IsRedirectEntry(entry)) return backupSection;
    }
    // Where the backup's filters stand (the first entry of a key is the one
    // the host reads) and which numbers it uses.
    std::map<std::wstring, size_t, FilterNumberLess> patternAt, colorAt;
    std::set<std::wstring, FilterNumberLess> used;
    for (size_t i = 0; i < backupSection.size(); ++i) {
        const ProfileEntry e = SplitProfileEntry(backupSection[i]);
        std::wstring n;
        bool isColor = false;
        if (!e.hasEquals || !ParseFilterKeyAnyCase(e.key, n, isColor)) continue;
        (isColor ? colorAt : patternAt).emplace(n, i);
        used.insert(n);
    }
    std::map<std::wstring, std::wstring> numberByPattern;
    for (const auto& [n, at] : patternAt) numberByPattern.emplace(SplitProfileEntry(backupSection[at]).value, n);

    std::vector<std::wstring> out = backupSection;
    std::map<size_t, std::wstring> insertAfter;  // a colour entry for a backup filter that had none
    std::vector<std::wstring> appended;
    for (const ForeignColorFilter& f : userFilters) {
        auto same = numberByPattern.find(f.pattern);
        if (same != numberByPattern.end()) {
            if (!f.hasColor) continue;
            auto color = colorAt.find(same->second);
            if (color == colorAt.end()) {
                insertAfter[patternAt[same->second]] = L"ColorFilter" + same->second + L"Color=" + f.color;
            } else if (TrimWs(SplitProfileEntry(out[color->second]).value) != f.color) {
                out[color->second] = TrimWs(SplitProfileEntry(out[color->second]).key) + L"=" + f.color;
            }
            continue;
        }
        std::wstring n = f.number;
        if (used.count(n) != 0) n = NextNumber(*used.rbegin());
        used.insert(n);
        numberByPattern.emplace(f.pattern, n);
        appended.push_back(L"ColorFilter" + n + L"=" + f.pattern);
        if (f.hasColor) appended.push_back(L"ColorFilter" + n + L"Color=" + f.color);
    }
    std::vector<std::wstring> result;
    result.reserve(out.size() + insertAfter.size() + appended.size());
    for (size_t i = 0; i < out.size(); ++i) {
        result.push_back(out[i]);
        auto extra = insertAfter.find(i);
        if (extra != insertAfter.end()) result.push_back(extra->second);
    }
    result.insert(result.end(), appended.begin(), appended.end());
    return result;
}

bool IsGreatResetNeeded(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath) {
    if (KolorixFileExists(wincmdIniPath + kKolorixBackupSuffix)) return true;
    for (bool dark : {false, true}) {
        const std::wstring target = LocateTcColorsFile(wincmdIniPath, dark);
        if (!IsSameFilePath(target, wincmdIniPath) && KolorixFileExists(target + kKolorixBackupSuffix)) return true;
    }
    FlushProfileCache(pluginIniPath);
    return !ReadActiveTheme(pluginIniPath).empty();
}

GreatResetResult PerformGreatReset(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath) {
    // Nothing was ever changed (or a reset has already put it all back):
    // writing now would only create files and backups of nothing.
    if (!IsGreatResetNeeded(wincmdIniPath, pluginIniPath)) return GreatResetResult::NothingToRestore;
    const std::wstring activeTheme = ReadActiveTheme(pluginIniPath);

    // 1. The user's own filters from the file that holds "Colors" now, each
    // with the user's own colour where the contrast repair moved it. Nothing
    // is moved here: a reset that migrated a section would change, and back
    // up, the very files it is restoring.
    const std::wstring lightNow = LocateTcColorsFile(wincmdIniPath, false);
    // The reset leaves the active theme like a selection of another one
    // does: its saved filter set takes the host's state first, so filter
    // edits made in the host since it was applied come back with it.
    const std::wstring activeIni = GetActiveIniPath(PluginDirOf(pluginIniPath), activeTheme);
    if (!activeTheme.empty() && !activeIni.empty() && KolorixFileExists(activeIni))
        MirrorColorFilters(lightNow, false, activeIni);
    FlushProfileCache(lightNow);
    // Whole section: thousands of user filters must all come through.
    const std::vector<ForeignColorFilter> userFilters =
        CollectUserColorFilters(ReadProfileSection(lightNow, L"Colors"), ReadMovedColors(pluginIniPath));

    // 2. Redirected colour files back from their own backups. Never the
    // configuration file itself: its backup is older than every other
    // setting in it, and only its colour sections are restored.
    std::vector<std::wstring> restoredFiles;
    std::wstring restoredLightFile;
    for (bool dark : {false, true}) {
        const std::wstring target = LocateTcColorsFile(wincmdIniPath, dark);
        if (IsSameFilePath(target, wincmdIniPath)) continue;
        const std::wstring backup = target + kKolorixBackupSuffix;
        if (KolorixFileExists(backup) && CopyFileW(backup.c_str(), target.c_str(), FALSE)) {
            FlushProfileCache(target);
            restoredFiles.push_back(target);
            if (!dark) restoredLightFile = target;
        }
    }

    // 3. The colour sections and the title text of the configuration file
    // from its backup.
    const std::wstring backupPath = wincmdIniPath + kKolorixBackupSuffix;
    const bool haveBackup = KolorixFileExists(backupPath);
    if (haveBackup) {
        FlushProfileCache(backupPath);
        FlushProfileCache(wincmdIniPath);
        for (bool dark : {false, true}) {
            const wchar_t* section = dark ? L"ColorsDark" : L"Colors";
            const std::vector<std::wstring> toWrite = BuildRestoredColorsSection(
                ReadProfileSection(backupPath, section), dark ? std::vector<ForeignColorFilter>{} : userFilters);
            // One write replaces the section whole; an empty result leaves
            // it absent, as in the backup.
            if (toWrite.empty()) {
                DeleteProfileSection(wincmdIniPath, section);
            } else {
                ReplaceProfileSection(wincmdIniPath, section, toWrite);
            }
        }
        // The user's own title text comes back; only where the backup has
        // none is the key removed.
        std::wstring title;
        if (FindEntryValue(ReadProfileSection(backupPath, L"Configuration"), L"TitleExtraText", title)) {
            WriteProfileValue(wincmdIniPath, L"Configuration", L"TitleExtraText", title);
        } else {
            DeleteProfileKey(wincmdIniPath, L"Configuration", L"TitleExtraText");
        }
    } else if (!activeTheme.empty()) {
        // No backup to ask: only the text this system wrote is taken away.
        FlushProfileCache(wincmdIniPath);
        if (ReadProfileString(wincmdIniPath, L"Configuration", L"TitleExtraText", L"", 520) ==
            TitleTextForTheme(activeTheme))
            DeleteProfileKey(wincmdIniPath, L"Configuration", L"TitleExtraText");
    }

    // When "Colors" still names a colour file that was just put back from
    // its backup (no configuration backup, or a redirect the user had made
    // before), that file is where the host reads the filters: the user's own
    // go there, or the restore would have dropped them.
    if (!userFilters.empty() && !restoredLightFile.empty()) {
        FlushProfileCache(wincmdIniPath);
        if (IsSameFilePath(LocateTcColorsFile(wincmdIniPath, false), restoredLightFile)) {
            const std::vector<std::wstring> restored = ReadProfileSection(restoredLightFile, L"Colors");
            const std::vector<std::wstring> merged = BuildRestoredColorsSection(restored, userFilters);
            // Left byte for byte as its backup had it when nothing is to add.
            if (merged != restored) ReplaceProfileSection(restoredLightFile, L"Colors", merged);
        }
    }

    // 4. The active theme. The records of moved colours stay: saved filter
    // sets may still bring a moved value back, and it must then be known as
    // the system's, not taken for the user's.
    EnsureUnicodeProfileFile(pluginIniPath);
    WriteProfileValue(pluginIniPath, L"Kolorix", L"ActiveTheme", L"");
    DeleteProfileKey(pluginIniPath, L"Kolorix", L"WindowTitleBase");

    // 5. The backups restored from have done their job: kept under numbered
    // names, so the next first change takes fresh ones and the next reset
    // returns to the state right before that change, edits made since this
    // reset included.
    if (haveBackup) RetireHostFileBackup(wincmdIniPath);
    for (const std::wstring& file : restoredFiles) RetireHostFileBackup(file);

    return haveBackup || !restoredFiles.empty() ? GreatResetResult::ColorsRestored : GreatResetResult::NoBackup;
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
