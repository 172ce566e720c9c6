// Making the running host take new colours (a reload through its main
// window, or a complete restart) and rewriting its window title so that it
// ends with the active theme.
#pragma once
#include <windows.h>
#include <string>

// The host's main-window message and command numbers.
constexpr UINT WM_TC_EXECUTE_COMMAND = 1075;
constexpr WPARAM CM_ENABLE_DARKMODE = 2951;
constexpr WPARAM CM_DISABLE_DARKMODE = 2952;
constexpr WPARAM CM_SWITCH_COLORS_BY_FILETYPE = 2957;
constexpr WPARAM CM_EXIT = 24340;

// One of: a complete restart (AutoRestartForTitle), nothing (AutoBounceDarkmode
// 0, or no window), the file-type colour command sent twice
// (ColorFilterReloadMethod 1), or a dark-mode switch over and back (posted).
void TryForceColorReload(HWND hTC, const std::wstring& pluginIniPath, const std::wstring& wincmdIniPath);

// Starts "%COMMANDER_EXE%" /N and asks the old instance (hTC, when given) to close.
void RestartTcCompletely(HWND hTC);

// Title = WindowTitleBase [+ " " + newThemeName]. The base is taken once
// from the live title (without the old theme's name) and stored.
void UpdateTcWindowTitleDirectly(HWND hTC, const std::wstring& pluginIniPath, const std::wstring& oldThemeName,
                                 const std::wstring& newThemeName);

// The base from a live title: without a trailing " <old>" or " $<old>"
// (exact, letter case counting). Nothing else is removed.
std::wstring TitleBaseFromLiveTitle(const std::wstring& liveTitle, const std::wstring& oldThemeName);
