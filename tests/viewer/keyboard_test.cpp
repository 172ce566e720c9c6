// The viewer without a mouse, and in windows smaller than its pages: keys
// sent to the viewer window (the picker answered from a second thread), the
// scroll bar, the wheel, a DPI change, and the full text of what is cut.
#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include "core/text/text_files.h"
#include "dashboard/dpi.h"
#include "huelens/viewer_layout.h"
#include "viewer_fixture.h"

using namespace viewertest;
using testhost::PressKey;

namespace {

SCROLLINFO ScrollInfo(HWND viewer) {
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(viewer, SB_VERT, &info);
    return info;
}

int ScrollPos(HWND viewer) { return ScrollInfo(viewer).nPos; }

std::wstring KeyOf(int card) { return GetTermColorFields()[static_cast<size_t>(card)].jsonKey; }

// The full text the viewer offers for tool `id` (0: the title, 1 + i: card i);
// empty when it offers none.
std::wstring TooltipText(HWND viewer, UINT id) {
    // The tooltip appears with the mouse.
    SendMessageW(viewer, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    HWND tooltip = Tooltip();
    if (!tooltip) return L"";  // none made: nothing was cut
    return ToolText(tooltip, viewer, id);
}

}  // namespace

class ViewerKeyboard : public ViewerTest {
protected:
    TermColors SavedColours(const std::wstring& name) const {
        std::vector<InvalidEntry> invalid;
        return ParseTermColors(ReadFileAsUtf8(PoolFile(name)), invalid);
    }
};

TEST_F(ViewerKeyboard, ArrowsAndTabMoveTheFocusEnterPicksAndCtrlSSavesAfterThePicker) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    SetFocus(viewer);
    // Card order is the field table's, two per row.
    PressKey(viewer, VK_TAB);
    PressKey(viewer, VK_TAB);
    PressKey(viewer, VK_TAB);  // 3
    PressKey(viewer, VK_DOWN);  // 5
    PressKey(viewer, VK_LEFT);  // 4
    PressKey(viewer, VK_RIGHT);  // 5
    PressKey(viewer, VK_DOWN);  // 7
    PressKey(viewer, VK_UP);  // 5
    const COLORREF picked = RGB(0x12, 0x34, 0x56);
    ASSERT_TRUE(PickWith([&] { PressKey(viewer, VK_RETURN); }, picked));
    // The picker gave the keyboard back to the viewer, not to the host.
    EXPECT_EQ(GetFocus(), viewer);
    PressKey(GetFocus(), 'S', true);
    const TermColors saved = SavedColours(L"Harbor");
    EXPECT_EQ(FieldColor(saved, KeyOf(5)), picked) << testhost::WideToUtf8(KeyOf(5));
    EXPECT_EQ(FieldColor(saved, KeyOf(4)), RGB(0x1E, 0x1E, 0x2E));

    // Space picks too; Shift+Tab from the first card wraps to the text
    // button, whose Enter opens the editor.
    PressKey(viewer, VK_HOME);
    const COLORREF second = RGB(0xAB, 0xCD, 0xEF);
    ASSERT_TRUE(PickWith([&] { PressKey(viewer, VK_SPACE); }, second));
    PressKey(GetFocus(), 'S', true);
    EXPECT_EQ(FieldColor(SavedColours(L"Harbor"), KeyOf(0)), second);
    Close(viewer);
}

TEST_F(ViewerKeyboard, EditorOpensOnItsFirstFieldAndTabWalksItsFields) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    SetFocus(viewer);
    PressKey(viewer, VK_TAB, false, true);  // from the first card back to "Edit file extensions »"
    PressKey(viewer, VK_RETURN);
    const std::vector<HWND> edits = Edits(viewer);
    ASSERT_EQ(edits.size(), 16u);
    EXPECT_TRUE(IsWindowVisible(edits[0]));
    EXPECT_EQ(GetFocus(), edits[0]);
    for (HWND edit : edits) EXPECT_TRUE(GetWindowLongPtrW(edit, GWL_STYLE) & WS_TABSTOP);
    PressKey(GetFocus(), VK_TAB);
    EXPECT_EQ(GetFocus(), edits[1]);
    PressKey(GetFocus(), VK_DOWN);
    EXPECT_EQ(GetFocus(), edits[2]);
    PressKey(GetFocus(), VK_TAB, false, true);
    PressKey(GetFocus(), VK_TAB, false, true);
    EXPECT_EQ(GetFocus(), edits[0]);
    // Before the first field stands "« Back to colors" (the viewer window).
    PressKey(GetFocus(), VK_TAB, false, true);
    EXPECT_EQ(GetFocus(), viewer);
    PressKey(viewer, VK_TAB);
    EXPECT_EQ(GetFocus(), edits[0]);
    PressKey(GetFocus(), VK_TAB, false, true);
    PressKey(viewer, VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(edits[0])) << "Enter on \"Back to colors\" returns to the colours";
    EXPECT_EQ(GetFocus(), viewer);
    // And the way in again, by keyboard: the text button keeps the focus.
    PressKey(viewer, VK_SPACE);
    EXPECT_TRUE(IsWindowVisible(edits[0]));
    PressKey(GetFocus(), VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(edits[0]));
    Close(viewer);
}

TEST_F(ViewerKeyboard, SmallWindowScrollsToTheFocusedCardAndClicksHitTheScrolledCards) {
    parentWindow().SetClientSize(400, 300);
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    SetFocus(viewer);
    const SCROLLINFO range = ScrollInfo(viewer);
    const SIZE client = testhost::ClientSize(viewer);
    // Too narrow for two cards with a name and a hex code: one column (of
    // cards in their usual form, which one card as wide as the page holds).
    const DashboardLayout page = LayoutDashboard(client.cx, 96, L"", L"", 0, L"", L"",
                                                 PreviewHeight(pluginDir(), L"Harbor", 96), client.cx - 2 * 20);
    EXPECT_EQ(range.nMax + 1, page.pageHeight);
    EXPECT_EQ(static_cast<int>(range.nPage), client.cy);
    EXPECT_LT(client.cx, 400) << "no scroll bar";
    EXPECT_EQ(ScrollPos(viewer), 0);

    // End: the last card, scrolled into view.
    PressKey(viewer, VK_END);
    const int pos = ScrollPos(viewer);
    const RECT last = page.cards[19];
    EXPECT_GE(last.top - pos, 0);
    EXPECT_LE(last.bottom - pos, client.cy);
    const COLORREF picked = RGB(0x21, 0x43, 0x65);
    ASSERT_TRUE(PickWith([&] { PressKey(viewer, VK_RETURN); }, picked));
    // A click where card 18 shows now.
    const RECT beside = page.cards[18];
    const POINT p = Centre(beside);
    const COLORREF clicked = RGB(0x66, 0x55, 0x44);
    ASSERT_TRUE(PickWith([&] { testhost::Click(viewer, p.x, p.y - pos); }, clicked));
    PressKey(GetFocus(), 'S', true);
    const TermColors saved = SavedColours(L"Harbor");
    EXPECT_EQ(FieldColor(saved, KeyOf(19)), picked);
    EXPECT_EQ(FieldColor(saved, KeyOf(18)), clicked);

    // Home, the wheel and the page keys.
    PressKey(viewer, VK_HOME);
    EXPECT_EQ(ScrollPos(viewer), 0);
    SendMessageW(viewer, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
    const int afterWheel = ScrollPos(viewer);
    EXPECT_GT(afterWheel, 0);
    PressKey(viewer, VK_NEXT);
    EXPECT_GT(ScrollPos(viewer), afterWheel);
    PressKey(viewer, VK_PRIOR);
    PressKey(viewer, VK_PRIOR);
    EXPECT_EQ(ScrollPos(viewer), 0);
    SendMessageW(viewer, WM_VSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(ScrollPos(viewer), page.pageHeight - client.cy);

    // A large window shows all, and scrolls back to the top.
    parentWindow().SetClientSize(760, 1100);
    MoveWindow(viewer, 0, 0, 760, 1100, TRUE);
    EXPECT_EQ(ScrollPos(viewer), 0);
    EXPECT_EQ(testhost::ClientSize(viewer).cx, 760) << "a scroll bar where the page fits";
    Close(viewer);
}

// The page is laid out when the window changes, not when it is painted: a
// click and a tooltip right after a resize, with no paint between, follow
// the new size.
TEST_F(ViewerKeyboard, ClickAfterAResizeBeforeAnyPaintHitsTheNewLayout) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    UpdateWindow(viewer);  // painted at the wide size
    parentWindow().SetClientSize(300, 300);
    MoveWindow(viewer, 0, 0, 300, 300, FALSE);
    ValidateRect(viewer, nullptr);  // no paint before the click
    const SIZE client = testhost::ClientSize(viewer);
    const DashboardLayout page = LayoutDashboard(client.cx, 96, L"", L"", 0, L"", L"",
                                                 PreviewHeight(pluginDir(), L"Harbor", 96), client.cx - 2 * 20);
    // Card 2 stands in the one column, where the wide page had card 4.
    const POINT p = Centre(page.cards[2]);
    const COLORREF picked = RGB(0x12, 0x34, 0x56);
    ASSERT_TRUE(PickWith([&] { testhost::Click(viewer, p.x, p.y); }, picked));
    PressKey(GetFocus(), 'S', true);
    const TermColors saved = SavedColours(L"Harbor");
    EXPECT_EQ(FieldColor(saved, KeyOf(2)), picked);
    EXPECT_NE(FieldColor(saved, KeyOf(4)), picked);
    EXPECT_EQ(TooltipText(viewer, 1), L"Background #102030: UI: panel background");
    Close(viewer);
}

TEST_F(ViewerKeyboard, EditorScrollsToTheFieldTabReaches) {
    parentWindow().SetClientSize(600, 400);
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    const SIZE client = testhost::ClientSize(viewer);
    testhost::Click(viewer, client.cx - 30, 80);  // "Edit file extensions »"
    const std::vector<HWND> edits = Edits(viewer);
    ASSERT_EQ(edits.size(), 16u);
    EXPECT_EQ(ScrollInfo(viewer).nMax + 1, LayoutEditor(client.cx, 96).pageHeight);
    for (int i = 0; i < 15; ++i) PressKey(GetFocus(), VK_TAB);
    ASSERT_EQ(GetFocus(), edits[15]);
    const RECT last = testhost::RectInParent(edits[15]);
    EXPECT_GE(last.top, 0);
    EXPECT_LE(last.bottom, client.cy);
    EXPECT_GT(ScrollPos(viewer), 0);
    // The first field is above the window now, and still where its row is.
    EXPECT_LT(testhost::RectInParent(edits[0]).top, 0);
    EXPECT_EQ(testhost::RectInParent(edits[0]).top + ScrollPos(viewer), 112);
    PressKey(GetFocus(), VK_ESCAPE);
    EXPECT_EQ(ScrollPos(viewer), 0);
    Close(viewer);
}

TEST_F(ViewerKeyboard, TitleIsTheThemesNameAndWhatIsCutIsOfferedWhole) {
    const std::wstring longName = L"Solarized Osaka Night Extended Edition with Extra Contrast and Blue Tint";
    HWND viewer = OpenTheme(longName, ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    UpdateWindow(viewer);
    EXPECT_EQ(TooltipText(viewer, 0), longName);
    // At the default width no card is cut; in a narrow window the usage
    // text of "Background" is, and the card offers its texts whole with its
    // hex code.
    EXPECT_EQ(TooltipText(viewer, 1), L"");
    parentWindow().SetClientSize(300, 300);
    MoveWindow(viewer, 0, 0, 300, 300, TRUE);
    UpdateWindow(viewer);
    EXPECT_EQ(TooltipText(viewer, 1), L"Background #102030: UI: panel background");
    Close(viewer);

    // A short name fits and needs no tip.
    HWND shortOne = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(shortOne, nullptr);
    UpdateWindow(shortOne);
    EXPECT_EQ(TooltipText(shortOne, 0), L"") << "nothing is cut, no tip is offered";
    api.closeWindow(shortOne);
}

TEST_F(ViewerKeyboard, DpiChangeLaysOutThePagesAgain) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    const SIZE client = testhost::ClientSize(viewer);
    SendMessageW(viewer, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
    UpdateWindow(viewer);
    const SIZE scaledClient = testhost::ClientSize(viewer);  // the scroll bar takes its part
    const DashboardLayout page =
        LayoutDashboard(scaledClient.cx, 144, L"", L"", 0, L"", L"", PreviewHeight(pluginDir(), L"Harbor", 144));
    EXPECT_EQ(ScrollInfo(viewer).nMax + 1, page.pageHeight);
    EXPECT_GT(page.pageHeight, client.cy);
    // The swatch of card 3 where the 144 DPI layout puts it.
    const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
    ASSERT_FALSE(picture.empty());
    const RECT card = page.cards[3];
    EXPECT_EQ(picture.At(card.left + ScaleForDpi(14, 144), card.top + ScaleForDpi(10, 144)), RGB(0xF5, 0xE0, 0xDC));
    // Clicks follow the new layout.
    const COLORREF picked = RGB(0x10, 0x20, 0x30);
    const POINT p = Centre(page.cards[2]);
    ASSERT_TRUE(PickWith([&] { testhost::Click(viewer, p.x, p.y); }, picked));
    PressKey(GetFocus(), 'S', true);
    EXPECT_EQ(FieldColor(SavedColours(L"Harbor"), KeyOf(2)), picked);

    // The editor's fields take the new size, and the old size back.
    SendMessageW(viewer, WM_DPICHANGED, MAKEWPARAM(192, 192), 0);
    PressKey(viewer, VK_HOME);
    PressKey(viewer, VK_TAB, false, true);  // from the first card to the text button
    PressKey(viewer, VK_RETURN);
    std::vector<HWND> edits = Edits(viewer);
    ASSERT_EQ(edits.size(), 16u);
    ASSERT_TRUE(IsWindowVisible(edits[0]));
    RECT edit = testhost::RectInParent(edits[0]);
    EXPECT_EQ(edit.bottom - edit.top, ScaleForDpi(24, 192));
    SendMessageW(viewer, WM_DPICHANGED, MAKEWPARAM(96, 96), 0);
    edit = testhost::RectInParent(edits[0]);
    EXPECT_EQ(edit.bottom - edit.top, 24);
    EXPECT_EQ(edit.top, 112);
    Close(viewer);
}
