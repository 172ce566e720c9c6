// Screen resolution of the dashboards. Every measure of the pages is written
// in pixels of a 96 DPI screen and scaled to the DPI of the window's monitor
// when it is used, so a page at 96 DPI keeps its pixels exactly.
#pragma once
#include <windows.h>

constexpr int kDefaultDpi = 96;

// px96 at `dpi`, rounded to the nearest pixel.
int ScaleForDpi(int px96, int dpi);

// The DPI the window is shown at: GetDpiForWindow where the system has it
// (looked up at run time, so systems without it still load the plug-in),
// else the vertical resolution of the window's device context. Never 0.
int WindowDpi(HWND window);

// The new DPI that WM_DPICHANGED carries in its wParam.
int DpiFromDpiChangedParam(WPARAM wParam);

// AdjustWindowRectExForDpi where the system has it, else AdjustWindowRectEx
// (whose frame is that of the system DPI).
void AdjustWindowRectForDpi(RECT& rect, DWORD style, DWORD exStyle, int dpi);

// The lines of the wheel that one notch scrolls (SPI_GETWHEELSCROLLLINES),
// WHEEL_PAGESCROLL for a window a notch; 3 when the system does not say.
UINT WheelScrollLines();
