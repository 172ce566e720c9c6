// The texts of the viewer's pages as they are drawn, and the dashboard in
// small windows: a drawn card or title is compared, pixel for pixel, with
// the same drawing made here with the text it must show; keys are sent to
// the window as a user would.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "core/theme/ext_categories.h"
#include "core/text/text_files.h"
#include "dashboard/card_layout.h"
#include "dashboard/draw_kit.h"
#include "dashboard/palette.h"
#include "huelens/viewer_layout.h"
#include "../dashboard/fit_check.h"
#include "viewer_fixture.h"

using namespace viewertest;
using testhost::PressKey;
using fitcheck::DpiFonts;

namespace {

// A drawing made in memory: `draw` paints into a DC of width x height.
testhost::Picture Drawn(int width, int height, const std::function<void(HDC)>& draw) {
    testhost::Picture picture;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (!bitmap || !dc) return picture;
    HGDIOBJ old = SelectObject(dc, bitmap);
    draw(dc);
    GdiFlush();
    picture.width = width;
    picture.height = height;
    const auto* pixels = static_cast<const uint32_t*>(bits);
    picture.pixels.assign(pixels, pixels + static_cast<size_t>(width) * height);
    for (uint32_t& p : picture.pixels) p &= 0x00FFFFFF;
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return picture;
}

// Pixels of `r` in the window's picture that differ from the reference
// drawn at the same place.
int Differences(const testhost::Picture& shown, const testhost::Picture& reference, const RECT& r) {
    // What the window shows of it.
    int n = 0;
    for (int y = r.top; y < r.bottom && y < shown.height; ++y) {
        for (int x = r.left; x < r.right && x < shown.width; ++x) {
            if (shown.At(x, y) != reference.At(x, y)) ++n;
        }
    }
    return n;
}

// Card `index` as the dashboard draws it with `usage` as its small text,
// on a page of the picture's size.
testhost::Picture CardAsDrawn(const testhost::Picture& shown, const RECT& card, const std::wstring& name,
                              COLORREF color, const std::wstring& usage, bool focused, int dpi, bool stacked = false) {
    return Drawn(shown.width, shown.height, [&](HDC dc) {
        const PageFonts fonts = CreatePageFontsForDpi(16, dpi);
        FillPage(dc, RECT{0, 0, shown.width, shown.height});
        DrawColorCard(dc, fonts.regular, fonts.small, card, name, color, 0, false, focused, &usage, dpi, stacked);
        DeletePageFonts(fonts);
    });
}

// The box around every pixel of `color` (empty when there is none): the
// outline of the card the keyboard is on.
RECT BoundsOf(const testhost::Picture& shown, COLORREF color) {
    RECT box{shown.width, shown.height, 0, 0};
    for (int y = 0; y < shown.height; ++y) {
        for (int x = 0; x < shown.width; ++x) {
            if (shown.At(x, y) != color) continue;
            box = RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
                       std::max<LONG>(box.bottom, y + 1)};
        }
    }
    return box.right > box.left ? box : RECT{};
}

// What a file-type colour's card says it is used for.
std::wstring UsesOf(const std::wstring& key) {
    std::wstring label;
    for (ExtCategory category : GetAllExtCategories()) {
        if (ExtCategoryColorMember(category) != GetTermColorFields()[static_cast<size_t>(FieldIndex(key))].member) {
            continue;
        }
        if (!label.empty()) label += L"; ";
        label += ExtCategoryDescription(category);
    }
    return label;
}

std::wstring KeyOf(int card) { return GetTermColorFields()[static_cast<size_t>(card)].jsonKey; }

}  // namespace

class ViewerTexts : public ViewerTest {};

// A colour the contrast repair moves names its old value; where the whole
// mark does not fit, the words before the code give way, never the code.
TEST_F(ViewerTexts, AMovedColoursOldCodeStaysWhole) {
    JsonEntries entries = HarborEntries();
    SetValue(entries, L"red", Quoted(L"#7A0000"));
    constexpr int kWidth = 560;
    parentWindow().SetClientSize(kWidth, kClientHeight);
    HWND viewer = OpenTheme(L"Harbor", ThemeText(entries));
    ASSERT_NE(viewer, nullptr);
    MoveWindow(viewer, 0, 0, kWidth, kClientHeight, TRUE);
    UpdateWindow(viewer);
    const testhost::Picture shown = testhost::CaptureWindow(viewer, true);
    ASSERT_FALSE(shown.empty());
    const int red = FieldIndex(L"red");
    const RECT card = CardRect(shown.width, red);
    const COLORREF applied = shown.At(SwatchPoint(card).x, SwatchPoint(card).y);
    ASSERT_NE(applied, RGB(0x7A, 0x00, 0x00)) << "the repair moves this red";
    const std::wstring usage = UsesOf(L"red");
    EXPECT_EQ(Differences(shown, CardAsDrawn(shown, card, L"Red", applied, L"was #7A0000  \u2022  " + usage, false, 96),
                          card),
              0);
    Close(viewer);
}

// The next file starts with the keyboard's mark on its first card: Enter
// then edits that card, not the one the mark stood on in the old file.
TEST_F(ViewerTexts, TheNextFileStartsOnItsFirstCard) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    SetFocus(viewer);
    for (int i = 0; i < 5; ++i) PressKey(viewer, VK_RIGHT);
    JsonEntries other = HarborEntries();
    SetValue(other, L"name", Quoted(L"Other"));
    AddPoolTheme(L"Other", ThemeText(other));
    std::wstring next = AddCopy(L"Other.hpjson", ThemeText(other));
    ASSERT_EQ(api.loadNextW(parent(), viewer, next.data(), 0), LISTPLUGIN_OK);
    testhost::PumpMessages();
    SetFocus(viewer);
    ASSERT_TRUE(PickWithKeys(viewer, VK_RETURN, RGB(0x20, 0x30, 0x40)));
    PressKey(viewer, 'S', true);
    const TermColors saved = FileColours(PoolFile(L"Other"));
    EXPECT_EQ(FieldColor(saved, KeyOf(0)), RGB(0x20, 0x30, 0x40));
    EXPECT_EQ(FieldColor(saved, KeyOf(5)), FieldColor(FileColours(PoolFile(L"Harbor")), KeyOf(5)));
    Close(viewer);
}

// The editor in a narrow window: its title keeps the theme's name (the
// words before it go), and the fields' text keeps a margin from the frame.
TEST_F(ViewerTexts, TheNarrowEditorKeepsTheThemesNameAndItsFieldsAMargin) {
    constexpr int kWidth = 300;
    parentWindow().SetClientSize(kWidth, 400);
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    MoveWindow(viewer, 0, 0, kWidth, 400, TRUE);
    SetFocus(viewer);
    PressKey(viewer, VK_END);
    PressKey(viewer, VK_TAB);
    PressKey(viewer, VK_RETURN);  // on the text button: the editor
    const std::vector<HWND> edits = Edits(viewer);
    ASSERT_FALSE(edits.empty());
    ASSERT_TRUE(IsWindowVisible(edits[0]));
    SetFocus(viewer);  // no caret in the picture
    UpdateWindow(viewer);
    const testhost::Picture shown = testhost::CaptureWindow(viewer, true);
    ASSERT_FALSE(shown.empty());
    const EditorLayout page = LayoutEditor(shown.width, 96, L"Harbor");
    const testhost::Picture title = Drawn(shown.width, shown.height, [&](HDC dc) {
        const PageFonts fonts = CreatePageFontsForDpi(16, 96);
        FillPage(dc, RECT{0, 0, shown.width, shown.height});
        DrawPageText(dc, fonts, page.title);
        DeletePageFonts(fonts);
    });
    EXPECT_EQ(Differences(shown, title, page.title.box), 0) << "the title is not the theme's name";

    // The first letter of the first field's list, from the field's frame.
    const RECT field = testhost::RectInParent(edits[0]);
    const COLORREF fill = shown.At(field.right - 4, (field.top + field.bottom) / 2);
    int first = -1;
    for (int x = field.left + 3; x < field.right - 3 && first < 0; ++x) {
        for (int y = field.top + 3; y < field.bottom - 3; ++y) {
            if (Distance(shown.At(x, y), fill) > 60) {
                first = x - field.left;
                break;
            }
        }
    }
    ASSERT_GE(first, 0) << "the field shows no text";
    EXPECT_GE(first, 2 + 5) << "the text touches the field's frame";
    Close(viewer);
}

// 300 x 200 at 96, 144 and 192 DPI: the first card shows whole without
// scrolling, its name and hex code uncut (in the narrow form where the
// usual one has no room for them); where two cards side by side cannot
// hold a name and a hex code the cards stand in one column (Down goes to
// the next card), and the card the keyboard is on offers its full text,
// hex code included, under it. The extension editor shows its first field
// under its header in the same window, and offers a label it cuts whole.
TEST_F(ViewerTexts, SmallWindowsShowOneColumnAndTheFocusedCardsFullText) {
    for (const int dpi : {96, 144, 192}) {
        SCOPED_TRACE(dpi);
        const std::wstring name = L"Small" + std::to_wstring(dpi);
        parentWindow().SetClientSize(300, 200);
        // A selection colour that reads on the background as it is, so the
        // card shows no "for contrast" mark and its text stays short.
        JsonEntries entries = HarborEntries();
        SetValue(entries, L"selectionBackground", Quoted(L"#7f849c"));
        HWND viewer = OpenTheme(name, ThemeText(entries));
        ASSERT_NE(viewer, nullptr);
        MoveWindow(viewer, 0, 0, 300, 200, TRUE);
        if (dpi != 96) SendMessageW(viewer, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
        SetFocus(viewer);
        PressKey(viewer, VK_HOME);
        UpdateWindow(viewer);
        const testhost::Picture shown = testhost::CaptureWindow(viewer, true);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(GetScrollPos(viewer, SB_VERT), 0) << "the first card needs scrolling";
        // The first card, outlined as the keyboard's: whole in the window,
        // not cut by its bottom edge.
        const RECT first = BoundsOf(shown, kCardBorderSelected);
        ASSERT_GT(first.bottom, first.top) << "no card in view";
        EXPECT_LT(first.bottom, shown.height) << "the first card runs out of the window";
        EXPECT_GE(first.bottom - first.top, ScaleForDpi(43, dpi) - 1) << "the first card is cut";
        // It is a card as the dashboard draws one, in whichever form shows
        // its name and hex code whole.
        const COLORREF background = RGB(0x10, 0x20, 0x30);
        const DpiFonts fonts(16, dpi);
        const int hexWidth = fonts.Measure(FontRole::Small, ColorToHex(background)).cx;
        bool drawnWhole = false;
        for (const bool stacked : {false, true}) {
            const std::wstring label = L"Background";
            const int nameWidth = fonts.Measure(FontRole::Regular, label).cx;
            const ColorCardLayout layout = LayoutColorCard(first, true, false, dpi, nameWidth, stacked);
            const bool whole = nameWidth <= layout.nameRect.right - layout.nameRect.left &&
                               hexWidth <= layout.swatch.right - layout.swatch.left;
            const int differences = Differences(
                shown, CardAsDrawn(shown, first, label, background, L"UI: panel background", true, dpi, stacked), first);
            drawnWhole = drawnWhole || (whole && differences == 0);
        }
        EXPECT_TRUE(drawnWhole) << "the first card is not drawn with its name and hex code whole";

        PressKey(viewer, VK_DOWN);
        // At 96 DPI the card shows all its texts whole: no tip.
        const HWND tooltip = Tooltip();
        if (dpi == 96) {
            EXPECT_TRUE(!tooltip || !IsWindowVisible(tooltip));
        } else {
            ASSERT_NE(tooltip, nullptr);
            EXPECT_TRUE(IsWindowVisible(tooltip));
            EXPECT_EQ(ToolText(tooltip, viewer, 21), L"Selection #7F849C: UI: selection");
        }
        ASSERT_TRUE(PickWithKeys(viewer, VK_RETURN, RGB(0x44, 0x55, 0x66)));
        PressKey(viewer, 'S', true);
        const TermColors saved = FileColours(PoolFile(name));
        EXPECT_EQ(FieldColor(saved, KeyOf(1)), RGB(0x44, 0x55, 0x66)) << "Down went past the next card";
        EXPECT_EQ(FieldColor(saved, KeyOf(2)), RGB(0xCD, 0xD6, 0xF4));

        // The extension editor, by keyboard: its first field, which has the
        // focus, shows with the page at its top (the title in view).
        SetFocus(viewer);
        PressKey(viewer, VK_HOME);
        PressKey(viewer, VK_TAB, false, true);
        PressKey(viewer, VK_RETURN);
        UpdateWindow(viewer);
        const std::vector<HWND> edits = Edits(viewer);
        ASSERT_FALSE(edits.empty());
        ASSERT_EQ(GetFocus(), edits[0]);
        EXPECT_EQ(GetScrollPos(viewer, SB_VERT), 0) << "the editor's header hides its first field";
        RECT field;
        GetWindowRect(edits[0], &field);
        MapWindowPoints(nullptr, viewer, reinterpret_cast<POINT*>(&field), 2);
        EXPECT_GE(field.top, 0);
        EXPECT_LE(field.bottom, 200);
        // A label the narrow page cuts is offered whole under the mouse.
        if (dpi != 96) {
            SendMessageW(viewer, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
            const HWND tip = Tooltip();
            ASSERT_NE(tip, nullptr);
            EXPECT_EQ(ToolText(tip, viewer, 1 + 1), ExtCategoryToKeyName(GetAllExtCategories()[1]));
            EXPECT_EQ(ToolText(tip, viewer, 1 + 0), L"") << "\"Folders\" is not cut";
        }
        Close(viewer);
    }
}
