#include "core/theme_apply.h"

#include "core/applied_colors.h"
#include "core/base_colors.h"
#include "core/filter_sections.h"
#include "core/filter_records.h"
#include "core/filter_generation.h"
#include "core/lang_config.h"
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

// A theme or a pair, loaded and ready to be applied.
struct LookToApply {
    AppliedLook look;
    std::wstring lightName;  // the theme, or the pair's members: their settings
    std::wstring darkName;   // files hold the extension lists
    std::wstring savedIni;   // the settings file of the theme or the pair: its saved filter set
};

enum class Loaded { Ready, Stop };

// A pair's members, loaded into `out` (Ready), with their warnings (keys
// prefixed with the member's name). A refused pair gives one warning naming
// the problem and Stop; so does a member that cannot be read (noted).
// isPair false when displayName is no pair.
Loaded LoadPair(const std::wstring& pluginDir, const std::wstring& lightColorsFile, const std::wstring& displayName,
                const std::wstring& langFilePath, const std::wstring& languageSection, bool& isPair,
                LookToApply& out, std::vector<InvalidEntry>& warnings) {
    isPair = false;
    const std::wstring pairPath = GetThemeFilePath(pluginDir, displayName);
    if (pairPath.empty()) return Loaded::Ready;
    const std::wstring pairText = ReadJsonFileAsUtf8(pairPath);
    if (g_lastFileReadFailed) {
        // Read a moment ago, unreadable now: neither a pair nor a theme can
        // be told, and nothing is written.
        isPair = true;
        NoteFileFailure(L"Theme-Datei nicht lesbar - nicht angewendet", pairPath, 0);
        return Loaded::Stop;
    }
    const ThemePairCheck check = CheckThemePairText(pluginDir, displayName, pairText);
    if (!check.isPair) return Loaded::Ready;
    isPair = true;
    if (!check.ok) {
        warnings.push_back({L"Theme-Paar", displayName, check.problem});
        return Loaded::Stop;
    }
    const LoadedTheme light = LoadTheme(pluginDir, check.members.light, langFilePath, languageSection);
    const LoadedTheme dark = LoadTheme(pluginDir, check.members.dark, langFilePath, languageSection);
    AppendMemberWarnings(light, warnings);
    AppendMemberWarnings(dark, warnings);
    if (lightColorsFile.empty()) return Loaded::Stop;
    for (const LoadedTheme* member : {&light, &dark}) {
        if (member->unreadable) {
            NoteFileFailure(L"Theme-Datei eines Paar-Mitglieds nicht lesbar - Paar nicht angewendet",
                            GetThemeFilePath(pluginDir, member->displayName), 0);
            return Loaded::Stop;
        }
    }
    // The pair's own settings file keeps the pair's saved filter set, as a
    // theme's does; its members keep their extension lists.
    EnsureActiveIniExists(pluginDir, displayName);
    out.look = PairLook(light.colors, dark.colors);
    out.lightName = light.displayName;
    out.darkName = dark.displayName;
    out.savedIni = GetActiveIniPath(pluginDir, displayName);
    return Loaded::Ready;
}

}  // namespace

std::vector<InvalidEntry> ApplyThemeColors(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                                           const std::wstring& displayName, const std::wstring& wincmdIniPath,
                                           bool autoColorFilters, const std::wstring& langFilePath,
                                           const std::wstring& languageSection) {
    g_lastThemeApplied = false;
    LoadedTheme loaded = LoadTheme(pluginDir, displayName, langFilePath, languageSection);
    LookToApply subject;
    std::vector<InvalidEntry> warnings;
    bool isPair = false;
    // A light/dark pair fills both colour sets from its two members. Only a
    // file without any of the twenty colours can be one, so a theme's file
    // is not read a second time to find out.
    if (loaded.invalidEntries.size() >= GetTermColorFields().size() &&
        LoadPair(pluginDir, lightColorsFile, displayName, langFilePath, languageSection, isPair, subject,
                 warnings) == Loaded::Stop)
        return warnings;
    if (!isPair) {
        warnings = std::move(loaded.invalidEntries);
        if (lightColorsFile.empty()) return warnings;
        // A theme file held locked (or failing to read) would be applied as
        // the fallback colours: the host keeps its colours instead.
        if (loaded.unreadable) {
            NoteFileFailure(L"Theme-Datei nicht lesbar - Theme nicht angewendet",
                            GetThemeFilePath(pluginDir, displayName), 0);
            return warnings;
        }
        subject.look = ThemeLook(loaded.colors);
        subject.lightName = subject.darkName = displayName;
        subject.savedIni = GetActiveIniPath(pluginDir, displayName);
    }
    // A name that cannot stand as a file names no theme and has no settings
    // file to keep the filters in: the host's colours stay as they are.
    if (subject.savedIni.empty()) return warnings;

    // A theme's base colours follow the host's dark mode, a pair fills both
    // sets; the filters always live in "Colors" of the light colour file,
    // made from the colours the host shows.
    const bool hostDark = ReadProfileInt(wincmdIniPath, L"Configuration", L"DarkMode", 0) != 0;
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"TC-Konfigurationsdatei nicht lesbar (DarkMode) - nichts geschrieben", wincmdIniPath,
                        GetLastError());
        return warnings;
    }
    const AppliedLook& look = subject.look;
    // The base colours in the light section travel with the one rewrite of
    // that section below; anywhere else they are six value writes. A dark
    // colour file that cannot be made safe (no backup, a failed move) stops
    // the application before anything is written.
    const TermColors* lightBase = BaseColorsOfSection(look, hostDark, false);
    if (const TermColors* darkBase = BaseColorsOfSection(look, hostDark, true)) {
        const std::wstring darkTarget = ResolveTcColorsFile(wincmdIniPath, true);
        if (darkTarget.empty()) return warnings;
        WriteThemeColorsToTcColorsFile(*darkBase, darkTarget, true);
        if (DidLastColorWriteFail()) return warnings;
    }

    // The light colour section is read once (the host may have rewritten the
    // file since we last read it; read whole, so every user filter survives),
    // taken through the steps as pure transformations and written once: the
    // base colours, the generated filters behind the user's own or the saved
    // set, the contrast repair.
    FlushProfileCache(lightColorsFile);
    ApplyReadings readings;
    readings.colorsSection = ReadProfileSection(lightColorsFile, L"Colors");
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"Farbabschnitt [Colors] nicht lesbar - nichts geschrieben", lightColorsFile, GetLastError());
        return warnings;
    }
    readings.hostDark = hostDark;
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
    // The extension lists of the theme, or of the pair's member shown.
    // LoadTheme has just read that settings file fresh (or made it).
    const std::wstring listsIni = GetActiveIniPath(pluginDir, hostDark ? subject.darkName : subject.lightName);
    const ExtCategoryOverrides overrides = ReadExtensionCategoryOverrides(listsIni);
    const EffectiveColorFilters effective = BuildEffectiveColorFilters(overrides);
    // No copy of the host's section into the saved set here: a theme being
    // chosen gets its own saved filters back. The start-up, which re-applies
    // the theme the host already shows, takes that copy itself.
    std::vector<std::wstring> savedSet;
    if (autoColorFilters) {
        RecordExtensionOverrideDiagnostic(overrides, listsIni);
        const std::vector<InvalidEntry> shared = FindSharedOverrideTokens(overrides);
        warnings.insert(warnings.end(), shared.begin(), shared.end());
    } else {
        savedSet = ReadSavedColorFilters(subject.savedIni);
    }

    // The whole section as it will be written, in one pure step (the panel
    // preview runs the same one).
    const AppliedColorsSection applied = BuildAppliedColorsSection(readings, look, effective, savedSet);
    const std::vector<std::wstring>& section = applied.entries;
    const GeneratedFilterRecord& generatedBefore = readings.generatedBefore;
    const std::vector<WrittenFilter> generatedNow = FiltersNumbered(section, applied.generatedNumbers);
    // The record counts the new generated filters before anything of the
    // section is written (see RecordGeneratedFiltersBeforeWrite).
    if (autoColorFilters && !RecordGeneratedFiltersBeforeWrite(pluginIniPath, generatedBefore, generatedNow))
        return warnings;
    // The records go first: they keep every record the section as it is now
    // needs, so a section write that fails after them loses nothing, while a
    // moved colour written without its record would later be taken for the
    // user's own.
    if (!SameMovedColors(readings.movedColors, applied.repair.records) &&
        !WriteMovedColors(pluginIniPath, applied.repair.records))
        return warnings;

    if (applied.rewrite) {
        const bool written = ReplaceProfileSection(lightColorsFile, L"Colors", section);
        if (lightBase) NoteBaseColorsWrittenWithSection(written);
        if (!written) {
            NoteFileFailure(L"Farbabschnitt [Colors] nicht geschrieben", lightColorsFile, GetLastError());
            return warnings;
        }
    } else if (lightBase) {
        // Nothing else changes the section: the six values alone, written
        // where they stand, leave the rest of it exactly as it was.
        WriteThemeColorsToTcColorsFile(*lightBase, lightColorsFile, false);
        if (DidLastColorWriteFail()) return warnings;
    }
    g_lastThemeApplied = true;
    // A record that could not follow (noted) still counts both sets
    // (RecordGeneratedFiltersBeforeWrite): the next application finds the
    // same filters the system's. With filters by hand it is kept too, so a
    // theme that is active never leaves the filters to be told by masks.
    if (autoColorFilters || generatedBefore.known)
        RecordGeneratedFiltersAfterWrite(pluginIniPath, generatedBefore, generatedNow);

    if (applied.repair.movedCount > 0)
        warnings.push_back({L"ColorFilter-Kontrast", std::to_wstring(applied.repair.movedCount),
                            ContrastNoteReason(readings.minRatio, look.pair)});

    // The theme (or the pair) keeps the section as the host now has it: read
    // back where six value writes changed it in place.
    if (applied.rewrite || !lightBase) {
        SaveColorFilterCopy(section, subject.savedIni);
    } else {
        MirrorColorFilters(lightColorsFile, false, subject.savedIni);
    }
    return warnings;
}
