#include "core/plugin_paths.h"

#include <cwchar>
#include <vector>
#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "core/readable_colors.h"
#include "core/theme_colors.h"
#include "core/theme_pool.h"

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

bool WriteActiveTheme(const std::wstring& pluginIniPath, const std::wstring& displayName) {
    auto isBlank = [](wchar_t c) { return c == L' ' || c == L'\t'; };
    auto isQuote = [](wchar_t c) { return c == L'"' || c == L'\''; };
    const bool trimmedOnRead =
        !displayName.empty() && (isBlank(displayName.front()) || isBlank(displayName.back()) ||
                                 (displayName.size() >= 2 && isQuote(displayName.front()) &&
                                  displayName.front() == displayName.back()));
    // A settings file created by a profile write would be ANSI and lose a
    // theme name outside the code page.
    EnsureUnicodeProfileFile(pluginIniPath);
    return WriteProfileValue(pluginIniPath, kPluginIniSection, L"ActiveTheme",
                             trimmedOnRead ? L"\"" + displayName + L"\"" : displayName);
}

std::wstring ReadActiveTheme(const std::wstring& pluginIniPath, bool* unreadable) {
    const std::wstring written =
        ReadProfileString(pluginIniPath, kPluginIniSection, L"ActiveTheme", L"", 260, unreadable);
    // A remark after ";" that someone typed by hand ("Harbor ; chosen last
    // week") still names its theme, but only when no theme bears the whole
    // text: "Solar; Night" is a theme name of its own.
    const std::wstring uncommented = TrimIniInlineComment(written);
    if (uncommented == written) return written;
    const std::wstring themeFile = GetThemeFilePath(PluginDirOf(pluginIniPath), written);
    if (!themeFile.empty() && GetFileAttributesW(themeFile.c_str()) != INVALID_FILE_ATTRIBUTES) return written;
    return uncommented;
}

KolorixStartupState ReadKolorixStartupState(const std::wstring& pluginIniPath) {
    FlushProfileCache(pluginIniPath);
    KolorixStartupState s;
    bool failed[5] = {};
    s.activeTheme = ReadActiveTheme(pluginIniPath, &failed[0]);
    s.resetRequested = ReadProfileInt(pluginIniPath, kPluginIniSection, L"ResetTheme", 0, &failed[1]) != 0;
    s.greatResetRequested = ReadProfileInt(pluginIniPath, kPluginIniSection, L"GreatReset", 0, &failed[2]) != 0;
    s.autoColorFilters = ReadProfileInt(pluginIniPath, kPluginIniSection, L"AutoColorFilters", 1, &failed[3]) != 0;
    s.colorIniPathOverride = TrimIniInlineComment(
        ReadProfileString(pluginIniPath, kPluginIniSection, L"ColorIniPathOverride", L"", 260, &failed[4]));
    s.unreadable = failed[0] || failed[1] || failed[2] || failed[3] || failed[4];
    return s;
}

double ReadMinimumContrast(const std::wstring& pluginIniPath, InvalidEntry* problem) {
    const std::wstring raw = ReadProfileString(pluginIniPath, kPluginIniSection, L"MinimumContrast", L"", 64);
    const std::wstring text = TrimIniInlineComment(raw);
    if (text.empty()) return kDefaultMinimumContrast;
    std::wstring number = text;
    for (wchar_t& c : number) {
        if (c == L',') c = L'.';
    }
    wchar_t* end = nullptr;
    const double value = std::wcstod(number.c_str(), &end);
    const bool whole = end && *end == L'\0' && end != number.c_str();
    if (whole && value >= kLeastContrastSetting && value <= kMostContrastSetting) return value;
    if (problem) {
        wchar_t reason[160];
        std::swprintf(reason, 160, L"kein Kontrastverhaeltnis von %g bis %g - %g wird verwendet",
                      kLeastContrastSetting, kMostContrastSetting, kDefaultMinimumContrast);
        *problem = {L"MinimumContrast", raw, reason};
    }
    return kDefaultMinimumContrast;
}
