/*
 * Runs one search from first call to close and copies its results into a vector, so the search
 * handle never leaves the function.
 */
#include "core/text/folder_search.h"

std::vector<FolderEntry> SearchFolder(const std::wstring& dir, const wchar_t* pattern, DWORD* error) {
    std::vector<FolderEntry> entries;
    if (error) *error = 0;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileExW((dir + L"\\" + pattern).c_str(), FindExInfoBasic, &fd, FindExSearchNameMatch, nullptr,
                                FIND_FIRST_EX_LARGE_FETCH);
    if (h == INVALID_HANDLE_VALUE) {
        if (error) *error = GetLastError();
        return entries;
    }
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        // The size arrives as two 32-bit halves: high 1 and low 5 give 4294967301.
        entries.push_back(FolderEntry{name, fd.dwFileAttributes,
                                      (static_cast<ULONGLONG>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow,
                                      fd.ftCreationTime, fd.ftLastWriteTime});
    } while (FindNextFileW(h, &fd));
    // Read before FindClose, which could replace the thread's last error. ERROR_NO_MORE_FILES is
    // the normal end, so error stays 0.
    const DWORD last = GetLastError();
    if (error && last != ERROR_NO_MORE_FILES) *error = last;
    FindClose(h);
    return entries;
}
