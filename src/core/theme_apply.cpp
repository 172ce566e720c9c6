#include "core/theme_apply.h"

#include "core/applied_colors.h"
#include "core/base_colors.h"
#include "core/color_filters.h"
#include "core/color_reset.h"
#include "core/file_failures.h"
#include "core/host_colors.h"
#include "core/ini_helpers.h"
#include "core/plugin_paths.h"
#include "core/theme_pairs.h"
#include "core/theme_pool.h"


volatile LONG g_kolorixInitDone = 0;
bool g_lastThemeApplied = false;

namespace {

bool ThemeFileReadable(const std::wstring& path) {
    if (path.empty()) return true;  // no file name: nothing to apply anyway
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

}  // namespace

std::vector<InvalidEntry> ApplyThemeColors(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                                           const std::wstring& displayName, const std::wstring& wincmdIniPath,
                                           bool autoColorFilters, const std::wstring& langFilePath,
                                           const std::wstring& languageSection) {
    g_lastThemeApplied = false;
    LoadedTheme loaded = LoadTheme(pluginDir, displayName, langFilePath, languageSection);
    // A light/dark pair fills both colour sets from its two members. Only a
    // file without any of the twenty colours can be one, so a theme's file
    // is not read a second time to find out.
    if (loaded.invalidEntries.size() >= GetTermColorFields().size()) {
        std::vector<InvalidEntry> pairWarnings;
        if (TryApplyThemePair(pluginDir, lightColorsFile, displayName, wincmdIniPath, autoColorFilters, langFilePath,
                              languageSection, pairWarnings))
            return pairWarnings;
    }
    std::vector<InvalidEntry> warnings = std::move(loaded.invalidEntries);
    if (lightColorsFile.empty()) return warnings;
    // A theme file held locked (or failing to read) would be applied as the
    // fallback colours: the host keeps its colours instead.
    if (loaded.unreadable) {
        NoteFileFailure(L"Theme-Datei nicht lesbar - Theme nicht angewendet",
                        GetThemeFilePath(pluginDir, displayName), 0);
        return warnings;
    }
    // A name that cannot stand as a file names no theme and has no settings
    // file to keep the filters in: the host's colours stay as they are.
    const std::wstring activeIniPath = GetActiveIniPath(pluginDir, displayName);
    if (activeIniPath.empty()) return warnings;

    // Only the base colours follow the host's dark mode; the filters always
    // live in "Colors" of the light colour file.
    const bool tcIsDark = ReadProfileInt(wincmdIniPath, L"Configuration", L"DarkMode", 0) != 0;
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"TC-Konfigurationsdatei nicht lesbar (DarkMode) - nichts geschrieben", wincmdIniPath,
                        GetLastError());
        return warnings;
    }
    // The base colours in the light section travel with the one rewrite of
    // that section below; anywhere else they are six value writes. A dark
    // colour file that cannot be made safe (no backup, a failed move) stops
    // the application before anything is written.
    const bool baseInLightSection = !tcIsDark;
    if (!baseInLightSection) {
        const std::wstring darkTarget = ResolveTcColorsFile(wincmdIniPath, true);
        if (darkTarget.empty()) return warnings;
        WriteThemeColorsToTcColorsFile(loaded.colors, darkTarget, true);
        if (DidLastColorWriteFail()) return warnings;
    }

    // The light colour section is read once (the host may have rewritten the
    // file since we last read it; read whole, so every user filter survives),
    // taken through the steps as pure transformations and written once: the
    // base colours, the theme's generated filters behind the user's own or the
    // theme's saved set, the contrast repair.
    FlushProfileCache(lightColorsFile);
    ApplyReadings readings;
    readings.colorsSection = ReadProfileSection(lightColorsFile, L"Colors");
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"Farbabschnitt [Colors] nicht lesbar - nichts geschrieben", lightColorsFile, GetLastError());
        return warnings;
    }
    readings.baseInLightSection = baseInLightSection;
    readings.autoColorFilters = autoColorFilters;
    const std::wstring pluginIniPath = PluginIniPathIn(pluginDir);
    InvalidEntry contrastSetting;
    readings.minRatio = ReadMinimumContrast(pluginIniPath, &contrastSetting);
    if (!contrastSetting.key.empty()) warnings.push_back(contrastSetting);
    // Which filters the system wrote last time: the user's own filters are
    // the others, whatever their masks.
    readings.generatedBefore = ReadGeneratedFilters(pluginIniPath);
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"Liste erzeugter Farbfilter nicht lesbar - nichts geschrieben", pluginIniPath, GetLastError());
        return warnings;
    }
    // Without the records a colour moved earlier would pass for the user's
    // own, and the user's real one be forgotten.
    readings.movedColors = ReadMovedColors(pluginIniPath);
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"Liste verschobener Farben nicht lesbar - nichts geschrieben", pluginIniPath, GetLastError());
        return warnings;
    }
    // LoadTheme has just read the theme's settings file fresh (or made it).
    const ExtCategoryOverrides overrides = ReadExtensionCategoryOverrides(activeIniPath);
    const EffectiveColorFilters effective = BuildEffectiveColorFilters(overrides);
    // No copy of the host's section into the theme's saved set here: a
    // theme being chosen gets its own saved filters back. The start-up, which
    // re-applies the theme the host already shows, takes that copy itself.
    std::vector<std::wstring> savedSet;
    if (autoColorFilters) {
        g_lastExtensionOverrideDiagnostic = BuildExtensionOverrideDiagnostic(overrides, activeIniPath);
        const std::vector<InvalidEntry> shared = FindSharedOverrideTokens(overrides);
        warnings.insert(warnings.end(), shared.begin(), shared.end());
    } else {
        savedSet = ReadSavedColorFilters(activeIniPath);
    }

    // The whole section as it will be written, in one pure step (the panel
    // preview runs the same one).
    const AppliedColorsSection applied = BuildAppliedColorsSection(readings, loaded.colors, effective, savedSet, nullptr);
    const std::vector<std::wstring>& section = applied.entries;
    const bool rewrite = applied.rewrite;
    const FilterNumberSet& generatedNumbers = applied.generatedNumbers;
    const GeneratedFilterRecord& generatedBefore = readings.generatedBefore;
    // The record counts the new generated filters before anything of the
    // section is written (see RecordGeneratedFiltersBeforeWrite).
    if (autoColorFilters &&
        !RecordGeneratedFiltersBeforeWrite(pluginIniPath, generatedBefore, FiltersNumbered(section, generatedNumbers)))
        return warnings;
    // The records go first: they keep every record the section as it is now
    // needs, so a section write that fails after them loses nothing, while a
    // moved colour written without its record would later be taken for the
    // user's own.
    if (!SameMovedColors(readings.movedColors, applied.repair.records) &&
        !WriteMovedColors(pluginIniPath, applied.repair.records))
        return warnings;
    const int fixedCount = applied.repair.movedCount;

    const std::vector<WrittenFilter> generatedNow = FiltersNumbered(section, generatedNumbers);
    if (rewrite) {
        const bool written = ReplaceProfileSection(lightColorsFile, L"Colors", section);
        if (baseInLightSection) g_lastColorWriteHadFailure = !written;
        if (!written) {
            NoteFileFailure(L"Farbabschnitt [Colors] nicht geschrieben", lightColorsFile, GetLastError());
            return warnings;
        }
    } else if (baseInLightSection) {
        // Nothing else changes the section: the six values alone, written
        // where they stand, leave the rest of it exactly as it was.
        WriteThemeColorsToTcColorsFile(loaded.colors, lightColorsFile, false);
        if (DidLastColorWriteFail()) return warnings;
    }
    g_lastThemeApplied = true;
    // A record that could not follow (noted) still counts both sets
    // (RecordGeneratedFiltersBeforeWrite): the next application finds the
    // same filters the system's. With filters by hand it is kept too, so a
    // theme that is active never leaves the filters to be told by masks.
    if (autoColorFilters || generatedBefore.known)
        RecordGeneratedFiltersAfterWrite(pluginIniPath, generatedBefore, generatedNow);

    if (fixedCount > 0)
        warnings.push_back({L"ColorFilter-Kontrast", std::to_wstring(fixedCount), ContrastNoteReason(readings.minRatio, false)});

    // The theme keeps the section as the host now has it.
    if (rewrite || !baseInLightSection) {
        SaveColorFilterCopy(section, activeIniPath);
    } else {
        MirrorColorFilters(lightColorsFile, false, activeIniPath);
    }
    return warnings;
}

std::vector<InvalidEntry> InitializeKolorix(const std::wstring& pluginDir, const std::wstring& pluginIniPath,
                                            const std::wstring& wincmdIniPath, const std::wstring& langFilePath,
                                            const std::wstring& languageSection) {
    // A second caller does not wait for the first: the start-up has run, or
    // is running, in this process.
    if (InterlockedCompareExchange(&g_kolorixInitDone, 1, 0) != 0) return {};

    const KolorixStartupState state = ReadKolorixStartupState(pluginIniPath);
    // Defaults in place of the user's settings could apply a theme instead
    // of a requested reset: nothing is done at this start.
    if (state.unreadable) {
        NoteFileFailure(L"Einstellungsdatei nicht lesbar - beim Start nichts angewendet", pluginIniPath, 0);
        return {};
    }

    // Without the host's configuration file nothing of the host's is known
    // or written; the pool is prepared all the same.
    if (wincmdIniPath.empty()) {
        ListAvailableThemes(pluginDir);
        return {};
    }

    if (state.greatResetRequested) {
        // A reset that failed stays requested: the next start tries again.
        if (PerformGreatReset(wincmdIniPath, pluginIniPath) != GreatResetResult::Failed &&
            !WriteProfileValue(pluginIniPath, L"Kolorix", L"GreatReset", L"0"))
            NoteFileFailure(L"GreatReset=0 nicht geschrieben", pluginIniPath, GetLastError());
        return {};
    }

    ApplyPendingResetIfRequested(pluginIniPath, pluginDir, state);

    // A theme file that is gone or cannot be read now (renamed, held locked,
    // on a drive not yet connected) would be applied as the fallback colours
    // over the ones the host shows: nothing is written, the theme stays
    // active and is applied at the next start that can read it.
    if (!state.activeTheme.empty() && !ThemeFileReadable(GetThemeFilePath(pluginDir, state.activeTheme))) {
        NoteFileFailure(L"Theme-Datei des aktiven Themes fehlt oder ist nicht lesbar - nichts geschrieben, das Theme "
                        L"bleibt aktiv",
                        GetThemeFilePath(pluginDir, state.activeTheme), GetLastError());
        ListAvailableThemes(pluginDir);
        return {};
    }

    std::wstring lightColorsFile;
    if (!state.activeTheme.empty()) {
        g_freshColorMigrationJustHappened = false;
        lightColorsFile = ResolveLightColorsFile(wincmdIniPath, state.colorIniPathOverride);
    }

    ListAvailableThemes(pluginDir);  // prepares icons and per-theme files

    // Without a known, safe colour file (its backup could not be made) the
    // host's files stay as they are; the failure is noted.
    if (state.activeTheme.empty() || lightColorsFile.empty()) return {};


    // The host already shows this theme; with hand-made filters, whatever
    // the user changed in the host since it was applied is what the theme's
    // saved set must hold now, or the restore below would undo those edits
    // at every start.
    if (!state.autoColorFilters && !lightColorsFile.empty()) {
        const std::wstring activeIniPath = GetActiveIniPath(pluginDir, state.activeTheme);
        if (!activeIniPath.empty()) {
            EnsureActiveIniExists(pluginDir, state.activeTheme);
            if (!MirrorColorFilters(lightColorsFile, false, activeIniPath)) return {};
        }
    }

    std::vector<InvalidEntry> warnings = ApplyThemeColors(pluginDir, lightColorsFile, state.activeTheme, wincmdIniPath,
                                                          state.autoColorFilters, langFilePath, languageSection);
    // The title names the theme only once its colours are there.
    if (g_lastThemeApplied) SetTcTitleBarTheme(wincmdIniPath, state.activeTheme);
    return warnings;
}
