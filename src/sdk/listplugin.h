// The host's viewer ("lister") plug-in interface, as this project declares it.
// stdcall on x86, like every export the host calls.
#pragma once
#include <windows.h>

#define HUE_STDCALL __stdcall

constexpr int LISTPLUGIN_OK = 0;
constexpr int LISTPLUGIN_ERROR = 1;

typedef void(HUE_STDCALL* ListGetDetectStringFn)(char* DetectString, int maxlen);
typedef HWND(HUE_STDCALL* ListLoadFn)(HWND ParentWin, char* FileToLoad, int ShowFlags);
typedef HWND(HUE_STDCALL* ListLoadWFn)(HWND ParentWin, WCHAR* FileToLoad, int ShowFlags);
typedef int(HUE_STDCALL* ListLoadNextFn)(HWND ParentWin, HWND ListWin, char* FileToLoad, int ShowFlags);
typedef int(HUE_STDCALL* ListLoadNextWFn)(HWND ParentWin, HWND ListWin, WCHAR* FileToLoad, int ShowFlags);
typedef void(HUE_STDCALL* ListCloseWindowFn)(HWND ListWin);
