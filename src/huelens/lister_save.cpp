// Saving edited colours back into the theme's file in the pool, and finding
// the theme's files from the name of the copy the host shows.
#include <windows.h>
#include <string>

#include "core/lang_config.h"
#include "core/plugin_paths.h"
#include "core/theme_pool.h"
#include "huelens/lister_state.h"
#include "huelens/theme_text.h"
#include "huelens/viewer_log.h"

namespace {

constexpr wchar_t kBackupSuffix[] = L".bak-huelens";

// The file's bytes as they are; false when it cannot be read.
bool ReadFileBytes(const std::wstring& path, std::string& out) {
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    out.clear();
    char buffer[16384];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(h, buffer, sizeof buffer, &got, nullptr) != FALSE) && got) out.append(buffer, got);
    CloseHandle(h);
    return ok;
}

// Writes bytes into a new file of the pool folder and returns its path, or
// an empty text (nothing left behind) when any step fails. The file takes
// over the creation time of the theme file it is about to replace: the host
// lists the themes with that date.
std::wstring WriteTemporaryThemeFile(const std::wstring& poolDir, const std::wstring& realFile,
                                     const std::string& bytes) {
    wchar_t tempPath[MAX_PATH] = {};
    if (!GetTempFileNameW(poolDir.c_str(), L"hue", 0, tempPath)) {
        DebugLog("SaveToRealThemeFile: CreateFileW fehlgeschlagen, GetLastError=%lu", GetLastError());
        return std::wstring();
    }
    HANDLE file = CreateFileW(tempPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        DebugLog("SaveToRealThemeFile: CreateFileW fehlgeschlagen, GetLastError=%lu", GetLastError());
        DeleteFileW(tempPath);
        return std::wstring();
    }
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size() && FlushFileBuffers(file);
    const DWORD error = GetLastError();
    if (ok) {
        WIN32_FILE_ATTRIBUTE_DATA old{};
        if (GetFileAttributesExW(realFile.c_str(), GetFileExInfoStandard, &old)) {
            SetFileTime(file, &old.ftCreationTime, nullptr, nullptr);
        }
    }
    CloseHandle(file);
    if (!ok) {
        DebugLog("SaveToRealThemeFile: Schreiben fehlgeschlagen, GetLastError=%lu", error);
        DeleteFileW(tempPath);
        return std::wstring();
    }
    return tempPath;
}

}  // namespace

std::wstring ShownThemeName(const ListerState& state) {
    return state.isPair ? ShownPairMember(state.pair, state.showingDark) : ResolveThemeNameFromTempPath(state.filePath);
}

std::wstring ResolveActiveIniPathForCurrentTheme(const ListerState& state) {
    return GetActiveIniPath(GetPluginDir(), ShownThemeName(state));
}

bool SaveToRealThemeFile(ListerState& state) {
    // The name comes from a file name, and GetThemeFilePath accepts only a
    // plain file name: whatever the copy is called, the save stays in the pool.
    const std::wstring pluginDir = GetPluginDir();
    const std::wstring realFile = GetThemeFilePath(pluginDir, ShownThemeName(state));
    if (realFile.empty() || GetFileAttributesW(realFile.c_str()) == INVALID_FILE_ATTRIBUTES) {
        DebugLog("SaveToRealThemeFile: keine echte Theme-Datei mehr gefunden, abgebrochen.");
        return false;
    }

    // The file as it is now, not as this window loaded it: another window,
    // or the user, may have changed other colours since. Its own encoding is
    // kept, so the rest of its bytes stay as they were.
    std::string original;
    EncodedText decoded;
    if (!ReadFileBytes(realFile, original) || original.empty()) {
        DebugLog("SaveToRealThemeFile: Theme-Datei leer oder nicht lesbar - abgebrochen.");
        return false;
    }
    if (!DecodeText(original, decoded)) {
        DebugLog("SaveToRealThemeFile: Kodierung der Theme-Datei nicht unveraendert schreibbar - abgebrochen.");
        return false;
    }
    std::wstring& output = decoded.text;
    if (!WriteChangedColors(output, state.colors, state.changedRows)) {
        DebugLog("SaveToRealThemeFile: geaenderte Farben lassen sich nicht in die Theme-Datei schreiben "
                 "(Wert ist Objekt/Liste oder Datei ohne aeusseres Objekt) - abgebrochen.");
        return false;
    }

    // Made once, never replaced: it keeps the theme as it was before the
    // viewer first changed it.
    // Without it the theme file is not changed: the picked colours stay
    // pending and the save can be tried again.
    const std::wstring backup = realFile + kBackupSuffix;
    const DWORD backupAttributes = GetFileAttributesW(backup.c_str());
    if (backupAttributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD lookupError = GetLastError();
        if (lookupError != ERROR_FILE_NOT_FOUND && lookupError != ERROR_PATH_NOT_FOUND) {
            DebugLog("SaveToRealThemeFile: Sicherung nicht pruefbar, GetLastError=%lu - nicht gespeichert.",
                     lookupError);
            return false;
        }
        if (!CopyFileW(realFile.c_str(), backup.c_str(), TRUE)) {
            DebugLog("SaveToRealThemeFile: Sicherung fehlgeschlagen, GetLastError=%lu - nicht gespeichert.",
                     GetLastError());
            return false;
        }
    }

    std::string bytes;
    if (!EncodeText(output, decoded.encoding, decoded.byteOrderMark, bytes)) {
        DebugLog("SaveToRealThemeFile: Umwandlung in die Kodierung der Theme-Datei fehlgeschlagen.");
        return false;
    }
    // Written beside the theme and moved over it in one step, so the theme
    // file holds either the old or the new text, never a cut one.
    const std::wstring tempFile = WriteTemporaryThemeFile(GetThemesPoolDir(pluginDir), realFile, bytes);
    if (tempFile.empty()) return false;
    if (!MoveFileExW(tempFile.c_str(), realFile.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DebugLog("SaveToRealThemeFile: MoveFileExW fehlgeschlagen, GetLastError=%lu", GetLastError());
        DeleteFileW(tempFile.c_str());
        return false;
    }

    state.changedRows = 0;
    state.dirty = false;
    state.justSaved = true;
    DebugLog("SaveToRealThemeFile: gespeichert.");
    return true;
}
