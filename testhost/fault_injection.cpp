/*
 * Stands between a loaded plug-in and the Windows file functions so that one chosen call can be
 * made to fail. RouteFileImports overwrites the plug-in's import slots with wrappers; from then on
 * a file call lands in a wrapper, which asks Count whether to fail and otherwise forwards to the
 * real function. StartFileCalls sets the number to fail and StopFileCalls hands back the list, so
 * a run with 0 yields the number of calls and later runs can fail them in turn. What the wrappers
 * share sits in one CallState behind a mutex, including the names of open handles, which outlive a
 * counting run.
 */
#include "fault_injection.h"

#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>
#include <set>

#include "testhost.h"

namespace testhost {
namespace {

// The errors a locked file, a refusing folder and a full disk give.
constexpr DWORD kSharingViolation = ERROR_SHARING_VIOLATION;  // 32
constexpr DWORD kAccessDenied = ERROR_ACCESS_DENIED;          // 5
constexpr DWORD kDiskFull = ERROR_DISK_FULL;                  // 112

// One instance serves the whole process, and its fields are used under mutex. A std::mutex is not
// recursive, so a helper that locks it must not call another such helper while holding it.
struct CallState {
    std::mutex mutex;
    bool counting = false;
    // Call numbers start at 1, so 0 matches no call and the run only counts.
    int failAt = 0;
    std::vector<FileCall> calls;
    // What each open handle was opened for: reads and writes name their file,
    // and those on the debug logs are let through uncounted.
    std::map<HANDLE, std::wstring> handlePaths;
    std::set<HANDLE> logHandles;
    // Search handles are a different kind from file handles, so they get their own map: an equal
    // value in both must not mix up the names.
    std::map<HANDLE, std::wstring> findPatterns;
};

CallState& State() {
    // Built on first use, and the language makes that initialisation thread-safe, so a wrapper may
    // be entered before StartFileCalls was ever called.
    static CallState state;
    return state;
}

bool IsDebugLog(const wchar_t* path) {
    if (!path) return false;
    static const wchar_t kSuffix[] = L"_debug.log";
    const size_t n = wcslen(path);
    const size_t s = wcslen(kSuffix);
    // Compares the tail only, ignoring case. "a_debug.log" has 11 characters and the suffix 10, so
    // the comparison starts at index 1; the length test comes first so that a shorter path never
    // yields a pointer before its start.
    return n >= s && _wcsicmp(path + n - s, kSuffix) == 0;
}

// The wrappers build their text before the real function sees the argument, and constructing a
// std::wstring from a null pointer is undefined.
std::wstring Text(const wchar_t* s) { return s ? std::wstring(s) : std::wstring(L"(null)"); }

// Counts the call; true when it is the one to fail (then error is set for
// the caller to return).
bool Count(const char* function, const std::wstring& path, const std::wstring& detail, DWORD error) {
    CallState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Outside a run the wrappers stay installed but merely forward: nothing is recorded and
    // nothing fails.
    if (!st.counting) return false;
    FileCall call;
    // The number is derived from the list itself, so it restarts at 1 when StartFileCalls clears
    // it. With failAt 3, the call that finds two entries becomes number 3 and fails.
    call.number = static_cast<int>(st.calls.size()) + 1;
    call.function = function;
    call.path = path;
    call.detail = detail;
    call.failed = call.number == st.failAt;
    call.error = call.failed ? error : 0;
    // The failed call is recorded too and counting goes on, so the list also shows what the
    // plug-in did after the failure.
    st.calls.push_back(call);
    return call.failed;
}

// Returns a copy, made under the lock. Callers pass it as an argument to Count, so it has released
// the mutex before Count takes it. Handles opened without passing through HookCreateFileW show as
// "(handle)".
std::wstring HandlePath(HANDLE h) {
    CallState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    auto it = st.handlePaths.find(h);
    return it == st.handlePaths.end() ? std::wstring(L"(handle)") : it->second;
}

bool IsLogHandle(HANDLE h) {
    CallState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    return st.logHandles.count(h) != 0;
}

// Runs for every successful open, counting or not, so a handle opened before StartFileCalls still
// has its name in the list.
void RememberHandle(HANDLE h, const wchar_t* path) {
    if (h == INVALID_HANDLE_VALUE) return;
    CallState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    // A handle value is reused once its file is closed: the last open wins.
    st.handlePaths[h] = Text(path);
    if (IsDebugLog(path)) {
        st.logHandles.insert(h);
    } else {
        // Closing is not routed, so old entries stay until the value comes back. If a value once
        // used for a log now belongs to an ordinary file, leaving it in the set would let that
        // file's reads and writes pass uncounted.
        st.logHandles.erase(h);
    }
}

std::wstring ProfileDetail(const wchar_t* section, const wchar_t* key) {
    std::wstring d = L"[" + Text(section) + L"]";
    if (key) d += L" " + std::wstring(key);
    return d;
}

// For functions that report failure as FALSE. Wrappers that return a handle, attributes or a
// length set the error themselves.
BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

// --- the wrappers (WINAPI: stdcall on x86, as the functions they stand for) --

HANDLE WINAPI HookCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa, DWORD disposition,
                              DWORD flags, HANDLE templ) {
    // The log test must stand first: && then skips Count, so a log call neither takes a number nor
    // shifts the numbers of the calls after it.
    if (!IsDebugLog(name) && Count("CreateFileW", Text(name), L"", kSharingViolation)) {
        SetLastError(kSharingViolation);
        return INVALID_HANDLE_VALUE;
    }
    // This call goes through the import table of the module holding the wrappers, which routing a
    // plug-in leaves alone, so it reaches the real function. Routing this module itself would make
    // the wrapper call itself without end.
    HANDLE h = ::CreateFileW(name, access, share, sa, disposition, flags, templ);
    // RememberHandle locks and allocates, which may change the thread's last error. The caller
    // needs the original value even on success: CREATE_ALWAYS reports ERROR_ALREADY_EXISTS that
    // way.
    const DWORD error = GetLastError();
    RememberHandle(h, name);
    SetLastError(error);
    return h;
}

BOOL WINAPI HookReadFile(HANDLE h, LPVOID buffer, DWORD size, LPDWORD read, LPOVERLAPPED ov) {
    if (!IsLogHandle(h) && Count("ReadFile", HandlePath(h), L"", kAccessDenied)) {
        // A caller that looks at the byte count instead of the result must also see that nothing
        // was read.
        if (read) *read = 0;
        return Fail(kAccessDenied);
    }
    return ::ReadFile(h, buffer, size, read, ov);
}

BOOL WINAPI HookWriteFile(HANDLE h, LPCVOID buffer, DWORD size, LPDWORD written, LPOVERLAPPED ov) {
    if (!IsLogHandle(h) && Count("WriteFile", HandlePath(h), L"", kDiskFull)) {
        // The real function is never reached, so a failed write leaves no partial data: zero bytes
        // is the true count.
        if (written) *written = 0;
        return Fail(kDiskFull);
    }
    return ::WriteFile(h, buffer, size, written, ov);
}

BOOL WINAPI HookFlushFileBuffers(HANDLE h) {
    if (!IsLogHandle(h) && Count("FlushFileBuffers", HandlePath(h), L"", kDiskFull)) return Fail(kDiskFull);
    return ::FlushFileBuffers(h);
}

BOOL WINAPI HookSetFileTime(HANDLE h, const FILETIME* created, const FILETIME* accessed, const FILETIME* written) {
    if (!IsLogHandle(h) && Count("SetFileTime", HandlePath(h), L"", kAccessDenied)) return Fail(kAccessDenied);
    return ::SetFileTime(h, created, accessed, written);
}

BOOL WINAPI HookGetFileSizeEx(HANDLE h, PLARGE_INTEGER size) {
    if (!IsLogHandle(h) && Count("GetFileSizeEx", HandlePath(h), L"", kAccessDenied)) return Fail(kAccessDenied);
    return ::GetFileSizeEx(h, size);
}

BOOL WINAPI HookCopyFileW(LPCWSTR from, LPCWSTR to, BOOL failIfExists) {
    // One call with two paths takes one number; both paths go into the single text, source first.
    if (Count("CopyFileW", Text(from) + L" -> " + Text(to), L"", kAccessDenied)) return Fail(kAccessDenied);
    return ::CopyFileW(from, to, failIfExists);
}

BOOL WINAPI HookMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
    // The failure comes before the real move, so the source is still in place and the target
    // untouched when the caller sees it.
    if (Count("MoveFileExW", Text(from) + L" -> " + Text(to), L"", kSharingViolation)) return Fail(kSharingViolation);
    return ::MoveFileExW(from, to, flags);
}

BOOL WINAPI HookMoveFileW(LPCWSTR from, LPCWSTR to) {
    if (Count("MoveFileW", Text(from) + L" -> " + Text(to), L"", kSharingViolation)) return Fail(kSharingViolation);
    return ::MoveFileW(from, to);
}

BOOL WINAPI HookReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                             LPVOID reserved) {
    // The arguments arrive as target first, replacement second; the text turns them round so that
    // it reads "from -> to" like the moves and copies.
    if (Count("ReplaceFileW", Text(replacement) + L" -> " + Text(replaced), L"", kSharingViolation)) {
        // The documented code for "the replaced file could not be opened":
        // nothing was changed.
        return Fail(ERROR_UNABLE_TO_REMOVE_REPLACED);
    }
    return ::ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
}

BOOL WINAPI HookDeleteFileW(LPCWSTR name) {
    if (!IsDebugLog(name) && Count("DeleteFileW", Text(name), L"", kAccessDenied)) return Fail(kAccessDenied);
    return ::DeleteFileW(name);
}

BOOL WINAPI HookCreateDirectoryW(LPCWSTR name, LPSECURITY_ATTRIBUTES sa) {
    if (Count("CreateDirectoryW", Text(name), L"", kAccessDenied)) return Fail(kAccessDenied);
    return ::CreateDirectoryW(name, sa);
}

BOOL WINAPI HookRemoveDirectoryW(LPCWSTR name) {
    if (Count("RemoveDirectoryW", Text(name), L"", kAccessDenied)) return Fail(kAccessDenied);
    return ::RemoveDirectoryW(name);
}

BOOL WINAPI HookSetFileAttributesW(LPCWSTR name, DWORD attributes) {
    if (!IsDebugLog(name) && Count("SetFileAttributesW", Text(name), L"", kAccessDenied)) return Fail(kAccessDenied);
    return ::SetFileAttributesW(name, attributes);
}

DWORD WINAPI HookGetFileAttributesW(LPCWSTR name) {
    if (!IsDebugLog(name) && Count("GetFileAttributesW", Text(name), L"", kAccessDenied)) {
        // The error matters as much as the return value: callers commonly tell a missing file from
        // an unreadable one by GetLastError, and this one says access denied, not file not found.
        SetLastError(kAccessDenied);
        return INVALID_FILE_ATTRIBUTES;
    }
    return ::GetFileAttributesW(name);
}

BOOL WINAPI HookGetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID info) {
    if (!IsDebugLog(name) && Count("GetFileAttributesExW", Text(name), L"", kAccessDenied)) return Fail(kAccessDenied);
    return ::GetFileAttributesExW(name, level, info);
}

UINT WINAPI HookGetTempFileNameW(LPCWSTR dir, LPCWSTR prefix, UINT unique, LPWSTR out) {
    // Makes the file (unique 0): a folder that takes no new file refuses it.
    if (Count("GetTempFileNameW", Text(dir), L"", kAccessDenied)) {
        SetLastError(kAccessDenied);
        return 0;
    }
    return ::GetTempFileNameW(dir, prefix, unique, out);
}

void RememberFind(HANDLE h, const wchar_t* pattern) {
    if (h == INVALID_HANDLE_VALUE) return;
    CallState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    // Assignment replaces an older entry, needed because FindClose is not routed and a closed
    // search's handle value can return for another pattern.
    st.findPatterns[h] = Text(pattern);
}

std::wstring FindPattern(HANDLE h) {
    CallState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    auto it = st.findPatterns.find(h);
    return it == st.findPatterns.end() ? std::wstring(L"(search)") : it->second;
}

HANDLE WINAPI HookFindFirstFileExW(LPCWSTR pattern, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS op,
                                   LPVOID filter, DWORD flags) {
    if (Count("FindFirstFileExW", Text(pattern), L"", kAccessDenied)) {
        SetLastError(kAccessDenied);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = ::FindFirstFileExW(pattern, level, data, op, filter, flags);
    const DWORD error = GetLastError();
    RememberFind(h, pattern);
    SetLastError(error);
    return h;
}

HANDLE WINAPI HookFindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (Count("FindFirstFileW", Text(pattern), L"", kAccessDenied)) {
        SetLastError(kAccessDenied);
        return INVALID_HANDLE_VALUE;
    }
    HANDLE h = ::FindFirstFileW(pattern, data);
    const DWORD error = GetLastError();
    RememberFind(h, pattern);
    SetLastError(error);
    return h;
}

BOOL WINAPI HookFindNextFileW(HANDLE h, LPWIN32_FIND_DATAW data) {
    // The call that meets the real end of a search is counted as well: a loop over three names
    // makes one first call and three next calls. The injected error differs from
    // ERROR_NO_MORE_FILES, so a caller can tell a broken search from a finished one.
    if (Count("FindNextFileW", FindPattern(h), L"", kAccessDenied)) return Fail(kAccessDenied);
    return ::FindNextFileW(h, data);
}

// A profile read of a file that cannot be opened: the default (a section
// read: nothing), as the profile service gives for a locked file.
DWORD WINAPI HookGetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR def, LPWSTR buffer, DWORD size,
                                          LPCWSTR file) {
    if (Count("GetPrivateProfileStringW", Text(file), ProfileDetail(section, key), kSharingViolation)) {
        DWORD n = 0;
        if (buffer && size > 0) {
            // Terminated before the default is considered, so a caller with a one-character buffer
            // or no default still gets an empty string.
            buffer[0] = L'\0';
            // Only a single value falls back to the default; the lists of
            // section or key names come back empty.
            if (section && key && def) {
                // wcsncpy adds no terminator when the text fills the space, hence the next line. A
                // default of "16777215" with size 5 copies "1677", puts the terminator at index 4
                // and returns 4.
                wcsncpy(buffer, def, size - 1);
                buffer[size - 1] = L'\0';
                n = static_cast<DWORD>(wcslen(buffer));
            } else if (size > 1) {
                // Name lists end with two terminators; with only one, a caller walking the list
                // would read on into stale buffer contents.
                buffer[1] = L'\0';
            }
        }
        SetLastError(kSharingViolation);
        return n;
    }
    return ::GetPrivateProfileStringW(section, key, def, buffer, size, file);
}

UINT WINAPI HookGetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT def, LPCWSTR file) {
    if (Count("GetPrivateProfileIntW", Text(file), ProfileDetail(section, key), kSharingViolation)) {
        SetLastError(kSharingViolation);
        // The same answer as for a missing key. A negative default wraps in the cast: -1 comes
        // back as 0xFFFFFFFF.
        return static_cast<UINT>(def);
    }
    return ::GetPrivateProfileIntW(section, key, def, file);
}

DWORD WINAPI HookGetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR file) {
    if (Count("GetPrivateProfileSectionW", Text(file), ProfileDetail(section, nullptr), kSharingViolation)) {
        if (buffer && size > 0) buffer[0] = L'\0';
        // An empty section is also a list, so it needs the second terminator where there is room
        // for it.
        if (buffer && size > 1) buffer[1] = L'\0';
        SetLastError(kSharingViolation);
        return 0;
    }
    return ::GetPrivateProfileSectionW(section, buffer, size, file);
}

DWORD WINAPI HookGetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR file) {
    if (Count("GetPrivateProfileSectionNamesW", Text(file), L"", kSharingViolation)) {
        if (buffer && size > 0) buffer[0] = L'\0';
        if (buffer && size > 1) buffer[1] = L'\0';
        SetLastError(kSharingViolation);
        return 0;
    }
    return ::GetPrivateProfileSectionNamesW(buffer, size, file);
}

BOOL WINAPI HookWritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file) {
    // Dropping a file from the profile cache writes nothing.
    const bool flush = !section && !key && !value;
    // The flush test stands first so that a flush takes no number. A null key or value alone is
    // not a flush: with a section given it deletes a section or an entry, which changes the file
    // and is counted.
    if (!flush && Count("WritePrivateProfileStringW", Text(file), ProfileDetail(section, key), kSharingViolation)) {
        return Fail(kSharingViolation);
    }
    return ::WritePrivateProfileStringW(section, key, value, file);
}

BOOL WINAPI HookWritePrivateProfileSectionW(LPCWSTR section, LPCWSTR entries, LPCWSTR file) {
    if (Count("WritePrivateProfileSectionW", Text(file), ProfileDetail(section, nullptr), kSharingViolation)) {
        return Fail(kSharingViolation);
    }
    return ::WritePrivateProfileSectionW(section, entries, file);
}

// Pairs an import name with the address to write into its slot. The name must match the exported
// name exactly, including the W.
struct Route {
    const char* name;
    void* wrapper;
};

// The cast drops the function's type, so the compiler cannot check a wrapper against the function
// it replaces. Parameters, return type and WINAPI must match by hand; on x86 a mismatch corrupts
// the caller's stack.
template <typename Fn>
void* Ptr(Fn fn) {
    return reinterpret_cast<void*>(fn);
}

// A new wrapper takes effect only once it is listed here. The same table tells UnroutedFileImports
// which names are covered.
const std::vector<Route>& Routes() {
    static const std::vector<Route> routes = {
        {"CreateFileW", Ptr(&HookCreateFileW)},
        {"ReadFile", Ptr(&HookReadFile)},
        {"WriteFile", Ptr(&HookWriteFile)},
        {"FlushFileBuffers", Ptr(&HookFlushFileBuffers)},
        {"SetFileTime", Ptr(&HookSetFileTime)},
        {"GetFileSizeEx", Ptr(&HookGetFileSizeEx)},
        {"CopyFileW", Ptr(&HookCopyFileW)},
        {"MoveFileExW", Ptr(&HookMoveFileExW)},
        {"MoveFileW", Ptr(&HookMoveFileW)},
        {"ReplaceFileW", Ptr(&HookReplaceFileW)},
        {"DeleteFileW", Ptr(&HookDeleteFileW)},
        {"CreateDirectoryW", Ptr(&HookCreateDirectoryW)},
        {"RemoveDirectoryW", Ptr(&HookRemoveDirectoryW)},
        {"SetFileAttributesW", Ptr(&HookSetFileAttributesW)},
        {"GetFileAttributesW", Ptr(&HookGetFileAttributesW)},
        {"GetFileAttributesExW", Ptr(&HookGetFileAttributesExW)},
        {"GetTempFileNameW", Ptr(&HookGetTempFileNameW)},
        {"FindFirstFileExW", Ptr(&HookFindFirstFileExW)},
        {"FindFirstFileW", Ptr(&HookFindFirstFileW)},
        {"FindNextFileW", Ptr(&HookFindNextFileW)},
        {"GetPrivateProfileStringW", Ptr(&HookGetPrivateProfileStringW)},
        {"GetPrivateProfileIntW", Ptr(&HookGetPrivateProfileIntW)},
        {"GetPrivateProfileSectionW", Ptr(&HookGetPrivateProfileSectionW)},
        {"GetPrivateProfileSectionNamesW", Ptr(&HookGetPrivateProfileSectionNamesW)},
        {"WritePrivateProfileStringW", Ptr(&HookWritePrivateProfileStringW)},
        {"WritePrivateProfileSectionW", Ptr(&HookWritePrivateProfileSectionW)},
    };
    return routes;
}

// The pointer stays valid for the rest of the program because the table is built once and never
// changed.
const Route* FindRoute(const char* name) {
    for (const Route& r : Routes()) {
        if (std::strcmp(r.name, name) == 0) return &r;
    }
    return nullptr;
}

// Calls visit(name, slot) for every function the module imports by name
// from KERNEL32; slot is its entry in the import address table.
template <typename Visit>
void ForEachKernelImport(HMODULE module, Visit visit) {
    auto base = reinterpret_cast<BYTE*>(module);
    auto dos = reinterpret_cast<IMAGE_DOS_HEADER*>(base);
    // Headers are read from the mapped image, so every offset below is relative to base. A null
    // module is caught before dos is dereferenced.
    if (!base || dos->e_magic != IMAGE_DOS_SIGNATURE) return;
    auto nt = reinterpret_cast<IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!dir.VirtualAddress) return;
    // The descriptor array carries no count; an entry whose Name is zero ends it.
    for (auto imp = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); imp->Name; ++imp) {
        if (_stricmp(reinterpret_cast<const char*>(base + imp->Name), "KERNEL32.dll") != 0) continue;
        if (!imp->OriginalFirstThunk) continue;  // names unknown once bound
        // Two parallel arrays: the loader has replaced the entries of FirstThunk with function
        // addresses, so names can only be read from the other one. Both pointers must advance
        // together, even past skipped entries, or a wrapper would land in a neighbour's slot.
        auto names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->OriginalFirstThunk);
        auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + imp->FirstThunk);
        for (; names->u1.AddressOfData; ++names, ++slots) {
            // An import by ordinal has no name to look up; its value is a number, and treating it
            // as an offset would read a wrong address.
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            auto byName = reinterpret_cast<IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            visit(reinterpret_cast<const char*>(byName->Name), &slots->u1.Function);
        }
    }
}

}  // namespace

std::vector<std::string> RouteFileImports(HMODULE module) {
    std::vector<std::string> routed;
    ForEachKernelImport(module, [&](const char* name, decltype(IMAGE_THUNK_DATA{}.u1.Function)* slot) {
        const Route* route = FindRoute(name);
        if (!route) return;
        DWORD old = 0;
        // The import table is commonly mapped read-only once loading is done. If the page cannot
        // be made writable, the slot keeps the real function and its name stays out of the result.
        if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old)) return;
        *slot = reinterpret_cast<decltype(IMAGE_THUNK_DATA{}.u1.Function)>(route->wrapper);
        // Puts the former protection back. The last argument cannot be null, so old is simply
        // reused.
        VirtualProtect(slot, sizeof *slot, old, &old);
        routed.push_back(name);
    });
    return routed;
}

std::vector<std::string> UnroutedFileImports(HMODULE module) {
    // Imports that only build or look up a name, or act on the process.
    static const char* const kNoFileAccess[] = {"GetModuleFileNameW", "GetModuleFileNameA", "GetFullPathNameW",
                                                "GetSystemDirectoryW", "GetTempPathW", "GetCurrentDirectoryW",
                                                "FindClose", "GetModuleHandleW", "GetModuleHandleExW",
                                                "GetSystemTimeAsFileTime"};
    std::vector<std::string> unrouted;
    ForEachKernelImport(module, [&](const char* name, void*) {
        // Three filters in order: names with a wrapper, names known to touch no file, then a word
        // search. "GetFileTime" passes the first two and is reported for "File".
        if (FindRoute(name)) return;
        for (const char* ok : kNoFileAccess) {
            if (std::strcmp(ok, name) == 0) return;
        }
        const std::string n = name;
        // The search is case-sensitive, so "File" does not match inside "Profile" and that word
        // needs its own entry.
        for (const char* word : {"File", "Profile", "Directory", "Find"}) {
            if (n.find(word) != std::string::npos) {
                unrouted.push_back(n);
                // Leaves after the first matching word; a name holding both "File" and "Find"
                // would otherwise be listed twice.
                return;
            }
        }
    });
    return unrouted;
}

// Clears the calls but keeps the handle maps, because files opened earlier may still be in use.
void StartFileCalls(int failAt) {
    CallState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.calls.clear();
    st.failAt = failAt;
    st.counting = true;
}

std::vector<FileCall> StopFileCalls() {
    CallState& st = State();
    std::lock_guard<std::mutex> lock(st.mutex);
    st.counting = false;
    st.failAt = 0;
    std::vector<FileCall> calls;
    // The swap empties the shared list while the lock is held, so a second stop without a new
    // start returns nothing.
    calls.swap(st.calls);
    return calls;
}

std::string DescribeFileCall(const FileCall& call, const std::wstring& hide) {
    std::wstring path = call.path;
    if (!hide.empty()) {
        // Replaces each occurrence, as a move holds two paths: hiding "C:\t" turns "C:\t\a ->
        // C:\t\b" into "...\a -> ...\b". Searching resumes after the three dots, so a hide text of
        // "." cannot match its own replacement for ever; an empty one would match everywhere,
        // hence the test above.
        for (size_t at = path.find(hide); at != std::wstring::npos; at = path.find(hide, at + 3)) {
            path.replace(at, hide.size(), L"...");
        }
    }
    std::string text = call.function + "(" + WideToUtf8(path);
    if (!call.detail.empty()) text += " " + WideToUtf8(call.detail);
    text += ")";
    if (call.failed) text += " failed with " + std::to_string(call.error);
    return text;
}

}  // namespace testhost
