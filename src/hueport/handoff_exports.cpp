// The host's panel asks for each entry's icon (FsExtractCustomIcon), and its
// viewer for a local copy of an entry (FsGetFile): the theme file is copied
// next to the host's proposed local name as "<name>.hpjson", the extension
// the viewer plug-in accepts.
#include <windows.h>
#include <string>
#include <type_traits>
#include "core/text/file_io.h"
#include "core/plugin/plugin_paths.h"
#include "pool/theme_icons.h"
#include "core/plugin/theme_pool.h"
#include "hueport/ansi_names.h"
#include "hueport/commands.h"
#include "hueport/debug_log.h"
#include "hueport/init_exports.h"
#include "sdk/fsplugin.h"

extern "C" int HUE_STDCALL FsExtractCustomIconW(WCHAR* RemoteName, int ExtractFlags, HICON* TheIcon);
extern "C" int HUE_STDCALL FsExtractCustomIcon(char* RemoteName, int ExtractFlags, HICON* TheIcon);
extern "C" int HUE_STDCALL FsGetFileW(WCHAR* RemoteName, WCHAR* LocalName, int CopyFlags, RemoteInfoStruct* ri);
extern "C" int HUE_STDCALL FsGetFile(char* RemoteName, char* LocalName, int CopyFlags, RemoteInfoStruct* ri);

static_assert(std::is_same_v<decltype(&FsExtractCustomIconW), FsExtractCustomIconWFn>);
static_assert(std::is_same_v<decltype(&FsExtractCustomIcon), FsExtractCustomIconFn>);
static_assert(std::is_same_v<decltype(&FsGetFileW), FsGetFileWFn>);
static_assert(std::is_same_v<decltype(&FsGetFile), FsGetFileFn>);

namespace {

// The callback's answer (a request to abort) is not looked at: the copy is
// one call and cannot be interrupted.
void ReportProgress(WCHAR* remoteName, WCHAR* localName, int percent) {
    if (g_progressProcW) {
        g_progressProcW(g_pluginNr, remoteName, localName, percent);
    } else if (g_progressProcAnsi) {
        char ansiRemote[MAX_PATH];
        char ansiLocal[MAX_PATH];
        WideToAnsiCut(remoteName ? remoteName : L"", ansiRemote, MAX_PATH);
        WideToAnsiCut(localName ? localName : L"", ansiLocal, MAX_PATH);
        g_progressProcAnsi(g_pluginNr, ansiRemote, ansiLocal, percent);
    }
}

}  // namespace

extern "C" int HUE_STDCALL FsExtractCustomIconW(WCHAR* RemoteName, int /*ExtractFlags*/, HICON* TheIcon) {
    try {
        if (!TheIcon) return FS_ICON_USEDEFAULT;
        *TheIcon = nullptr;
        const std::wstring name = DisplayNameFromRemoteName(RemoteName);
        // Only plain names make a path; anything else gets the default icon.
        const std::wstring icoPath = GetThumbnailIconPath(GetPluginDir(), name);
        if (icoPath.empty()) return FS_ICON_USEDEFAULT;
        // The system's default icon size is taken from the file, whatever the host asks for.
        HANDLE icon = LoadImageW(nullptr, icoPath.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
        if (!icon) return FS_ICON_USEDEFAULT;
        *TheIcon = static_cast<HICON>(icon);
        return FS_ICON_EXTRACTED_DESTROY;
    } catch (...) {
        if (TheIcon) *TheIcon = nullptr;
        return FS_ICON_USEDEFAULT;
    }
}

extern "C" int HUE_STDCALL FsExtractCustomIcon(char* RemoteName, int ExtractFlags, HICON* TheIcon) {
    try {
        std::wstring wide = AnsiToWideCut(RemoteName, MAX_PATH);
        return FsExtractCustomIconW(&wide[0], ExtractFlags, TheIcon);
    } catch (...) {
        if (TheIcon) *TheIcon = nullptr;
        return FS_ICON_USEDEFAULT;
    }
}

extern "C" int HUE_STDCALL FsGetFileW(WCHAR* RemoteName, WCHAR* LocalName, int CopyFlags, RemoteInfoStruct* /*ri*/) {
    try {
        const std::wstring name = DisplayNameFromRemoteName(RemoteName);
        if (name == GetResetEntryName()) return FS_FILE_NOTFOUND;
        if (!LocalName) return FS_FILE_READERROR;

        // The name also becomes the hand-off file's name beside the host's
        // local name: a name that is not a plain file name could read or
        // write anywhere, so it names no theme.
        if (!IsPlainFileName(name)) {
            LogRejectedEntryName("FsGetFileW", name);
            return FS_FILE_NOTFOUND;
        }
        const std::wstring jsonPath = GetThemeFilePath(GetPluginDir(), name);
        if (!IsPathTaken(jsonPath)) return FS_FILE_NOTFOUND;

        // The host's proposed file name is not used, only its folder.
        const std::wstring localPath = LocalName;
        const size_t lastSlash = localPath.rfind(L'\\');
        const std::wstring localDir = lastSlash == std::wstring::npos ? std::wstring() : localPath.substr(0, lastSlash + 1);
        const std::wstring newLocalPath = localDir + name + L".hpjson";

        // The host reads the name back from its buffer of 260 characters: a
        // longer one would come back cut and name a file we never wrote.
        if (newLocalPath.size() > MAX_PATH - 1) {
            DebugLog("FsGetFileW: Zielpfad laenger als %d Zeichen - nicht kopiert.", MAX_PATH - 1);
            return FS_FILE_READERROR;
        }

        const bool overwrite = (CopyFlags & FS_COPYFLAGS_OVERWRITE) != 0;
        if (!overwrite && IsPathTaken(newLocalPath)) return FS_FILE_EXISTS;

        ReportProgress(RemoteName, LocalName, 0);
        if (!CopyFileW(jsonPath.c_str(), newLocalPath.c_str(), FALSE)) {
            DebugLog("FsGetFileW: CopyFileW fehlgeschlagen, GetLastError=%lu", static_cast<unsigned long>(GetLastError()));
            return FS_FILE_READERROR;
        }
        ReportProgress(RemoteName, LocalName, 100);

        newLocalPath.copy(LocalName, newLocalPath.size());
        LocalName[newLocalPath.size()] = L'\0';
        return FS_FILE_OK;
    } catch (...) {
        LogExportException("FsGetFileW: Ausnahme abgefangen");
        return FS_FILE_READERROR;
    }
}

extern "C" int HUE_STDCALL FsGetFile(char* RemoteName, char* LocalName, int CopyFlags, RemoteInfoStruct* ri) {
    try {
        WCHAR wideRemote[MAX_PATH] = {};
        WCHAR wideLocal[MAX_PATH] = {};
        const std::wstring remote = AnsiToWideCut(RemoteName, MAX_PATH);
        const std::wstring local = AnsiToWideCut(LocalName, MAX_PATH);
        remote.copy(wideRemote, MAX_PATH - 1);
        local.copy(wideLocal, MAX_PATH - 1);
        const int result = FsGetFileW(wideRemote, LocalName ? wideLocal : nullptr, CopyFlags, ri);
        // Whatever the result: the host reads its buffer back.
        if (LocalName) WideToAnsiCut(wideLocal, LocalName, MAX_PATH);
        return result;
    } catch (...) {
        return FS_FILE_READERROR;
    }
}
