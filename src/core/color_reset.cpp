#include "core/color_reset.h"

#include <windows.h>
#include <cwctype>
#include <algorithm>
#include <map>
#include <set>
#include "core/base_colors.h"
#include "core/filter_sections.h"
#include "core/filter_records.h"
#include "core/saved_filters.h"
#include "core/filter_contrast.h"
#include "core/file_failures.h"
#include "core/host_colors.h"
#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "core/plugin_paths.h"
#include "core/plugin_settings.h"
#include "core/text_rules.h"
#include "core/theme_pool.h"

namespace {

// A filter key of a backup as the host reads it: blanks around it ignored,
// letter case too ("colorfilter3color" is filter 3's colour).
bool ParseTrimmedFilterKey(const std::wstring& rawKey, std::wstring& number, bool& isColor) {
    return ParseColorFilterKey(TrimWs(rawKey), number, isColor);
}

bool IsRedirectEntry(const std::wstring& entry) {
    return FoldCase(TrimWs(SplitProfileEntry(entry).key)) == L"REDIRECTSECTION";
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
        if (e.hasEquals && FoldCase(TrimWs(e.key)) == FoldCase(key)) {
            value = e.value;
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<std::wstring> CarryUserColorSettings(const std::vector<std::wstring>& restoredSection,
                                                 const std::vector<std::wstring>& userSettings) {
    for (const std::wstring& entry : restoredSection) {
        if (IsRedirectEntry(entry)) return restoredSection;
    }
    std::map<std::wstring, size_t> settingAt;  // upper-case key -> place in userSettings
    for (size_t i = 0; i < userSettings.size(); ++i)
        settingAt.emplace(FoldCase(TrimWs(SplitProfileEntry(userSettings[i]).key)), i);
    std::vector<std::wstring> out;
    out.reserve(restoredSection.size() + userSettings.size());
    std::set<size_t> placed;
    for (const std::wstring& entry : restoredSection) {
        const ProfileEntry e = SplitProfileEntry(entry);
        auto at = e.hasEquals ? settingAt.find(FoldCase(TrimWs(e.key))) : settingAt.end();
        // Only the first entry of a key is the one the host reads.
        if (at == settingAt.end() || !placed.insert(at->second).second) {
            out.push_back(entry);
            continue;
        }
        out.push_back(userSettings[at->second]);
    }
    for (size_t i = 0; i < userSettings.size(); ++i) {
        if (placed.count(i) == 0) out.push_back(userSettings[i]);
    }
    return out;
}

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
        if (!e.hasEquals || !ParseTrimmedFilterKey(e.key, n, isColor)) continue;
        (isColor ? colorAt : patternAt).emplace(n, i);
        used.insert(n);
    }
    // Filters are matched by masks and by their place among the filters of
    // those masks: the user's second "*.log" filter is the backup's second
    // "*.log" filter, never the first one again.
    std::map<std::wstring, std::vector<std::wstring>> numbersByPattern;
    for (const auto& [n, at] : patternAt) numbersByPattern[SplitProfileEntry(backupSection[at]).value].push_back(n);
    std::map<std::wstring, size_t> matchedOfPattern;
    std::set<std::wstring> appendedPatterns;

    std::vector<std::wstring> out = backupSection;
    std::map<size_t, std::wstring> insertAfter;  // a colour entry for a backup filter that had none
    std::vector<std::wstring> appended;
    for (const ForeignColorFilter& f : userFilters) {
        const size_t occurrence = matchedOfPattern[f.pattern]++;
        auto same = numbersByPattern.find(f.pattern);
        if (same != numbersByPattern.end() && occurrence < same->second.size()) {
            if (!f.hasColor) continue;
            const std::wstring& number = same->second[occurrence];
            auto color = colorAt.find(number);
            if (color == colorAt.end()) {
                insertAfter[patternAt[number]] = ColorFilterKey(number, true) + L"=" + f.color;
            } else if (TrimWs(SplitProfileEntry(out[color->second]).value) != f.color) {
                out[color->second] = TrimWs(SplitProfileEntry(out[color->second]).key) + L"=" + f.color;
            }
            continue;
        }
        // A further filter of masks the backup holds goes behind them all:
        // the host takes the first filter that matches, so under a lower
        // number it would take the place of the user's earlier one.
        std::wstring n = f.number;
        if (used.count(n) != 0 || same != numbersByPattern.end() || appendedPatterns.count(f.pattern) != 0)
            n = NextNumber(*used.rbegin());
        used.insert(n);
        appendedPatterns.insert(f.pattern);
        appended.push_back(ColorFilterKey(n, false) + L"=" + f.pattern);
        if (f.hasColor) appended.push_back(ColorFilterKey(n, true) + L"=" + f.color);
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

namespace {

// A section the reset will write: entries empty removes it.
struct SectionPlan {
    std::wstring file;
    std::wstring section;
    std::vector<std::wstring> entries;
};

// What a section read back must equal: the entries with "=" (the profile
// service drops the others when it writes).
std::vector<std::wstring> Comparable(const std::vector<std::wstring>& entries) {
    std::vector<std::wstring> out;
    for (const std::wstring& e : entries) {
        if (e.find(L'=') != std::wstring::npos) out.push_back(e);
    }
    return out;
}

void AddUnique(std::vector<std::wstring>& files, const std::wstring& file) {
    if (file.empty()) return;
    for (const std::wstring& f : files) {
        if (IsSameFilePath(f, file)) return;
    }
    files.push_back(file);
}

std::wstring OverrideFile(const std::wstring& pluginIniPath) {
    return ReadSettingText(pluginIniPath, Setting::ColorIniPathOverride);
}

// The host files a reset looks at: the configuration file, the files its
// colour sections name now, the user's colour file override, and every file
// recorded as backed up (a redirect changed since still gets its colours
// back).
std::vector<std::wstring> FilesToRestore(const std::wstring& wincmdIniPath, const std::wstring& overrideFile,
                                         bool& readOk) {
    std::vector<std::wstring> files;
    AddUnique(files, wincmdIniPath);
    AddUnique(files, LocateTcColorsFile(wincmdIniPath, false));
    readOk = !LastProfileReadFailed();
    AddUnique(files, LocateTcColorsFile(wincmdIniPath, true));
    readOk = readOk && !LastProfileReadFailed();
    AddUnique(files, overrideFile);
    for (const std::wstring& f : GetRecordedHostBackups()) AddUnique(files, f);
    return files;
}

const wchar_t* const kColorSections[] = {L"Colors", L"ColorsDark"};

bool IsColorSection(const std::wstring& name) {
    for (const wchar_t* section : kColorSections) {
        if (CompareStringOrdinal(name.c_str(), -1, section, -1, TRUE) == CSTR_EQUAL) return true;
    }
    return false;
}

// Whether every section of the file other than the colour sections holds
// what the backup holds: then nothing of the user's lives in the file
// beside the colours, and the backup's own bytes can come back whole (its
// encoding included). Read failures answer false and set the read flag.
bool OnlyColorsChanged(const std::wstring& file, const std::wstring& backup) {
    std::vector<std::wstring> names = ReadProfileSectionNames(file);
    if (LastProfileReadFailed()) return false;
    const std::vector<std::wstring> backupNames = ReadProfileSectionNames(backup);
    if (LastProfileReadFailed()) return false;
    names.insert(names.end(), backupNames.begin(), backupNames.end());
    for (const std::wstring& name : names) {
        if (IsColorSection(name)) continue;
        const std::vector<std::wstring> now = ReadProfileSection(file, name);
        if (LastProfileReadFailed()) return false;
        const std::vector<std::wstring> then = ReadProfileSection(backup, name);
        if (LastProfileReadFailed()) return false;
        if (Comparable(now) != Comparable(then)) return false;
    }
    return true;
}

std::string ReadWholeFile(const std::wstring& path, bool& ok) {
    ok = false;
    std::string bytes;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h, &size) && size.QuadPart < (LONGLONG{1} << 30)) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = bytes.empty() ||
             (ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) && got == bytes.size());
    }
    CloseHandle(h);
    return bytes;
}

// The backup's bytes over the file: written beside it and moved over it, so
// the file is never left half-written.
bool PutBackWholeFile(const std::wstring& file, const std::wstring& backup) {
    const std::wstring temp = file + L".hueport-tmp";
    if (!CopyFileW(backup.c_str(), temp.c_str(), FALSE)) return false;
    if (!MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD error = GetLastError();
        DeleteFileW(temp.c_str());
        SetLastError(error);
        return false;
    }
    FlushProfileCache(file);
    return true;
}

}  // namespace

bool g_lastGreatResetWroteFiles = false;

bool IsGreatResetNeeded(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath) {
    SetHostBackupRecordFile(pluginIniPath);
    FlushProfileCache(pluginIniPath);
    bool readOk = true;
    for (const std::wstring& file : FilesToRestore(wincmdIniPath, OverrideFile(pluginIniPath), readOk)) {
        bool exists = false;
        // A backup that cannot be looked up may well be there.
        if (!ProbeFileExists(file + kKolorixBackupSuffix, exists) || exists) return true;
    }
    // A configuration file that cannot be read may well name changed files.
    if (!readOk) return true;
    return !GetRecordedHostBackups().empty() || !ReadActiveTheme(pluginIniPath).empty();
}

GreatResetResult PerformGreatReset(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath) {
    g_lastGreatResetWroteFiles = false;
    // Nothing was ever changed (or a reset has already put it all back):
    // writing now would only create files and backups of nothing.
    if (!IsGreatResetNeeded(wincmdIniPath, pluginIniPath)) return GreatResetResult::NothingToRestore;
    // Every read below feeds a write: one the service could not make stops
    // the reset before anything is written.
    const auto checkRead = [&](const std::wstring& file) {
        if (LastProfileReadFailed()) NoteFileFailure(L"Datei nicht lesbar", file, GetLastError());
        return !LastProfileReadFailed();
    };
    const std::wstring activeTheme = ReadActiveTheme(pluginIniPath);
    if (!checkRead(pluginIniPath)) return GreatResetResult::Failed;
    const std::wstring overrideFile = OverrideFile(pluginIniPath);
    if (!checkRead(pluginIniPath)) return GreatResetResult::Failed;

    // 1. Read. The file that holds "Colors" now, and the user's own filters
    // in it, each with the user's own colour where the contrast repair moved
    // it. Nothing is moved here: a reset that migrated a section would
    // change, and back up, the very files it is restoring.
    FlushProfileCache(wincmdIniPath);
    const std::wstring lightNow = overrideFile.empty() ? LocateTcColorsFile(wincmdIniPath, false) : overrideFile;
    if (!checkRead(wincmdIniPath)) return GreatResetResult::Failed;
    FlushProfileCache(lightNow);
    // Whole section: thousands of user filters must all come through.
    const std::vector<std::wstring> lightSection = ReadProfileSection(lightNow, L"Colors");
    if (!checkRead(lightNow)) return GreatResetResult::Failed;
    const std::vector<MovedColor> moved = ReadMovedColors(pluginIniPath);
    if (!checkRead(pluginIniPath)) return GreatResetResult::Failed;
    const GeneratedFilterRecord generated = ReadGeneratedFilters(pluginIniPath);
    if (!checkRead(pluginIniPath)) return GreatResetResult::Failed;
    const std::vector<ForeignColorFilter> userFilters = CollectUserColorFilters(lightSection, moved, generated);

    // The reset leaves the active theme like a selection of another one
    // does: its saved filter set takes the host's state first, so filter
    // edits made in the host since it was applied come back with it. That
    // copy is the theme's own; failing it does not keep the user's colours
    // from coming back.
    const std::wstring activeIni = GetActiveIniPath(PluginDirOf(pluginIniPath), activeTheme);
    if (!activeTheme.empty() && !activeIni.empty() && KolorixFileExists(activeIni))
        SaveColorFilterCopy(lightSection, activeIni);

    // 2. Build every section as it must be: each colour section of each
    // changed file back as its backup holds it (a section the backup lacks
    // is removed), nothing else of those files.
    std::vector<SectionPlan> plans;
    std::vector<std::wstring> wholeFiles;     // colour files whose backup comes back byte for byte
    std::vector<std::wstring> restoredFiles;  // files whose backup is used
    std::vector<std::wstring> lostFiles;      // changed files whose backup is gone
    bool titleFromBackup = false;
    std::wstring backupTitle;
    bool backupHasTitle = false;
    bool filesKnown = true;
    const std::vector<std::wstring> files = FilesToRestore(wincmdIniPath, overrideFile, filesKnown);
    if (!filesKnown) {
        NoteFileFailure(L"Datei nicht lesbar", wincmdIniPath, GetLastError());
        return GreatResetResult::Failed;
    }
    for (const std::wstring& file : files) {
        const std::wstring backup = file + kKolorixBackupSuffix;
        bool backupExists = false;
        if (!ProbeFileExists(backup, backupExists)) {
            NoteFileFailure(L"Sicherung nicht pruefbar", backup, GetLastError());
            return GreatResetResult::Failed;
        }
        if (!backupExists) {
            if (HostFileBackupLost(file)) lostFiles.push_back(file);
            continue;
        }
        restoredFiles.push_back(file);
        FlushProfileCache(backup);
        FlushProfileCache(file);
        for (const wchar_t* section : kColorSections) {
            const std::vector<std::wstring> wanted = ReadProfileSection(backup, section);
            if (!checkRead(backup)) return GreatResetResult::Failed;
            plans.push_back({file, section, wanted});
        }
        if (!IsSameFilePath(file, wincmdIniPath)) {
            if (OnlyColorsChanged(file, backup)) wholeFiles.push_back(file);
            if (!checkRead(file)) return GreatResetResult::Failed;
        }
        if (IsSameFilePath(file, wincmdIniPath)) {
            titleFromBackup = true;
            backupHasTitle = FindEntryValue(ReadProfileSection(backup, L"Configuration"), L"TitleExtraText", backupTitle);
            if (!checkRead(backup)) return GreatResetResult::Failed;
        }
    }

    // Where the host reads a colour section after the reset: the file the
    // restored configuration file's section names, or that file itself (its
    // section as it is now where the configuration file is not restored).
    const auto readAfterReset = [&](const wchar_t* section, std::wstring& file) {
        std::vector<std::wstring> wincmdSection;
        bool planned = false;
        for (const SectionPlan& p : plans) {
            if (IsSameFilePath(p.file, wincmdIniPath) && p.section == section) {
                wincmdSection = p.entries;
                planned = true;
            }
        }
        if (!planned) {
            wincmdSection = ReadProfileSection(wincmdIniPath, section);
            if (!checkRead(wincmdIniPath)) return false;
        }
        std::wstring redirect;
        file = FindEntryValue(wincmdSection, L"RedirectSection", redirect) && !TrimIniInlineComment(redirect).empty()
                   ? ResolveRedirectTargetPath(wincmdIniPath, TrimIniInlineComment(redirect))
                   : wincmdIniPath;
        return true;
    };
    // The user's own filters go where the host reads "Colors" after the
    // reset: the override file, or where the configuration file sends it.
    std::wstring finalLight = overrideFile;
    if (finalLight.empty() && !readAfterReset(L"Colors", finalLight)) return GreatResetResult::Failed;
    // The settings the user changed beside the colours since the theme
    // stay, in both colour sections, wherever the host reads them after
    // the reset (new ones behind the backup's entries, before any filter
    // appended below).
    for (const wchar_t* section : kColorSections) {
        const bool light = section == kColorSections[0];
        std::vector<std::wstring> now = lightSection;
        std::wstring finalFile = finalLight;
        if (!light) {
            const std::wstring darkNow = LocateTcColorsFile(wincmdIniPath, true);
            if (!checkRead(wincmdIniPath)) return GreatResetResult::Failed;
            FlushProfileCache(darkNow);
            now = ReadProfileSection(darkNow, section);
            if (!checkRead(darkNow)) return GreatResetResult::Failed;
            if (!readAfterReset(section, finalFile)) return GreatResetResult::Failed;
        }
        const std::vector<std::wstring> settings = CollectUserColorSettings(now, moved);
        if (settings.empty()) continue;
        for (SectionPlan& p : plans) {
            if (p.section == section && IsSameFilePath(p.file, finalFile))
                p.entries = CarryUserColorSettings(p.entries, settings);
        }
    }
    if (!userFilters.empty()) {
        bool merged = false;
        for (SectionPlan& p : plans) {
            if (p.section == L"Colors" && IsSameFilePath(p.file, finalLight)) {
                p.entries = BuildRestoredColorsSection(p.entries, userFilters);
                merged = true;
            }
        }
        if (!merged && !IsSameFilePath(finalLight, lightNow)) {
            FlushProfileCache(finalLight);
            const std::vector<std::wstring> now = ReadProfileSection(finalLight, L"Colors");
            if (!checkRead(finalLight)) return GreatResetResult::Failed;
            plans.push_back({finalLight, L"Colors", BuildRestoredColorsSection(now, userFilters)});
        }
    }
    // A colour file with nothing of the user's beside the colours, and no
    // user filters to take in, gets its backup's bytes back whole.
    std::vector<std::wstring> copies;
    for (const std::wstring& file : wholeFiles) {
        bool same = true;
        for (const SectionPlan& p : plans) {
            if (!IsSameFilePath(p.file, file)) continue;
            if (Comparable(p.entries) != Comparable(ReadProfileSection(file + kKolorixBackupSuffix, p.section)))
                same = false;
        }
        if (!same) continue;
        bool okNow = false, okBackup = false;
        const std::string now = ReadWholeFile(file, okNow);
        const std::string then = ReadWholeFile(file + kKolorixBackupSuffix, okBackup);
        if (!okBackup) {
            NoteFileFailure(L"Datei nicht lesbar", file + kKolorixBackupSuffix, GetLastError());
            return GreatResetResult::Failed;
        }
        if (!okNow || now != then) copies.push_back(file);
        plans.erase(std::remove_if(plans.begin(), plans.end(),
                                   [&](const SectionPlan& p) { return IsSameFilePath(p.file, file); }),
                    plans.end());
    }
    // Sections that already hold what they must are not written again.
    std::vector<SectionPlan> writes;
    for (const SectionPlan& p : plans) {
        FlushProfileCache(p.file);
        const std::vector<std::wstring> now = ReadProfileSection(p.file, p.section);
        if (!checkRead(p.file)) return GreatResetResult::Failed;
        if (Comparable(now) != Comparable(p.entries)) writes.push_back(p);
    }

    // The title: the user's own text back from the backup; without a backup
    // only the text this system wrote ("$" + the theme) is taken away, never
    // a text of the user's.
    enum class TitleStep { Keep, Write, Remove } titleStep = TitleStep::Keep;
    FlushProfileCache(wincmdIniPath);
    std::wstring titleNow;
    const bool hasTitleNow =
        FindEntryValue(ReadProfileSection(wincmdIniPath, L"Configuration"), L"TitleExtraText", titleNow);
    if (!checkRead(wincmdIniPath)) return GreatResetResult::Failed;
    if (titleFromBackup) {
        if (backupHasTitle && (!hasTitleNow || titleNow != backupTitle)) titleStep = TitleStep::Write;
        if (!backupHasTitle && hasTitleNow) titleStep = TitleStep::Remove;
    } else if (!activeTheme.empty() && hasTitleNow && TrimWs(titleNow) == TitleTextForTheme(activeTheme)) {
        titleStep = TitleStep::Remove;
    }

    // 3. Write, each write checked; the first failure stops the reset.
    for (const std::wstring& file : copies) {
        if (!PutBackWholeFile(file, file + kKolorixBackupSuffix)) {
            NoteFileFailure(L"Farbdatei nicht aus ihrer Sicherung zurueckgeholt", file, GetLastError());
            return GreatResetResult::Failed;
        }
        g_lastGreatResetWroteFiles = true;
    }
    for (const SectionPlan& p : writes) {
        const bool ok = p.entries.empty() ? DeleteProfileSection(p.file, p.section)
                                          : ReplaceProfileSection(p.file, p.section, p.entries);
        if (!ok) {
            NoteFileFailure(L"Abschnitt [" + p.section + L"] nicht zurueckgeschrieben", p.file, GetLastError());
            return GreatResetResult::Failed;
        }
        g_lastGreatResetWroteFiles = true;
    }
    if (titleStep != TitleStep::Keep) {
        const bool ok = titleStep == TitleStep::Write
                            ? WriteProfileValue(wincmdIniPath, L"Configuration", L"TitleExtraText", backupTitle)
                            : DeleteProfileKey(wincmdIniPath, L"Configuration", L"TitleExtraText");
        if (!ok) {
            NoteFileFailure(L"Titel (TitleExtraText) nicht zurueckgesetzt", wincmdIniPath, GetLastError());
            return GreatResetResult::Failed;
        }
        g_lastGreatResetWroteFiles = true;
    }

    // 4. Read back: only what the files now hold counts as restored.
    for (const std::wstring& file : copies) {
        bool okNow = false, okBackup = false;
        const std::string now = ReadWholeFile(file, okNow);
        const std::string then = ReadWholeFile(file + kKolorixBackupSuffix, okBackup);
        if (!okNow || !okBackup || now != then) {
            NoteFileFailure(L"Farbdatei nach dem Zurueckholen nicht gleich ihrer Sicherung", file, GetLastError());
            return GreatResetResult::Failed;
        }
    }
    for (const SectionPlan& p : writes) {
        FlushProfileCache(p.file);
        const std::vector<std::wstring> now = ReadProfileSection(p.file, p.section);
        if (!checkRead(p.file)) return GreatResetResult::Failed;
        if (Comparable(now) != Comparable(p.entries)) {
            NoteFileFailure(L"Abschnitt [" + p.section + L"] nach dem Zurueckschreiben nicht wie gesichert", p.file, 0);
            return GreatResetResult::Failed;
        }
    }
    if (titleStep != TitleStep::Keep) {
        FlushProfileCache(wincmdIniPath);
        std::wstring title;
        const bool has = FindEntryValue(ReadProfileSection(wincmdIniPath, L"Configuration"), L"TitleExtraText", title);
        if (!checkRead(wincmdIniPath)) return GreatResetResult::Failed;
        if (titleStep == TitleStep::Write ? (!has || title != backupTitle) : has) {
            NoteFileFailure(L"Titel (TitleExtraText) nach dem Zuruecksetzen nicht wie erwartet", wincmdIniPath, 0);
            return GreatResetResult::Failed;
        }
    }

    // 5. Commit. The active theme first: while it is still recorded, the
    // backups stay and a repeated reset does the same again. The records of
    // moved colours stay: saved filter sets may still bring a moved value
    // back, and it must then be known as the system's, not taken for the
    // user's.
    // Once the colour section that held the generated filters is back from
    // its backup, no section holds any: the record goes before the active
    // theme, so a record that outlived them (and would take the user's
    // filters of those masks for the system's) is never read. Without that
    // backup they are still there, and so is the record.
    bool lightRestored = false;
    for (const std::wstring& file : restoredFiles) lightRestored = lightRestored || IsSameFilePath(file, lightNow);
    if (lightRestored && !DeleteProfileSection(pluginIniPath, L"GeneratedFilters")) {
        NoteFileFailure(L"Liste erzeugter Farbfilter ([GeneratedFilters]) nicht geleert", pluginIniPath,
                        GetLastError());
        return GreatResetResult::Failed;
    }
    EnsureUnicodeProfileFile(pluginIniPath);
    if (!WriteProfileValue(pluginIniPath, L"Kolorix", L"ActiveTheme", L"") ||
        !DeleteProfileKey(pluginIniPath, L"Kolorix", L"WindowTitleBase")) {
        NoteFileFailure(L"ActiveTheme nicht geleert", pluginIniPath, GetLastError());
        return GreatResetResult::Failed;
    }
    // The backups restored from have done their job: kept under numbered
    // names, so the next first change takes fresh ones and the next reset
    // returns to the state right before that change, edits made since this
    // reset included. One that cannot be renamed still holds the state just
    // restored, and the next first change keeps using it.
    std::vector<std::wstring> forget = lostFiles;
    for (const std::wstring& file : restoredFiles) {
        if (RetireHostFileBackup(file)) {
            forget.push_back(file);
        } else {
            NoteFileFailure(L"Sicherung nach dem Reset nicht umbenannt (bleibt gueltig)", file + kKolorixBackupSuffix,
                            GetLastError());
        }
    }
    // A backup kept under its name or a record left behind is said in the
    // log (noted); the colours are back all the same.
    ForgetRecordedHostBackups(forget);
    return restoredFiles.empty() ? GreatResetResult::NoBackup : GreatResetResult::ColorsRestored;
}

void ResetTheme(const std::wstring& pluginDir, const std::wstring& displayName) {
    const std::wstring activeIni = GetActiveIniPath(pluginDir, displayName);
    if (activeIni.empty()) return;  // not a name that can stand as a file
    EnsureActiveIniExists(pluginDir, displayName);
    for (const Setting step : {Setting::FontBrightness, Setting::BackgroundBrightness})
        WriteProfileValue(activeIni, kThemeSettingsSection, SettingRowOf(step).key, L"0");
}

void ApplyPendingResetIfRequested(const std::wstring& pluginIniPath, const std::wstring& pluginDir,
                                  const PluginSettings& state) {
    if (!state.resetRequested) return;
    if (!state.activeTheme.empty()) ResetTheme(pluginDir, state.activeTheme);
    WriteProfileValue(pluginIniPath, kPluginIniSection, SettingRowOf(Setting::ResetTheme).key, L"0");
}
