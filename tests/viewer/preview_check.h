// The viewer's panel preview checked against a drawing of the preview the
// core makes for the same colours: the section is drawn once more with the
// drawing kit into a memory picture, and the window's pixels must be those.
// Names, columns, colours and the cursor bar are all in the comparison.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "capture.h"
#include "dashboard/draw_kit.h"
#include "dashboard/panel_preview_draw.h"
#include "huelens/viewer_layout.h"

namespace viewertest {

// The section of `expected` (one panel each, under its caption) drawn at
// `area` (page coordinates, as the dashboard's layout gives it) onto the
// page colour.
inline testhost::Picture DrawExpectedSection(const std::vector<PanelPreview>& expected,
                                             const std::vector<std::wstring>& captions, const RECT& area, int dpi,
                                             RECT& section) {
    const PreviewSectionLayout layout =
        LayoutPreviewSection(expected, captions, std::wstring(), area.left, area.top, area.right, dpi);
    section = RECT{area.left, area.top, area.right, layout.bottom};
    testhost::Picture picture;
    picture.width = section.right;
    picture.height = section.bottom;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = picture.width;
    bi.bmiHeader.biHeight = -picture.height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    FillPage(dc, RECT{0, 0, picture.width, picture.height});
    const PageFonts fonts = CreatePageFontsForDpi(16, dpi);
    DrawPreviewSection(dc, fonts, layout, expected, dpi);
    DeletePageFonts(fonts);
    GdiFlush();
    const uint32_t* px = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(px, px + static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height));
    for (uint32_t& p : picture.pixels) p &= 0x00FFFFFF;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return picture;
}

// Pixels of the window's picture (scrolled down by scrollY) that differ
// from the expected section; -1 when the section is not wholly in view.
inline int PreviewPixelsOff(const testhost::Picture& window, const std::vector<PanelPreview>& expected,
                            const std::vector<std::wstring>& captions, const RECT& area, int scrollY, int dpi) {
    RECT section{};
    const testhost::Picture reference = DrawExpectedSection(expected, captions, area, dpi, section);
    if (section.top - scrollY < 0 || section.bottom - scrollY > window.height || section.right > window.width) return -1;
    int off = 0;
    for (int y = section.top; y < section.bottom; ++y) {
        for (int x = section.left; x < section.right; ++x) {
            if (window.At(x, y - scrollY) != reference.At(x, y)) ++off;
        }
    }
    return off;
}

// One panel, under a caption when one is given.
inline int PreviewPixelsOff(const testhost::Picture& window, const PanelPreview& expected,
                            const std::wstring& caption, const RECT& area, int scrollY, int dpi) {
    const std::vector<std::wstring> captions =
        caption.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{caption};
    return PreviewPixelsOff(window, std::vector<PanelPreview>{expected}, captions, area, scrollY, dpi);
}

}  // namespace viewertest
