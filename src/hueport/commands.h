// FsExecuteFileW / FsExecuteFile: opening an entry of the plug-in's folder
// selects that theme (or, for "! Reset", restores the host's colours), and
// the properties verb shows the theme details window.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/theme/theme_colors.h"
#include "sdk/fsplugin.h"

// The entry name as the host passes it, without one leading backslash.
std::wstring DisplayNameFromRemoteName(const wchar_t* remoteName);

// One log line per warning: "  Warnung - <key>: <reason> (Rohwert: <raw>)".
void LogThemeWarnings(const std::vector<InvalidEntry>& warnings);

// One "FEHLER: ..." line for each failed file operation noted since the
// last call (file_failures.h), then forgets them.
void LogFileFailures();
// The line for a host whose configuration file cannot be known.
void LogUnknownHostIni();

// Logs that an entry name from the host was turned away because it is not a
// plain file name (it could name a file outside the pool).
void LogRejectedEntryName(const char* exportName, const std::wstring& name);

// For an export's catch-all: logs the line and flushes, and never throws
// itself (nothing may leave an export).
void LogExportException(const char* line) noexcept;

extern "C" int HUE_STDCALL FsExecuteFileW(HWND MainWin, WCHAR* RemoteName, WCHAR* Verb);
extern "C" int HUE_STDCALL FsExecuteFile(HWND MainWin, char* RemoteName, char* Verb);
