// A light/dark pair's copy in the viewer: the light member's dashboard, a
// link to the dark member and back, and edits saved into the member shown.
#include <gtest/gtest.h>

#include "core/apply/applied_colors.h"
#include "core/filters/filter_sections.h"
#include "core/color/readable_colors.h"
#include "core/text/text_rules.h"
#include "host_env.h"
#include "host_window.h"
#include "huelens/viewer_layout.h"
#include "preview_check.h"
#include "sdk/fsplugin.h"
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

JsonEntries DayEntries() {
    JsonEntries day = HarborEntries();
    SetValue(day, L"background", Quoted(L"#F4F0E8"));
    SetValue(day, L"foreground", Quoted(L"#202020"));
    return day;
}

class ViewerPairs : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        AddPoolTheme(L"Day", ThemeText(DayEntries()));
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
    // colour readable on both members' backgrounds: the swatch shows it as
    // is).
    ASSERT_TRUE(PickColour(viewer, L"red", RGB(0xB8, 0x70, 0x40)));
    // Unsaved colours keep the window on this member.
    ClickMemberLink(viewer);
    EXPECT_EQ(SwatchColour(viewer, L"red"), RGB(0xB8, 0x70, 0x40));
    testhost::PressKey(viewer, 'S', true);
    JsonEntries night = HarborEntries();
    SetValue(night, L"red", Quoted(L"#B87040"));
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
// backgrounds), and beside it the same mode after the host switched into it
// while running (the other member's filters), each under a caption saying
// when it holds; the member link switches them with the cards. Neither
// creates a settings file.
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
    // After a switch: the mode's colours, the filters the pair wrote in
    // the other mode.
    std::vector<InvalidEntry> ignored;
    const AppliedLook look = PairLook(ParseTermColors(ThemeText(DayEntries()), ignored),
                                      ParseTermColors(ThemeText(HarborEntries()), ignored));
    ApplyReadings readings = ReadApplyReadings(pluginDir(), GetWincmdIniPath());
    readings.hostDark = true;
    const PanelPreview lightAfterSwitch = PreviewAfterLiveSwitch(readings, look, {}, {});
    readings.hostDark = false;
    const PanelPreview darkAfterSwitch = PreviewAfterLiveSwitch(readings, look, {}, {});
    EXPECT_EQ(lightAfterSwitch.background, modes[0].background);
    EXPECT_EQ(darkAfterSwitch.background, modes[1].background);

    const int height = PreviewSectionHeight(modes, true, 96);
    const RECT area = LayoutDashboard(light.width, 96, L"", L"", 0, L"", L"", height).preview;
    EXPECT_EQ(PreviewPixelsOff(light, {modes[0], lightAfterSwitch},
                               {PanelPreviewOpenedCaption(false), PanelPreviewSwitchedCaption(false)}, area, 0, 96),
              0);
    EXPECT_EQ(PreviewPixelsOff(dark, {modes[1], darkAfterSwitch},
                               {PanelPreviewOpenedCaption(true), PanelPreviewSwitchedCaption(true)}, area, 0, 96),
              0);
    Close(viewer);
}

namespace {

// A light member whose dark colours read well on its own background and
// poorly on the dark member's: applying the pair moves them to a middle
// lightness, readable on both.
JsonEntries PaperEntries() {
    JsonEntries day = DayEntries();
    SetValue(day, L"black", Quoted(L"#2F2A24"));
    SetValue(day, L"red", Quoted(L"#B0392E"));
    SetValue(day, L"blue", Quoted(L"#2D5C99"));
    SetValue(day, L"purple", Quoted(L"#7A3F8C"));
    SetValue(day, L"brightBlack", Quoted(L"#4A4540"));
    SetValue(day, L"green", Quoted(L"#2E6B30"));
    SetValue(day, L"yellow", Quoted(L"#8A6A10"));
    SetValue(day, L"cyan", Quoted(L"#1F6F78"));
    SetValue(day, L"white", Quoted(L"#5A5550"));
    SetValue(day, L"brightRed", Quoted(L"#C0483C"));
    SetValue(day, L"brightGreen", Quoted(L"#3E7B40"));
    SetValue(day, L"brightBlue", Quoted(L"#3D6CA9"));
    SetValue(day, L"brightPurple", Quoted(L"#8A4F9C"));
    SetValue(day, L"brightCyan", Quoted(L"#2F7F88"));
    SetValue(day, L"brightWhite", Quoted(L"#6A6560"));
    return day;
}

COLORREF ParseColour(const JsonEntries& entries, const std::wstring& key) {
    std::vector<InvalidEntry> ignored;
    return FieldColor(ParseTermColors(ThemeText(entries), ignored), key);
}

// The pair applied by the file-system plug-in while the host shows its
// light colours, as the user opens it in the host: the host's colour files
// then hold what the host draws.
class ViewerAppliedPair : public ViewerPairs {
protected:
    void SetUp() override {
        ViewerPairs::SetUp();
        AddPoolTheme(L"Day", ThemeText(PaperEntries()));
        AddPoolTheme(L"Both", kPairText);
        env_ = std::make_unique<testhost::HostEnvironment>(hostRoot_ / L"host");
        ASSERT_TRUE(testhost::WriteAnsiIni(env_->wincmdIni(), testhost::SampleWincmdIni(false)));
        mainWindow_ = std::make_unique<testhost::HostMainWindow>();
        ASSERT_TRUE(mainWindow_->ok());
        hueport_ = std::make_unique<testhost::LoadedPlugin>(L"Hueport", pluginDir());
        ASSERT_TRUE(hueport_->ok());
        auto initW = hueport_->get<FsInitWFn>("FsInitW");
        auto executeW = hueport_->get<FsExecuteFileWFn>("FsExecuteFileW");
        ASSERT_TRUE(initW && executeW);
        ASSERT_EQ(initW(1, testhost::RecordProgressW, nullptr, nullptr), 0);
        std::wstring remote = L"\\Both";
        std::wstring verb = L"open";
        ASSERT_EQ(executeW(mainWindow_->hwnd(), &remote[0], &verb[0]), FS_EXEC_OK);
        ASSERT_TRUE(env_->WaitForRestarts(1));
        colorIni_ = env_->folder() + L"\\color.ini";
        FlushProfileCache(colorIni_);
        written_ = ReadProfileSection(colorIni_, L"Colors");
        ASSERT_FALSE(written_.empty());
    }
    void TearDown() override {
        ViewerPairs::TearDown();
        hueport_.reset();
        mainWindow_.reset();
        env_.reset();
    }
    HWND OpenAppliedPair() { return Open(AddCopy(L"Both.hpjson", kPairText)); }

    // The colour the written filters give a category: its generated
    // filter's (behind the user's, with the table row's masks).
    COLORREF WrittenCategoryColour(ExtCategory category) const {
        std::wstring pattern;
        for (const ExtPattern& row : GetExtPatternTable()) {
            if (row.category == category) {
                pattern = row.pattern;
                break;
            }
        }
        COLORREF colour = CLR_INVALID;
        for (const ForeignColorFilter& filter : CollectFiltersExcept(written_, FilterNumberSet())) {
            unsigned long value = 0;
            if (filter.pattern == pattern && ParseHostColorValue(filter.color, value)) colour = value;
        }
        return colour;
    }

    static constexpr wchar_t kPairText[] = L"{\"name\": \"Both\", \"light\": \"Day\", \"dark\": \"Night\"}";
    std::vector<std::wstring> written_;
    std::wstring colorIni_;
    std::unique_ptr<testhost::HostEnvironment> env_;

private:
    testhost::TempDir hostRoot_;
    std::unique_ptr<testhost::HostMainWindow> mainWindow_;
    std::unique_ptr<testhost::LoadedPlugin> hueport_;
};

}  // namespace

// Each file-type card of the member shown holds the colour that applying
// the pair wrote for its files (moved for both backgrounds), not the
// member's colour as its own background alone would need it.
TEST_F(ViewerAppliedPair, TheCardsShowTheColoursTheHostUses) {
    HWND viewer = OpenAppliedPair();
    ASSERT_NE(viewer, nullptr);
    UpdateWindow(viewer);
    const JsonEntries day = PaperEntries();
    const COLORREF dayBackground = ParseColour(day, L"background");
    int movedForBoth = 0;
    for (const TermColorField& field : GetTermColorFields()) {
        if (field.interfaceColor) continue;
        ExtCategory category = ExtCategory::Folders;
        for (ExtCategory c : GetAllExtCategories()) {
            if (ExtCategoryColorMember(c) == field.member) category = c;
        }
        const COLORREF written = WrittenCategoryColour(category);
        ASSERT_NE(written, CLR_INVALID) << testhost::WideToUtf8(field.jsonKey);
        EXPECT_EQ(SwatchColour(viewer, field.jsonKey), written) << testhost::WideToUtf8(field.jsonKey);
        const COLORREF own = ParseColour(day, field.jsonKey);
        if (written != ReadableColor(own, dayBackground, kDefaultMinimumContrast)) ++movedForBoth;
    }
    EXPECT_GE(movedForBoth, 4) << "the fixture moves no colour for the dark background";

    // The moved black names the member's own value where the card cuts it:
    // in a narrow window its tooltip holds the whole text.
    parentWindow().SetClientSize(360, 900);
    MoveWindow(viewer, 0, 0, 360, 900, TRUE);
    UpdateWindow(viewer);
    SendMessageW(viewer, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    const HWND tooltip = Tooltip();
    ASSERT_NE(tooltip, nullptr);
    const std::wstring tip = ToolText(tooltip, viewer, 1 + static_cast<UINT>(FieldIndex(L"black")));
    EXPECT_NE(tip.find(L"for contrast, was #2F2A24"), std::wstring::npos) << testhost::WideToUtf8(tip);
    Close(viewer);
}

// The dark member's preview shows both ways the host can be in dark mode:
// the pair opened (or the host started) in it, and the host switched to it
// while running after the pair was applied in light mode, when it draws the
// dark panel colours with the filters written for the light member.
TEST_F(ViewerAppliedPair, TheDarkPreviewShowsTheHostAfterASwitchWhileRunning) {
    HWND viewer = OpenAppliedPair();
    ASSERT_NE(viewer, nullptr);
    ClickMemberLink(viewer);
    const testhost::Picture picture = testhost::CaptureWindow(viewer, true);

    std::vector<InvalidEntry> ignored;
    const TermColors night = ParseTermColors(ThemeText(HarborEntries()), ignored);
    const std::wstring darkIni = env_->folder() + L"\\color_dark.ini";
    FlushProfileCache(darkIni);
    ASSERT_EQ(ReadProfileString(darkIni, L"ColorsDark", L"BackColor"), std::to_wstring(night.background));
    // What the host draws after the switch, from its files: the dark base
    // colours as written (the mark and the cursor bar readable), the filters
    // in [Colors].
    const TermColors nightWritten = ReadableLook(ThemeLook(night), kDefaultMinimumContrast).light;
    ASSERT_EQ(ReadProfileString(darkIni, L"ColorsDark", L"MarkColor"), std::to_wstring(nightWritten.selectionBackground));
    const PanelPreview switched = BuildPanelPreview(nightWritten, written_, BuildEffectiveColorFilters({}));
    const PanelPreview opened = PoolPreview(pluginDir(), L"Both").at(1);
    int differ = 0;
    for (size_t i = 0; i < switched.rows.size() && i < opened.rows.size(); ++i) {
        differ += switched.rows[i].text != opened.rows[i].text;
    }
    EXPECT_GE(differ, 12) << "the fixture's two dark looks are alike";

    const std::vector<PanelPreview> panels = {opened, switched};
    const int height = PreviewSectionHeight(panels, true, 96);
    const RECT area = LayoutDashboard(picture.width, 96, L"", L"", 0, L"", L"", height).preview;
    EXPECT_EQ(PreviewPixelsOff(picture, panels,
                               {PanelPreviewOpenedCaption(true), PanelPreviewSwitchedCaption(true)}, area, 0, 96),
              0);
    Close(viewer);
}
