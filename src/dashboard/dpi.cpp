#include "dashboard/dpi.h"

namespace {

// Both functions came with Windows 10 1607; the plug-ins also load on
// systems before it, so they are looked up instead of imported.
using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustWindowRectExForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

FARPROC User32Function(const char* name) {
    // USER32 is loaded in every process that has windows, and the plug-ins
    // import it: no reference needs to be taken.
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? GetProcAddress(user32, name) : nullptr;
}

template <typename Fn>
Fn LookUp(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(User32Function(name)));
}

}  // namespace

int ScaleForDpi(int px96, int dpi) {
    return MulDiv(px96, dpi, kDefaultDpi);
}

int WindowDpi(HWND window) {
    static const GetDpiForWindowFn getDpiForWindow = LookUp<GetDpiForWindowFn>("GetDpiForWindow");
    if (getDpiForWindow && window) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi > 0) return static_cast<int>(dpi);
    }
    HDC dc = GetDC(window);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
    if (dc) ReleaseDC(window, dc);
    return dpi > 0 ? dpi : kDefaultDpi;
}

int DpiFromDpiChangedParam(WPARAM wParam) {
    // Low word: horizontal, high word: vertical DPI; Windows keeps them
    // equal. The vertical one is what font heights follow.
    const int dpi = HIWORD(wParam);
    return dpi > 0 ? dpi : kDefaultDpi;
}

void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi) {
    static const AdjustWindowRectExForDpiFn adjustForDpi =
        LookUp<AdjustWindowRectExForDpiFn>("AdjustWindowRectExForDpi");
    if (adjustForDpi && adjustForDpi(&rect, style, FALSE, exStyle, static_cast<UINT>(dpi))) return;
    AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}

UINT WheelScrollLines() {
    UINT lines = 3;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) return 3;
    return lines;
}
