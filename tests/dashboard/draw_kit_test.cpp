// The drawing kit on a memory bitmap: exact pixels where GDI draws exact
// colours (fills, outlines, rules), and what the texts look like by
// comparison where anti-aliasing makes pixels inexact.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "dashboard/draw_kit.h"

namespace {

// A 32-bit top-down DIB selected into a memory DC.
class Canvas {
public:
    // Every pixel takes 32 bits, so rows carry no padding and pixel (x, y) lies at bits_[y *
    // width_ + x]. CreateDIBSection sets bits_ to memory that belongs to the bitmap, so it may be
    // read only while the bitmap lives.
    Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        // A negative height stores the top row first. With a positive one the rows would run
        // bottom up and At would read the picture upside down.
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        old_ = SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~Canvas() {
        // The bitmap has to leave the context before it can be deleted, which is why the object
        // found at construction was kept.
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    void Fill(COLORREF color) {
        HBRUSH brush = CreateSolidBrush(color);
        RECT all{0, 0, width_, height_};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }
    COLORREF At(int x, int y) const {
        // GDI may hold drawing calls in a batch, so they are flushed before the memory is read
        // directly.
        GdiFlush();
        const uint32_t px = bits_[y * width_ + x];
        // The DIB keeps red in bits 16 to 23, while a COLORREF keeps it in the lowest byte.
        // RGB(200, 100, 50) is stored as 0x00C86432 and comes back here as 200, 100, 50.
        return RGB((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF);
    }
    // Returns a copy, so the pixels can still be compared after the canvas is gone.
    std::vector<uint32_t> Pixels() const {
        GdiFlush();
        return std::vector<uint32_t>(bits_, bits_ + width_ * height_);
    }

private:
    int width_;
    int height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// A snapshot of the handles selected into a context, owning none of them. Taken before and after a
// drawing call, two equal snapshots show that the call put back its font, brush and pen.
struct SelectedObjects {
    HGDIOBJ font, brush, pen;
    explicit SelectedObjects(HDC dc)
        : font(GetCurrentObject(dc, OBJ_FONT)), brush(GetCurrentObject(dc, OBJ_BRUSH)),
          pen(GetCurrentObject(dc, OBJ_PEN)) {}
    bool operator==(const SelectedObjects& o) const { return font == o.font && brush == o.brush && pen == o.pen; }
};

// The sum of the three channel differences, from 0 for equal colours to 765 for black against
// white.
int Distance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// The badge whose colour most of the text pixels in the rectangle are
// nearest to; Fail's level when nothing but `ground` is there is reported
// through `inked` = 0.
ContrastLevel DominantBadge(const Canvas& canvas, const RECT& r, COLORREF ground, int& inked) {
    int votes[3] = {0, 0, 0};
    inked = 0;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = canvas.At(x, y);
            // On a black ground, grey 19 has distance 57 and is skipped, while grey 20 has
            // distance 60 and votes.
            if (Distance(c, ground) < 60) continue;  // background or faint anti-aliasing
            ++inked;
            int best = 0;
            // The casts rely on the three levels having the values 0, 1 and 2. The strict
            // comparison leaves a tie with the lower value.
            for (int level = 1; level < 3; ++level) {
                if (Distance(c, ContrastBadgeColor(static_cast<ContrastLevel>(level))) <
                    Distance(c, ContrastBadgeColor(static_cast<ContrastLevel>(best))))
                    best = level;
            }
            ++votes[best];
        }
    }
    int best = 0;
    // With no votes at all this stays at level 0, so a caller has to look at `inked` before it
    // trusts the level.
    for (int level = 1; level < 3; ++level)
        if (votes[level] > votes[best]) best = level;
    return static_cast<ContrastLevel>(best);
}

TEST(DrawKit, RoundedRectangleFillsOutlinesAndRestoresTheContext) {
    Canvas canvas(100, 60, RGB(1, 2, 3));
    const SelectedObjects before(canvas.dc());
    FillRoundedRect(canvas.dc(), RECT{10, 10, 90, 50}, RGB(200, 100, 50), RGB(0, 255, 0), 8);
    EXPECT_TRUE(SelectedObjects(canvas.dc()) == before);
    EXPECT_EQ(canvas.At(50, 30), RGB(200, 100, 50));  // inside
    EXPECT_EQ(canvas.At(50, 10), RGB(0, 255, 0));     // top edge
    EXPECT_EQ(canvas.At(10, 30), RGB(0, 255, 0));     // left edge
    EXPECT_EQ(canvas.At(10, 10), RGB(1, 2, 3));       // the corner is rounded off
    EXPECT_EQ(canvas.At(95, 30), RGB(1, 2, 3));       // outside
}

TEST(DrawKit, SectionTitleDrawsItsRuleAt21) {
    Canvas canvas(200, 40, RGB(0, 0, 0));
    HFONT font = CreateUiFontForDpi(9, FW_SEMIBOLD, kDefaultDpi);
    const SelectedObjects before(canvas.dc());
    DrawSectionTitle(canvas.dc(), font, L"COLORS", 10, 5, 190, 190, kDefaultDpi);
    EXPECT_TRUE(SelectedObjects(canvas.dc()) == before);
    // Row 26 is the title's top of 5 plus 21. Columns 10 and 189 are the two ends of the rule, and
    // the black pixel in row 27 shows that it is one pixel thick.
    for (int x : {10, 100, 189}) EXPECT_EQ(canvas.At(x, 26), kCardBorder) << x;
    EXPECT_EQ(canvas.At(190, 26), RGB(0, 0, 0));  // the rule ends before `right`
    EXPECT_EQ(canvas.At(100, 27), RGB(0, 0, 0));
    DeleteObject(font);
}

TEST(DrawKit, LabelShowsAnAmpersandLiterally) {
    Canvas label(200, 30, RGB(0, 0, 0));
    Canvas escaped(200, 30, RGB(0, 0, 0));
    Canvas prefixed(200, 30, RGB(0, 0, 0));
    HFONT font = CreateUiFontForDpi(10, FW_NORMAL, kDefaultDpi);
    const RECT rect{0, 0, 200, 30};
    DrawLabel(label.dc(), font, RGB(255, 255, 255), L"R&D", rect, DT_SINGLELINE | DT_VCENTER);
    // What "R&D" looks like: "R&&D" with prefix processing; "R&D" with it
    // would be "RD" with an underlined D.
    for (Canvas* c : {&escaped, &prefixed}) {
        // The same font, colour and background mode as the label's, so that only the handling of
        // the ampersand can make the pixels differ.
        SelectObject(c->dc(), font);
        SetTextColor(c->dc(), RGB(255, 255, 255));
        SetBkMode(c->dc(), TRANSPARENT);
    }
    RECT r = rect;
    DrawTextW(escaped.dc(), L"R&&D", -1, &r, DT_SINGLELINE | DT_VCENTER);
    r = rect;
    DrawTextW(prefixed.dc(), L"R&D", -1, &r, DT_SINGLELINE | DT_VCENTER);
    EXPECT_EQ(label.Pixels(), escaped.Pixels());
    EXPECT_NE(label.Pixels(), prefixed.Pixels());
    // Takes the test's font out of both contexts before it is deleted.
    for (Canvas* c : {&escaped, &prefixed}) SelectObject(c->dc(), GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(DrawKit, ColorCardShowsSwatchAndTheRatingInItsBadgeColour) {
    // By the WCAG formula these pairs have contrasts of about 13.4, 4.0 and 1.6 to 1, one for each
    // level.
    struct Case {
        COLORREF color;
        COLORREF background;
        ContrastLevel level;
    } cases[] = {
        {RGB(0xF8, 0xF8, 0xF2), RGB(0x28, 0x2A, 0x36), ContrastLevel::AA},
        {RGB(0xFF, 0x00, 0x00), RGB(0xFF, 0xFF, 0xFF), ContrastLevel::AALarge},
        {RGB(0x44, 0x47, 0x5A), RGB(0x28, 0x2A, 0x36), ContrastLevel::Fail},
    };
    HFONT probe = nullptr;
    for (const Case& c : cases) {
        Canvas canvas(355, 43, RGB(0x0F, 0x20, 0x3F));
        // Made in the first pass, shared by the later ones and deleted after the loop, unlike
        // `regular`, which each pass makes and deletes.
        if (!probe) probe = CreateUiFontForDpi(9, FW_NORMAL, kDefaultDpi);
        HFONT regular = CreateUiFontForDpi(10, FW_SEMIBOLD, kDefaultDpi);
        const SelectedObjects before(canvas.dc());
        const RECT rect{0, 0, 355, 43};
        DrawColorCard(canvas.dc(), regular, probe, rect, L"Bright Red", c.color, c.background, true, false, nullptr);
        EXPECT_TRUE(SelectedObjects(canvas.dc()) == before);
        const ColorCardLayout layout = LayoutColorCard(rect, false, true);
        // Row 21 is the middle of the 43 pixel high card. Four pixels in, the sample is past the
        // outline but not yet in the centred text.
        EXPECT_EQ(canvas.At(layout.swatch.left + 4, 21), c.color);  // left of the hex code
        EXPECT_EQ(canvas.At(layout.swatch.left, 21), kSwatchOutline);
        EXPECT_EQ(canvas.At(200, 1), kCardFill);
        EXPECT_EQ(canvas.At(200, 0), kCardBorder);
        int inked = 0;
        EXPECT_EQ(DominantBadge(canvas, layout.rightTextRect, kCardFill, inked), c.level) << std::hex << c.color;
        // Guards the vote above, which would name a level even if no rating had been drawn.
        EXPECT_GT(inked, 20);
        DeleteObject(regular);
    }
    DeleteObject(probe);
}

TEST(DrawKit, CardWithoutContrastLeavesTheRightSideEmptyAndSelectedCardsGetTheirOutline) {
    Canvas canvas(355, 43, RGB(0x0F, 0x20, 0x3F));
    HFONT regular = CreateUiFontForDpi(10, FW_SEMIBOLD, kDefaultDpi);
    HFONT small = CreateUiFontForDpi(9, FW_NORMAL, kDefaultDpi);
    const RECT rect{0, 0, 355, 43};
    // White on black would earn a rating, so an empty right side can only come from the contrast
    // flag being false.
    DrawColorCard(canvas.dc(), regular, small, rect, L"Cursor", RGB(255, 255, 255), RGB(0, 0, 0), false, true, nullptr);
    EXPECT_EQ(canvas.At(200, 0), kCardBorderSelected);
    int inked = 0;
    // The layout is asked for as if there were a rating, to search the very place where one would
    // stand.
    DominantBadge(canvas, LayoutColorCard(rect, false, true).rightTextRect, kCardFill, inked);
    EXPECT_EQ(inked, 0);

    // A subtitle is drawn in the muted colour where the rating would be.
    canvas.Fill(RGB(0x0F, 0x20, 0x3F));
    const std::wstring subtitle = L"subtitle";
    // The contrast flag is on here, yet the subtitle takes the right side.
    DrawColorCard(canvas.dc(), regular, small, rect, L"Cursor", RGB(255, 255, 255), RGB(0, 0, 0), true, false,
                  &subtitle);
    const RECT right = LayoutColorCard(rect, true, true).rightTextRect;
    int nearMuted = 0;
    for (int y = right.top; y < right.bottom; ++y)
        for (int x = right.left; x < right.right; ++x)
            if (Distance(canvas.At(x, y), kMutedText) < 40) ++nearMuted;
    EXPECT_GT(nearMuted, 10);
    DeleteObject(small);
    DeleteObject(regular);
}

TEST(DrawKit, UiFontIsCascadiaCodeAtThePointSize) {
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateUiFontForDpi(18, FW_SEMIBOLD, kDefaultDpi);
    LOGFONTW lf{};
    ASSERT_EQ(GetObjectW(font, sizeof(lf), &lf), static_cast<int>(sizeof(lf)));
    // A negative height asks for the character height without internal leading. At 96 pixels per
    // inch, 18 points give -(18 * 96 / 72) = -24.
    EXPECT_EQ(lf.lfHeight, -MulDiv(18, GetDeviceCaps(dc, LOGPIXELSY), 72));
    EXPECT_EQ(lf.lfWeight, FW_SEMIBOLD);
    // GetObjectW returns the face that was asked for, so this holds even where the font is not
    // installed and GDI substitutes another.
    EXPECT_STREQ(lf.lfFaceName, L"Cascadia Code");
    EXPECT_EQ(lf.lfQuality, CLEARTYPE_QUALITY);
    DeleteObject(font);
    DeleteDC(dc);
}

}  // namespace

// Right-aligned texts in a box exactly as wide as their measure are drawn
// whole: the same letters as in a box with room to spare, none clipped at
// the box's edge (the stand-in face draws past the width it reports). A box
// one pixel narrower shows the text cut with an ellipsis.
TEST(DrawKit, ATextAsWideAsItsMeasureIsDrawnWhole) {
    const wchar_t* texts[] = {L"3D & shaders: obj, blend, fx", L"Programs: exe, dll, sys, bat", L"\u00AB Light member",
                              L"Dark member \u00BB"};
    for (int dpi : {96, 144}) {
        HFONT font = CreateUiFontForDpi(9, FW_NORMAL, dpi);
        for (const wchar_t* text : texts) {
            SCOPED_TRACE(std::to_string(dpi) + " DPI: " + std::string(text, text + wcslen(text)));
            // Serves only as a device context to measure in; nothing is drawn on it.
            Canvas measure(4, 4, RGB(0, 0, 0));
            const int width = MeasureText(measure.dc(), font, text).cx;
            // All boxes of a text share this right edge, so whole texts land on the same pixels
            // and the pictures can be compared directly. For a width of 100 the edge is 140, and
            // the boxes start at 10, 40 and 41.
            const int right = width + 40;
            const auto draw = [&](int boxWidth) {
                // The 20 pixels beyond the box leave room for letters that reach past its edge, so
                // clipping them there would show as a difference.
                Canvas canvas(right + 20, 40, RGB(0, 0, 0));
                DrawLabel(canvas.dc(), font, RGB(255, 255, 255), text, RECT{right - boxWidth, 5, right, 35},
                          DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_END_ELLIPSIS);
                return canvas.Pixels();
            };
            const std::vector<uint32_t> roomy = draw(width + 30);
            EXPECT_TRUE(draw(width) == roomy) << "a text that measures as fitting is cut";
            EXPECT_FALSE(draw(width - 1) == roomy) << "a text too wide for its box is not cut";
        }
        DeleteObject(font);
    }
}
