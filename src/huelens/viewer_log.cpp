#include "huelens/viewer_log.h"

#include <cstdarg>
#include <cstdio>
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"

#include <windows.h>

namespace {
constexpr long kViewerLogRotateBytes = 1024 * 1024;
}  // namespace

bool g_debugLoggingEnabled = false;
std::wstring g_logPath;

void InitDebugLoggingIn(const std::wstring& pluginDir) {
    const std::wstring iniPath = pluginDir + L"\\Huelens.ini";
    // The user flips the switch by hand while the host runs.
    FlushProfileCache(iniPath);
    g_debugLoggingEnabled = ReadProfileInt(iniPath, L"Huelens", L"DebugLogging", 0) != 0;
    g_logPath = pluginDir + L"\\Huelens_debug.log";
}

void InitDebugLogging() { InitDebugLoggingIn(GetPluginDir()); }

void DebugLog(const char* fmt, ...) {
    if (!g_debugLoggingEnabled || g_logPath.empty()) return;
    FILE* f = _wfopen(g_logPath.c_str(), L"a");
    if (!f) return;
    va_list args;
    va_start(args, fmt);
    vfprintf(f, fmt, args);
    va_end(args);
    fputc('\n', f);
    // Past 1 MB the file becomes "<log>.1" (an older one replaced), as the
    // file-system plug-in's log does; the line just written goes with it.
    const bool full = ftell(f) > kViewerLogRotateBytes;
    fclose(f);
    if (full) MoveFileExW(g_logPath.c_str(), (g_logPath + L".1").c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
