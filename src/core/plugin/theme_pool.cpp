#include "core/plugin/theme_pool.h"

#include <cwchar>
#include "core/text/file_io.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_settings.h"
#include "core/text/text_files.h"
#include "core/text/text_rules.h"

namespace {

const wchar_t kTerminalSuffix[] = L"-windows-terminal";

// True when this call created the file.
bool CreateActiveIniIfMissing(const std::wstring& pluginDir, const std::wstring& displayName) {
    const std::wstring iniPath = GetActiveIniPath(pluginDir, displayName);
    if (iniPath.empty()) return false;
    // Mostly there already: one look-up instead of a folder creation too.
    if (IsPathTaken(iniPath)) return false;
    CreateDirectoryW(GetActiveDir(pluginDir).c_str(), nullptr);
    return CreateActiveIni(iniPath);
}

}  // namespace

bool CreateActiveIni(const std::wstring& iniPath) {
    // UTF-16: a file created by a profile write is ANSI and would lose
    // characters outside the code page in later writes (extension masks,
    // filters).
    return CreateUnicodeProfileFile(iniPath, kThemeSettingsSection, {L"FontBrightness=0", L"BackgroundBrightness=0"});
}

const wchar_t* GetResetEntryName() { return L"! Reset"; }

bool IsResetEntryName(const std::wstring& name) {
    return SameTextIgnoringCase(name, GetResetEntryName());
}

// Where a device name ends when the name's part before its first dot is one
// (blanks before the dot included, which Windows also ignores there), else
// npos. Windows reserves these with any extension: "CON.json" and
// "CON.x.json" are the console, and COM and LPT take the digits 0 to 9 and
// the superscripts 1, 2 and 3.
size_t DeviceNameEnd(const std::wstring& name) {
    std::wstring stem = FoldCase(name.substr(0, name.find(L'.')));
    while (!stem.empty() && stem.back() == L' ') stem.pop_back();
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* d : kDevices) {
        if (stem == d) return stem.size();
    }
    const bool numbered = stem.size() == 4 && (stem.compare(0, 3, L"COM") == 0 || stem.compare(0, 3, L"LPT") == 0);
    if (numbered && ((stem[3] >= L'0' && stem[3] <= L'9') || stem[3] == L'\u00B9' || stem[3] == L'\u00B2' ||
                     stem[3] == L'\u00B3'))
        return stem.size();
    return std::wstring::npos;
}

bool IsPlainFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
    // A device name (with any extension) names no file at all.
    if (DeviceNameEnd(name) != std::wstring::npos) return false;
    // Beyond the separators: the characters Windows refuses in file names.
    // "?" and "*" matter most: a name the ANSI code page cannot hold comes
    // back from the host with "?" in it, and as a pattern it would name
    // other files, not one.
    for (const wchar_t c : name) {
        if (c < 0x20) return false;
    }
    return name.find_first_of(L"\\/:?*\"<>|") == std::wstring::npos;
}

std::wstring GetThemesPoolDir(const std::wstring& pluginDir) { return pluginDir + L"\\themes"; }

std::wstring GetActiveDir(const std::wstring& pluginDir) { return GetThemesPoolDir(pluginDir) + L"\\active"; }

std::wstring GetThemeFilePath(const std::wstring& pluginDir, const std::wstring& displayName) {
    if (!IsPlainFileName(displayName)) return std::wstring();
    return GetThemesPoolDir(pluginDir) + L"\\" + displayName + L".json";
}

std::wstring GetActiveIniPath(const std::wstring& pluginDir, const std::wstring& displayName) {
    if (!IsPlainFileName(displayName)) return std::wstring();
    return GetActiveDir(pluginDir) + L"\\" + displayName + L".active.ini";
}

std::wstring DisplayNameFromFileName(const std::wstring& fileName) {
    size_t dot = fileName.rfind(L'.');
    return dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
}

std::wstring ShortenedThemeName(const std::wstring& displayName) {
    const size_t suffixLen = std::wcslen(kTerminalSuffix);
    if (displayName.size() <= suffixLen) return std::wstring();
    if (displayName.compare(displayName.size() - suffixLen, suffixLen, kTerminalSuffix) != 0) return std::wstring();
    return displayName.substr(0, displayName.size() - suffixLen);
}

void EnsureActiveIniExists(const std::wstring& pluginDir, const std::wstring& displayName) {
    CreateActiveIniIfMissing(pluginDir, displayName);
}

LoadedTheme LoadTheme(const std::wstring& pluginDir, const std::wstring& displayName) {
    const bool freshSettings = CreateActiveIniIfMissing(pluginDir, displayName);
    return LoadThemeWithSettings(pluginDir, displayName, freshSettings);
}

LoadedTheme LoadThemeFromText(const std::wstring& pluginDir, const std::wstring& displayName,
                              const std::wstring& themeText, bool unreadable) {
    const bool freshSettings = CreateActiveIniIfMissing(pluginDir, displayName);
    LoadedTheme loaded = LoadThemeWithSettings(pluginDir, displayName, freshSettings, &themeText);
    loaded.unreadable = unreadable;
    return loaded;
}

LoadedTheme LoadThemeWithSettings(const std::wstring& pluginDir, const std::wstring& displayName, bool freshSettings,
                                  const std::wstring* themeText) {
    LoadedTheme result;
    result.displayName = displayName;

    // A name that is not a plain file name names no theme: it reads like a
    // missing file (fallbacks with warnings) and touches nothing on disk.
    const std::wstring themePath = GetThemeFilePath(pluginDir, displayName);
    bool unreadable = false;
    const std::wstring content =
        themeText ? *themeText : themePath.empty() ? std::wstring() : ReadJsonFileAsUtf8(themePath, &unreadable);
    result.unreadable = unreadable;
    const TermColors parsed = ParseTermColors(content, result.invalidEntries);
    result.isDark = ClassifyIsDark(parsed.background);

    const std::wstring iniPath = GetActiveIniPath(pluginDir, displayName);
    // A settings file made just now holds 0 and 0; any other one may have
    // been edited by hand since the profile service last read it.
    if (!freshSettings) {
        const BrightnessSteps steps = ReadBrightnessSteps(iniPath);
        result.fontStep = steps.font;
        result.bgStep = steps.background;
    }

    const SteppedColors stepped = ApplyBrightnessSteps(parsed, result.fontStep, result.bgStep);
    result.colors = stepped.colors;
    if (stepped.refused) {
        InvalidEntry w;
        w.key = kContrastNoteKey;
        w.rawValue = std::to_wstring(result.fontStep) + L"/" + std::to_wstring(result.bgStep);
        w.reason = L"Kombination zu kontrastarm - unveraendertes Theme wird verwendet";
        result.invalidEntries.push_back(w);
    }
    return result;
}
