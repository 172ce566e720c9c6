// Stands in for the host program in restart tests (COMMANDER_EXE): appends
// its own command line, as one UTF-8 line, to the file named by
// HUE_RECORDER_LOG, and exits.
#include <windows.h>
#include <cstdio>
#include <string>
#include "testhost.h"

int wmain() {
    wchar_t logPath[MAX_PATH * 2] = {};
    const DWORD n = GetEnvironmentVariableW(L"HUE_RECORDER_LOG", logPath, MAX_PATH * 2);
    if (n == 0 || n >= MAX_PATH * 2) {
        std::fprintf(stderr, "recorder: set HUE_RECORDER_LOG to the file that receives the command lines\n");
        return 2;
    }
    const std::string line = testhost::WideToUtf8(GetCommandLineW()) + "\n";
    HANDLE h = CreateFileW(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    DWORD written = 0;
    // One write: a reader never sees half a line followed by another writer's.
    const BOOL ok = WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    CloseHandle(h);
    return ok ? 0 : 1;
}
