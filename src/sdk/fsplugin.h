// The host's file-system plug-in interface, as this project declares it.
// Every export and every callback the host hands over uses stdcall on x86;
// on x64 there is only one calling convention.
#pragma once
#include <windows.h>

#define HUE_STDCALL __stdcall

// FsExecuteFile results
constexpr int FS_EXEC_OK = 0;
constexpr int FS_EXEC_ERROR = 1;
constexpr int FS_EXEC_YOURSELF = -1;
constexpr int FS_EXEC_SYMLINK = -2;

// FsGetFile results
constexpr int FS_FILE_OK = 0;
constexpr int FS_FILE_EXISTS = 1;
constexpr int FS_FILE_NOTFOUND = 2;
constexpr int FS_FILE_READERROR = 3;
constexpr int FS_FILE_WRITEERROR = 4;
constexpr int FS_FILE_USERABORT = 5;
constexpr int FS_FILE_NOTSUPPORTED = 6;

// FsGetFile copy flags
constexpr int FS_COPYFLAGS_OVERWRITE = 1;
constexpr int FS_COPYFLAGS_RESUME = 2;
constexpr int FS_COPYFLAGS_MOVE = 4;

// FsExtractCustomIcon results and flags
constexpr int FS_ICON_USEDEFAULT = 0;
constexpr int FS_ICON_EXTRACTED = 1;
constexpr int FS_ICON_EXTRACTED_DESTROY = 2;
constexpr int FS_ICON_DELAYED = 3;
constexpr int FS_ICONFLAG_SMALL = 1;
constexpr int FS_ICONFLAG_BACKGROUND = 2;

// What FsGetFile is told about the remote file; this plug-in does not read it.
struct RemoteInfoStruct {
    DWORD SizeLow;
    DWORD SizeHigh;
    FILETIME LastWriteTime;
    int Attr;
};

typedef int(HUE_STDCALL* tProgressProc)(int PluginNr, char* SourceName, char* TargetName, int PercentDone);
typedef int(HUE_STDCALL* tProgressProcW)(int PluginNr, WCHAR* SourceName, WCHAR* TargetName, int PercentDone);
typedef void(HUE_STDCALL* tLogProc)(int PluginNr, int MsgType, char* LogString);
typedef void(HUE_STDCALL* tLogProcW)(int PluginNr, int MsgType, WCHAR* LogString);
typedef BOOL(HUE_STDCALL* tRequestProc)(int PluginNr, int RequestType, char* CustomTitle, char* CustomText,
                                        char* ReturnedText, int maxlen);
typedef BOOL(HUE_STDCALL* tRequestProcW)(int PluginNr, int RequestType, WCHAR* CustomTitle, WCHAR* CustomText,
                                         WCHAR* ReturnedText, int maxlen);

// Export signatures, for the plug-in's definitions and the test host's lookups.
typedef int(HUE_STDCALL* FsInitFn)(int, tProgressProc, tLogProc, tRequestProc);
typedef int(HUE_STDCALL* FsInitWFn)(int, tProgressProcW, tLogProcW, tRequestProcW);
typedef HANDLE(HUE_STDCALL* FsFindFirstFn)(char*, WIN32_FIND_DATAA*);
typedef HANDLE(HUE_STDCALL* FsFindFirstWFn)(WCHAR*, WIN32_FIND_DATAW*);
typedef BOOL(HUE_STDCALL* FsFindNextFn)(HANDLE, WIN32_FIND_DATAA*);
typedef BOOL(HUE_STDCALL* FsFindNextWFn)(HANDLE, WIN32_FIND_DATAW*);
typedef int(HUE_STDCALL* FsFindCloseFn)(HANDLE);
typedef int(HUE_STDCALL* FsExecuteFileFn)(HWND, char*, char*);
typedef int(HUE_STDCALL* FsExecuteFileWFn)(HWND, WCHAR*, WCHAR*);
typedef int(HUE_STDCALL* FsExtractCustomIconFn)(char*, int, HICON*);
typedef int(HUE_STDCALL* FsExtractCustomIconWFn)(WCHAR*, int, HICON*);
typedef int(HUE_STDCALL* FsGetFileFn)(char*, char*, int, RemoteInfoStruct*);
typedef int(HUE_STDCALL* FsGetFileWFn)(WCHAR*, WCHAR*, int, RemoteInfoStruct*);
