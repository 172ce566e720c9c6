// One search of a folder, as every caller here needs it: without short
// names and in large batches (a listing pays for its searches every time).
#pragma once
#include <windows.h>
#include <string>
#include <vector>

struct FolderEntry {
    std::wstring name;
    DWORD attributes = 0;
    ULONGLONG size = 0;
    FILETIME creationTime{};
    FILETIME lastWriteTime{};
    bool IsFolder() const { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
};

// The entries of dir whose names match pattern ("." and ".." left out), in
// the order the search reports them. error receives 0, or the system's error:
// the first call's (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND for a folder
// that is not there) or one that stopped the search part way, when the
// entries found up to it are returned.
std::vector<FolderEntry> SearchFolder(const std::wstring& dir, const wchar_t* pattern, DWORD* error = nullptr);
