#include "core/theme_pool.h"

#include <cwchar>
#include <memory>
#include <set>
#include "core/formats/pool_import_hook.h"
#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "core/theme_icons.h"

namespace {

const wchar_t kTerminalSuffix[] = L"-windows-terminal";
const wchar_t kThemeSection[] = L"Kolorix";

bool PathExists(const std::wstring& path) {
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// What the directory search reported for one theme file.
struct PoolHit {
    std::wstring fileName;
    FILETIME creationTime;
};

// The whole search result first, then the work: renaming files while the
// search is still open could let it report a renamed file a second time.
std::vector<PoolHit> SearchPool(const std::wstring& poolDir) {
    std::vector<PoolHit> hits;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((poolDir + L"\\*.json").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return hits;
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        hits.push_back(PoolHit{fd.cFileName, fd.ftCreationTime});
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return hits;
}

// Dark or light from the theme file's own background, without loading the
// theme: what a listing needs for themes it has seen before.
bool ClassifyThemeFileIsDark(const std::wstring& themePath) {
    COLORREF bg = RGB(0x80, 0x80, 0x80);
    std::wstring value;
    if (ExtractJsonStringValue(ReadJsonFileAsUtf8(themePath), L"background", value)) {
        COLORREF parsed;
        if (ParseHexColorStrict(value, parsed)) bg = parsed;
    }
    return ClassifyIsDark(bg);
}

// Names in the active folder, upper-cased: one search instead of two
// existence checks per theme, which under Wine cost more than reading the
// theme file itself. A name missed here only means more work: the steps that
// create files check again for themselves.
class FolderNames {
public:
    explicit FolderNames(const std::wstring& dir) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return;
        do names_.insert(Upper(fd.cFileName));
        while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    bool Has(const std::wstring& name) const { return names_.count(Upper(name)) != 0; }

private:
    static std::wstring Upper(std::wstring s) {
        if (!s.empty()) CharUpperBuffW(&s[0], static_cast<DWORD>(s.size()));
        return s;
    }
    std::set<std::wstring> names_;
};

// True when this call created the file (with both steps 0).
bool CreateActiveIniIfMissing(const std::wstring& pluginDir, const std::wstring& displayName) {
    const std::wstring iniPath = GetActiveIniPath(pluginDir, displayName);
    if (iniPath.empty()) return false;
    CreateDirectoryW(GetActiveDir(pluginDir).c_str(), nullptr);
    if (PathExists(iniPath)) return false;
    // A file created by a profile write is ANSI and would lose characters
    // outside the code page in later writes (extension masks, filters).
    if (!EnsureUnicodeProfileFile(iniPath)) return false;
    return ReplaceProfileSection(iniPath, kThemeSection, {L"FontBrightness=0", L"BackgroundBrightness=0"});
}

}  // namespace

const wchar_t* GetResetEntryName() { return L"! Reset"; }

bool IsPlainFileName(const std::wstring& name) {
    if (name.empty() || name == L"." || name == L"..") return false;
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

LoadedTheme LoadTheme(const std::wstring& pluginDir, const std::wstring& displayName,
                      const std::wstring& langFilePath, const std::wstring& languageSection) {
    const LangStrings lang = langFilePath.empty() ? LangStrings() : LoadLanguageSection(langFilePath, languageSection);

    LoadedTheme result;
    result.displayName = displayName;

    const bool freshSettings = CreateActiveIniIfMissing(pluginDir, displayName);

    // A name that is not a plain file name names no theme: it reads like a
    // missing file (fallbacks with warnings) and touches nothing on disk.
    const std::wstring themePath = GetThemeFilePath(pluginDir, displayName);
    const std::wstring content = themePath.empty() ? std::wstring() : ReadJsonFileAsUtf8(themePath);
    const TermColors parsed = ParseTermColors(content, lang, result.invalidEntries);
    result.isDark = ClassifyIsDark(parsed.background);

    int fontStep = 0;
    int bgStep = 0;
    const std::wstring iniPath = GetActiveIniPath(pluginDir, displayName);
    // A settings file made just now holds 0 and 0; any other one may have
    // been edited by hand since the profile service last read it.
    if (!iniPath.empty() && !freshSettings) {
        FlushProfileCache(iniPath);
        fontStep = ReadProfileInt(iniPath, kThemeSection, L"FontBrightness", 0);
        bgStep = ReadProfileInt(iniPath, kThemeSection, L"BackgroundBrightness", 0);
    }

    const TermColors adjusted = ApplyBrightness(parsed, fontStep, bgStep);
    if (CheckContrastOk(adjusted)) {
        result.colors = adjusted;
    } else {
        InvalidEntry w;
        w.key = kContrastNoteKey;
        w.rawValue = std::to_wstring(fontStep) + L"/" + std::to_wstring(bgStep);
        w.reason = KolorixTr(lang, L"KolorixContrastWarning",
                             L"Kombination zu kontrastarm - unveraendertes Theme wird verwendet");
        result.invalidEntries.push_back(w);
        result.colors = parsed;
    }
    return result;
}

std::vector<ThemeListEntry> ListAvailableThemes(const std::wstring& pluginDir) {
    std::vector<ThemeListEntry> list;
    const std::wstring poolDir = GetThemesPoolDir(pluginDir);
    CreateDirectoryW(poolDir.c_str(), nullptr);
    // Schemes in other formats become themes first, so this listing shows them.
    if (g_poolImport) g_poolImport(poolDir);

    const std::vector<PoolHit> hits = SearchPool(poolDir);
    const FolderNames active(GetActiveDir(pluginDir));
    std::unique_ptr<IconCanvas> canvas;  // made when the first icon is drawn
    for (const PoolHit& hit : hits) {
        std::wstring displayName = DisplayNameFromFileName(hit.fileName);
        // "." or ".." would mean a folder to the host, not an entry.
        if (!IsPlainFileName(displayName)) continue;

        const std::wstring shortName = ShortenedThemeName(displayName);
        if (!shortName.empty()) {
            const std::wstring shortPath = GetThemeFilePath(pluginDir, shortName);
            if (!PathExists(shortPath) &&
                MoveFileExW((poolDir + L"\\" + hit.fileName).c_str(), shortPath.c_str(), 0)) {
                displayName = shortName;
            }
        }

        const bool isNew = !active.Has(displayName + L".active.ini");
        const bool iconMissing = !active.Has(displayName + L".ico");

        ThemeListEntry entry;
        entry.displayName = displayName;
        entry.creationTime = hit.creationTime;
        if (isNew || iconMissing) {
            const LoadedTheme theme = LoadTheme(pluginDir, displayName, L"", L"deu");
            entry.isDark = theme.isDark;
            if (iconMissing) {
                if (!canvas) canvas.reset(new IconCanvas());
                EnsureThumbnailIconExists(*canvas, pluginDir, displayName, theme.colors);
            }
        } else {
            entry.isDark = ClassifyThemeFileIsDark(GetThemeFilePath(pluginDir, displayName));
        }
        list.push_back(entry);
    }
    return list;
}
