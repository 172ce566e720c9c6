/*
 * Lists the theme pool to the host as one flat folder, through a find-first, find-next, close
 * sequence. FsFindFirstW takes a snapshot of the pool, puts the reset entry in front and returns
 * the heap-allocated FindState itself as the handle. FsFindNextW walks that snapshot by its index,
 * so later changes in the pool do not disturb a running enumeration. FsFindClose frees the state
 * and must therefore come last. The ANSI exports run the wide ones and convert the filled record,
 * so both kinds share the same handles.
 */
#include "hueport/listing_exports.h"
#include "hueport/commands.h"
#include "core/text/file_failures.h"

#include <cstring>
#include <cwchar>
#include <type_traits>
#include "core/plugin/plugin_paths.h"
#include "pool/theme_icons.h"
#include "hueport/debug_log.h"
#include "sdk/fsplugin.h"

namespace {

// The record carries at most 259 bytes and a terminator. Cut between
// characters: a double-byte code page must not lose the terminator or end on
// half a character.
void CopyAnsiName(const wchar_t* wide, char (&out)[MAX_PATH]) {
    const std::string ansi = ToAnsi(wide);
    size_t len = 0;
    while (len < ansi.size()) {
        // A lead byte with nothing after it counts as a single byte, so the step never runs past
        // the end of the text.
        const size_t step = (IsDBCSLeadByte(static_cast<BYTE>(ansi[len])) && len + 1 < ansi.size()) ? 2 : 1;
        // With 258 bytes taken, a two-byte character would make 260, more than 259, so the name
        // ends at 258.
        if (len + step > MAX_PATH - 1) break;
        len += step;
    }
    std::memcpy(out, ansi.data(), len);
    out[len] = '\0';
}

// Carries over just the fields that FillFindData sets; the rest of the record stays zero.
void WideToAnsiFindData(const WIN32_FIND_DATAW& w, WIN32_FIND_DATAA* a) {
    std::memset(a, 0, sizeof *a);
    a->dwFileAttributes = w.dwFileAttributes;
    a->ftCreationTime = w.ftCreationTime;
    a->ftLastWriteTime = w.ftLastWriteTime;
    a->nFileSizeLow = w.nFileSizeLow;
    a->nFileSizeHigh = w.nFileSizeHigh;
    CopyAnsiName(w.cFileName, a->cFileName);
}

// The flag makes a second call harmless: the end of the enumeration and FsFindClose both come
// here, but the hold is given back once.
void ReleaseListingLog(FindState* state) {
    if (!state->holdsLog) return;
    state->holdsLog = false;
    ReleaseDebugLog();
}

}  // namespace

void FillFindData(const ThemeListEntry& entry, WIN32_FIND_DATAW* fd) {
    std::memset(fd, 0, sizeof *fd);
    // Names over 259 UTF-16 units are cut, leaving room for the terminator.
    const size_t n = entry.displayName.size() < MAX_PATH - 1 ? entry.displayName.size() : MAX_PATH - 1;
    std::wmemcpy(fd->cFileName, entry.displayName.data(), n);
    fd->cFileName[n] = L'\0';
    fd->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    fd->ftCreationTime = entry.creationTime;
    // The entry's creation time serves as the write time too, and the size stays 0 from the
    // memset.
    fd->ftLastWriteTime = entry.creationTime;

    const bool timeEmpty = entry.creationTime.dwLowDateTime == 0 && entry.creationTime.dwHighDateTime == 0;
    DebugLog("FillFindData: '%s' - ftCreationTime %s (low=%lu, high=%lu)", ToAnsi(entry.displayName).c_str(),
             timeEmpty ? "IST NULL/LEER" : "gueltig gesetzt",
             static_cast<unsigned long>(entry.creationTime.dwLowDateTime),
             static_cast<unsigned long>(entry.creationTime.dwHighDateTime));
}

extern "C" HANDLE HUE_STDCALL FsFindFirstW(WCHAR* /*Path: every path lists the same flat folder*/,
                                           WIN32_FIND_DATAW* FindData) {
    // Declared outside the try so that the handler can release and delete a half-built state.
    FindState* state = nullptr;
    try {
        // The host initialises the plug-in before it lists; this only makes
        // sure the listing's lines have somewhere to go should it not.
        EnsureDebugLoggingState(GetPluginIniPath(), GetOwnModuleDirectory() + L"Hueport_debug.log");

        state = new FindState();
        HoldDebugLogOpen();
        // Set only after the hold succeeded, so that the cleanup never releases a hold that was
        // not taken.
        state->holdsLog = true;
        const std::wstring pluginDir = GetPluginDir();
        ClearFileFailures();
        try {
            state->entries = ListAvailableThemes(pluginDir, LogImportLine);
            EnsureResetIconExists(pluginDir);
        } catch (...) {
            // The folder still opens, with what the snapshot holds.
            DebugLog("FsFindFirstW: Ausnahme beim Lesen des Theme-Pools");
        }
        LogFileFailures();
        ThemeListEntry reset;
        reset.displayName = GetResetEntryName();
        reset.isDark = true;
        // Inserted even when reading the pool failed, so entries[0] below exists in every case.
        state->entries.insert(state->entries.begin(), reset);

        FillFindData(state->entries[0], FindData);
        // The index names the next entry to hand out. With two themes there are three entries:
        // this call gives 0, FsFindNextW gives 1 and 2, and at index 3 it reports the end.
        state->index = 1;
        FlushDebugLog();
        return reinterpret_cast<HANDLE>(state);
    } catch (...) {
        if (state) ReleaseListingLog(state);
        delete state;
        // Set after the cleanup, whose own calls could overwrite the thread's last error.
        SetLastError(ERROR_NO_MORE_FILES);
        return INVALID_HANDLE_VALUE;
    }
}

extern "C" BOOL HUE_STDCALL FsFindNextW(HANDLE Hdl, WIN32_FIND_DATAW* FindData) {
    try {
        FindState* state = reinterpret_cast<FindState*>(Hdl);
        // Both invalid handle values are ruled out before the state is dereferenced.
        if (!state || Hdl == INVALID_HANDLE_VALUE || state->index >= state->entries.size()) {
            // The enumeration is over: the log need not wait for FsFindClose.
            if (state && Hdl != INVALID_HANDLE_VALUE) ReleaseListingLog(state);
            SetLastError(ERROR_NO_MORE_FILES);
            return FALSE;
        }
        FillFindData(state->entries[state->index], FindData);
        ++state->index;
        FlushDebugLog();
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
}

extern "C" int HUE_STDCALL FsFindClose(HANDLE Hdl) {
    try {
        if (Hdl && Hdl != INVALID_HANDLE_VALUE) {
            FindState* state = reinterpret_cast<FindState*>(Hdl);
            // Covers a host that closes before reaching the end, when the log is still held.
            ReleaseListingLog(state);
            delete state;
        }
    } catch (...) {
    }
    return 0;
}

extern "C" HANDLE HUE_STDCALL FsFindFirst(char* Path, WIN32_FIND_DATAA* FindData) {
    try {
        WCHAR widePath[MAX_PATH] = {};
        if (Path) MultiByteToWideChar(CP_ACP, 0, Path, -1, widePath, MAX_PATH);
        // A path that does not fit can leave the buffer without a terminator.
        widePath[MAX_PATH - 1] = L'\0';
        WIN32_FIND_DATAW wide{};
        HANDLE h = FsFindFirstW(widePath, &wide);
        if (h == INVALID_HANDLE_VALUE) return h;
        WideToAnsiFindData(wide, FindData);
        return h;
    } catch (...) {
        SetLastError(ERROR_NO_MORE_FILES);
        return INVALID_HANDLE_VALUE;
    }
}

extern "C" BOOL HUE_STDCALL FsFindNext(HANDLE Hdl, WIN32_FIND_DATAA* FindData) {
    try {
        WIN32_FIND_DATAW wide{};
        // FsFindNextW has already set the last error here, and FindData is left untouched.
        if (!FsFindNextW(Hdl, &wide)) return FALSE;
        WideToAnsiFindData(wide, FindData);
        return TRUE;
    } catch (...) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
}

// On x86 the host calls these as stdcall: a mismatch must not compile.
static_assert(std::is_same_v<decltype(&FsFindFirstW), FsFindFirstWFn>);
static_assert(std::is_same_v<decltype(&FsFindNextW), FsFindNextWFn>);
static_assert(std::is_same_v<decltype(&FsFindClose), FsFindCloseFn>);
static_assert(std::is_same_v<decltype(&FsFindFirst), FsFindFirstFn>);
static_assert(std::is_same_v<decltype(&FsFindNext), FsFindNextFn>);
