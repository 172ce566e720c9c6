/*
 * Turns a colour section or a set of icon files into something a person can look at. A colour
 * section takes two steps: the configuration file is asked for a redirect, then the section is
 * read from the file that results, with the profile cache flushed before each read. The icon sheet
 * is a separate path that draws with GDI into an off-screen bitmap, copies the pixels out and
 * hands them to SavePicture.
 */
#include "showcase.h"

#include <cstdio>

#include "capture.h"
#include "core/text/ini_helpers.h"
#include "pool/theme_icons.h"
#include "testhost.h"

namespace testhost {

namespace {

std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Splits each entry at its first "=", so "a=b=c" has the key "a" and the value "b=c". Keys match
// without regard to case, and the first match wins. A missing key and an empty value both give an
// empty string.
std::wstring ValueOf(const std::vector<std::wstring>& entries, const std::wstring& key) {
    for (const std::wstring& e : entries) {
        const size_t eq = e.find(L'=');
        if (eq != std::wstring::npos && CompareStringOrdinal(e.c_str(), static_cast<int>(eq), key.c_str(),
                                                             static_cast<int>(key.size()), TRUE) == CSTR_EQUAL) {
            return e.substr(eq + 1);
        }
    }
    return L"";
}

}  // namespace

// Starts with the configuration file as the answer and replaces it when a redirect is set. The
// redirect field keeps the raw text, comment included, while the cleaning below works on a copy: "
// colors.ini ; dark" becomes "colors.ini". One redirect is followed; the target is not searched
// for another.
ColorSource ResolveColorSource(const std::wstring& wincmdIni, const std::wstring& section) {
    FlushProfileCache(wincmdIni);
    ColorSource source{wincmdIni, ValueOf(ReadProfileSection(wincmdIni, section), L"RedirectSection")};
    if (source.redirect.empty()) return source;
    // The value may carry a comment after ";", and blanks around it.
    std::wstring value = source.redirect.substr(0, source.redirect.find(L';'));
    while (!value.empty() && (value.back() == L' ' || value.back() == L'\t')) value.pop_back();
    const size_t first = value.find_first_not_of(L" \t");
    value.erase(0, first == std::wstring::npos ? value.size() : first);
    wchar_t expanded[MAX_PATH * 2] = {};
    // The returned count includes the terminating null, so a count equal to the buffer size still
    // fits. When expansion fails or overflows, the unexpanded text is used.
    const DWORD n = ExpandEnvironmentStringsW(value.c_str(), expanded, MAX_PATH * 2);
    std::wstring target = n > 0 && n <= MAX_PATH * 2 ? expanded : value;
    // A drive letter or a leading double backslash counts as absolute. A single leading backslash
    // does not, so such a name is joined to the configuration file's folder. The size check guards
    // the reads of target[1].
    const bool absolute = target.size() > 1 && (target[1] == L':' || (target[0] == L'\\' && target[1] == L'\\'));
    source.file = absolute ? target : FolderOf(wincmdIni) + L"\\" + target;
    return source;
}

void PrintColorSection(const std::wstring& wincmdIni, const std::wstring& section) {
    const ColorSource source = ResolveColorSource(wincmdIni, section);
    // The redirect may point to a second file, which ResolveColorSource has not flushed.
    FlushProfileCache(source.file);
    const std::vector<std::wstring> entries = ReadProfileSection(source.file, section);
    // The temporary strings behind these c_str() pointers live until the whole printf call ends,
    // so they need no named copies.
    std::printf("[%s] as the host reads it, from %s%s%s:\n", WideToUtf8(section).c_str(),
                WideToUtf8(source.file).c_str(), source.redirect.empty() ? "" : " (RedirectSection=",
                source.redirect.empty() ? "" : (WideToUtf8(source.redirect) + ")").c_str());
    if (entries.empty()) std::printf("  (no such section)\n");
    for (const std::wstring& e : entries) std::printf("  %s\n", WideToUtf8(e).c_str());
}

// A name counts once in the result, however many of its sizes load. An empty list, a GDI failure,
// no icon at all and a failed save each return 0.
int SaveIconSheet(const std::wstring& activeDir, const std::vector<std::wstring>& names, const std::wstring& picture) {
    constexpr int kMargin = 16;
    constexpr int kGap = 12;
    constexpr int kNameWidth = 190;
    // Each row fits a 128 pixel icon with a gap above and below: 128 + 2 * 12 = 152. Three names
    // give a sheet 2 * 16 + 3 * 152 = 488 pixels high.
    constexpr int kRow = 128 + 2 * kGap;
    int iconsWidth = 0;
    for (int size : kIconSizes) iconsWidth += size + kGap;
    const int width = kMargin * 2 + kNameWidth + iconsWidth;
    const int height = kMargin * 2 + kRow * static_cast<int>(names.size());

    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap) {
        if (bitmap) DeleteObject(bitmap);
        if (dc) DeleteDC(dc);
        return 0;
    }
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = CreateFontW(-15, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"Segoe UI");
    HGDIOBJ oldFont = SelectObject(dc, font);
    const RECT all{0, 0, width, height};
    HBRUSH page = CreateSolidBrush(RGB(0xE8, 0xEA, 0xEE));
    FillRect(dc, &all, page);
    DeleteObject(page);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x20, 0x24, 0x2C));

    int found = 0;
    for (size_t row = 0; row < names.size(); ++row) {
        const int top = kMargin + kRow * static_cast<int>(row);
        RECT label{kMargin, top, kMargin + kNameWidth - kGap, top + kRow};
        DrawTextW(dc, names[row].c_str(), -1, &label, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
        const std::wstring file = activeDir + L"\\" + names[row] + L".ico";
        int x = kMargin + kNameWidth;
        bool any = false;
        for (int size : kIconSizes) {
            HICON icon = static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE));
            if (icon) {
                // Icons of one row share a bottom edge: a 32 pixel icon starts at top + 12 + 96
                // and ends at top + 140, just where a 128 pixel one ends.
                DrawIconEx(dc, x, top + kGap + (128 - size), icon, size, size, 0, nullptr, DI_NORMAL);
                DestroyIcon(icon);
                any = true;
            }
            // The position advances even when a size failed to load, which keeps the columns
            // aligned across rows.
            x += size + kGap;
        }
        if (any) ++found;
    }

    Picture sheet;
    sheet.width = width;
    sheet.height = height;
    // GDI may batch drawing calls; they must be finished before the bitmap memory is read
    // directly.
    GdiFlush();
    const uint32_t* px = static_cast<const uint32_t*>(bits);
    // Rows of 32-bit pixels have no padding, so the image is one block of width * height values.
    // The bitmap owns that memory, so the copy must come before DeleteObject.
    sheet.pixels.assign(px, px + static_cast<size_t>(width) * static_cast<size_t>(height));
    for (uint32_t& p : sheet.pixels) p &= 0x00FFFFFF;
    // The old objects go back first, because a font or bitmap should not be deleted while it is
    // selected into a device context.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
    if (found == 0 || !SavePicture(sheet, picture)) return 0;
    return found;
}

}  // namespace testhost
