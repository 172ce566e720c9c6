#include "hueport/commands.h"

#include <cwchar>
#include <type_traits>
#include "core/filters/base_colors.h"
#include "core/filters/saved_filters.h"
#include "core/filters/filter_contrast.h"
#include "core/apply/color_reset.h"
#include "core/theme/ext_categories.h"
#include "core/text/file_failures.h"
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"
#include "core/text/text_rules.h"
#include "core/apply/theme_apply.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"
#include "hueport/ansi_names.h"
#include "hueport/debug_log.h"
#include "hueport/details_dialog.h"
#include "hueport/host_reload.h"

static_assert(std::is_same_v<decltype(&FsExecuteFileW), FsExecuteFileWFn>);
static_assert(std::is_same_v<decltype(&FsExecuteFile), FsExecuteFileFn>);

namespace {

std::wstring LogPath() { return GetOwnModuleDirectory() + L"Hueport_debug.log"; }

void ShowProperties(HWND mainWin, const std::wstring& displayName) {
    SetLastError(0);
    const INT_PTR result = ShowThemeDetailsDialog(mainWin, displayName);
    const DWORD error = GetLastError();
    DebugLog("DialogBoxParamW Rueckgabe: %ld, GetLastError: %lu (0 = kein Fehler)", static_cast<long>(result),
             static_cast<unsigned long>(error));
}

void RunGreatReset(HWND mainWin, const std::wstring& wincmdIniPath, const std::wstring& pluginIniPath) {
    bool wroteFiles = false;
    switch (PerformGreatReset(wincmdIniPath, pluginIniPath, &wroteFiles)) {
        case GreatResetResult::NothingToRestore:
            // Nothing of the host's was ever changed (or a reset already put
            // it back): no file is touched and the host keeps running.
            DebugLog("Reset: nichts wiederherzustellen - keine .bak-kolorix-Sicherung vorhanden und kein Theme aktiv. "
                     "Es wurde nichts geschrieben, kein TC-Neustart.");
            return;
        case GreatResetResult::ColorsRestored:
            DebugLog("%s", kLogColorsRestored);
            break;
        case GreatResetResult::NoBackup:
            DebugLog("WARNUNG: Great Reset durchgefuehrt, ABER keine wincmd.ini.bak-kolorix gefunden - Farben blieben "
                     "unveraendert! Nur Titel und ActiveTheme= wurden zurueckgesetzt.");
            break;
        case GreatResetResult::Failed:
            // The theme stays active and every backup stays where it is: the
            // reset can simply be opened again once the file is free.
            LogFailure(L"Great Reset abgebrochen - die Farben sind NICHT (vollstaendig) wiederhergestellt. "
                       L"ActiveTheme und alle Sicherungen bleiben erhalten; '! Reset' kann wiederholt werden.");
            if (!wroteFiles) return;
            break;
    }
    // The host does not notice a removed redirect while it runs.
    DebugLog("Reset: erzwungener kompletter TC-Neustart (unabhaengig von ColorFilterReloadMethod - "
             "Redirect-Entfernung ist keine reine Wertaenderung).");
    RestartTcCompletely(mainWin);
}

// --- the selection: read, decide, carry out, then log what happened -------

// What a selection reads before it writes anything: the entry's file, its
// pair check, the host's dark mode and the plug-in's settings
// (ReadApplyEntry), read once; the steps below take the name from it too.
using SelectionReadings = ApplyEntry;

// Why a selection stops before it writes a colour.
enum class SelectionStop {
    None,
    PairRefused,         // a member of the pair cannot be applied
    SettingsUnreadable,  // defaults in place of the user's settings would write elsewhere, or the wrong filters
    NoColorFile,         // the host's colour file is not safely reachable (backup or move failed)
    OldFiltersNotSaved,  // hand-made filters: without the copy the user's filter edits would be undone
    NameNotHeld,         // the settings file cannot hold the theme's name (not converted to UTF-16)
};

// The theme being left keeps the filter state it had.
enum class OldFilterSave { NotNeeded, Saved, NoFileName, Failed };

struct SelectionOutcome {
    SelectionStop stop = SelectionStop::None;
    std::wstring redirect;  // the configuration file's redirect as the resolution found it
    OldFilterSave oldFilters = OldFilterSave::NotNeeded;
    size_t savedSetLength = 0;  // with hand-made filters: the new theme's saved set, 0 when none
    std::vector<InvalidEntry> warnings;
    bool applied = false;
    ApplyFailure failure = ApplyFailure::None;  // why nothing was applied
    bool titled = false;
    bool activeRecorded = false;
    bool colorWriteFailed = false;
    std::wstring extensionDiagnostic;
    bool freshMigration = false;
};

// A light/dark pair is refused as a whole, before anything is written, when
// a member cannot be applied.
SelectionStop DecideBeforeWriting(const SelectionReadings& r) {
    if (r.pair.isPair && !r.pair.ok) return SelectionStop::PairRefused;
    if (r.settings.unreadable) return SelectionStop::SettingsUnreadable;
    return SelectionStop::None;
}

// The theme being left keeps its filter state: with generated filters when
// another theme is chosen; with hand-made filters also when the same one is
// opened again, as its saved set is restored below and would otherwise undo
// the filter edits the user made in the host since it was applied.
bool MustSaveOldFilters(const PluginSettings& settings, const std::wstring& displayName) {
    return !settings.activeTheme.empty() && (settings.activeTheme != displayName || !settings.autoColorFilters);
}

SelectionOutcome CarryOutSelection(const std::wstring& pluginDir, const std::wstring& wincmdIniPath,
                                   const std::wstring& pluginIniPath, const SelectionReadings& r) {
    SelectionOutcome out;
    const PluginSettings& settings = r.settings;
    const std::wstring& displayName = r.displayName;
    // The theme is recorded last, by name: a settings file that would keep
    // the name only as look-alikes ("Tokyo ??") is made UTF-16 before the
    // first write, or the selection writes nothing.
    if (!SettingsFileHoldsThemeName(pluginIniPath, displayName)) {
        NoteFileFailure(L"Einstellungsdatei nicht nach Unicode umgestellt", pluginIniPath, GetLastError());
        out.stop = SelectionStop::NameNotHeld;
        return out;
    }
    // Resolved once for the whole selection (the first one moves the
    // section into its colour file, behind the backups). Every move this
    // selection makes (say, of a section the user put back by hand) leads to
    // the restart: the running host would not notice it.
    ColorsFileResolution resolution;
    const std::wstring lightColorsFile =
        ResolveLightColorsFile(wincmdIniPath, settings.colorIniPathOverride, &resolution);
    out.redirect = resolution.redirectValue;
    if (lightColorsFile.empty()) {
        out.stop = SelectionStop::NoColorFile;
        return out;
    }

    if (MustSaveOldFilters(settings, displayName)) {
        const std::wstring oldActiveIni = GetActiveIniPath(pluginDir, settings.activeTheme);
        if (oldActiveIni.empty()) {
            // No settings file can keep the filters under that name (one
            // typed by hand, or kept as look-alikes): with hand-made filters
            // they would be undone like a failed copy.
            out.oldFilters = OldFilterSave::NoFileName;
            if (!settings.autoColorFilters) {
                out.stop = SelectionStop::OldFiltersNotSaved;
                out.freshMigration = resolution.moved;
                return out;
            }
        } else if (MirrorColorFilters(lightColorsFile, false, oldActiveIni)) {
            out.oldFilters = OldFilterSave::Saved;
        } else {
            out.oldFilters = OldFilterSave::Failed;
            if (!settings.autoColorFilters) {
                out.stop = SelectionStop::OldFiltersNotSaved;
                out.freshMigration = resolution.moved;
                return out;
            }
        }
    }
    if (!settings.autoColorFilters) {
        // Only the length counts here: whether a saved set exists to restore.
        for (const std::wstring& entry :
             ReadProfileSectionLimited(GetActiveIniPath(pluginDir, displayName), L"ColorFilters", 256))
            out.savedSetLength += entry.size() + 1;
    }

    ApplyOutcome applied =
        ApplyThemeColors(pluginDir, lightColorsFile, r, wincmdIniPath, settings.autoColorFilters);
    out.warnings = std::move(applied.warnings);
    out.applied = applied.applied;
    out.failure = applied.failure;
    // The title names the theme only once its colours are there.
    out.titled = out.applied && SetTcTitleBarTheme(wincmdIniPath, displayName);
    if (settings.autoColorFilters && out.applied) out.extensionDiagnostic = applied.extensionDiagnostic;
    out.colorWriteFailed = applied.baseColorsFailed;
    // The theme is recorded as the active one only once its colours are in
    // the host's files: the start-up re-applies what this names.
    out.activeRecorded = out.applied && WriteActiveTheme(pluginIniPath, displayName);
    out.freshMigration = resolution.moved || applied.sectionMoved;
    return out;
}

// The log of a selection, from what was read and what happened, in the
// order it happened.
void LogSelection(const std::wstring& pluginIniPath, const SelectionReadings& r, const SelectionOutcome& out) {
    const PluginSettings& settings = r.settings;
    if (r.pair.isPair) {
        if (!r.pair.ok) {
            DebugLogW(L"", PairFaultLogText(r.displayName, r.pair.fault));
            LogFailure(L"Theme-Paar NICHT angewendet, nichts geschrieben: ", r.displayName);
            return;
        }
        DebugLogW(L"Theme-Paar: hell = ", r.pair.members.light + L", dunkel = " + r.pair.members.dark +
                                              L"; TC zeigt jetzt " + (r.hostDark ? L"dunkel: " : L"hell: ") +
                                              ShownPairMember(r.pair.members, r.hostDark));
    }
    if (out.stop == SelectionStop::SettingsUnreadable) {
        LogFailure(L"Einstellungsdatei nicht lesbar - Theme NICHT angewendet, nichts geschrieben: ",
                  pluginIniPath);
        return;
    }
    if (out.stop == SelectionStop::NameNotHeld) {
        LogFailure(L"Einstellungsdatei kann den Theme-Namen nicht aufnehmen - Theme NICHT angewendet, nichts "
                   L"geschrieben: ",
                   pluginIniPath);
        return;
    }
    DebugLogW(L"DIAGNOSE - RedirectSection= vorgefunden (leer = Migration sollte jetzt ausl\u00f6sen): ",
              out.redirect.empty() ? std::wstring(L"(leer)") : out.redirect);
    if (out.stop == SelectionStop::NoColorFile) {
        // Nothing is written without its backup: the colours stay as they are.
        LogFailure(L"Farbdatei von TC nicht sicher erreichbar (Sicherung oder Umzug fehlgeschlagen) - Theme "
                   L"NICHT angewendet, nichts an TCs Farben geaendert.");
        return;
    }
    switch (out.oldFilters) {
        case OldFilterSave::NotNeeded:
            break;
        case OldFilterSave::NoFileName:
            // A hand-edited name that is no file name has no settings file.
            if (out.stop == SelectionStop::OldFiltersNotSaved) {
                LogFailure(L"Alter Filterstand NICHT gesichert (ActiveTheme ist kein einfacher Dateiname) - Theme "
                           L"NICHT angewendet (sonst gingen die Filteraenderungen verloren; ActiveTheme in "
                           L"Hueport.ini berichtigen oder '! Reset'): ",
                           settings.activeTheme);
                return;
            }
            DebugLogW(L"Alter Stand NICHT gesichert (kein einfacher Dateiname): ", settings.activeTheme);
            break;
        case OldFilterSave::Saved:
            DebugLogW(L"Alten Stand gesichert fuer: ", settings.activeTheme);
            break;
        case OldFilterSave::Failed:
            if (out.stop == SelectionStop::OldFiltersNotSaved) {
                LogFailure(L"Alter Filterstand NICHT gesichert - Theme NICHT angewendet (sonst gingen die "
                          L"Filteraenderungen verloren): ",
                          settings.activeTheme);
                return;
            }
            DebugLogW(L"Alter Stand NICHT gesichert: ", settings.activeTheme);
            break;
    }
    DebugLog("AutoColorFilters=%d (%s)", settings.autoColorFilters ? 1 : 0,
             settings.autoColorFilters ? "automatisch generieren" : "manuell - Restore-Versuch folgt");
    if (!settings.autoColorFilters) {
        DebugLog("Vorab-Check: [ColorFilters] in %s vorhanden mit %lu Zeichen (0 = noch nichts gesichert, kein "
                 "Restore moeglich)",
                 out.savedSetLength != 0 ? "ETWAS" : "NICHTS", static_cast<unsigned long>(out.savedSetLength));
    }
    DebugLog("Dunkelmodus beim Schreiben: TC DarkMode=%d -> Basisfarben-Ziel: %s", r.hostDark ? 1 : 0,
             r.hostDark ? "[ColorsDark] (umgeleitete Datei, falls vorhanden)" : "[Colors]");
    if (settings.autoColorFilters && out.applied)
        DebugLogW(L"DIAGNOSE - Endungs-Ueberschreibung [ExtensionCategories]: ", out.extensionDiagnostic);
    if (out.colorWriteFailed) {
        DebugLog("WARNUNG: Mindestens ein Schreibversuch der Basisfarben ist fehlgeschlagen (z.B. Datei gerade von "
                 "einer anderen TC-Instanz gesperrt) - die Farben sind moeglicherweise nur teilweise oder gar nicht "
                 "aktualisiert worden.");
    }
    const int warningCount = static_cast<int>(out.warnings.size());
    if (!out.applied) {
        LogFailure(L"Theme NICHT angewendet - die Farben von TC sind nicht (vollstaendig) geaendert, das "
                   L"bisherige Theme bleibt eingetragen. Warnungen: ",
                   std::to_wstring(warningCount));
        if (out.failure != ApplyFailure::None) DebugLogW(L"Grund: ", ApplyFailureText(out.failure));
    } else if (!out.activeRecorded) {
        LogFailure(L"Farben geschrieben, aber ActiveTheme NICHT gespeichert - beim naechsten Start wird das "
                   L"bisherige Theme wieder angewendet.");
    } else if (!out.titled) {
        LogFailure(L"Farben geschrieben, aber der Titel (TitleExtraText) NICHT - er folgt beim naechsten "
                   L"Start. Warnungen: ",
                   std::to_wstring(warningCount));
    } else {
        DebugLog("%s Warnungen: %d", kLogColorsApplied, warningCount);
    }
    LogThemeWarnings(out.warnings);
    if (out.applied) {
        DebugLog("Hinweis: TC uebernimmt die neue Farbe erst nach einem Gang durch Konfigurieren-Einstellungen-Farben "
                 "(z.B. Hell/Dunkel kurz umschalten) - reines Schreiben der Datei reicht TC nicht.");
    }
}

// The selection of a plain file name, from what was read for it: decide,
// carry out, log; then the host's reload. Each step takes the name from the
// readings.
void SelectTheme(HWND mainWin, const SelectionReadings& readings, const std::wstring& pluginDir,
                 const std::wstring& pluginIniPath, const std::wstring& wincmdIniPath, LARGE_INTEGER started) {
    SelectionOutcome outcome;
    outcome.stop = DecideBeforeWriting(readings);
    if (outcome.stop == SelectionStop::None)
        outcome = CarryOutSelection(pluginDir, wincmdIniPath, pluginIniPath, readings);
    LogSelection(pluginIniPath, readings, outcome);
    if (outcome.stop == SelectionStop::None) LogElapsed("Plugin-Arbeit (bis Farben geschrieben, vor Reload-Mechanismus)", started);

    if (outcome.freshMigration) {
        // The running host does not notice a newly created redirect.
        if (outcome.stop == SelectionStop::None) {
            DebugLog("Erste Farbumleitung gerade erst angelegt - TC erkennt das nicht live, erzwungener Neustart "
                     "(einmaliger Sonderfall pro Installation, betrifft nicht kuenftige Wechsel).");
        }
        RestartTcCompletely(mainWin);
        if (outcome.stop == SelectionStop::None) LogElapsed("Gesamt (inkl. Neustart-Anstoss)", started);
        return;
    }
    if (!outcome.applied) return;

    TryForceColorReload(mainWin, pluginIniPath, wincmdIniPath);
    // Gives the host time to process the reload before its title changes.
    Sleep(150);
    UpdateTcWindowTitleDirectly(mainWin, pluginIniPath, readings.settings.activeTheme, readings.displayName);
    LogElapsed("Gesamt (inkl. Bounce/Neustart-Anstoss)", started);
}

// What the host asks of an entry, decided once from the verb and the name.
enum class EntryCommand { Properties, Reset, Select };

const char* CommandHeading(EntryCommand command) {
    switch (command) {
        case EntryCommand::Properties: return "=== FsExecuteFileW (properties/Alt+Enter) ===";
        case EntryCommand::Reset: return "=== FsExecuteFileW (Reset) ===";
        case EntryCommand::Select: break;
    }
    return "=== FsExecuteFileW (Themeauswahl) ===";
}

// One command from its heading to its last log line. The name goes down
// one way: it is logged, checked once (a name that is no plain file name
// names no file of the pool and is turned away), then handed to the
// details window or read with the selection's files.
int RunEntryCommand(HWND mainWin, EntryCommand command, const std::wstring& displayName) {
    const std::wstring pluginDir = GetPluginDir();
    const std::wstring pluginIniPath = GetPluginIniPath();
    const std::wstring wincmdIniPath = GetWincmdIniPath();
    const bool opens = command != EntryCommand::Properties;
    EnsureDebugLoggingState(pluginIniPath, LogPath());
    const LARGE_INTEGER started = StartTimer();
    if (opens) {
        ClearFileFailures();
        SetHostBackupRecordFile(pluginIniPath);
    }
    DebugLog("%s", CommandHeading(command));
    if (opens && wincmdIniPath.empty()) {
        LogUnknownHostIni();
    } else if (command == EntryCommand::Reset) {
        RunGreatReset(mainWin, wincmdIniPath, pluginIniPath);
    } else {
        DebugLogW(L"Ausgewaehlt: ", displayName);
        if (!IsPlainFileName(displayName)) {
            LogRejectedEntryName("FsExecuteFileW", displayName);
        } else if (command == EntryCommand::Properties) {
            ShowProperties(mainWin, displayName);
        } else {
            const SelectionReadings readings = ReadApplyEntry(pluginDir, displayName, wincmdIniPath);
            SelectTheme(mainWin, readings, pluginDir, pluginIniPath, wincmdIniPath, started);
        }
    }
    if (opens) LogFileFailures();
    FlushDebugLog();
    return FS_EXEC_OK;
}

}  // namespace

std::wstring DisplayNameFromRemoteName(const wchar_t* remoteName) {
    if (!remoteName) return std::wstring();
    if (remoteName[0] == L'\\') ++remoteName;
    return remoteName;
}

void LogThemeWarnings(const std::vector<InvalidEntry>& warnings) {
    for (const InvalidEntry& w : warnings) {
        DebugLogW(L"  Warnung - ", w.key + L": " + w.reason + L" (Rohwert: " + w.rawValue + L")");
    }
}

void LogFileFailures() {
    for (const std::wstring& failure : GetFileFailures()) LogFailure(failure.c_str());
    ClearFileFailures();
}

void LogUnknownHostIni() {
    LogFailure(L"TC-Konfigurationsdatei unbekannt - weder COMMANDER_INI noch COMMANDER_PATH ist gesetzt. Es wird "
               L"nichts an TCs Dateien geschrieben.");
}

void LogRejectedEntryName(const char* exportName, const std::wstring& name) {
    DebugLog("%s: Eintragsname abgelehnt - kein einfacher Dateiname (enthaelt \\, /, :, ?, *, \", <, >, | oder "
             "Steuerzeichen oder ist leer, . oder ..), "
             "es wird nichts gelesen oder geschrieben.",
             exportName);
    DebugLogW(L"  abgelehnter Name: ", name);
}

void LogExportException(const char* line) noexcept {
    try {
        DebugLog("%s", line);
        FlushDebugLog();
    } catch (...) {
    }
}

extern "C" int HUE_STDCALL FsExecuteFileW(HWND MainWin, WCHAR* RemoteName, WCHAR* Verb) {
    try {
        const wchar_t* verb = Verb ? Verb : L"";
        const bool isProperties = SameTextIgnoringCase(verb, L"properties");
        const bool isOpen = SameTextIgnoringCase(verb, L"open");
        if (!isProperties && !isOpen) return FS_EXEC_YOURSELF;

        const std::wstring displayName = DisplayNameFromRemoteName(RemoteName);
        const EntryCommand command = isProperties                        ? EntryCommand::Properties
                                     : displayName == GetResetEntryName() ? EntryCommand::Reset
                                                                          : EntryCommand::Select;
        return RunEntryCommand(MainWin, command, displayName);
    } catch (...) {
        LogExportException("FsExecuteFileW: Ausnahme abgefangen - Befehl abgebrochen.");
        return FS_EXEC_ERROR;
    }
}

extern "C" int HUE_STDCALL FsExecuteFile(HWND MainWin, char* RemoteName, char* Verb) {
    try {
        std::wstring wideRemote = AnsiToWideCut(RemoteName, MAX_PATH);
        std::wstring wideVerb = AnsiToWideCut(Verb, 64);
        return FsExecuteFileW(MainWin, &wideRemote[0], &wideVerb[0]);
    } catch (...) {
        return FS_EXEC_ERROR;
    }
}
