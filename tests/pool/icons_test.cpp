// Theme icons: the layout, the bytes of the icon file and what is drawn.
#include <gtest/gtest.h>
#include <cstdint>
#include <cstring>
#include "core/theme/theme_colors.h"
#include "pool/theme_icons.h"
#include "core/plugin/theme_pool.h"
#include "pool_fixture.h"

namespace {

// Draws theme icons and reads them back, once as the bytes of a written .ico file and once as bare
// pixels. U32 and U16 pick little-endian header fields out of the file, PixelAt picks colours out
// of an image, and LayoutTable holds the expected measures for both the layout and the pixel test.
// The IconFile tests write into a temporary pool whose active folder must exist before an icon can
// be written; the IconPixels tests need no folder.
uint32_t U32(const std::string& b, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(b[at + i]);
    return v;
}
// The casts matter where char is signed: a byte such as 0x88 would otherwise widen to a negative
// number and set the high bits.
uint16_t U16(const std::string& b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | (static_cast<uint8_t>(b[at + 1]) << 8));
}

// Pixel (x, y), y counted from the top, of a bottom-up BGRA image, as COLORREF.
COLORREF PixelAt(const uint8_t* img, int size, int x, int y) {
    // The last stored row is the top one. In a 32-pixel image, (0, 0) lies at byte (31 * 32 + 0) *
    // 4 = 3968.
    const uint8_t* p = img + (static_cast<size_t>(size - 1 - y) * size + x) * 4;
    return RGB(p[2], p[1], p[0]);
}

// Fills every field first, so that none is left unset, then gives the background, the foreground
// and the six stripe colours values that differ from one another and from white. A swapped stripe
// or a stripe running into the frame therefore shows up as a wrong pixel.
TermColors DistinctColors() {
    TermColors t;
    for (const auto& f : GetTermColorFields()) t.*(f.member) = RGB(0x10, 0x20, 0x30);
    t.background = RGB(0x20, 0x20, 0x40);
    t.foreground = RGB(0xF0, 0xF0, 0x10);
    t.red = RGB(0xFF, 0, 0);
    t.green = RGB(0, 0xFF, 0);
    t.yellow = RGB(0xFF, 0xFF, 0);
    t.blue = RGB(0, 0, 0xFF);
    t.purple = RGB(0x80, 0, 0x80);
    t.cyan = RGB(0, 0xFF, 0xFF);
    return t;
}

// Expected measures of one icon size, in pixels. The photo is the area inside the border and above
// the caption; photoTopH is its part above the stripes.
struct LayoutRow {
    int size, border, caption, stripe, aaFont, captionFont, photoW, photoH, photoTopH;
    // Six runs that add up to photoW. The last takes the remainder of the division: at size 32,
    // five runs of 4 leave 8 of the 28 pixels.
    std::vector<int> stripeWidths;
};

// The rows hang together, so a changed number drags others along: photoW is size - 2 * border,
// photoH is that less the caption, and photoTopH is photoH less the stripe. For 128 this gives 128
// - 18 = 110, 110 - 32 = 78 and 78 - 19 = 59.
const std::vector<LayoutRow>& LayoutTable() {
    static const std::vector<LayoutRow> rows = {
        {32, 2, 8, 5, 10, 6, 28, 20, 15, {4, 4, 4, 4, 4, 8}},
        {48, 3, 12, 7, 15, 8, 42, 30, 23, {7, 7, 7, 7, 7, 7}},
        {64, 4, 16, 9, 20, 10, 56, 40, 31, {9, 9, 9, 9, 9, 11}},
        {96, 6, 24, 14, 31, 15, 84, 60, 46, {14, 14, 14, 14, 14, 14}},
        {128, 9, 32, 19, 41, 20, 110, 78, 59, {18, 18, 18, 18, 18, 20}},
    };
    return rows;
}

}  // namespace

TEST(IconLayout, MatchesTheDesignTableAtEverySize) {
    for (const LayoutRow& r : LayoutTable()) {
        SCOPED_TRACE(r.size);
        const IconLayout l = ComputeIconLayout(r.size);
        EXPECT_EQ(l.border, r.border);
        EXPECT_EQ(l.captionHeight, r.caption);
        EXPECT_EQ(l.stripeHeight, r.stripe);
        EXPECT_EQ(l.aaFontSize, r.aaFont);
        EXPECT_EQ(l.captionFontSize, r.captionFont);
        EXPECT_EQ(l.photoX, r.border);
        EXPECT_EQ(l.photoY, r.border);
        EXPECT_EQ(l.photoW, r.photoW);
        EXPECT_EQ(l.photoH, r.photoH);
        EXPECT_EQ(l.photoTopH, r.photoTopH);
        // The layout carries one common width; the wider last stripe is checked on the drawn
        // pixels below.
        EXPECT_EQ(l.stripeWidth, r.stripeWidths[0]);
    }
    // Tiny sizes hit the minimums.
    const IconLayout tiny = ComputeIconLayout(4);
    // A caption of 6 rows is taller than this 4-pixel image, so these values can only come from
    // the lower limits, not from scaling.
    EXPECT_EQ(tiny.border, 1);
    EXPECT_EQ(tiny.captionHeight, 6);
    EXPECT_EQ(tiny.stripeHeight, 3);
    EXPECT_EQ(tiny.aaFontSize, 6);
}

// Creates the pool folder but not the active folder inside it. Tests that write an icon create
// that one themselves, because its absence is a case of its own.
class IconFile : public ::testing::Test {
protected:
    void SetUp() override { CreateDirectoryW(pooltest::PoolDir(tmp.path()).c_str(), nullptr); }
    std::wstring IconPath(const std::wstring& name) { return pooltest::ActiveDir(tmp.path()) + L"\\" + name + L".ico"; }
    testhost::TempDir tmp;
};

TEST_F(IconFile, FileLayoutIsByteExact) {
    CreateDirectoryW(pooltest::ActiveDir(tmp.path()).c_str(), nullptr);
    ASSERT_TRUE(EnsureThumbnailIconExists(tmp.path(), L"Harbor", DistinctColors()));
    const std::string b = testhost::ReadBytes(IconPath(L"Harbor"));
    // The end of the last image: offset 66806 plus its 65576 bytes.
    ASSERT_EQ(b.size(), 132382u);
    // The ICO header: a reserved 0, type 1 for an icon, then the number of images.
    EXPECT_EQ(U16(b, 0), 0);
    EXPECT_EQ(U16(b, 2), 1);
    EXPECT_EQ(U16(b, 4), 5);
    // Each image is a 40-byte header plus 4 bytes per pixel: for 32 pixels, 40 + 4 * 32 * 32 =
    // 4136.
    const uint32_t bytes[5] = {4136, 9256, 16424, 36904, 65576};
    // The first image follows the 6-byte header and five 16-byte entries, 6 + 80 = 86. Each
    // further one starts where the one before it ends: 86 + 4136 = 4222.
    const uint32_t offsets[5] = {86, 4222, 13478, 29902, 66806};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const int size = kIconSizes[i];
        const size_t e = 6 + 16 * i;
        EXPECT_EQ(static_cast<uint8_t>(b[e]), size);
        EXPECT_EQ(static_cast<uint8_t>(b[e + 1]), size);
        EXPECT_EQ(b[e + 2], 0);
        EXPECT_EQ(b[e + 3], 0);
        EXPECT_EQ(U16(b, e + 4), 1);
        EXPECT_EQ(U16(b, e + 6), 32);
        EXPECT_EQ(U32(b, e + 8), bytes[i]);
        EXPECT_EQ(U32(b, e + 12), offsets[i]);

        const size_t o = offsets[i];
        EXPECT_EQ(U32(b, o), 40u);
        EXPECT_EQ(U32(b, o + 4), static_cast<uint32_t>(size));
        // The ICO format counts the colour rows and the mask rows together, so the height in the
        // header is twice the visible one.
        EXPECT_EQ(U32(b, o + 8), static_cast<uint32_t>(2 * size));
        EXPECT_EQ(U16(b, o + 12), 1);
        EXPECT_EQ(U16(b, o + 14), 32);
        // The remaining header fields are zero, among them the compression, where 0 means plain
        // uncompressed pixels.
        for (size_t k = 16; k < 40; ++k) ASSERT_EQ(b[o + k], 0) << "header byte " << k;

        const uint8_t* px = reinterpret_cast<const uint8_t*>(b.data() + o + 40);
        for (int p = 0; p < size * size; ++p) ASSERT_EQ(px[p * 4 + 3], 255) << "alpha of pixel " << p;
        // Row 0 belongs to the white border. Going through PixelAt, this also looks at the end of
        // the pixel data, where a bottom-up image keeps its top row.
        for (int x = 0; x < size; ++x) ASSERT_EQ(PixelAt(px, size, x, 0), RGB(255, 255, 255)) << "top row x=" << x;
    }
    // Nothing but the icon is left in the folder (no temporary file).
    EXPECT_EQ(testhost::ListFolder(pooltest::ActiveDir(tmp.path())).size(), 1u);
}

TEST(IconPixels, PhotoStripesFrameAndGapAtEverySize) {
    const TermColors c = DistinctColors();
    const COLORREF stripeColors[6] = {c.red, c.green, c.yellow, c.blue, c.purple, c.cyan};
    for (const LayoutRow& r : LayoutTable()) {
        SCOPED_TRACE(r.size);
        const std::vector<uint8_t> img = RenderThemeIconPixelsAtSize(c, L"Harbor", r.size);
        ASSERT_EQ(img.size(), static_cast<size_t>(4 * r.size * r.size));
        const int b = r.border;
        // Frame around the photo, photo corner in the background colour.
        EXPECT_EQ(PixelAt(img.data(), r.size, b - 1, b), RGB(255, 255, 255));
        // The first column right of the photo: at size 32 the photo covers columns 2 to 29, and 32
        // - 2 = 30 is frame again.
        EXPECT_EQ(PixelAt(img.data(), r.size, r.size - b, b), RGB(255, 255, 255));
        EXPECT_EQ(PixelAt(img.data(), r.size, b, b), c.background);
        // Stripe row: runs of the six colours with the table's widths.
        const int y = b + r.photoTopH;
        // Not reset between stripes, so each run must begin right where the last one ended, and
        // the final x tells the total width.
        int x = b;
        for (int s = 0; s < 6; ++s) {
            for (int k = 0; k < r.stripeWidths[s]; ++k, ++x) {
                ASSERT_EQ(PixelAt(img.data(), r.size, x, y), stripeColors[s]) << "stripe " << s << " x=" << x;
            }
        }
        EXPECT_EQ(x, b + r.photoW);
        EXPECT_EQ(PixelAt(img.data(), r.size, x, y), RGB(255, 255, 255));
        // White gap of BORDER rows between the stripes and the caption band.
        for (int gy = b + r.photoH; gy < r.size - r.caption; ++gy)
            for (int gx = 0; gx < r.size; ++gx) ASSERT_EQ(PixelAt(img.data(), r.size, gx, gy), RGB(255, 255, 255));
        // "Aa" puts some foreground pixels into the photo; the caption some grey.
        int fg = 0, captionInk = 0;
        // Counts whatever differs from the background, so the blended edge pixels of smoothed
        // letters count too. The rows stop above the stripes, which would otherwise be taken for
        // text.
        for (int py = b; py < b + r.photoTopH; ++py)
            for (int px = b; px < b + r.photoW; ++px) fg += PixelAt(img.data(), r.size, px, py) != c.background;
        for (int py = r.size - r.caption; py < r.size; ++py)
            for (int px = 0; px < r.size; ++px) captionInk += PixelAt(img.data(), r.size, px, py) != RGB(255, 255, 255);
        // More than zero is all that is asked, since the exact number of inked pixels depends on
        // the installed font and its smoothing.
        EXPECT_GT(fg, 0);
        EXPECT_GT(captionInk, 0);
    }
}

TEST(IconPixels, ReusedCanvasDrawsExactlyLikeAFreshOne) {
    // A listing draws every icon on one canvas: nothing of a larger, earlier
    // image may show in a smaller, later one.
    TermColors loud = DistinctColors();
    loud.background = RGB(0xFF, 0, 0xFF);
    IconCanvas shared;
    for (int size : kIconSizes) {
        SCOPED_TRACE(size);
        // Drawn anew before each size, at the largest size, on magenta and with a 40-letter
        // caption, so that anything left on the canvas would stand out in the next image.
        RenderThemeIconPixelsAtSize(shared, loud, std::wstring(40, L'M'), 128);
        const std::vector<uint8_t> reused = RenderThemeIconPixelsAtSize(shared, DistinctColors(), L"Harbor", size);
        EXPECT_TRUE(reused == RenderThemeIconPixelsAtSize(DistinctColors(), L"Harbor", size));
    }
}

TEST(IconPixels, OverlongCaptionEndsInAnEllipsis) {
    // Cut at the end, names that differ only past the cut draw the same; a
    // centred, merely clipped caption would shift by half a letter.
    const std::vector<uint8_t> a = RenderThemeIconPixelsAtSize(DistinctColors(), std::wstring(80, L'W'), 128);
    const std::vector<uint8_t> b = RenderThemeIconPixelsAtSize(DistinctColors(), std::wstring(81, L'W'), 128);
    EXPECT_TRUE(a == b);
    const std::vector<uint8_t> shortName = RenderThemeIconPixelsAtSize(DistinctColors(), L"WW", 128);
    // Rules out that the two long names match merely because no caption was drawn.
    EXPECT_TRUE(a != shortName);
}

TEST_F(IconFile, ResetIconIsDarkRedWithWhiteStripes) {
    EnsureActiveIniExists(tmp.path(), L"x");  // creates the active folder
    EnsureResetIconExists(tmp.path());
    const std::string b = testhost::ReadBytes(IconPath(L"! Reset"));
    ASSERT_EQ(b.size(), 132382u);
    // Skips to the fifth image, 128 pixels wide, at offset 66806, and over its 40-byte header.
    const uint8_t* px = reinterpret_cast<const uint8_t*>(b.data() + 66806 + 40);
    const IconLayout l = ComputeIconLayout(128);
    EXPECT_EQ(PixelAt(px, 128, l.photoX, l.photoY), RGB(0xB4, 0x14, 0x14));
    // This is the top row of the stripes. The frame is white as well, so the row is white across
    // the full width.
    for (int x = 0; x < 128; ++x) EXPECT_EQ(PixelAt(px, 128, x, l.photoY + l.photoTopH), RGB(255, 255, 255));
    const TermColors reset = GetResetIconColors();
    // A COLORREF holds blue, green and red from high to low, so RGB(0xB4, 0x14, 0x14) reads
    // 0x001414B4.
    EXPECT_EQ(reset.background, 0x001414B4u);
    EXPECT_EQ(reset.foreground, 0x00FFFFFFu);
    EXPECT_EQ(reset.brightWhite, 0x00FFFFFFu);
}

TEST_F(IconFile, ExistingFileIsNeverRedrawn) {
    CreateDirectoryW(pooltest::ActiveDir(tmp.path()).c_str(), nullptr);
    ASSERT_TRUE(EnsureThumbnailIconExists(tmp.path(), L"Harbor", DistinctColors()));
    const auto before = testhost::ListFolder(pooltest::ActiveDir(tmp.path()));
    const std::string bytes = testhost::ReadBytes(IconPath(L"Harbor"));
    // Sets a second write apart in time from the first.
    Sleep(20);
    TermColors other = DistinctColors();
    // With another background a redraw would change the bytes; the same colours could hide it.
    other.background = RGB(1, 2, 3);
    // False means that no icon was written, here because one exists already.
    EXPECT_FALSE(EnsureThumbnailIconExists(tmp.path(), L"Harbor", other));
    EXPECT_TRUE(testhost::ReadBytes(IconPath(L"Harbor")) == bytes);
    EXPECT_EQ(testhost::ListFolder(pooltest::ActiveDir(tmp.path())), before);
    // A folder of that name counts as existing too.
    CreateDirectoryW(IconPath(L"Dir").c_str(), nullptr);
    EXPECT_FALSE(EnsureThumbnailIconExists(tmp.path(), L"Dir", other));
}

TEST_F(IconFile, NoActiveFolderOrUnsafeNameWritesNothing) {
    // A missing active folder is not created on the way; the call just reports false.
    EXPECT_FALSE(EnsureThumbnailIconExists(tmp.path(), L"Harbor", DistinctColors()));
    EXPECT_FALSE(testhost::FileExists(pooltest::ActiveDir(tmp.path())));
    EXPECT_TRUE(testhost::ListFolder(pooltest::PoolDir(tmp.path())).empty());

    CreateDirectoryW(pooltest::ActiveDir(tmp.path()).c_str(), nullptr);
    // Parent steps with either slash, a drive prefix and the two dot names: each could lead out of
    // the active folder or name a folder instead of a file.
    for (const wchar_t* bad : {L"..\\..\\escaped", L"../escaped", L"C:escaped", L"..", L"."}) {
        SCOPED_TRACE(bad);
        // An empty path is how a refused name is reported.
        EXPECT_EQ(GetThumbnailIconPath(tmp.path(), bad), L"");
        EXPECT_FALSE(EnsureThumbnailIconExists(tmp.path(), bad, DistinctColors()));
    }
    EXPECT_TRUE(testhost::ListFolder(pooltest::ActiveDir(tmp.path())).empty());
    // Where "..\..\escaped" would land, two levels above the active folder.
    EXPECT_FALSE(testhost::FileExists(tmp.path() + L"\\escaped.ico"));
    EXPECT_EQ(testhost::ListFolder(tmp.path()).size(), 1u);  // only "themes"
}

TEST_F(IconFile, WrittenIconLoadsAsA32PixelIcon) {
    CreateDirectoryW(pooltest::ActiveDir(tmp.path()).c_str(), nullptr);
    ASSERT_TRUE(EnsureThumbnailIconExists(tmp.path(), L"Harbor", DistinctColors()));
    // With zero sizes and LR_DEFAULTSIZE, Windows picks its standard icon size, so the loader has
    // to choose the 32-pixel image out of the five.
    HICON icon = static_cast<HICON>(
        LoadImageW(nullptr, IconPath(L"Harbor").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE));
    ASSERT_NE(icon, nullptr);
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 32);
    // GetIconInfo hands out copies of both bitmaps; DestroyIcon does not free them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
}
