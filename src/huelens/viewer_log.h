// The viewer's debug log "Huelens_debug.log" beside the module. Unlike the
// file-system plug-in's log, each line is appended at once. Off unless
// [Huelens] DebugLogging in "Huelens.ini" (same folder) is not 0; the switch
// is read again for every viewer window.
#pragma once
#include <string>

extern bool g_debugLoggingEnabled;
extern std::wstring g_logPath;

// Reads the switch and sets the log path for the plug-in folder.
void InitDebugLogging();
// The same for a given folder (no trailing backslash).
void InitDebugLoggingIn(const std::wstring& pluginDir);

// How the lines begin that hold the log to what happened (the tests read
// them through these): a copy the viewer cannot load, a save refused
// because the theme file is gone, a window not made (with the system's
// error); and the two claims of a save, made only when it wrote.
constexpr char kLogCopyUnreadable[] = "LoadFileIntoState: Datei leer oder nicht lesbar";
constexpr char kLogThemeFileGone[] = "SaveToRealThemeFile: keine echte Theme-Datei mehr gefunden, abgebrochen.";
constexpr char kLogWindowNotMade[] = "CreateWindowExW fehlgeschlagen, GetLastError=";
constexpr char kLogThemeSaved[] = "SaveToRealThemeFile: gespeichert.";
constexpr char kLogCategoriesSaved[] = "Endungs-Kategorien gespeichert.";

// One line, printf-style, no length limit; nothing while logging is off.
void DebugLog(const char* fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(gnu_printf, 1, 2)))
#endif
    ;
