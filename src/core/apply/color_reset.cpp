#include "core/apply/color_reset.h"

#include <windows.h>
#include <cwctype>
#include <algorithm>
#include <map>
#include <set>
#include "core/apply/record_fallback.h"
#include "core/filters/base_colors.h"
#include "core/filters/filter_sections.h"
#include "core/filters/filter_records.h"
#include "core/filters/saved_filters.h"
#include "core/filters/filter_contrast.h"
#include "core/text/file_failures.h"
#include "core/text/file_io.h"
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"
#include "core/plugin/plugin_settings.h"
#include "core/plugin/theme_pairs.h"
#include "core/text/text_rules.h"
#include "core/plugin/theme_pool.h"

namespace {

// A filter key of a backup as the host reads it: blanks around it ignored,
// letter case too ("colorfilter3color" is filter 3's colour).
bool ParseTrimmedFilterKey(const std::wstring& rawKey, std::wstring& number, bool& isColor) {
    return ParseColorFilterKey(TrimWs(rawKey), number, isColor);
}

bool IsRedirectEntry(const std::wstring& entry) {
    return SameProfileKey(SplitProfileEntry(entry).key, L"RedirectSection");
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
        if (e.hasEquals && SameProfileKey(e.key, key)) {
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
    std::map<std::wstring, size_t> settingAt;  // ProfileKeyId -> place in userSettings
    for (size_t i = 0; i < userSettings.size(); ++i)
        settingAt.emplace(ProfileKeyId(SplitProfileEntry(userSettings[i]).key), i);
    std::vector<std::wstring> out;
    out.reserve(restoredSection.size() + userSettings.size());
    std::set<size_t> placed;
    for (const std::wstring& entry : restoredSection) {
        const ProfileEntry e = SplitProfileEntry(entry);
        auto at = e.hasEquals ? settingAt.find(ProfileKeyId(e.key)) : settingAt.end();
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

std::vector<std::wstring> RestoreColorsWithUserFilters(const std::vector<std::wstring>& backupSection,
                                                       const std::vector<ForeignColorFilter>& userFilters) {
    for (const std::wstring& entry : backupSection) {
        if (IsRedirectEntry(entry)) return backupSection;
    }
    std::vector<std::wstring> out;
    out.reserve(backupSection.size() + 2 * userFilters.size());
    for (const std::wstring& entry : backupSection) {
        const ProfileEntry e = SplitProfileEntry(entry);
        std::wstring n;
        bool isColor = false;
        if (e.hasEquals && ParseTrimmedFilterKey(e.key, n, isColor)) continue;
        out.push_back(entry);
    }
    // Under the numbers they have now: their order is the user's order
    // (the host takes the first filter that matches), and a theme's saved
    // filter set, laid over the section by key, finds each filter under the
    // number it was saved with.
    for (const ForeignColorFilter& f : userFilters) {
        out.push_back(ColorFilterKey(f.number, false) + L"=" + f.pattern);
        if (f.hasColor) out.push_back(ColorFilterKey(f.number, true) + L"=" + f.color);
    }
    return out;
}

namespace {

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

// The host files a reset looks at: the configuration file, the files its
// colour sections name now, the user's colour file override, and every file
// recorded as backed up (a redirect changed since still gets its colours
// back).
std::vector<std::wstring> FilesToRestore(const std::wstring& wincmdIniPath, const std::wstring& overrideFile,
                                         bool& readOk) {
    std::vector<std::wstring> files;
    AddUnique(files, wincmdIniPath);
    bool failed[2] = {};
    AddUnique(files, LocateTcColorsFile(wincmdIniPath, false, &failed[0]));
    AddUnique(files, LocateTcColorsFile(wincmdIniPath, true, &failed[1]));
    readOk = !failed[0] && !failed[1];
    AddUnique(files, overrideFile);
    for (const std::wstring& f : GetRecordedHostBackups()) AddUnique(files, f);
    return files;
}

bool IsColorSection(const std::wstring& name) {
    for (const wchar_t* section : kResetColorSections) {
        if (SameTextIgnoringCase(name, section)) return true;
    }
    return false;
}

// Whether every section of the file other than the colour sections holds
// what the backup holds: then nothing of the user's lives in the file
// beside the colours, and the backup's own bytes can come back whole (its
// encoding included). Read failures answer false and set unreadable.
bool OnlyColorsChanged(const std::wstring& file, const std::wstring& backup, bool& unreadable) {
    std::vector<std::wstring> names = ReadProfileSectionNames(file, &unreadable);
    if (unreadable) return false;
    const std::vector<std::wstring> backupNames = ReadProfileSectionNames(backup, &unreadable);
    if (unreadable) return false;
    names.insert(names.end(), backupNames.begin(), backupNames.end());
    for (const std::wstring& name : names) {
        if (IsColorSection(name)) continue;
        const std::vector<std::wstring> now = ReadProfileSection(file, name, &unreadable);
        if (unreadable) return false;
        const std::vector<std::wstring> then = ReadProfileSection(backup, name, &unreadable);
        if (unreadable) return false;
        if (Comparable(now) != Comparable(then)) return false;
    }
    return true;
}

// The backup's bytes over the file: written beside it and moved over it, so
// the file is never left half-written.
bool PutBackWholeFile(const std::wstring& file, const std::wstring& backup) {
    const WholeFile saved = ReadWholeFile(backup);
    const FileWriteResult written = saved.ok ? ReplaceWholeFile(file, saved.bytes) : FileWriteResult();
    if (!saved.ok || !written.ok()) {
        SetLastError(saved.ok ? written.error : saved.error);
        return false;
    }
    FlushProfileCache(file);
    return true;
}

// The title text of a [Configuration] section; false when it has none.
bool FindTitle(const std::vector<std::wstring>& configuration, std::wstring& title) {
    return FindEntryValue(configuration, L"TitleExtraText", title);
}

// Every read below feeds a write: one the service could not make
// (unreadable) stops the reset before anything is written (noted).
bool ReadOk(const std::wstring& file, bool unreadable) {
    if (unreadable) NoteFileFailure(L"Datei nicht lesbar", file, GetLastError());
    return !unreadable;
}

// One host file: its backup's colour sections and its own, and whether its
// backup's bytes may come back whole. False on a failed read (noted).
bool ReadResetFile(const std::wstring& file, const std::wstring& wincmdIniPath, ResetReadings& r) {
    bool bad = false;  // set by each read below, looked at right after it
    ResetFileReading f;
    f.path = file;
    const std::wstring backup = file + kKolorixBackupSuffix;
    if (!ProbeFileExists(backup, f.hasBackup)) {
        NoteFileFailure(L"Sicherung nicht pruefbar", backup, GetLastError());
        return false;
    }
    if (!f.hasBackup) {
        f.backupLost = HostFileBackupLost(file);
        r.files.push_back(f);
        return true;
    }
    FlushProfileCache(backup);
    FlushProfileCache(file);
    for (int s = 0; s < 2; ++s) {
        f.backupSections[s] = ReadProfileSection(backup, kResetColorSections[s], &bad);
        if (!ReadOk(backup, bad)) return false;
        f.nowSections[s] = ReadProfileSection(file, kResetColorSections[s], &bad);
        if (!ReadOk(file, bad)) return false;
    }
    if (IsSameFilePath(file, wincmdIniPath)) {
        r.backupHasTitle = FindTitle(ReadProfileSection(backup, L"Configuration", &bad), r.backupTitle);
        if (!ReadOk(backup, bad)) return false;
    } else {
        f.onlyColorsChanged = OnlyColorsChanged(file, backup, bad);
        if (!ReadOk(file, bad)) return false;
        if (f.onlyColorsChanged) {
            const WholeFile now = ReadWholeFile(file);
            const WholeFile then = ReadWholeFile(backup);
            f.backupBytesReadable = then.ok;
            f.backupBytesError = then.error;
            f.sameBytes = now.ok && then.ok && now.bytes == then.bytes;
        }
    }
    r.files.push_back(f);
    return true;
}

// Where the host reads a colour section after the reset: the file the
// configuration file's section names as the reset leaves it (its backup's,
// or the section as it is now where no backup restores it), or that file
// itself.
std::wstring ReadAfterReset(const std::vector<std::wstring>& configurationSection, const std::wstring& wincmdIniPath) {
    std::wstring redirect;
    if (FindEntryValue(configurationSection, L"RedirectSection", redirect) && !TrimIniInlineComment(redirect).empty())
        return ResolveRedirectTargetPath(wincmdIniPath, TrimIniInlineComment(redirect));
    return wincmdIniPath;
}

const ResetFileReading* FindReading(const ResetReadings& r, const std::wstring& file) {
    for (const ResetFileReading& f : r.files) {
        if (IsSameFilePath(f.path, file)) return &f;
    }
    return nullptr;
}

// Reads everything the plan decides from; nothing is written. Nothing is
// moved either: a reset that migrated a section would change, and back up,
// the very files it is restoring. False on the first failed read (noted).
bool ReadForReset(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath,
                  const PluginSettings& settings, ResetReadings& r) {
    bool bad = false;  // set by each read below, looked at right after it
    r.configurationFile = wincmdIniPath;
    r.activeTheme = settings.activeTheme;
    const std::wstring& overrideFile = settings.colorIniPathOverride;
    FlushProfileCache(wincmdIniPath);
    r.lightNow = overrideFile.empty() ? LocateTcColorsFile(wincmdIniPath, false, &bad) : overrideFile;
    if (!ReadOk(wincmdIniPath, bad)) return false;
    FlushProfileCache(r.lightNow);
    // Whole section: thousands of user filters must all come through.
    r.lightSection = ReadProfileSection(r.lightNow, L"Colors", &bad);
    if (!ReadOk(r.lightNow, bad)) return false;
    r.moved = ReadMovedColors(pluginIniPath, &bad);
    if (!ReadOk(pluginIniPath, bad)) return false;
    const bool hostDark = HostShowsDarkColors(wincmdIniPath, &bad);
    if (!ReadOk(wincmdIniPath, bad)) return false;
    r.generated = ReadGeneratedFiltersOrProve(PluginDirOf(pluginIniPath), wincmdIniPath, r.lightNow, r.lightSection,
                                              hostDark, ReadMinimumContrast(pluginIniPath), &bad);
    if (!ReadOk(pluginIniPath, bad)) return false;

    bool filesKnown = true;
    const std::vector<std::wstring> files = FilesToRestore(wincmdIniPath, overrideFile, filesKnown);
    if (!filesKnown) {
        NoteFileFailure(L"Datei nicht lesbar", wincmdIniPath, GetLastError());
        return false;
    }
    for (const std::wstring& file : files) {
        if (!ReadResetFile(file, wincmdIniPath, r)) return false;
    }

    const ResetFileReading* configuration = FindReading(r, wincmdIniPath);
    for (int s = 0; s < 2; ++s) {
        // The override names the light colour file whatever the
        // configuration file says.
        if (s == 0 && !overrideFile.empty()) {
            r.readAfter[0] = overrideFile;
            continue;
        }
        std::vector<std::wstring> section;
        if (configuration && configuration->hasBackup) {
            section = configuration->backupSections[s];
        } else {
            section = ReadProfileSection(wincmdIniPath, kResetColorSections[s], &bad);
            if (!ReadOk(wincmdIniPath, bad)) return false;
        }
        r.readAfter[s] = ReadAfterReset(section, wincmdIniPath);
    }

    const std::wstring darkNow = LocateTcColorsFile(wincmdIniPath, true, &bad);
    if (!ReadOk(wincmdIniPath, bad)) return false;
    FlushProfileCache(darkNow);
    r.darkSection = ReadProfileSection(darkNow, L"ColorsDark", &bad);
    if (!ReadOk(darkNow, bad)) return false;

    // The user's filters go into a file no backup restores only where that
    // is not the file they are in now.
    const ResetFileReading* lightAfter = FindReading(r, r.readAfter[0]);
    if ((!lightAfter || !lightAfter->hasBackup) && !IsSameFilePath(r.readAfter[0], r.lightNow) &&
        !CollectUserColorFilters(r.lightSection, r.moved, r.generated).empty()) {
        FlushProfileCache(r.readAfter[0]);
        r.readAfterLightNow = ReadProfileSection(r.readAfter[0], L"Colors", &bad);
        if (!ReadOk(r.readAfter[0], bad)) return false;
    }

    FlushProfileCache(wincmdIniPath);
    r.hasTitleNow = FindTitle(ReadProfileSection(wincmdIniPath, L"Configuration", &bad), r.titleNow);
    return ReadOk(wincmdIniPath, bad);
}

// The reset leaves the active theme like a selection of another one does:
// its saved filter set takes the host's state first, so filter edits made
// in the host since it was applied come back with it. That copy is the
// theme's own; failing it does not keep the user's colours from coming back.
void LeaveActiveTheme(const std::wstring& pluginIniPath, const ResetReadings& r) {
    if (r.activeTheme.empty()) return;
    const std::wstring activeIni = GetActiveIniPath(PluginDirOf(pluginIniPath), r.activeTheme);
    if (!activeIni.empty() && IsExistingFile(activeIni)) SaveColorFilterCopy(r.lightSection, activeIni);
}

bool FilesOfResetWritable(const ResetPlan& plan, const std::wstring& wincmdIniPath,
                          const std::wstring& pluginIniPath, const ResetReadings& r) {
    std::vector<std::wstring> files = plan.copies;
    for (const ResetSectionWrite& w : plan.writes) files.push_back(w.file);
    if (plan.title != ResetTitleStep::Keep) files.push_back(wincmdIniPath);
    files.push_back(pluginIniPath);
    if (!r.activeTheme.empty()) {
        const std::wstring activeIni = GetActiveIniPath(PluginDirOf(pluginIniPath), r.activeTheme);
        if (!activeIni.empty()) files.push_back(activeIni);
    }
    for (const std::wstring& file : files) {
        DWORD error = 0;
        if (!ProbeFileWritable(file, error)) {
            NoteFileFailure(L"Datei nicht schreibbar - nichts zurueckgesetzt", file, error);
            return false;
        }
    }
    return true;
}

// A section holding a mask or a title outside the ANSI code page is written
// only into a file that keeps it: a file without a byte-order mark becomes
// UTF-16 first, as the migration does (values unchanged). Written anyway,
// "*.φωτό" would come back as "*.f?t?", a mask that matches other files, and
// the user's only intact copy would be in the theme's saved set. Done after
// every file was found writable and before the first write; a file that
// cannot be converted stops the reset with nothing restored.
bool ResetFilesHoldTheirText(const ResetPlan& plan, const std::wstring& wincmdIniPath) {
    std::vector<ResetSectionWrite> texts = plan.writes;
    if (plan.title == ResetTitleStep::Write) texts.push_back({wincmdIniPath, L"Configuration", {plan.titleText}});
    for (const ResetSectionWrite& w : texts) {
        if (w.entries.empty()) continue;
        if (!PrepareProfileFileFor(w.file, w.entries)) {
            NoteFileFailure(L"Datei kann die Masken nicht aufnehmen (nicht nach Unicode umgestellt) - nichts "
                            L"zurueckgesetzt",
                            w.file, GetLastError());
            return false;
        }
    }
    return true;
}

// Each write checked; the first failure stops (noted). wrote tells whether
// any host file was changed.
bool WriteResetPlan(const ResetPlan& plan, const std::wstring& wincmdIniPath, bool& wrote) {
    for (const std::wstring& file : plan.copies) {
        if (!PutBackWholeFile(file, file + kKolorixBackupSuffix)) {
            NoteFileFailure(L"Farbdatei nicht aus ihrer Sicherung zurueckgeholt", file, GetLastError());
            return false;
        }
        wrote = true;
    }
    for (const ResetSectionWrite& w : plan.writes) {
        const bool ok = w.entries.empty() ? DeleteProfileSection(w.file, w.section)
                                          : ReplaceProfileSection(w.file, w.section, w.entries);
        if (!ok) {
            NoteFileFailure(L"Abschnitt [" + w.section + L"] nicht zurueckgeschrieben", w.file, GetLastError());
            return false;
        }
        wrote = true;
    }
    if (plan.title != ResetTitleStep::Keep) {
        const bool ok = plan.title == ResetTitleStep::Write
                            ? WriteProfileValue(wincmdIniPath, L"Configuration", L"TitleExtraText", plan.titleText)
                            : DeleteProfileKey(wincmdIniPath, L"Configuration", L"TitleExtraText");
        if (!ok) {
            NoteFileFailure(L"Titel (TitleExtraText) nicht zurueckgesetzt", wincmdIniPath, GetLastError());
            return false;
        }
        wrote = true;
    }
    return true;
}

// Only what the files now hold counts as restored.
bool ReadBackResetPlan(const ResetPlan& plan, const std::wstring& wincmdIniPath) {
    bool bad = false;  // set by each read below, looked at right after it
    for (const std::wstring& file : plan.copies) {
        const WholeFile now = ReadWholeFile(file);
        const WholeFile then = ReadWholeFile(file + kKolorixBackupSuffix);
        if (!now.ok || !then.ok || now.bytes != then.bytes) {
            NoteFileFailure(L"Farbdatei nach dem Zurueckholen nicht gleich ihrer Sicherung", file,
                            !now.ok ? now.error : then.error);
            return false;
        }
    }
    for (const ResetSectionWrite& w : plan.writes) {
        FlushProfileCache(w.file);
        const std::vector<std::wstring> now = ReadProfileSection(w.file, w.section, &bad);
        if (!ReadOk(w.file, bad)) return false;
        if (Comparable(now) != Comparable(w.entries)) {
            NoteFileFailure(L"Abschnitt [" + w.section + L"] nach dem Zurueckschreiben nicht wie gesichert", w.file, 0);
            return false;
        }
    }
    if (plan.title != ResetTitleStep::Keep) {
        FlushProfileCache(wincmdIniPath);
        std::wstring title;
        const bool has = FindTitle(ReadProfileSection(wincmdIniPath, L"Configuration", &bad), title);
        if (!ReadOk(wincmdIniPath, bad)) return false;
        if (plan.title == ResetTitleStep::Write ? (!has || title != plan.titleText) : has) {
            NoteFileFailure(L"Titel (TitleExtraText) nach dem Zuruecksetzen nicht wie erwartet", wincmdIniPath, 0);
            return false;
        }
    }
    return true;
}

// The commit. The active theme first: while it is still recorded, the
// backups stay and a repeated reset does the same again. The records of
// moved colours stay: saved filter sets may still bring a moved value back,
// and it must then be known as the system's, not taken for the user's.
GreatResetResult RetireAfterReset(const ResetPlan& plan, const std::wstring& pluginIniPath) {
    // Once the colour section that held the generated filters is back from
    // its backup, no section holds any: the record goes before the active
    // theme, so a record that outlived them (and would take the user's
    // filters of those masks for the system's) is never read. Without that
    // backup they are still there, and so is the record.
    if (plan.clearGeneratedRecord && !DeleteProfileSection(pluginIniPath, L"GeneratedFilters")) {
        NoteFileFailure(L"Liste erzeugter Farbfilter ([GeneratedFilters]) nicht geleert", pluginIniPath,
                        GetLastError());
        return GreatResetResult::Failed;
    }
    // The same section holds every colour the repair moved given back as the
    // user's own: the records of those moves describe an application that is
    // undone. Kept, they would take a colour the user picks later that
    // happens to equal a moved one for the repair's, and give back the old.
    if (plan.clearGeneratedRecord && !DeleteProfileSection(pluginIniPath, L"MovedColors")) {
        NoteFileFailure(L"Liste verschobener Farben ([MovedColors]) nicht geleert", pluginIniPath, GetLastError());
        return GreatResetResult::Failed;
    }
    EnsureUnicodeProfileFile(pluginIniPath);
    if (!WriteProfileValue(pluginIniPath, kPluginIniSection, SettingRowOf(Setting::ActiveTheme).key, L"") ||
        !DeleteProfileKey(pluginIniPath, kPluginIniSection, SettingRowOf(Setting::WindowTitleBase).key)) {
        NoteFileFailure(L"ActiveTheme nicht geleert", pluginIniPath, GetLastError());
        return GreatResetResult::Failed;
    }
    // The backups restored from have done their job: kept under numbered
    // names, so the next first change takes fresh ones and the next reset
    // returns to the state right before that change, edits made since this
    // reset included. One that cannot be renamed still holds the state just
    // restored, and the next first change keeps using it.
    std::vector<std::wstring> forget = plan.lostFiles;
    for (const std::wstring& file : plan.restoredFiles) {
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
    return plan.restoredFiles.empty() ? GreatResetResult::NoBackup : GreatResetResult::ColorsRestored;
}

// A section as the plan builds it, with what the file holds there now.
struct PlannedSection {
    std::wstring file;
    int section = 0;
    std::vector<std::wstring> entries;
    std::vector<std::wstring> now;
};

}  // namespace

ResetPlan PlanGreatReset(const ResetReadings& r) {
    ResetPlan plan;
    std::vector<PlannedSection> sections;
    std::vector<const ResetFileReading*> wholeFiles;  // colour files whose backup may come back byte for byte
    bool configurationRestored = false;
    for (const ResetFileReading& f : r.files) {
        if (!f.hasBackup) {
            if (f.backupLost) plan.lostFiles.push_back(f.path);
            continue;
        }
        plan.restoredFiles.push_back(f.path);
        for (int s = 0; s < 2; ++s) sections.push_back({f.path, s, f.backupSections[s], f.nowSections[s]});
        if (IsSameFilePath(f.path, r.configurationFile)) {
            configurationRestored = true;
        } else if (f.onlyColorsChanged) {
            wholeFiles.push_back(&f);
        }
    }

    // The settings the user changed beside the colours since the theme stay,
    // in both colour sections, wherever the host reads them after the reset
    // (new ones behind the backup's entries, before any filter appended
    // below).
    for (int s = 0; s < 2; ++s) {
        const std::vector<std::wstring> settings = CollectUserColorSettings(s == 0 ? r.lightSection : r.darkSection, r.moved);
        if (settings.empty()) continue;
        for (PlannedSection& p : sections) {
            if (p.section == s && IsSameFilePath(p.file, r.readAfter[s]))
                p.entries = CarryUserColorSettings(p.entries, settings);
        }
    }
    // The user's own filters, as they are now, go where the host reads
    // "Colors" after the reset: in place of the backup's filters where a
    // backup restores that section, laid over the filters of a file no
    // backup restores (those are the user's too). Where nothing tells which
    // filters the system wrote but their masks, a filter of the user's with
    // such masks would pass for the system's: the backup's filters then come
    // back, with the user's laid over them.
    const std::vector<ForeignColorFilter> userFilters = CollectUserColorFilters(r.lightSection, r.moved, r.generated);
    bool merged = false;
    for (PlannedSection& p : sections) {
        if (p.section == 0 && IsSameFilePath(p.file, r.readAfter[0])) {
            p.entries = r.generated.known ? RestoreColorsWithUserFilters(p.entries, userFilters)
                                          : BuildRestoredColorsSection(p.entries, userFilters);
            merged = true;
        }
    }
    if (!userFilters.empty() && !merged && !IsSameFilePath(r.readAfter[0], r.lightNow))
        sections.push_back({r.readAfter[0], 0, BuildRestoredColorsSection(r.readAfterLightNow, userFilters),
                            r.readAfterLightNow});
    // A colour file with nothing of the user's beside the colours, and no
    // user filters or settings to take in, gets its backup's bytes back whole.
    for (const ResetFileReading* f : wholeFiles) {
        bool same = true;
        for (const PlannedSection& p : sections) {
            if (IsSameFilePath(p.file, f->path) && Comparable(p.entries) != Comparable(f->backupSections[p.section]))
                same = false;
        }
        if (!same) continue;
        if (!f->backupBytesReadable) {
            plan.unreadableBackup = f->path + kKolorixBackupSuffix;
            plan.unreadableError = f->backupBytesError;
            return plan;
        }
        if (!f->sameBytes) plan.copies.push_back(f->path);
        sections.erase(std::remove_if(sections.begin(), sections.end(),
                                      [&](const PlannedSection& p) { return IsSameFilePath(p.file, f->path); }),
                       sections.end());
    }
    for (const PlannedSection& p : sections) {
        if (Comparable(p.now) != Comparable(p.entries))
            plan.writes.push_back({p.file, kResetColorSections[p.section], p.entries});
    }

    // The title: the user's own text back from the backup; without a backup
    // only the text this system wrote ("$" + the theme) is taken away, never
    // a text of the user's.
    if (configurationRestored) {
        if (r.backupHasTitle && (!r.hasTitleNow || r.titleNow != r.backupTitle)) plan.title = ResetTitleStep::Write;
        if (!r.backupHasTitle && r.hasTitleNow) plan.title = ResetTitleStep::Remove;
    } else if (!r.activeTheme.empty() && r.hasTitleNow && TrimWs(r.titleNow) == TitleTextForTheme(r.activeTheme)) {
        plan.title = ResetTitleStep::Remove;
    }
    plan.titleText = r.backupTitle;

    for (const std::wstring& file : plan.restoredFiles)
        plan.clearGeneratedRecord = plan.clearGeneratedRecord || IsSameFilePath(file, r.lightNow);
    return plan;
}

bool IsGreatResetNeeded(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath) {
    SetHostBackupRecordFile(pluginIniPath);
    FlushProfileCache(pluginIniPath);
    bool readOk = true;
    const std::wstring overrideFile = ReadSettingText(pluginIniPath, Setting::ColorIniPathOverride);
    for (const std::wstring& file : FilesToRestore(wincmdIniPath, overrideFile, readOk)) {
        bool exists = false;
        // A backup that cannot be looked up may well be there.
        if (!ProbeFileExists(file + kKolorixBackupSuffix, exists) || exists) return true;
    }
    // A configuration file that cannot be read may well name changed files.
    if (!readOk) return true;
    return !GetRecordedHostBackups().empty() || !ReadActiveTheme(pluginIniPath).empty();
}

GreatResetResult PerformGreatReset(const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath,
                                   bool* wroteFiles) {
    if (wroteFiles) *wroteFiles = false;
    // Nothing was ever changed (or a reset has already put it all back):
    // writing now would only create files and backups of nothing.
    if (!IsGreatResetNeeded(wincmdIniPath, pluginIniPath)) return GreatResetResult::NothingToRestore;
    const PluginSettings settings = ReadPluginSettings(pluginIniPath);
    if (settings.unreadable) {
        NoteFileFailure(L"Datei nicht lesbar", pluginIniPath, GetLastError());
        return GreatResetResult::Failed;
    }
    ResetReadings readings;
    if (!ReadForReset(wincmdIniPath, pluginIniPath, settings, readings)) return GreatResetResult::Failed;
    const ResetPlan plan = PlanGreatReset(readings);
    if (!plan.unreadableBackup.empty()) {
        NoteFileFailure(L"Datei nicht lesbar", plan.unreadableBackup, plan.unreadableError);
        return GreatResetResult::Failed;
    }
    // The reset happens whole or not at all: every file it will change is
    // checked before the first write, the plug-in's settings file (which
    // forgets the theme last) included. Restored colours under a theme still
    // recorded as active would be painted over at the next start.
    if (!FilesOfResetWritable(plan, wincmdIniPath, pluginIniPath, readings)) return GreatResetResult::Failed;
    if (!ResetFilesHoldTheirText(plan, wincmdIniPath)) return GreatResetResult::Failed;
    LeaveActiveTheme(pluginIniPath, readings);
    bool wrote = false;
    const bool written = WriteResetPlan(plan, wincmdIniPath, wrote);
    if (wroteFiles) *wroteFiles = wrote;
    if (!written || !ReadBackResetPlan(plan, wincmdIniPath)) return GreatResetResult::Failed;
    return RetireAfterReset(plan, pluginIniPath);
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
