// Preview icons of the themes: a photo print of the theme (background with
// "Aa" in the foreground colour, a strip of six ANSI colours) on a white frame
// with the name as caption, at five sizes in one .ico file per theme.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>
#include <vector>
#include "core/theme/theme_colors.h"

constexpr int NUM_SIZES = 5;
constexpr int kIconSizes[NUM_SIZES] = {32, 48, 64, 96, 128};

// The icon directory is followed by 32-bit images without AND mask: a
// 40-byte header and four bytes per pixel each.
constexpr size_t kIconDirSize = 6 + 16 * NUM_SIZES;  // 86
constexpr size_t IconFileSizeFor(size_t images) {
    return images == 0 ? kIconDirSize
                       : IconFileSizeFor(images - 1) + 40 + 4 * static_cast<size_t>(kIconSizes[images - 1]) *
                                                              static_cast<size_t>(kIconSizes[images - 1]);
}
constexpr size_t kIconFileSize = IconFileSizeFor(NUM_SIZES);
static_assert(kIconFileSize == 132382, "five sizes of 32 to 128 pixels");

// Proportions of a 75-pixel design, scaled to one image size.
struct IconLayout {
    int size = 0;
    int border = 0;           // white frame left, right and above the photo
    int captionHeight = 0;    // band for the name at the bottom
    int stripeHeight = 0;
    int aaFontSize = 0;
    int captionFontSize = 0;
    int photoX = 0, photoY = 0, photoW = 0, photoH = 0;
    int photoTopH = 0;        // the part of the photo above the stripes
    int stripeWidth = 0;      // of stripes 0-4; the last one takes the rest
};
IconLayout ComputeIconLayout(int size);

// <plugin dir>\themes\active\<name>.ico; empty when displayName is not a
// plain file name.
std::wstring GetThumbnailIconPath(const std::wstring& pluginDir, const std::wstring& displayName);

// A memory context with a bitmap of the largest icon size, drawn into for
// every image. Creating and freeing a DIB section per image costs more than
// drawing it (under Wine about half a millisecond each), so a listing that
// draws many icons keeps one canvas for all of them. Not shared between
// threads.
class IconCanvas {
public:
    IconCanvas();
    ~IconCanvas();
    IconCanvas(const IconCanvas&) = delete;
    IconCanvas& operator=(const IconCanvas&) = delete;
    bool ok() const { return bits_ != nullptr; }
    HDC dc() const { return dc_; }
    const uint8_t* bits() const { return static_cast<const uint8_t*>(bits_); }
    // Reused for each icon file: blocks of 128 KB and more come straight from
    // the system (under Wine half a millisecond each).
    std::string& fileBuffer() { return fileBuffer_; }
    // The font of that height and weight, made once per canvas: a new font
    // object is looked up and realised again at its first use (under Wine
    // that cost more than the rest of an image).
    HFONT font(int height, int weight);
    static constexpr int kSide = 128;  // top-down, 4 bytes per pixel

private:
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ oldBitmap_ = nullptr;
    void* bits_ = nullptr;
    std::string fileBuffer_;
    struct CachedFont {
        int height;
        int weight;
        HFONT font;
    };
    std::vector<CachedFont> fonts_;
};

// One image: size x size pixels, BGRA, bottom row first, alpha 255.
std::vector<uint8_t> RenderThemeIconPixelsAtSize(const TermColors& colors, const std::wstring& displayName,
                                                 int size);
std::vector<uint8_t> RenderThemeIconPixelsAtSize(IconCanvas& canvas, const TermColors& colors,
                                                 const std::wstring& displayName, int size);

// A light/dark pair: the photo split in two halves, the light member's on
// the left ("A"), the dark member's on the right ("a"), each with its own
// six-colour strip; frame and caption as for a theme.
std::vector<uint8_t> RenderPairIconPixelsAtSize(IconCanvas& canvas, const TermColors& light, const TermColors& dark,
                                                const std::wstring& displayName, int size);

// The whole .ico file for five images given in kIconSizes order.
void BuildIconFileBytesInto(std::string& out, const std::vector<std::vector<uint8_t>>& images);

// Draws and writes the icon file when no file or folder of that name exists.
// True only when this call wrote the file. A write that fails removes what
// it wrote; an icon file of any other size than kIconFileSize is what an
// interrupted write leaves, and the listing draws it again.
bool EnsureThumbnailIconExists(const std::wstring& pluginDir, const std::wstring& displayName,
                               const TermColors& colors);
bool EnsureThumbnailIconExists(IconCanvas& canvas, const std::wstring& pluginDir, const std::wstring& displayName,
                               const TermColors& colors);
// Draws and writes the icon file without looking first: kNewOnly writes
// only where no file or folder of that name exists, kReplace also over a
// file. True only when this call wrote the file.
enum class IconWrite { kNewOnly, kReplace };
// themeFileTime, when given, becomes the icon file's last write time: the
// listing takes an icon whose time differs from its theme file's for one
// drawn from another version of the file, and draws it again.
bool WriteThumbnailIcon(IconCanvas& canvas, const std::wstring& pluginDir, const std::wstring& displayName,
                        const TermColors& colors, IconWrite mode, const FILETIME* themeFileTime = nullptr);

// The same for a pair's split icon (kNewOnly: only where no file or folder
// of that name exists); it carries the pair file's time.
bool WritePairThumbnailIcon(IconCanvas& canvas, const std::wstring& pluginDir, const std::wstring& displayName,
                            const TermColors& light, const TermColors& dark, IconWrite mode,
                            const FILETIME* pairFileTime = nullptr);

// Dark red photo, everything else white.
TermColors GetResetIconColors();
void EnsureResetIconExists(const std::wstring& pluginDir);

// For the listing: when displayName is a light/dark pair, draws its icon
// (both members, split in halves) as mode says, carrying pairFileTime, and
// returns true; false for a theme. A pair that is refused, or whose member
// cannot be read now, gets no icon (the host shows its default one).
bool DrawThemePairIcon(IconCanvas& canvas, const std::wstring& pluginDir, const std::wstring& displayName,
                       IconWrite mode, const FILETIME* pairFileTime = nullptr);
