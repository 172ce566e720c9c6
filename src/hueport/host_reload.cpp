#include "hueport/host_reload.h"

#include <vector>
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_settings.h"
#include "core/plugin/theme_pairs.h"
#include "hueport/debug_log.h"

namespace {

bool EndsWith(const std::wstring& text, const std::wstring& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

void TryForceColorReload(HWND hTC, const std::wstring& pluginIniPath, const std::wstring& wincmdIniPath) {
    if (ReadSettingFlag(pluginIniPath, Setting::AutoRestartForTitle)) {
        DebugLog("AutoRestartForTitle=1 - kompletter TC-Neustart statt Dunkelmodus-Bounce (deckt Farben UND Titel in "
                 "einem Schritt ab).");
        RestartTcCompletely(hTC);
        return;
    }
    if (!ReadSettingFlag(pluginIniPath, Setting::AutoBounceDarkmode)) {
        DebugLog("AutoBounceDarkmode=0 (manuell abgeschaltet) - kein automatischer Reload versucht.");
        return;
    }
    if (!hTC) {
        DebugLog("Kein gueltiges Fenster-Handle uebergeben - Bounce uebersprungen.");
        return;
    }
    if (ReadSettingNumber(pluginIniPath, Setting::ColorFilterReloadMethod) == 1) {
        DebugLog("ColorFilterReloadMethod=1 - cm_SwitchColorsByFileType (2957) statt Darkmode-Bounce.");
        // Sent, not posted: the host has re-read its colours when this returns.
        SendMessageW(hTC, WM_TC_EXECUTE_COMMAND, CM_SWITCH_COLORS_BY_FILETYPE, 0);
        SendMessageW(hTC, WM_TC_EXECUTE_COMMAND, CM_SWITCH_COLORS_BY_FILETYPE, 1);
        DebugLog("cm_SwitchColorsByFileType-Nachrichten synchron verarbeitet (SendMessage) - bitte pruefen, ob Basis- "
                 "UND Filterfarben tatsaechlich aktualisiert wurden.");
        return;
    }

    // The host switches its dark mode over and back and so re-reads its
    // colours; it ends in the state it was in.
    const bool dark = HostShowsDarkColors(wincmdIniPath);
    const char* state = dark ? "dunkel" : "hell";
    DebugLog("Bounce: aktueller Zustand %s - schalte kurz um und zurueck (PostMessage, nicht blockierend).", state);
    PostMessageW(hTC, WM_TC_EXECUTE_COMMAND, dark ? CM_DISABLE_DARKMODE : CM_ENABLE_DARKMODE, 0);
    PostMessageW(hTC, WM_TC_EXECUTE_COMMAND, dark ? CM_ENABLE_DARKMODE : CM_DISABLE_DARKMODE, 0);
    DebugLog("Bounce-Nachrichten abgeschickt (PostMessage) - Endzustand sollte wieder %s sein, TC verarbeitet im "
             "Hintergrund.",
             state);
}

void RestartTcCompletely(HWND hTC) {
    wchar_t exePath[MAX_PATH] = {};
    const DWORD len = ExpandEnvironmentStringsW(L"%COMMANDER_EXE%", exePath, MAX_PATH);
    if (len == 0 || len > MAX_PATH) {
        DebugLog("Neustart: %%COMMANDER_EXE%% konnte nicht aufgeloest werden - abgebrochen.");
        return;
    }

    // A new instance (/N) reads the colour files afresh.
    const std::wstring commandLine = L"\"" + std::wstring(exePath) + L"\" /N";
    std::vector<wchar_t> writable(commandLine.begin(), commandLine.end());
    writable.push_back(L'\0');

    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(exePath, writable.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
        DebugLog("Neustart: CreateProcessW fehlgeschlagen (GetLastError=%lu) - alte Instanz bleibt offen.",
                 static_cast<unsigned long>(GetLastError()));
        return;
    }
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    DebugLog("Neustart: neue TC-Instanz gestartet, fordere alte Instanz zum Beenden auf.");
    if (hTC) PostMessageW(hTC, WM_TC_EXECUTE_COMMAND, CM_EXIT, 0);
}

namespace {

// The name as an ANSI configuration file gives it back: the profile service
// writes such a file in the ANSI code page (no best-fit choice of its own),
// so characters outside it come back as stand-ins and the host shows those.
std::wstring ThroughAnsiCodePage(const std::wstring& text) {
    if (text.empty()) return text;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0,
                                          nullptr, nullptr);
    if (bytes <= 0) return text;
    std::string narrow(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &narrow[0], bytes, nullptr, nullptr);
    const int chars = MultiByteToWideChar(CP_ACP, 0, narrow.data(), bytes, nullptr, 0);
    if (chars <= 0) return text;
    std::wstring back(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow.data(), bytes, &back[0], chars);
    return back;
}

}  // namespace

std::wstring TitleBaseFromLiveTitle(const std::wstring& liveTitle, const std::wstring& oldThemeName) {
    std::wstring base = liveTitle;
    if (oldThemeName.empty()) return base;
    // The host shows the name from its configuration file, which holds it in
    // whatever encoding that file has: the name is looked for as written and
    // as an ANSI file keeps it, so the stored base never takes a theme name in.
    for (const std::wstring& name : {oldThemeName, ThroughAnsiCodePage(oldThemeName)}) {
        for (const std::wstring& ending : {L" " + name, L" $" + name}) {
            if (EndsWith(base, ending)) {
                base.resize(base.size() - ending.size());
                return base;
            }
        }
    }
    return base;
}

void UpdateTcWindowTitleDirectly(HWND hTC, const std::wstring& pluginIniPath, const std::wstring& oldThemeName,
                                 const std::wstring& newThemeName) {
    if (!hTC) {
        DebugLog("Titel-Direktupdate: kein gueltiges Fenster-Handle uebergeben - uebersprungen.");
        return;
    }
    DebugLog("Titel-Direktupdate: HWND=%p, IsWindowVisible=%d", static_cast<void*>(hTC), IsWindowVisible(hTC) ? 1 : 0);

    wchar_t live[512] = {};
    GetWindowTextW(hTC, live, 512);
    DebugLogW(L"Titel-Direktupdate: gelesener Titel vor Aenderung: ", live);

    FlushProfileCache(pluginIniPath);
    std::wstring base = ReadSettingText(pluginIniPath, Setting::WindowTitleBase);
    if (base.empty()) {
        // Taken once; from now on every title is rebuilt from it, never from
        // the live title (which may carry any earlier theme's name).
        base = TitleBaseFromLiveTitle(live, oldThemeName);
        EnsureUnicodeProfileFile(pluginIniPath);
        WriteProfileValue(pluginIniPath, kPluginIniSection, SettingRowOf(Setting::WindowTitleBase).key, base);
        DebugLogW(L"Titel-Basis einmalig ermittelt und gespeichert (kuenftig immer von hier aus neu aufgebaut): ",
                  base);
    }

    const std::wstring title = newThemeName.empty() ? base : base + L" " + newThemeName;
    SetWindowTextW(hTC, title.c_str());
    DebugLog("Titel-Direktupdate: gesetzt (aus gespeicherter Basis neu aufgebaut, nicht aus Live-Text abgeleitet).");
}
