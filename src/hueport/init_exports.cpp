// FsInitW / FsInit: the host initialises the plug-in once after loading it.
// Both keep the plug-in number and the progress callback for the file
// hand-off, then run the start-up sequence: the core start-up (once per
// process) surrounded by diagnostics in the debug log. Apart from the core
// start-up and what loading the shown theme does to the pool, nothing here
// changes a file: the diagnostics report the colour file and the pool as
// the core start-up resolved and listed them, or look them up without
// changing anything where it did not.
#include "hueport/init_exports.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>
#include "core/filters/base_colors.h"
#include "core/theme/ext_categories.h"
#include "core/text/file_failures.h"
#include "core/text/file_io.h"
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"
#include "core/apply/theme_apply.h"
#include "core/theme/theme_colors.h"
#include "pool/theme_icons.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"
#include "pool/kolorix_startup.h"
#include "pool/pool_listing.h"
#include "hueport/commands.h"
#include "hueport/debug_log.h"

static_assert(std::is_same_v<decltype(&FsInitW), FsInitWFn>);
static_assert(std::is_same_v<decltype(&FsInit), FsInitFn>);

#ifndef HUEPORT_BUILD_NUMBER
#define HUEPORT_BUILD_NUMBER 1
#endif

int g_pluginNr = 0;
tProgressProcW g_progressProcW = nullptr;
tProgressProc g_progressProcAnsi = nullptr;

namespace {

constexpr int kBuildNumber = HUEPORT_BUILD_NUMBER;

// The build time as the log shows it, "29.08.2026 20:58:13,00", from the
// compiler's __DATE__ ("Aug 29 2026") and __TIME__ ("20:58:13").
std::string BuildTimeText() {
    static const char kMonths[] = "JanFebMarAprMayJunJulAugSepOctNovDec";
    const char* date = __DATE__;
    int month = 0;
    for (int m = 0; m < 12; ++m) {
        if (std::strncmp(date, kMonths + 3 * m, 3) == 0) month = m + 1;
    }
    const int day = std::atoi(date + 4);
    const int year = std::atoi(date + 7);
    char text[40];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %s,00", day, month, year, __TIME__);
    return text;
}

}  // namespace

int FsInitCommon(int /*PluginNr*/) {
    const std::wstring pluginDir = GetPluginDir();
    const std::wstring pluginIniPath = GetPluginIniPath();
    const std::wstring wincmdIniPath = GetWincmdIniPath();
    EnsureDebugLoggingState(pluginIniPath, GetOwnModuleDirectory() + L"Hueport_debug.log");
    ClearFileFailures();
    SetHostBackupRecordFile(pluginIniPath);

    DebugLog("=== FsInit ===");
    DebugLog("Build #%d (%s)", kBuildNumber, BuildTimeText().c_str());
    DebugLogW(L"pluginDir: ", pluginDir);
    DebugLogW(L"pluginIniPath: ", pluginIniPath);
    DebugLogW(L"wincmdIniPath (aufgeloest): ", wincmdIniPath);

    const PluginSettings state = ReadPluginSettings(pluginIniPath);
    if (state.activeTheme.empty()) {
        DebugLog("ActiveTheme ist LEER - Plugin greift nicht in TCs Farben ein (Opt-in).");
    } else {
        DebugLogW(L"ActiveTheme: ", state.activeTheme);
    }

    if (wincmdIniPath.empty()) LogUnknownHostIni();
    if (!state.activeTheme.empty() && !wincmdIniPath.empty()) {
        // A light/dark pair has no colours of its own: the member the host
        // shows now stands for it.
        const ThemePairCheck pair = CheckThemePair(pluginDir, state.activeTheme);
        const std::wstring previewName =
            pair.ok ? ShownPairMember(pair.members, HostShowsDarkColors(wincmdIniPath)) : state.activeTheme;
        const LoadedTheme preview = LoadTheme(pluginDir, previewName);
        const COLORREF bg = preview.colors.background;
        DebugLog("Theme-Hintergrund L=%.1f%% (informativ - Ziel ist immer [Colors], kein Dunkelmodus-Sonderfall mehr)",
                 100.0 * RgbToHsl(bg).l);
        DebugLog("Berechneter Hintergrund: #%02X%02X%02X", GetRValue(bg), GetGValue(bg), GetBValue(bg));
    }

    // Without an active theme nothing of the host's is changed, so there is
    // nothing the reset would have to restore and the warning would not be
    // true (a redirect the user made has no backup before the first change).
    if (!state.activeTheme.empty() && !wincmdIniPath.empty() && !CheckBackupSafetyNetIntact(wincmdIniPath)) {
        DebugLog("WARNUNG: wincmd.ini hat eine Farbumleitung (RedirectSection=), aber wincmd.ini.bak-kolorix fehlt - "
                 "'! Reset' kann die Farben aktuell NICHT wiederherstellen.");
    }

    const StartupOutcome startup = InitializeKolorix(pluginDir, pluginIniPath, wincmdIniPath, LogImportLine);
    const std::vector<InvalidEntry>& warnings = startup.warnings;

    // The colour file the theme goes to: as the core start-up resolved it,
    // else (nothing applied at this start) where the colours are now,
    // looked up without moving anything.
    std::wstring targetFileForLog;
    if (!state.activeTheme.empty() && !wincmdIniPath.empty()) {
        targetFileForLog = startup.colorsFileResolved               ? startup.colorsFile
                           : !state.colorIniPathOverride.empty() ? state.colorIniPathOverride
                                                                  : LocateTcColorsFile(wincmdIniPath, false);
        DebugLogW(L"Zieldatei: ", targetFileForLog.empty() ? std::wstring(L"(nicht sicher erreichbar)") : targetFileForLog);
        const std::wstring targetBackupCheck = targetFileForLog + kKolorixBackupSuffix;
        if (targetFileForLog.empty()) {
        } else if (!IsPathTaken(targetBackupCheck)) {
            DebugLogW(L"Keine gesonderte Zieldatei-Sicherung vorhanden (normal, wenn Hueport die Umleitung selbst neu "
                      L"angelegt hat): ",
                      targetBackupCheck);
        } else {
            DebugLogW(L"Sicherung der Zieldatei (fuer eine evtl. schon vorher bestehende Umleitung) vorhanden: ",
                      targetBackupCheck);
        }
    }

    DebugLog("Kolorix Funktionsstand: %d Endungs-Kategorien verfuegbar (muss 16 sein).",
             static_cast<int>(GetAllExtCategories().size()));
    // The built-in table is checked once per process; what it keeps on
    // purpose is no error and not logged.
    for (const ExtTableProblem& problem : GetExtPatternTableProblems()) {
        if (problem.knownReason.empty()) DebugLogW(L"FEHLER ", ExtTableProblemText(problem));
    }
    DebugLog("InitializeKolorix abgeschlossen. Warnungen: %d", static_cast<int>(warnings.size()));
    LogThemeWarnings(warnings);
    LogFileFailures();

    if (GetLastBackupError() != 0) {
        DebugLog("WARNUNG: Eine Sicherung (.bak-kolorix) ist fehlgeschlagen! GetLastError=%lu - kein '! Reset' fuer "
                 "die betroffene Datei moeglich.",
                 static_cast<unsigned long>(GetLastBackupError()));
    }

    // The listing draws every icon it can; what is still missing here could
    // not be written. The core start-up's listing stands, where it made one.
    const std::vector<ThemeListEntry> themes =
        startup.listed ? startup.themes : ListAvailableThemes(pluginDir, LogImportLine);
    DebugLog("Icon-Check: %d Theme(s) im Pool.", static_cast<int>(themes.size()));
    for (const ThemeListEntry& theme : themes) {
        const bool present = IsExistingFile(GetThumbnailIconPath(pluginDir, theme.displayName));
        DebugLogW(present ? L"  .ico vorhanden: " : L"  .ico FEHLT: ", theme.displayName);
    }

    if (!targetFileForLog.empty()) {
        // Always the light section, also while the host shows its dark colours.
        DebugLogW(L"Zieldatei [Colors] BackColor= (nach dem Schreiben): ",
                  ReadProfileString(targetFileForLog, L"Colors", L"BackColor", L"(nicht gefunden)", 32));
    }

    FlushDebugLog();
    return 0;
}

extern "C" int HUE_STDCALL FsInitW(int PluginNr, tProgressProcW pProgressProcW, tLogProcW /*pLogProcW*/,
                                   tRequestProcW /*pRequestProcW*/) {
    try {
        g_pluginNr = PluginNr;
        g_progressProcW = pProgressProcW;
        return FsInitCommon(PluginNr);
    } catch (...) {
        LogExportException("FsInitW: Ausnahme im Start-Ablauf abgefangen");
        return 0;
    }
}

extern "C" int HUE_STDCALL FsInit(int PluginNr, tProgressProc pProgressProc, tLogProc /*pLogProc*/,
                                  tRequestProc /*pRequestProc*/) {
    try {
        g_pluginNr = PluginNr;
        g_progressProcAnsi = pProgressProc;
        return FsInitCommon(PluginNr);
    } catch (...) {
        LogExportException("FsInit: Ausnahme im Start-Ablauf abgefangen");
        return 0;
    }
}
