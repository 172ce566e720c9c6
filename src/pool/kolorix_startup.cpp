#include "pool/kolorix_startup.h"

#include "core/apply/color_reset.h"
#include "core/text/file_failures.h"
#include "core/host/host_colors.h"
#include "core/filters/base_colors.h"
#include "core/filters/saved_filters.h"
#include "core/filters/filter_contrast.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"
#include "core/apply/theme_apply.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"
#include "pool/pool_listing.h"

volatile LONG g_kolorixInitDone = 0;

namespace {

// A theme file that gives none of the twenty colours (empty, or cut short
// by a sync tool mid-write before its first colour): all would be the
// fallbacks. A pair's file names its members and holds no colours itself.
bool ThemeFileGivesNoColour(const ApplyEntry& entry) {
    if (entry.pair.isPair) return false;
    std::vector<InvalidEntry> invalid;
    ParseTermColors(entry.text, invalid);
    return invalid.size() == GetTermColorFields().size();
}

}  // namespace

StartupOutcome InitializeKolorix(const std::wstring& pluginDir, const std::wstring& pluginIniPath,
                                 const std::wstring& wincmdIniPath, ImportLogFn importLog) {
    StartupOutcome out;
    // A second caller does not wait for the first: the start-up has run, or
    // is running, in this process.
    if (InterlockedCompareExchange(&g_kolorixInitDone, 1, 0) != 0) return out;

    const PluginSettings state = ReadPluginSettings(pluginIniPath);
    // Defaults in place of the user's settings could apply a theme instead
    // of a requested reset: nothing is done at this start.
    if (state.unreadable) {
        NoteFileFailure(L"Einstellungsdatei nicht lesbar - beim Start nichts angewendet", pluginIniPath, 0);
        return out;
    }

    // Prepares icons and per-theme files; the diagnostics report from this
    // listing instead of making another.
    auto listPool = [&] {
        out.themes = ListAvailableThemes(pluginDir, importLog);
        out.listed = true;
    };

    // Without the host's configuration file nothing of the host's is known
    // or written; the pool is prepared all the same.
    if (wincmdIniPath.empty()) {
        listPool();
        return out;
    }

    if (state.greatResetRequested) {
        // A reset that failed stays requested: the next start tries again.
        if (PerformGreatReset(wincmdIniPath, pluginIniPath) != GreatResetResult::Failed &&
            !WriteProfileValue(pluginIniPath, kPluginIniSection, SettingRowOf(Setting::GreatReset).key, L"0"))
            NoteFileFailure(L"GreatReset=0 nicht geschrieben", pluginIniPath, GetLastError());
        return out;
    }

    ApplyPendingResetIfRequested(pluginIniPath, pluginDir, state);

    // The active theme's file, read once here and handed to the application.
    // A theme file that is gone, cannot be read now (renamed, held locked,
    // on a drive not yet connected) or gives no colour (ThemeFileGivesNoColour)
    // would be applied as the fallback colours over the ones the host shows:
    // nothing is written, the theme stays active and is applied at the next
    // start that can read it.
    ApplyEntry entry;
    if (!state.activeTheme.empty()) entry = ReadApplyEntry(pluginDir, state.activeTheme, wincmdIniPath, state);
    if (entry.textMissing || entry.textUnreadable) {
        NoteFileFailure(L"Theme-Datei des aktiven Themes fehlt oder ist nicht lesbar - nichts geschrieben, das Theme "
                        L"bleibt aktiv",
                        GetThemeFilePath(pluginDir, state.activeTheme), entry.textError);
        listPool();
        return out;
    }
    if (!state.activeTheme.empty() && ThemeFileGivesNoColour(entry)) {
        NoteFileFailure(L"Theme-Datei des aktiven Themes enthaelt keine Farben (leer oder abgeschnitten) - nichts "
                        L"geschrieben, das Theme bleibt aktiv",
                        GetThemeFilePath(pluginDir, state.activeTheme), 0);
        listPool();
        return out;
    }

    // The one step of the start-up that may move the host's light colour
    // section into a colour file of its own (behind the backups), and only
    // when a theme is to be applied there.
    if (!state.activeTheme.empty()) {
        out.colorsFile = ResolveLightColorsFile(wincmdIniPath, state.colorIniPathOverride);
        out.colorsFileResolved = true;
    }
    const std::wstring& lightColorsFile = out.colorsFile;

    listPool();

    // Without a known, safe colour file (its backup could not be made) the
    // host's files stay as they are; the failure is noted.
    if (state.activeTheme.empty() || lightColorsFile.empty()) return out;

    // The host already shows this theme; with hand-made filters, whatever
    // the user changed in the host since it was applied is what the theme's
    // saved set must hold now, or the restore below would undo those edits
    // at every start.
    if (!state.autoColorFilters) {
        const std::wstring activeIniPath = GetActiveIniPath(pluginDir, state.activeTheme);
        if (!activeIniPath.empty()) {
            EnsureActiveIniExists(pluginDir, state.activeTheme);
            if (!MirrorColorFilters(lightColorsFile, false, activeIniPath)) return out;
        }
    }

    ApplyOutcome outcome = ApplyThemeColors(pluginDir, lightColorsFile, entry, wincmdIniPath, state.autoColorFilters);
    // The title names the theme only once its colours are there.
    if (outcome.applied) SetTcTitleBarTheme(wincmdIniPath, state.activeTheme);
    // A start that applies nothing says so (a name that names no theme
    // would otherwise pass without a word, at every start).
    if (!outcome.applied)
        NoteFileFailure(L"Aktives Theme '" + state.activeTheme + L"' beim Start NICHT angewendet (" +
                            ApplyFailureText(outcome.failure) + L")",
                        pluginIniPath, 0);
    out.warnings = std::move(outcome.warnings);
    return out;
}
