#include "core/theme_apply.h"

#include "core/applied_colors.h"
#include "core/base_colors.h"
#include "core/filter_sections.h"
#include "core/filter_records.h"
#include "core/filter_generation.h"
#include "core/saved_filters.h"
#include "core/filter_contrast.h"
#include "core/color_reset.h"
#include "core/file_failures.h"
#include "core/host_colors.h"
#include "core/ini_helpers.h"
#include "core/plugin_paths.h"
#include "core/theme_pairs.h"
#include "core/theme_pool.h"

bool g_lastThemeApplied = false;

namespace {


void AppendMemberWarnings(const LoadedTheme& member, std::vector<InvalidEntry>& warnings) {
    for (const InvalidEntry& w : member.invalidEntries) {
        warnings.push_back({member.displayName + L": " + w.key, w.rawValue, w.reason});
    }
}

// When displayName is a pair: applies it and returns true, with its warnings
// in `warnings` (members' own warnings first, keys prefixed with the member's
// name, then the filter warnings and the contrast note). A refused pair
// writes nothing and gives one warning naming the problem. False (nothing
// done) when displayName is not a pair. The arguments are those of
// ApplyThemeColors; the pair's own settings file keeps its saved filters.
bool TryApplyThemePair(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                       const std::wstring& displayName, const std::wstring& wincmdIniPath, bool autoColorFilters,
                       const std::wstring& langFilePath, const std::wstring& languageSection,
                       std::vector<InvalidEntry>& warnings) {
    const std::wstring pairPath = GetThemeFilePath(pluginDir, displayName);
    if (pairPath.empty()) return false;
    const std::wstring pairText = ReadJsonFileAsUtf8(pairPath);
    if (g_lastFileReadFailed) {
        // Read a moment ago, unreadable now: neither a pair nor a theme can
        // be told, and nothing is written.
        NoteFileFailure(L"Theme-Datei nicht lesbar - nicht angewendet", pairPath, 0);
        return true;
    }
    const ThemePairCheck check = CheckThemePairText(pluginDir, displayName, pairText);
    if (!check.isPair) return false;
    if (!check.ok) {
        warnings.push_back({L"Theme-Paar", displayName, check.problem});
        return true;
    }

    const LoadedTheme light = LoadTheme(pluginDir, check.members.light, langFilePath, languageSection);
    const LoadedTheme dark = LoadTheme(pluginDir, check.members.dark, langFilePath, languageSection);
    AppendMemberWarnings(light, warnings);
    AppendMemberWarnings(dark, warnings);
    if (lightColorsFile.empty()) return true;
    for (const LoadedTheme* member : {&light, &dark}) {
        if (member->unreadable) {
            NoteFileFailure(L"Theme-Datei eines Paar-Mitglieds nicht lesbar - Paar nicht angewendet",
                            GetThemeFilePath(pluginDir, member->displayName), 0);
            return true;
        }
    }

    // The pair's own settings file keeps the pair's saved filter set, as a
    // theme's does.
    EnsureActiveIniExists(pluginDir, displayName);
    const std::wstring pairIni = GetActiveIniPath(pluginDir, displayName);

    // Both looks at once, whatever the host shows now: that is the point of
    // a pair. The dark section is resolved (and moved on first use, after
    // its backup) like the light one. Each step stops the pair at its first
    // failed write (noted); nothing is written without its backup.
    const std::wstring darkColorsFile = ResolveTcColorsFile(wincmdIniPath, true);
    if (darkColorsFile.empty()) return true;
    WriteThemeColorsToTcColorsFile(light.colors, lightColorsFile, false);
    if (DidLastColorWriteFail()) return true;
    WriteThemeColorsToTcColorsFile(dark.colors, darkColorsFile, true);
    if (DidLastColorWriteFail()) return true;

    // The filters exist once, in "Colors" of the light colour file: made from
    // the member shown now (with that member's extension lists), readable on
    // both backgrounds where the lightness scale allows.
    const bool hostDark = HostShowsDarkColors(wincmdIniPath);
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"TC-Konfigurationsdatei nicht lesbar (DarkMode)", wincmdIniPath, GetLastError());
        return true;
    }
    const LoadedTheme& shown = hostDark ? dark : light;
    const LoadedTheme& other = hostDark ? light : dark;
    const std::wstring shownIni = GetActiveIniPath(pluginDir, shown.displayName);
    const size_t failuresBefore = GetFileFailures().size();
    if (autoColorFilters) {
        const std::vector<InvalidEntry> dupWarnings =
            WriteAutoColorFilters(lightColorsFile, false, shown.colors, shownIni, PluginIniPathIn(pluginDir));
        warnings.insert(warnings.end(), dupWarnings.begin(), dupWarnings.end());
    } else {
        RestoreSavedColorFiltersIfAny(pairIni, lightColorsFile, false);
    }
    if (GetFileFailures().size() != failuresBefore) return true;
    const std::vector<std::wstring> generatedExtras =
        BuildEffectiveColorFilters(LoadExtensionCategoryOverrides(shownIni)).ownOverridePatterns;
    InvalidEntry contrastSetting;
    const double minRatio = ReadMinimumContrast(PluginIniPathIn(pluginDir), &contrastSetting);
    if (!contrastSetting.key.empty()) warnings.push_back(contrastSetting);
    const int fixedCount = RepairColorFilterContrast(lightColorsFile, shown.colors.background,
                                                     PluginIniPathIn(pluginDir), &generatedExtras,
                                                     &other.colors.background, minRatio);
    if (GetFileFailures().size() != failuresBefore) return true;
    g_lastThemeApplied = true;
    if (fixedCount > 0)
        warnings.push_back({L"ColorFilter-Kontrast", std::to_wstring(fixedCount), ContrastNoteReason(minRatio, true)});
    MirrorColorFilters(lightColorsFile, false, pairIni);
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
    const bool tcIsDark = HostShowsDarkColors(wincmdIniPath);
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
        RecordExtensionOverrideDiagnostic(overrides, activeIniPath);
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
        if (baseInLightSection) NoteBaseColorsWrittenWithSection(written);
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
