#include "hueport/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_settings.h"

bool g_debugLoggingChecked = false;
bool g_debugLoggingEnabled = false;
bool g_debugTimingEnabled = false;
std::wstring g_logPath;
std::string g_logBuffer;

namespace {

// The listing's worker threads may log while the host's thread flushes: the
// buffer, the held handle and the rotation are shared.
SRWLOCK g_logLock = SRWLOCK_INIT;

struct LogLock {
    LogLock() { AcquireSRWLockExclusive(&g_logLock); }
    ~LogLock() { ReleaseSRWLockExclusive(&g_logLock); }
    LogLock(const LogLock&) = delete;
    LogLock& operator=(const LogLock&) = delete;
};

}  // namespace

void EnsureDebugLoggingState(const std::wstring& pluginIniPath, const std::wstring& logPath) {
    if (g_debugLoggingChecked) return;
    g_debugLoggingEnabled = ReadSettingFlag(pluginIniPath, Setting::DebugLogging);
    g_debugTimingEnabled = ReadSettingFlag(pluginIniPath, Setting::DebugTiming);
    g_logPath = logPath;
    g_debugLoggingChecked = true;
}

void DebugLog(const char* fmt, ...) {
    if (!g_debugLoggingEnabled) return;
    char buf[1024];
    va_list args;
    va_start(args, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    if (n < 0) return;
    const LogLock lock;
    g_logBuffer += buf;  // vsnprintf cut it to 1023 bytes and terminated it
    g_logBuffer += '\n';
}

void DebugLogW(const wchar_t* prefix, const std::wstring& value) {
    if (!g_debugLoggingEnabled) return;
    DebugLog("%s", (ToAnsi(prefix ? prefix : L"") + ToAnsi(value)).c_str());
}

void LogFailure(const wchar_t* what, const std::wstring& value) {
    if (!g_debugLoggingEnabled) return;
    DebugLog("%s%s", kLogFailure, (ToAnsi(what ? what : L"") + ToAnsi(value)).c_str());
}

std::string ToAnsi(const std::wstring& w) {
    if (w.empty()) return std::string();
    // No best-fit look-alikes: a fullwidth solidus must not turn into "/".
    const DWORD flags = WC_NO_BEST_FIT_CHARS;
    int n = WideCharToMultiByte(CP_ACP, flags, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return std::string();
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, flags, w.data(), static_cast<int>(w.size()), &out[0], n, nullptr, nullptr);
    return out;
}

namespace {

// Open only between HoldDebugLogOpen and ReleaseDebugLog; nesting counted.
HANDLE g_heldLog = INVALID_HANDLE_VALUE;
int g_heldLogUsers = 0;

// Appends only, and lets others read, write and rotate the file meanwhile
// (another host process with the plug-in loaded appends to the same file).
HANDLE OpenLogForAppend() {
    return CreateFileW(g_logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Past this size the log becomes "<log>.1" (an older one replaced) and a new
// file starts: a daily user's log would otherwise grow by megabytes a month.
constexpr LONGLONG kLogRotateBytes = 1024 * 1024;

// After a write through `file`: a file past the limit moves to ".1". The
// lines just written go with it, whole. A move that fails (".1" held open
// elsewhere) is tried again after the next write.
// True when the file moved.
bool RotateIfFull(HANDLE file) {
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= kLogRotateBytes) return false;
    return MoveFileExW(g_logPath.c_str(), (g_logPath + L".1").c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

}  // namespace

void HoldDebugLogOpen() {
    const LogLock lock;
    if (g_heldLogUsers++ > 0) return;
    if (!g_debugLoggingEnabled || g_logPath.empty()) return;
    g_heldLog = OpenLogForAppend();
}

void ReleaseDebugLog() {
    const LogLock lock;
    if (g_heldLogUsers == 0 || --g_heldLogUsers > 0) return;
    if (g_heldLog != INVALID_HANDLE_VALUE) CloseHandle(g_heldLog);
    g_heldLog = INVALID_HANDLE_VALUE;
}

void FlushDebugLog() {
    const LogLock lock;
    if (!g_debugLoggingEnabled || g_logPath.empty() || g_logBuffer.empty()) return;
    // The bytes a C runtime's text-mode append would write (each line feed as
    // CR LF), through the plain file calls: a listing flushes once per entry,
    // and under Wine the runtime's open, append and close took half as long
    // again as these (about 40 ms more for a 600-theme listing).
    std::string text;
    text.reserve(g_logBuffer.size() + g_logBuffer.size() / 16 + 2);
    for (const char c : g_logBuffer) {
        if (c == '\n') text += '\r';
        text += c;
    }
    if (g_heldLog != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(g_heldLog, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        // The held handle follows the file to ".1": the next lines go to a
        // new file under the log's name.
        if (RotateIfFull(g_heldLog)) {
            CloseHandle(g_heldLog);
            g_heldLog = OpenLogForAppend();
        }
    } else {
        const HANDLE file = OpenLogForAppend();
        if (file != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
            RotateIfFull(file);
            CloseHandle(file);
        }
    }
    // Dropped also when the file could not be opened: the next call starts clean.
    g_logBuffer.clear();
}

LARGE_INTEGER StartTimer() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now;
}

void LogElapsed(const char* label, LARGE_INTEGER start) {
    if (!g_debugTimingEnabled) return;
    LARGE_INTEGER now, freq;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&freq);
    const double ms = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(freq.QuadPart);
    DebugLog("[Timing] %s: %.2f ms", label, ms);
}

void LogImportLine(const std::wstring& line) { DebugLogW(L"", line); }
