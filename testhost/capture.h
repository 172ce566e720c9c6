// Pictures of windows: what a window shows on screen, as pixels the tests can
// inspect and as image files a person can look at.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>

namespace testhost {

// 32-bit pixels, top row first, each 0x00RRGGBB as the screen holds them.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    bool empty() const { return pixels.empty(); }
    // The pixel as a COLORREF (0x00BBGGRR), comparable with the colours the
    // code under test drew.
    COLORREF At(int x, int y) const;
};

// What the window shows now: the whole window with its frame, or only the
// client area. Paints pending updates first. Empty on failure (for example
// a window that is not visible).
Picture CaptureWindow(HWND window, bool clientOnly = false);

// Saves as PNG (through the Windows Imaging Component) or as BMP, chosen by
// the extension of path (".png" or ".bmp"). False on failure.
bool SavePicture(const Picture& picture, const std::wstring& path);
// Reads a PNG or BMP back (Windows Imaging Component); empty on failure.
Picture LoadPicture(const std::wstring& path);

// CaptureWindow + SavePicture.
bool SaveWindowPicture(HWND window, const std::wstring& path, bool clientOnly = false);

}  // namespace testhost
