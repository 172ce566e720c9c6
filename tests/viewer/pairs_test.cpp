// A light/dark pair's copy in the viewer: the light member's dashboard, a
// link to the dark member and back, and edits saved into the member shown.
#include <gtest/gtest.h>

#include "huelens/viewer_layout.h"
#include "preview_check.h"
#include "viewer_fixture.h"

using namespace viewertest;

namespace {

COLORREF SwatchColour(HWND viewer, const std::wstring& key) {
    const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
    if (picture.empty()) return CLR_INVALID;
    const POINT p = SwatchPoint(CardRect(picture.width, FieldIndex(key)));
    return picture.At(p.x, p.y);
}

// "Dark member »" / "« Light member" at the right of the status line.
void ClickMemberLink(HWND viewer) {
    testhost::Click(viewer, testhost::ClientSize(viewer).cx - 40, 48);
    testhost::PumpMessages();
    UpdateWindow(viewer);
}

class ViewerPairs : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        JsonEntries day = HarborEntries();
        SetValue(day, L"background", Quoted(L"#F4F0E8"));
        SetValue(day, L"foreground", Quoted(L"#202020"));
        AddPoolTheme(L"Day", ThemeText(day));
        AddPoolTheme(L"Night", ThemeText(HarborEntries()));
        dayBytes = testhost::ReadBytes(PoolFile(L"Day"));
    }
    HWND OpenPair(const std::wstring& text = L"{\"name\": \"Both\", \"light\": \"Day\", \"dark\": \"Night\"}") {
        AddPoolTheme(L"Both", text);
        return Open(AddCopy(L"Both.hpjson", text));
    }
    std::string dayBytes;
};

}  // namespace

TEST_F(ViewerPairs, ShowsTheLightMemberLinksToTheDarkOneAndSavesIntoTheMemberShown) {
    EnableLog();
    HWND viewer = OpenPair();
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(SwatchColour(viewer, L"background"), RGB(0xF4, 0xF0, 0xE8));

    ClickMemberLink(viewer);
    EXPECT_EQ(SwatchColour(viewer, L"background"), RGB(0x10, 0x20, 0x30));

    // An edit goes into the dark member's theme file, nowhere else (a
    // colour readable on the dark background: the swatch shows it as is).
    ASSERT_TRUE(PickColour(viewer, L"red", RGB(0xE0, 0xA0, 0x70)));
    // Unsaved colours keep the window on this member.
    ClickMemberLink(viewer);
    EXPECT_EQ(SwatchColour(viewer, L"red"), RGB(0xE0, 0xA0, 0x70));
    testhost::PressKey(viewer, 'S', true);
    JsonEntries night = HarborEntries();
    SetValue(night, L"red", Quoted(L"#E0A070"));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Night")), testhost::WideToUtf8(ThemeText(night)));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Day")), dayBytes);
    EXPECT_FALSE(testhost::FileExists(PoolFile(L"Both") + L".bak-huelens"));

    // Back to the light member.
    ClickMemberLink(viewer);
    EXPECT_EQ(SwatchColour(viewer, L"background"), RGB(0xF4, 0xF0, 0xE8));
    EXPECT_EQ(CountOccurrences(Log(), "Paar-Mitglied nicht gewechselt: ungespeicherte Farben"), 1u);
    Close(viewer);
}

// The extension editor on a pair edits the member shown: its settings file.
TEST_F(ViewerPairs, TheExtensionEditorSavesIntoTheShownMembersSettings) {
    HWND viewer = OpenPair();
    ASSERT_NE(viewer, nullptr);
    ClickMemberLink(viewer);
    testhost::Click(viewer, testhost::ClientSize(viewer).cx - 30, 80);  // "Edit file extensions »"
    UpdateWindow(viewer);
    HWND firstEdit = nullptr;
    for (HWND child = GetWindow(viewer, GW_CHILD); child && !firstEdit; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (_wcsicmp(className, L"Edit") == 0 && IsWindowVisible(child)) firstEdit = child;
    }
    ASSERT_NE(firstEdit, nullptr);
    SetWindowTextW(firstEdit, L"zzq");  // an untouched list would write nothing
    testhost::PressKey(firstEdit, 'S', true);

    FlushProfileCache(ActiveIni(L"Night"));
    EXPECT_FALSE(ReadProfileSection(ActiveIni(L"Night"), L"ExtensionCategories").empty());
    EXPECT_FALSE(testhost::FileExists(ActiveIni(L"Day")));
    EXPECT_FALSE(testhost::FileExists(ActiveIni(L"Both")));
    Close(viewer);
}

// The panel preview of a pair shows the member shown, as applying the pair
// leaves the host in that member's mode (filters readable on both
// backgrounds), under a caption naming member and mode; the member link
// switches it with the cards. Neither creates a settings file.
TEST_F(ViewerPairs, ThePreviewShowsTheMemberShownInItsMode) {
    HWND viewer = OpenPair();
    ASSERT_NE(viewer, nullptr);
    UpdateWindow(viewer);
    const testhost::Picture light = testhost::CaptureWindow(viewer, true);
    ClickMemberLink(viewer);
    const testhost::Picture dark = testhost::CaptureWindow(viewer, true);
    EXPECT_FALSE(testhost::FileExists(ActiveIni(L"Day")));
    EXPECT_FALSE(testhost::FileExists(ActiveIni(L"Night")));

    const std::vector<PanelPreview> modes = PoolPreview(pluginDir(), L"Both");
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].background, RGB(0xF4, 0xF0, 0xE8));
    EXPECT_EQ(modes[1].background, RGB(0x10, 0x20, 0x30));
    const int height = PreviewSectionHeight({modes[0]}, true, 96);
    const RECT area = LayoutDashboard(light.width, 96, L"", L"", 0, L"", L"", height).preview;
    EXPECT_EQ(PreviewPixelsOff(light, modes[0], PanelPreviewCaption(L"Day", false), area, 0, 96), 0);
    EXPECT_EQ(PreviewPixelsOff(dark, modes[1], PanelPreviewCaption(L"Night", true), area, 0, 96), 0);
    Close(viewer);
}
