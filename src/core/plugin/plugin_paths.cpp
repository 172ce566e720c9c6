#include "core/plugin/plugin_paths.h"

#include <vector>
#include "core/text/file_io.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_files.h"
#include "core/color/readable_colors.h"
#include "core/text/text_rules.h"
#include "core/theme/theme_colors.h"
#include "core/plugin/theme_pool.h"

HMODULE GetOwnModuleHandle() {
    // From an address inside this module: the core is linked into each
    // plug-in, and GetModuleHandleW(nullptr) would give the host's exe.
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(reinterpret_cast<void*>(&GetOwnModuleHandle)), &module);
    return module;
}

std::wstring GetOwnModuleDirectory() {
    const HMODULE module = GetOwnModuleHandle();
    // A cut module path would name a parent folder, and every file of the
    // plug-in would land there: grow the buffer until the path fits.
    std::vector<wchar_t> buf(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(module, buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return std::wstring();
        if (n < buf.size()) {
            std::wstring path(buf.data(), n);
            size_t sep = path.find_last_of(L"\\/");
            return sep == std::wstring::npos ? path : path.substr(0, sep + 1);
        }
        if (buf.size() >= 32768) return std::wstring();
        buf.assign(buf.size() * 2, L'\0');
    }
}

std::wstring GetPluginDir() {
    std::wstring dir = GetOwnModuleDirectory();
    if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
    return dir;
}

std::wstring GetPluginIniPath() { return GetOwnModuleDirectory() + L"Hueport.ini"; }

std::wstring PluginIniPathIn(const std::wstring& pluginDir) { return pluginDir + L"\\Hueport.ini"; }

std::wstring PluginDirOf(const std::wstring& pluginIniPath) {
    const size_t sep = pluginIniPath.find_last_of(L"\\/");
    return sep == std::wstring::npos ? L"." : pluginIniPath.substr(0, sep);
}

std::wstring ActiveThemeValue(const std::wstring& displayName) {
    auto isQuote = [](wchar_t c) { return c == L'"' || c == L'\''; };
    const bool trimmedOnRead =
        TrimWs(displayName, kBlanks) != displayName ||
        (displayName.size() >= 2 && isQuote(displayName.front()) && displayName.front() == displayName.back());
    return trimmedOnRead ? L"\"" + displayName + L"\"" : displayName;
}

bool SettingsFileHoldsThemeName(const std::wstring& pluginIniPath, const std::wstring& displayName) {
    return PrepareProfileFileFor(pluginIniPath, {ActiveThemeValue(displayName)});
}

bool WriteActiveTheme(const std::wstring& pluginIniPath, const std::wstring& displayName) {
    // A settings file created by a profile write would be ANSI and lose a
    // theme name outside the code page; one made by hand as ANSI (or as
    // UTF-8 without a byte-order mark, which reads as ANSI) becomes UTF-16
    // first. A name written as look-alikes would name no theme at the next
    // start.
    EnsureUnicodeProfileFile(pluginIniPath);
    if (!SettingsFileHoldsThemeName(pluginIniPath, displayName)) return false;
    return WriteProfileValue(pluginIniPath, kPluginIniSection, L"ActiveTheme", ActiveThemeValue(displayName));
}

namespace {

std::wstring ActiveThemeIn(const SettingsSection& section, const std::wstring& pluginIniPath) {
    const std::wstring written = SettingText(section, Setting::ActiveTheme);
    // A remark after ";" that someone typed by hand ("Harbor ; chosen last
    // week") still names its theme, but only when no theme bears the whole
    // text: "Solar; Night" is a theme name of its own.
    const std::wstring uncommented = TrimIniInlineComment(written);
    if (uncommented == written) return written;
    const std::wstring themeFile = GetThemeFilePath(PluginDirOf(pluginIniPath), written);
    if (IsPathTaken(themeFile)) return written;
    return uncommented;
}

}  // namespace

std::wstring ReadActiveTheme(const std::wstring& pluginIniPath, bool* unreadable) {
    const SettingsSection section = ReadSettingsSection(pluginIniPath);
    if (unreadable) *unreadable = section.unreadable;
    return ActiveThemeIn(section, pluginIniPath);
}

PluginSettings ReadPluginSettings(const std::wstring& pluginIniPath) {
    const SettingsSection section = ReadSettingsSection(pluginIniPath);
    PluginSettings s;
    s.activeTheme = ActiveThemeIn(section, pluginIniPath);
    s.resetRequested = SettingFlag(section, Setting::ResetTheme);
    s.greatResetRequested = SettingFlag(section, Setting::GreatReset);
    s.autoColorFilters = SettingFlag(section, Setting::AutoColorFilters);
    s.minimumContrast = SettingRatio(section, Setting::MinimumContrast, &s.minimumContrastProblem);
    s.colorIniPathOverride = SettingText(section, Setting::ColorIniPathOverride);
    s.autoRestartForTitle = SettingFlag(section, Setting::AutoRestartForTitle);
    s.autoBounceDarkmode = SettingFlag(section, Setting::AutoBounceDarkmode);
    s.colorFilterReloadMethod = SettingNumber(section, Setting::ColorFilterReloadMethod);
    s.windowTitleBase = SettingText(section, Setting::WindowTitleBase);
    s.debugLogging = SettingFlag(section, Setting::DebugLogging);
    s.debugTiming = SettingFlag(section, Setting::DebugTiming);
    s.colorBlindSafe = SettingSwitch(section, Setting::ColorBlindSafe, &s.colorBlindSafeProblem);
    s.unreadable = section.unreadable;
    return s;
}

double ReadMinimumContrast(const std::wstring& pluginIniPath, InvalidEntry* problem) {
    return ReadSettingRatio(pluginIniPath, Setting::MinimumContrast, problem);
}
