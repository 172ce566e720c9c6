#include <windows.h>

// Nothing to set up or tear down per process or thread: the plug-in's state
// is created on first use by the exports.
BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
