// The viewer's panel preview: the shown colours as the host would show them
// once applied, following every colour picked before it is saved and the
// extension lists once the editor saves them, under the cards on a window
// of the dashboard's width and beside them on a wide one, at 96 and 144 DPI.
// Each time the window's pixels are compared with the core's preview for
// the same colours, drawn again by the test.
#include <gtest/gtest.h>

#include "core/apply/applied_colors.h"
#include "host_env.h"
#include "huelens/viewer_layout.h"
#include "preview_check.h"
#include "viewer_fixture.h"

using namespace viewertest;

namespace {

class ViewerPreview : public ViewerTest {
protected:
    // Where the dashboard puts the preview of a theme at a width and DPI.
    RECT PreviewArea(const std::wstring& theme, int clientWidth, int dpi) const {
        return LayoutDashboard(clientWidth, dpi, L"", L"", 0, L"", L"", PreviewHeight(pluginDir(), theme, dpi)).preview;
    }
    // The core's preview of `colors` for the theme, as an application of it
    // would leave the host.
    PanelPreview PreviewOf(const std::wstring& theme, const TermColors& colors) const {
        const ApplyReadings readings = ReadApplyReadings(pluginDir(), GetWincmdIniPath());
        const ThemeFilterSources sources = ReadThemeFilterSources(pluginDir(), theme, theme, readings.autoColorFilters);
        return PreviewThemeColors(readings, ThemeLook(colors), sources.overrides, sources.savedSet);
    }
};

TermColors HarborColours() {
    std::vector<InvalidEntry> ignored;
    return ParseTermColors(ThemeText(HarborEntries()), ignored);
}

int ScrollPosition(HWND viewer) { return GetScrollPos(viewer, SB_VERT); }

}  // namespace

TEST_F(ViewerPreview, FollowsEveryPickedColourBeforeItIsSavedAtEveryDpiAndWidth) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    const std::string fileBefore = testhost::ReadBytes(PoolFile(L"Harbor"));
    TermColors colors = HarborColours();
    const PanelPreview asLoaded = PoolPreview(pluginDir(), L"Harbor").at(0);
    EXPECT_EQ(asLoaded.background, colors.background);

    UpdateWindow(viewer);
    testhost::Picture picture = testhost::CaptureWindow(viewer, true);
    ASSERT_EQ(picture.width, kClientWidth) << "the page does not fit the window";
    RECT area = PreviewArea(L"Harbor", kClientWidth, 96);
    // Under the cards, the page's width.
    EXPECT_GT(area.top, CardRect(kClientWidth, 19).bottom);
    EXPECT_EQ(area.left, 20);
    EXPECT_EQ(area.right, kClientWidth - 20);
    EXPECT_EQ(PreviewPixelsOff(picture, asLoaded, L"", area, 0, 96), 0);

    // A light background and another cursor, picked and not saved: the
    // preview shows them at once, the file filters readable on the new
    // background.
    ASSERT_TRUE(PickColour(viewer, L"background", RGB(0xF2, 0xEE, 0xE0)));
    ASSERT_TRUE(PickColour(viewer, L"cursorColor", RGB(0x20, 0x60, 0xC0)));
    colors.background = RGB(0xF2, 0xEE, 0xE0);
    colors.cursorColor = RGB(0x20, 0x60, 0xC0);
    const PanelPreview picked = PreviewOf(L"Harbor", colors);
    EXPECT_EQ(picked.background, RGB(0xF2, 0xEE, 0xE0));
    EXPECT_EQ(picked.cursorColor, RGB(0x20, 0x60, 0xC0));
    UpdateWindow(viewer);
    picture = testhost::CaptureWindow(viewer, true);
    EXPECT_EQ(PreviewPixelsOff(picture, picked, L"", area, 0, 96), 0);
    EXPECT_GT(PreviewPixelsOff(picture, asLoaded, L"", area, 0, 96), 1000) << "the preview did not change";
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor")), fileBefore) << "a pick wrote the theme file";

    // 144 DPI: a page higher than the window, the preview at its end.
    SendMessageW(viewer, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
    SendMessageW(viewer, WM_VSCROLL, SB_BOTTOM, 0);
    UpdateWindow(viewer);
    picture = testhost::CaptureWindow(viewer, true);
    area = PreviewArea(L"Harbor", picture.width, 144);
    EXPECT_GT(ScrollPosition(viewer), 0);
    EXPECT_EQ(PreviewPixelsOff(picture, picked, L"", area, ScrollPosition(viewer), 144), 0);

    // A wide window at 96 DPI: beside the cards, from the level of their
    // section title, in view without scrolling.
    SendMessageW(viewer, WM_DPICHANGED, MAKEWPARAM(96, 96), 0);
    parentWindow().SetClientSize(1300, 900);
    MoveWindow(viewer, 0, 0, 1300, 900, TRUE);
    UpdateWindow(viewer);
    picture = testhost::CaptureWindow(viewer, true);
    ASSERT_EQ(picture.width, 1300) << "a scroll bar on the wide window";
    area = PreviewArea(L"Harbor", 1300, 96);
    EXPECT_EQ(area.top, 70);
    EXPECT_EQ(area.right, 1280);
    EXPECT_EQ(PreviewPixelsOff(picture, picked, L"", area, 0, 96), 0);
    Close(viewer);
}

TEST_F(ViewerPreview, FollowsTheExtensionListsOnceTheEditorSavesThem) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    const PanelPreview before = PoolPreview(pluginDir(), L"Harbor").at(0);
    testhost::Click(viewer, kClientWidth - 30, 80);  // "Edit file extensions »"
    const std::vector<HWND> edits = Edits(viewer);
    ASSERT_EQ(edits.size(), 16u);
    // Source code gets an extension of its own; pictures take "cpp" (the
    // first category to list a mask gives its colour).
    SetWindowTextW(edits[static_cast<size_t>(ExtCategory::SourceCode)], L"zig");
    SetWindowTextW(edits[static_cast<size_t>(ExtCategory::PhotosClean)], L"cpp; jpg; png");
    testhost::PressKey(GetFocus(), 'S', true);
    ASSERT_FALSE(IsWindowVisible(edits[0])) << "the editor did not save";
    UpdateWindow(viewer);

    const PanelPreview after = PoolPreview(pluginDir(), L"Harbor").at(0);
    bool namesChanged = false;
    for (size_t i = 0; i < after.rows.size() && i < before.rows.size(); ++i) {
        namesChanged = namesChanged || after.rows[i].name != before.rows[i].name;
    }
    ASSERT_TRUE(namesChanged) << "the saved lists changed no sample file";
    const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
    const RECT area = PreviewArea(L"Harbor", picture.width, 96);
    EXPECT_EQ(PreviewPixelsOff(picture, after, L"", area, 0, 96), 0);
    EXPECT_GT(PreviewPixelsOff(picture, before, L"", area, 0, 96), 0);
    Close(viewer);
}

// The host reads "*.*" as every name: a filter of the user's for every name
// but programs and zip files colours the folder and the name without a dot
// too, in the window's panel.
TEST_F(ViewerPreview, AFilterForEveryNameColoursFoldersAndNamesWithoutADot) {
    testhost::TempDir hostRoot;
    testhost::HostEnvironment env(hostRoot / L"host");
    constexpr COLORREF kOrange = RGB(0xFF, 0x80, 0x00);
    std::wstring ini = testhost::SampleWincmdIni();
    const std::wstring userFilters = L"ColorFilter1=*.mine;\nColorFilter1Color=1001\n";
    ini.replace(ini.find(userFilters), userFilters.size(),
                L"ColorFilter1=*.*|*.exe *.zip\nColorFilter1Color=" + std::to_wstring(kOrange) + L"\n");
    ASSERT_TRUE(testhost::WriteAnsiIni(env.wincmdIni(), ini));

    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    UpdateWindow(viewer);
    const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
    const PanelPreview expected = PoolPreview(pluginDir(), L"Harbor").at(0);
    const RECT area = PreviewArea(L"Harbor", picture.width, 96);
    const PreviewSectionLayout section =
        LayoutPreviewSection({expected}, {}, L"", area.left, area.top, area.right, 96);
    ASSERT_EQ(section.panels.size(), 1u);
    int seen = 0;
    for (size_t i = 0; i < expected.rows.size(); ++i) {
        const PanelPreviewRow& row = expected.rows[i];
        const RECT name = section.panels[0].lines[i].name.box;
        const bool excluded = row.name == L"setup.exe" || row.name == L"backup.zip";
        if (row.cursor || row.marked || row.name == L"..") continue;
        if (row.name == L"Music" || row.name == L"draft~") ++seen;
        if (excluded) {
            EXPECT_EQ(CountNear(picture, name, kOrange, 30), 0) << testhost::WideToUtf8(row.name);
        } else {
            EXPECT_GT(CountNear(picture, name, kOrange, 30), 0) << testhost::WideToUtf8(row.name);
        }
    }
    EXPECT_EQ(seen, 2);
    Close(viewer);
}
