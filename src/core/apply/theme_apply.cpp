#include "core/apply/theme_apply.h"

#include "core/apply/applied_colors.h"
#include "core/filters/base_colors.h"
#include "core/filters/filter_sections.h"
#include "core/filters/filter_records.h"
#include "core/filters/filter_generation.h"
#include "core/text/text_files.h"
#include "core/filters/saved_filters.h"
#include "core/filters/filter_contrast.h"
#include "core/apply/color_reset.h"
#include "core/apply/record_fallback.h"
#include "core/text/file_failures.h"
#include "core/text/file_io.h"
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"

namespace {

struct ApplyFailureRow {
    ApplyFailure failure;
    const wchar_t* text;
};
const ApplyFailureRow kApplyFailureTexts[] = {
    {ApplyFailure::None, L""},
    {ApplyFailure::NoColourFile, L"keine Farbdatei von TC bekannt"},
    {ApplyFailure::NoTheme, L"Name ist kein einfacher Dateiname - kein Theme"},
    {ApplyFailure::PairRefused, L"Theme-Paar abgelehnt"},
    {ApplyFailure::ThemeUnreadable, L"Theme-Datei nicht lesbar"},
    {ApplyFailure::HostUnreadable, L"TC-Konfigurationsdatei nicht lesbar"},
    {ApplyFailure::DarkFileUnsafe, L"dunkle Farbdatei nicht sicher erreichbar (Sicherung oder Umzug fehlgeschlagen)"},
    {ApplyFailure::BaseColorsNotWritten, L"Basisfarben nicht geschrieben"},
    {ApplyFailure::SectionUnreadable, L"Farbabschnitt [Colors] nicht lesbar"},
    {ApplyFailure::RecordsUnreadable, L"Aufzeichnungen des Plugins nicht lesbar"},
    {ApplyFailure::RecordsNotWritten, L"Aufzeichnungen des Plugins nicht geschrieben"},
    {ApplyFailure::SectionNotWritten, L"Farbabschnitt [Colors] nicht geschrieben"},
    {ApplyFailure::TextNotHeld, L"Farbdatei kann die Masken nicht aufnehmen (nicht nach Unicode umgestellt)"},
};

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

// A pair's members, loaded into `out` (failure None), with their warnings
// (keys prefixed with the member's name). A refused pair gives one warning
// naming the problem; a member that cannot be read is noted.
ApplyFailure LoadPair(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                      const std::wstring& displayName, const ThemePairCheck& check, LookToApply& out,
                      std::vector<InvalidEntry>& warnings) {
    if (!check.ok) {
        warnings.push_back({L"Theme-Paar", displayName, PairFaultLogText(displayName, check.fault)});
        return ApplyFailure::PairRefused;
    }
    const LoadedTheme light = LoadTheme(pluginDir, check.members.light);
    const LoadedTheme dark = LoadTheme(pluginDir, check.members.dark);
    AppendMemberWarnings(light, warnings);
    AppendMemberWarnings(dark, warnings);
    if (lightColorsFile.empty()) return ApplyFailure::NoColourFile;
    for (const LoadedTheme* member : {&light, &dark}) {
        if (member->unreadable) {
            NoteFileFailure(L"Theme-Datei eines Paar-Mitglieds nicht lesbar - Paar nicht angewendet",
                            GetThemeFilePath(pluginDir, member->displayName), 0);
            return ApplyFailure::ThemeUnreadable;
        }
    }
    out.look = PairLook(light.colors, dark.colors);
    out.lightName = light.displayName;
    out.darkName = dark.displayName;
    out.savedIni = GetActiveIniPath(pluginDir, displayName);
    return ApplyFailure::None;
}

ApplyOutcome Stopped(std::vector<InvalidEntry>& warnings, ApplyFailure failure, bool baseColorsFailed,
                     bool sectionMoved) {
    ApplyOutcome outcome;
    outcome.warnings = std::move(warnings);
    outcome.failure = failure;
    outcome.baseColorsFailed = baseColorsFailed;
    outcome.sectionMoved = sectionMoved;
    return outcome;
}

}  // namespace

const wchar_t* ApplyFailureText(ApplyFailure failure) {
    for (const ApplyFailureRow& row : kApplyFailureTexts) {
        if (row.failure == failure) return row.text;
    }
    return L"";
}

ApplyEntry ReadApplyEntry(const std::wstring& pluginDir, const std::wstring& displayName,
                          const std::wstring& wincmdIniPath) {
    return ReadApplyEntry(pluginDir, displayName, wincmdIniPath, ReadPluginSettings(PluginIniPathIn(pluginDir)));
}

ApplyEntry ReadApplyEntry(const std::wstring& pluginDir, const std::wstring& displayName,
                          const std::wstring& wincmdIniPath, const PluginSettings& settings) {
    ApplyEntry entry;
    entry.displayName = displayName;
    const std::wstring path = GetThemeFilePath(pluginDir, displayName);
    if (!path.empty()) {
        const WholeFile file = ReadWholeFile(path);
        entry.text = DecodeUtf8Text(file.bytes);
        entry.textMissing = file.missing;
        entry.textUnreadable = !file.ok && !file.missing;
        entry.textError = file.ok ? 0 : file.error;
        if (!entry.textUnreadable) entry.pair = CheckThemePairText(pluginDir, displayName, entry.text);
    }
    entry.hostDark = HostShowsDarkColors(wincmdIniPath, &entry.hostUnreadable);
    if (entry.hostUnreadable) entry.hostError = GetLastError();
    entry.settings = settings;
    return entry;
}

ApplyOutcome ApplyThemeColors(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                              const std::wstring& displayName, const std::wstring& wincmdIniPath,
                              bool autoColorFilters) {
    return ApplyThemeColors(pluginDir, lightColorsFile, ReadApplyEntry(pluginDir, displayName, wincmdIniPath),
                            wincmdIniPath, autoColorFilters);
}

ApplyOutcome ApplyThemeColors(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                              const ApplyEntry& entry, const std::wstring& wincmdIniPath, bool autoColorFilters) {
    const std::wstring& displayName = entry.displayName;
    LookToApply subject;
    std::vector<InvalidEntry> warnings;
    ColorsFileResolution darkResolution;
    auto stop = [&](ApplyFailure failure, bool baseColorsFailed = false) {
        return Stopped(warnings, failure, baseColorsFailed, darkResolution.moved);
    };
    // A file that could not be read can be told neither a pair nor a
    // theme: nothing is written (a theme would go in as the fallback
    // colours, over the ones the host shows).
    if (entry.textUnreadable) {
        EnsureActiveIniExists(pluginDir, displayName);  // as loading it would
        NoteFileFailure(L"Theme-Datei nicht lesbar - nicht angewendet", GetThemeFilePath(pluginDir, displayName), 0);
        return stop(ApplyFailure::ThemeUnreadable);
    }
    // A light/dark pair fills both colour sets from its two members.
    const bool isPair = entry.pair.isPair;
    if (isPair) {
        // The pair's own settings file keeps the pair's saved filter set, as
        // a theme's does; its members keep their extension lists.
        EnsureActiveIniExists(pluginDir, displayName);
        const ApplyFailure pairFailure = LoadPair(pluginDir, lightColorsFile, displayName, entry.pair, subject, warnings);
        if (pairFailure != ApplyFailure::None) return stop(pairFailure);
    } else {
        LoadedTheme loaded = LoadThemeFromText(pluginDir, displayName, entry.text, false);
        warnings = std::move(loaded.invalidEntries);
        if (lightColorsFile.empty()) return stop(ApplyFailure::NoColourFile);
        subject.look = ThemeLook(loaded.colors);
        subject.lightName = subject.darkName = displayName;
        subject.savedIni = GetActiveIniPath(pluginDir, displayName);
    }
    // A name that cannot stand as a file names no theme and has no settings
    // file to keep the filters in: the host's colours stay as they are.
    if (subject.savedIni.empty()) return stop(ApplyFailure::NoTheme);

    // A theme's base colours follow the host's dark mode, a pair fills both
    // sets; the filters always live in "Colors" of the light colour file,
    // made from the colours the host shows.
    const bool hostDark = entry.hostDark;
    if (entry.hostUnreadable) {
        NoteFileFailure(L"TC-Konfigurationsdatei nicht lesbar (DarkMode) - nichts geschrieben", wincmdIniPath,
                        entry.hostError);
        return stop(ApplyFailure::HostUnreadable);
    }
    bool unreadable = false;

    // Everything is read before anything is written. The light colour
    // section is read once (the host may have rewritten the file since we
    // last read it; read whole, so every user filter survives), taken
    // through the steps as pure transformations and written once: the base
    // colours, the generated filters behind the user's own or the saved set,
    // the contrast repair.
    FlushProfileCache(lightColorsFile);
    ApplyReadings readings;
    readings.colorsSection = ReadProfileSection(lightColorsFile, L"Colors", &unreadable);
    if (unreadable) {
        NoteFileFailure(L"Farbabschnitt [Colors] nicht lesbar - nichts geschrieben", lightColorsFile, GetLastError());
        return stop(ApplyFailure::SectionUnreadable);
    }
    readings.hostDark = hostDark;
    readings.autoColorFilters = autoColorFilters;
    const std::wstring pluginIniPath = PluginIniPathIn(pluginDir);
    readings.minRatio = entry.settings.minimumContrast;
    if (!entry.settings.minimumContrastProblem.key.empty()) warnings.push_back(entry.settings.minimumContrastProblem);
    readings.colorBlindSafe = entry.settings.colorBlindSafe;
    if (!entry.settings.colorBlindSafeProblem.key.empty()) warnings.push_back(entry.settings.colorBlindSafeProblem);
    // Which filters the system wrote last time: the user's own filters are
    // the others, whatever their masks. A lost record is made good from
    // what can be proved.
    readings.generatedBefore = ReadGeneratedFiltersOrProve(pluginDir, wincmdIniPath, lightColorsFile,
                                                           readings.colorsSection, hostDark, readings.minRatio,
                                                           &unreadable, displayName, &entry.text);
    if (unreadable) {
        NoteFileFailure(L"Liste erzeugter Farbfilter nicht lesbar - nichts geschrieben", pluginIniPath, GetLastError());
        return stop(ApplyFailure::RecordsUnreadable);
    }
    // Without the records a colour moved earlier would pass for the user's
    // own, and the user's real one be forgotten.
    readings.movedColors = ReadMovedColors(pluginIniPath, &unreadable);
    if (unreadable) {
        NoteFileFailure(L"Liste verschobener Farben nicht lesbar - nichts geschrieben", pluginIniPath, GetLastError());
        return stop(ApplyFailure::RecordsUnreadable);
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
    std::wstring extensionDiagnostic;
    if (autoColorFilters) {
        extensionDiagnostic = BuildExtensionOverrideDiagnostic(overrides, listsIni);
        const std::vector<InvalidEntry> shared = FindSharedOverrideTokens(overrides);
        warnings.insert(warnings.end(), shared.begin(), shared.end());
    } else {
        savedSet = ReadSavedColorFilters(subject.savedIni);
    }

    // The whole section as it will be written, in one pure step (the panel
    // preview runs the same one).
    const AppliedColorsSection applied = BuildAppliedColorsSection(readings, subject.look, effective, savedSet);
    // The look as written (marks and cursor readable): every base colour
    // write below takes it from here.
    const AppliedLook& look = applied.look;
    const std::vector<std::wstring>& section = applied.entries;
    const GeneratedFilterRecord& generatedBefore = readings.generatedBefore;
    const std::vector<WrittenFilter> generatedNow = FiltersNumbered(applied.section, applied.generatedNumbers);
    // The base colours in the light section travel with the one rewrite of
    // that section below; anywhere else they are six value writes. A dark
    // colour file that cannot be made safe (no backup, a failed move) stops
    // the application before anything is written.
    const TermColors* lightBase = BaseColorsOfSection(look, hostDark, false);
    // Masks outside the ANSI code page (an extension list typed in the
    // viewer, a saved set from when the host kept the file as UTF-16) would
    // be written as look-alikes into a file without a byte-order mark: the
    // file becomes UTF-16 first, as the migration makes it, values unchanged.
    if (applied.rewrite && !PrepareProfileFileFor(lightColorsFile, section)) {
        NoteFileFailure(L"Farbdatei nicht nach Unicode umgestellt - nichts geschrieben", lightColorsFile,
                        GetLastError());
        return stop(ApplyFailure::TextNotHeld);
    }
    if (const TermColors* darkBase = BaseColorsOfSection(look, hostDark, true)) {
        const std::wstring darkTarget = ResolveTcColorsFile(wincmdIniPath, true, &darkResolution);
        if (darkTarget.empty()) return stop(ApplyFailure::DarkFileUnsafe);
        if (!WriteThemeColorsToTcColorsFile(*darkBase, darkTarget, true))
            return stop(ApplyFailure::BaseColorsNotWritten, true);
    }
    // The record counts the new generated filters before anything of the
    // section is written (see RecordGeneratedFiltersBeforeWrite).
    if (autoColorFilters && !RecordGeneratedFiltersBeforeWrite(pluginIniPath, generatedBefore, generatedNow))
        return stop(ApplyFailure::RecordsNotWritten);
    // The records go first: they keep every record the section as it is now
    // needs, so a section write that fails after them loses nothing, while a
    // moved colour written without its record would later be taken for the
    // user's own.
    if (!SameMovedColors(readings.movedColors, applied.repair.records) &&
        !WriteMovedColors(pluginIniPath, applied.repair.records))
        return stop(ApplyFailure::RecordsNotWritten);

    if (applied.rewrite) {
        if (!ReplaceProfileSection(lightColorsFile, L"Colors", section)) {
            NoteFileFailure(L"Farbabschnitt [Colors] nicht geschrieben", lightColorsFile, GetLastError());
            return stop(ApplyFailure::SectionNotWritten, lightBase != nullptr);
        }
    } else if (lightBase) {
        // Nothing else changes the section: the six values alone, written
        // where they stand, leave the rest of it exactly as it was.
        if (!WriteThemeColorsToTcColorsFile(*lightBase, lightColorsFile, false))
            return stop(ApplyFailure::BaseColorsNotWritten, true);
    }
    ApplyOutcome outcome;
    outcome.applied = true;
    outcome.sectionMoved = darkResolution.moved;
    outcome.extensionDiagnostic = std::move(extensionDiagnostic);
    // A record that could not follow (noted) still counts both sets
    // (RecordGeneratedFiltersBeforeWrite): the next application finds the
    // same filters the system's. With filters by hand it is kept too, so a
    // theme that is active never leaves the filters to be told by masks.
    if (autoColorFilters || generatedBefore.known)
        RecordGeneratedFiltersAfterWrite(pluginIniPath, generatedBefore, generatedNow);

    if (applied.repair.movedCount + applied.baseColorsMoved > 0)
        warnings.push_back({L"ColorFilter-Kontrast", std::to_wstring(applied.repair.movedCount + applied.baseColorsMoved),
                            ContrastNoteReason(readings.minRatio, look.pair)});

    if (!applied.colorBlind.shortPairs.empty()) {
        warnings.push_back({L"ColorBlindSafe", ColorBlindShortPairsText(applied.colorBlind), kColorBlindShortReason});
    }

    // The theme (or the pair) keeps the section as the host now has it: read
    // back where six value writes changed it in place.
    if (applied.rewrite || !lightBase) {
        // With filters by hand the saved set was read above: it is the copy
        // as it stands.
        SaveColorFilterCopy(applied.section, subject.savedIni, autoColorFilters ? nullptr : &savedSet);
    } else {
        MirrorColorFilters(lightColorsFile, false, subject.savedIni);
    }
    outcome.warnings = std::move(warnings);
    return outcome;
}
