#include "pool/theme_icons.h"

#include <cstring>
#include "core/text/file_io.h"
#include "core/text/text_files.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"

namespace {

// lround(numerator * size / 75) for positive values, in integers: halves
// cannot occur (2 * numerator * size is even, 75 * odd is odd), so this is
// exact where the floating-point form could wobble.
int Scale75(int numerator, int size) {
    return (2 * numerator * size + 75) / 150;
}

int MaxInt(int a, int b) { return a > b ? a : b; }

// The device context's own brush takes any colour without a brush object
// being made and freed per rectangle.
void FillRectColor(HDC dc, const RECT& r, COLORREF c) {
    SetDCBrushColor(dc, c);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(DC_BRUSH)));
}

HFONT MakeIconFont(int height, int weight) {
    return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Segoe UI");
}

void DrawCenteredText(HDC dc, const std::wstring& text, RECT r, HFONT font, COLORREF color, UINT extraFormat) {
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    SetTextColor(dc, color);
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | extraFormat);
    if (oldFont) SelectObject(dc, oldFont);
}

void PutU16(std::string& out, size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
}

void PutU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An icon that exists is never redrawn, so a half-written one must not stay:
// a write that fails removes the file again, and one that a crash or power
// loss cuts short has another size than every icon, which the listing sees
// in its directory search and draws again. That is why no temporary file,
// move or flush to disk is needed (under Wine each new name looked up costs
// a search of the folder, which for the icon folder of a large pool took
// longer than drawing the icon).
bool WriteIconFile(const std::wstring& path, const std::string& bytes, IconWrite mode,
                   const FILETIME* stamp = nullptr) {
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                 mode == IconWrite::kReplace ? CREATE_ALWAYS : CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                 nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    // After the last write, so no write moves the time on again.
    if (ok && stamp) ok = SetFileTime(h, nullptr, nullptr, stamp) != FALSE;
    ok = CloseHandle(h) && ok;
    if (!ok) DeleteFileW(path.c_str());
    return ok;
}

}  // namespace

IconLayout ComputeIconLayout(int size) {
    IconLayout l;
    l.size = size;
    l.border = MaxInt(1, Scale75(5, size));
    l.captionHeight = MaxInt(6, Scale75(19, size));
    l.stripeHeight = MaxInt(3, Scale75(11, size));
    l.aaFontSize = MaxInt(6, Scale75(24, size));
    l.captionFontSize = MaxInt(6, Scale75(12, size));
    l.photoX = l.border;
    l.photoY = l.border;
    l.photoW = size - 2 * l.border;
    l.photoH = size - 2 * l.border - l.captionHeight;
    l.photoTopH = l.photoH - l.stripeHeight;
    l.stripeWidth = l.photoW / 6;
    return l;
}

std::wstring GetThumbnailIconPath(const std::wstring& pluginDir, const std::wstring& displayName) {
    if (!IsPlainFileName(displayName)) return std::wstring();
    return GetActiveDir(pluginDir) + L"\\" + displayName + L".ico";
}

IconCanvas::IconCanvas() {
    // A memory context compatible with the screen; no window DC is needed.
    dc_ = CreateCompatibleDC(nullptr);
    if (!dc_) return;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = kSide;
    bi.bmiHeader.biHeight = -kSide;  // top-down while drawing
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, &bits_, nullptr, 0);
    if (!bitmap_) {
        bits_ = nullptr;
        return;
    }
    oldBitmap_ = SelectObject(dc_, bitmap_);
}

HFONT IconCanvas::font(int height, int weight) {
    for (const CachedFont& f : fonts_) {
        if (f.height == height && f.weight == weight) return f.font;
    }
    HFONT font = MakeIconFont(height, weight);
    if (font) fonts_.push_back(CachedFont{height, weight, font});
    return font;
}

IconCanvas::~IconCanvas() {
    for (const CachedFont& f : fonts_) DeleteObject(f.font);
    if (dc_ && oldBitmap_) SelectObject(dc_, oldBitmap_);
    if (bitmap_) DeleteObject(bitmap_);
    if (dc_) DeleteDC(dc_);
}

std::vector<uint8_t> RenderThemeIconPixelsAtSize(const TermColors& colors, const std::wstring& displayName,
                                                 int size) {
    IconCanvas canvas;
    return RenderThemeIconPixelsAtSize(canvas, colors, displayName, size);
}

namespace {

// The photo of one theme in the rectangle [left, right) of the photo's
// width: background with text in the foreground colour above, the strip of
// six ANSI colours below.
void DrawPhotoPart(IconCanvas& canvas, const IconLayout& l, const TermColors& colors, int left, int right,
                   const std::wstring& text) {
    HDC dc = canvas.dc();
    RECT topRect{left, l.photoY, right, l.photoY + l.photoTopH};
    FillRectColor(dc, topRect, colors.background);

    SetBkMode(dc, TRANSPARENT);
    DrawCenteredText(dc, text, topRect, canvas.font(l.aaFontSize, FW_BOLD), colors.foreground, 0);

    const COLORREF stripes[6] = {colors.red, colors.green, colors.yellow, colors.blue, colors.purple, colors.cyan};
    const int stripeWidth = (right - left) / 6;
    for (int i = 0; i < 6; ++i) {
        RECT s{left + i * stripeWidth, l.photoY + l.photoTopH, i == 5 ? right : left + (i + 1) * stripeWidth,
               l.photoY + l.photoH};
        FillRectColor(dc, s, stripes[i]);
    }
}

// One image with one photo (second == nullptr) or a photo split into two
// halves, first on the left.
std::vector<uint8_t> RenderIconPixels(IconCanvas& canvas, const TermColors& first, const TermColors* second,
                                      const std::wstring& displayName, int size) {
    const IconLayout l = ComputeIconLayout(size);
    const size_t rowBytes = static_cast<size_t>((size * 32 + 31) / 32) * 4;
    std::vector<uint8_t> pixels(rowBytes * size, 0);
    if (!canvas.ok() || size <= 0 || size > IconCanvas::kSide) return pixels;
    HDC dc = canvas.dc();

    // The image is the canvas's top-left size x size square; clipping keeps
    // every drawing call inside it, so the square holds exactly what a bitmap
    // of that size would, whatever an earlier image left around it.
    HRGN clip = CreateRectRgn(0, 0, size, size);
    SelectClipRgn(dc, clip);
    DeleteObject(clip);

    RECT all{0, 0, size, size};
    FillRectColor(dc, all, RGB(255, 255, 255));

    if (!second) {
        DrawPhotoPart(canvas, l, first, l.photoX, l.photoX + l.photoW, L"Aa");
    } else {
        // "A" on the light half and "a" on the dark one still read as the
        // one "Aa" of a theme icon, so a pair looks like a theme cut in two.
        const int middle = l.photoX + l.photoW / 2;
        DrawPhotoPart(canvas, l, first, l.photoX, middle, L"A");
        DrawPhotoPart(canvas, l, *second, middle, l.photoX + l.photoW, L"a");
    }

    RECT captionRect{0, size - l.captionHeight, size, size};
    DrawCenteredText(dc, displayName, captionRect, canvas.font(l.captionFontSize, FW_NORMAL), RGB(0x3C, 0x3C, 0x3C),
                     DT_END_ELLIPSIS);

    SelectClipRgn(dc, nullptr);
    GdiFlush();

    // The icon format stores rows bottom-up; the canvas is top-down.
    const size_t canvasRow = static_cast<size_t>(IconCanvas::kSide) * 4;
    for (int y = 0; y < size; ++y) {
        std::memcpy(&pixels[rowBytes * (size - 1 - y)], canvas.bits() + canvasRow * y, static_cast<size_t>(size) * 4);
    }
    // GDI leaves the alpha byte at 0; the icon is fully opaque.
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}

bool WriteIcon(IconCanvas& canvas, const std::wstring& path, const std::wstring& displayName,
               const TermColors& first, const TermColors* second, IconWrite mode, const FILETIME* stamp = nullptr) {
    std::vector<std::vector<uint8_t>> images;
    images.reserve(NUM_SIZES);
    for (int size : kIconSizes) images.push_back(RenderIconPixels(canvas, first, second, displayName, size));
    BuildIconFileBytesInto(canvas.fileBuffer(), images);
    return WriteIconFile(path, canvas.fileBuffer(), mode, stamp);
}

}  // namespace

std::vector<uint8_t> RenderThemeIconPixelsAtSize(IconCanvas& canvas, const TermColors& colors,
                                                 const std::wstring& displayName, int size) {
    return RenderIconPixels(canvas, colors, nullptr, displayName, size);
}

std::vector<uint8_t> RenderPairIconPixelsAtSize(IconCanvas& canvas, const TermColors& light, const TermColors& dark,
                                                const std::wstring& displayName, int size) {
    return RenderIconPixels(canvas, light, &dark, displayName, size);
}

void BuildIconFileBytesInto(std::string& out, const std::vector<std::vector<uint8_t>>& images) {
    size_t total = kIconDirSize;
    for (const auto& img : images) total += 40 + img.size();
    out.assign(total, '\0');

    PutU16(out, 0, 0);  // reserved
    PutU16(out, 2, 1);  // icon
    PutU16(out, 4, static_cast<uint16_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(kIconDirSize);
    for (size_t i = 0; i < images.size(); ++i) {
        const int size = kIconSizes[i];
        const size_t e = 6 + 16 * i;
        out[e] = static_cast<char>(size >= 256 ? 0 : size);      // width
        out[e + 1] = static_cast<char>(size >= 256 ? 0 : size);  // height
        // colour count and reserved stay 0
        PutU16(out, e + 4, 1);   // planes
        PutU16(out, e + 6, 32);  // bits per pixel
        // The byte count covers the header and the colour pixels only: no
        // AND mask follows, although the header gives the doubled height.
        const uint32_t bytes = static_cast<uint32_t>(40 + images[i].size());
        PutU32(out, e + 8, bytes);
        PutU32(out, e + 12, offset);

        PutU32(out, offset + 0, 40);
        PutU32(out, offset + 4, static_cast<uint32_t>(size));
        PutU32(out, offset + 8, static_cast<uint32_t>(2 * size));
        PutU16(out, offset + 12, 1);
        PutU16(out, offset + 14, 32);
        // compression and the remaining 20 bytes stay 0
        if (!images[i].empty()) std::memcpy(&out[offset + 40], images[i].data(), images[i].size());
        offset += bytes;
    }
}

bool EnsureThumbnailIconExists(const std::wstring& pluginDir, const std::wstring& displayName,
                               const TermColors& colors) {
    IconCanvas canvas;
    return EnsureThumbnailIconExists(canvas, pluginDir, displayName, colors);
}

bool EnsureThumbnailIconExists(IconCanvas& canvas, const std::wstring& pluginDir, const std::wstring& displayName,
                               const TermColors& colors) {
    const std::wstring path = GetThumbnailIconPath(pluginDir, displayName);
    if (path.empty()) return false;
    if (IsPathTaken(path)) return false;
    return WriteIcon(canvas, path, displayName, colors, nullptr, IconWrite::kNewOnly);
}

bool WriteThumbnailIcon(IconCanvas& canvas, const std::wstring& pluginDir, const std::wstring& displayName,
                        const TermColors& colors, IconWrite mode, const FILETIME* themeFileTime) {
    const std::wstring path = GetThumbnailIconPath(pluginDir, displayName);
    if (path.empty()) return false;
    return WriteIcon(canvas, path, displayName, colors, nullptr, mode, themeFileTime);
}

bool WritePairThumbnailIcon(IconCanvas& canvas, const std::wstring& pluginDir, const std::wstring& displayName,
                            const TermColors& light, const TermColors& dark, IconWrite mode,
                            const FILETIME* pairFileTime) {
    const std::wstring path = GetThumbnailIconPath(pluginDir, displayName);
    if (path.empty()) return false;
    if (mode == IconWrite::kNewOnly && IsPathTaken(path)) return false;
    return WriteIcon(canvas, path, displayName, light, &dark, mode, pairFileTime);
}

TermColors GetResetIconColors() {
    TermColors t;
    for (const auto& f : GetTermColorFields()) t.*(f.member) = RGB(0xFF, 0xFF, 0xFF);
    t.background = RGB(0xB4, 0x14, 0x14);
    return t;
}

void EnsureResetIconExists(const std::wstring& pluginDir) {
    EnsureThumbnailIconExists(pluginDir, GetResetEntryName(), GetResetIconColors());
}

bool DrawThemePairIcon(IconCanvas& canvas, const std::wstring& pluginDir, const std::wstring& displayName,
                       IconWrite mode, const FILETIME* pairFileTime) {
    const std::wstring pairPath = GetThemeFilePath(pluginDir, displayName);
    if (pairPath.empty()) return false;
    const ThemePairCheck check = CheckThemePairText(pluginDir, displayName, ReadJsonFileAsUtf8(pairPath));
    if (!check.isPair) return false;
    // A refused pair gets no icon of its own (the host shows its default
    // one): drawn now, it would keep showing the broken state after the
    // pair is mended.
    if (!check.ok) return true;
    // Nor does a pair whose member is held open by another program (or still
    // being copied): its fallback colours would stand in the icon until the
    // pair's file changes. The listing that can read both draws it. The
    // members' colours as they are applied (with their brightness steps).
    const LoadedTheme light = LoadTheme(pluginDir, check.members.light);
    const LoadedTheme dark = LoadTheme(pluginDir, check.members.dark);
    if (light.unreadable || dark.unreadable) return true;
    WritePairThumbnailIcon(canvas, pluginDir, displayName, light.colors, dark.colors, mode, pairFileTime);
    return true;
}
