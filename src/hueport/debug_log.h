// The file-system plug-in's debug log "Hueport_debug.log" beside the module.
// Lines of one host call are collected in memory and appended in one write
// at the end of the call (FlushDebugLog). Text is in the ANSI code page.
// Switches in [Kolorix] of Hueport.ini: DebugLogging (default 1) and
// DebugTiming (default 0), read once per process. A file past 1 MB becomes
// "Hueport_debug.log.1" after the write that took it there. Every function
// may be called from any thread.
#pragma once
#include <windows.h>
#include <string>

extern bool g_debugLoggingChecked;
extern bool g_debugLoggingEnabled;
extern bool g_debugTimingEnabled;
extern std::wstring g_logPath;
extern std::string g_logBuffer;

void EnsureDebugLoggingState(const std::wstring& pluginIniPath, const std::wstring& logPath);

// One line, printf-style; cut to 1023 bytes. Nothing before the switches are
// read or while logging is off.
void DebugLog(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(gnu_printf, 1, 2)))
#endif
    ;

// prefix and value as one line; percent signs in either are written as they are.
void DebugLogW(const wchar_t* prefix, const std::wstring& value);

// How the lines begin that hold the log to what happened (the tests read
// them through these): each failure is a line of its own starting with
// kLogFailure; a command claims its colours written only when they are.
constexpr char kLogFailure[] = "FEHLER: ";
constexpr char kLogColorsApplied[] = "Farben angewendet.";
constexpr char kLogColorsRestored[] = "Great Reset durchgefuehrt - Farben aus Sicherung wiederhergestellt.";
// One failure line: kLogFailure, then what and value.
void LogFailure(const wchar_t* what, const std::wstring& value = std::wstring());
// One line of the scheme import (the listing hands them over).
void LogImportLine(const std::wstring& line);

// To the ANSI code page; what it lacks becomes its default character.
std::string ToAnsi(const std::wstring& w);

void FlushDebugLog();

// A listing flushes after every entry (its lines must be in the file when
// each call returns); opening the file for each flush cost more than the rest
// of a repeated listing. Between these two calls the flushes append through
// one handle, which still lets other programs read the file. Calls nest.
void HoldDebugLogOpen();
void ReleaseDebugLog();

LARGE_INTEGER StartTimer();
// "[Timing] <label>: <ms> ms" when DebugTiming is on.
void LogElapsed(const char* label, LARGE_INTEGER start);
