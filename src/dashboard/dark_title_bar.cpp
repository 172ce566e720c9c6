#include <string>

#include "dashboard/draw_kit.h"

namespace {
// DWMWA_USE_IMMERSIVE_DARK_MODE is 20 since Windows 10 20H1; builds before
// that knew the same switch under 19.
constexpr DWORD kDarkModeAttribute = 20;
constexpr DWORD kDarkModeAttributeBefore20H1 = 19;
using DwmSetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// The library is taken from the system folder by full path: a bare name would
// also be looked for in the host's program folder first.
HMODULE LoadSystemDwmapi() {
    wchar_t systemDir[MAX_PATH];
    const UINT length = GetSystemDirectoryW(systemDir, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    const std::wstring path = std::wstring(systemDir, length) + L"\\dwmapi.dll";
    return LoadLibraryW(path.c_str());
}
}  // namespace

void EnableImmersiveDarkTitleBar(HWND window) {
    // Looked up at run time: the plug-ins must load where dwmapi.dll or the
    // function is missing, and then simply keep the light title bar.
    HMODULE dwmapi = LoadSystemDwmapi();
    if (!dwmapi) return;
    auto setAttribute = reinterpret_cast<DwmSetWindowAttributeFn>(
        reinterpret_cast<void*>(GetProcAddress(dwmapi, "DwmSetWindowAttribute")));
    if (setAttribute) {
        const BOOL enable = TRUE;
        if (FAILED(setAttribute(window, kDarkModeAttribute, &enable, sizeof(enable)))) {
            setAttribute(window, kDarkModeAttributeBefore20H1, &enable, sizeof(enable));
        }
    }
    FreeLibrary(dwmapi);
}
