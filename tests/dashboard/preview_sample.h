// A panel preview made by hand, shaped like the one the core builds (a
// header path, "..", a folder, one file per category, the cursor's file and
// a marked one), with colours chosen far apart so a pixel tells which one
// was drawn.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "core/apply/panel_preview.h"

namespace previewtest {

constexpr COLORREF kBack = RGB(0x10, 0x20, 0x30);
constexpr COLORREF kFore = RGB(0xE0, 0xE0, 0xD0);
constexpr COLORREF kMark = RGB(0xFF, 0x40, 0x40);
constexpr COLORREF kCursor = RGB(0x30, 0xC0, 0x60);
constexpr COLORREF kCursorText = RGB(0x08, 0x08, 0x40);

// The colour of category i: sixteen colours apart from each other and from
// the panel's own, readable on kBack.
inline COLORREF CategoryColor(int i) {
    static const COLORREF kColors[16] = {
        RGB(0xFF, 0xFF, 0x00), RGB(0x00, 0xFF, 0xFF), RGB(0xFF, 0x00, 0xFF), RGB(0xFF, 0x90, 0x00),
        RGB(0x90, 0xFF, 0x00), RGB(0x00, 0x90, 0xFF), RGB(0xFF, 0xFF, 0xFF), RGB(0x90, 0x90, 0xFF),
        RGB(0xFF, 0x90, 0x90), RGB(0x90, 0xFF, 0x90), RGB(0xC0, 0xC0, 0x00), RGB(0x00, 0xC0, 0xC0),
        RGB(0xC0, 0x00, 0xC0), RGB(0xFF, 0xC0, 0x60), RGB(0x60, 0xC0, 0xFF), RGB(0xC0, 0xFF, 0xC0)};
    return kColors[i & 15];
}

inline PanelPreview Sample(COLORREF background = kBack) {
    PanelPreview p;
    p.path = L"c:\\work\\*.*";
    p.background = background;
    p.foreground = kFore;
    p.markColor = kMark;
    p.cursorColor = kCursor;
    p.cursorText = kCursorText;
    const wchar_t* names[] = {L"Music",       L"notes.bak",   L"song.mp3",  L"song.mp3.bak",
                              L"setup.exe",   L"setup.ini",   L"clip.mp4",  L"clip.mp4.bak",
                              L"model.obj",   L"title.ttf",   L"main.cpp",  L"letter.txt",
                              L"photo.jpg",   L"photo.jpg.bak", L"backup.zip", L"sources.tar"};
    p.rows.push_back({L"..", true, L"", kFore, false, false, -1});
    for (int i = 0; i < 16; ++i) {
        p.rows.push_back({names[i], i == 0, i == 0 ? L"" : L"1 204 KB", CategoryColor(i), false, false, i});
    }
    p.rows.push_back({L"readme.md", false, L"3 KB", kFore, true, false, -1});
    p.rows.push_back({L"picked.txt", false, L"12 KB", kFore, false, true, -1});
    return p;
}

}  // namespace previewtest
