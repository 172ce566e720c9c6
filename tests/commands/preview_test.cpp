// The panel preview against what an application really writes: each line
// of the preview in the colour the host will give that name once the theme
// is applied through the export, for themes that need the contrast repair
// and themes that do not, with a user's filter that matches sample names,
// with filters by hand, and for both modes of the sample pair. Looking
// changes no file.
#include "commands_fixture.h"
#include "core/apply/panel_preview.h"

using namespace cmdtest;

namespace {

struct PreviewCase {
    const char* label;
    const wchar_t* background;
    const wchar_t* foreground;
    bool autoFilters;
};

void PrintTo(const PreviewCase& c, std::ostream* os) { *os << c.label; }

class PreviewBase : public HostTest {
protected:
    void ListPool() {
        WCHAR path[] = L"\\";
        WIN32_FIND_DATAW fd;
        HANDLE h = findFirstW(path, &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        while (findNextW(h, &fd)) {
        }
        findClose(h);
    }

    // A user's filter that the host takes before the generated ones for
    // notes.txt and CMakeLists.txt, in a dark blue the repair moves on a
    // dark background.
    void AddUserTextFilter() {
        FlushProfileCache(env.wincmdIni());
        WriteProfileValue(env.wincmdIni(), L"Colors", L"ColorFilter3", L"*.txt");
        WriteProfileValue(env.wincmdIni(), L"Colors", L"ColorFilter3Color", std::to_wstring(RGB(0, 0, 128)));
    }

    // Every line in the colour the written section gives its name (the
    // panel's text colour where no filter matches), the panel's colours
    // those of the section the host shows.
    static void ExpectPreviewIsWhatWasWritten(const PanelPreview& preview,
                                              const std::vector<std::wstring>& filterSection,
                                              const std::wstring& baseFile, const wchar_t* baseSection) {
        FlushProfileCache(baseFile);
        auto base = [&](const wchar_t* key) { return ReadProfileString(baseFile, baseSection, key, L"?", 64); };
        EXPECT_EQ(base(L"BackColor"), std::to_wstring(preview.background));
        EXPECT_EQ(base(L"BackColor2"), std::to_wstring(preview.background));
        EXPECT_EQ(base(L"ForeColor"), std::to_wstring(preview.foreground));
        EXPECT_EQ(base(L"MarkColor"), std::to_wstring(preview.markColor));
        EXPECT_EQ(base(L"CursorColor"), std::to_wstring(preview.cursorColor));
        EXPECT_EQ(base(L"CursorText"), std::to_wstring(preview.cursorText));
        ASSERT_GE(preview.rows.size(), 19u);
        for (const PanelPreviewRow& row : preview.rows) {
            COLORREF written = preview.foreground;
            FilterColorForName(filterSection, row.name, row.folder, written);
            EXPECT_EQ(row.text, written) << testing::PrintToString(row.name);
        }
    }
};

class Preview : public PreviewBase, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(Preview, EachLineHasTheColourTheApplicationWrites) {
    const PreviewCase& c = GetParam();
    AddTheme(L"Look", c.background, c.foreground);
    AddUserTextFilter();
    if (!c.autoFilters) SetSetting(L"AutoColorFilters", L"0");
    LoadAndInit();
    ListPool();
    if (!c.autoFilters) {
        // The theme's saved set brings back a filter for main.cpp in a grey
        // the repair moves on the mid grey.
        WriteProfileValue(ActiveIni(L"Look"), L"ColorFilters", L"ColorFilter4", L"*.cpp");
        WriteProfileValue(ActiveIni(L"Look"), L"ColorFilters", L"ColorFilter4Color",
                          std::to_wstring(RGB(100, 100, 100)));
    }

    const testhost::FileTree before = Files();
    const std::vector<PanelPreview> previews = PreviewPoolTheme(pluginDir, env.wincmdIni(), L"Look");
    EXPECT_EQ(testhost::DiffTrees(before, Files()), std::vector<std::wstring>{}) << "a look wrote a file";
    ASSERT_EQ(previews.size(), 1u);

    ASSERT_EQ(Open(L"Look"), FS_EXEC_OK);
    const std::vector<std::wstring> written = Section(ColorIni(), L"Colors");
    ExpectPreviewIsWhatWasWritten(previews[0], written, ColorIni(), L"Colors");

    // The user's filter is the one notes.txt shows, moved or not.
    const PanelPreviewRow* notes = nullptr;
    for (const PanelPreviewRow& row : previews[0].rows) {
        if (row.name == L"notes.txt") notes = &row;
    }
    ASSERT_NE(notes, nullptr);
    COLORREF userFilter = 0;
    ASSERT_TRUE(FilterColorForName(
        std::vector<std::wstring>{L"ColorFilter1=*.txt", L"ColorFilter1Color=" + Value(ColorIni(), L"Colors",
                                                                                          L"ColorFilter3Color")},
        L"notes.txt", false, userFilter));
    EXPECT_EQ(notes->text, userFilter);
}

INSTANTIATE_TEST_SUITE_P(
    Themes, Preview,
    ::testing::Values(PreviewCase{"DarkThemeAsItIs", L"#1E1E2E", L"#CDD6F4", true},
                      PreviewCase{"MidGreyNeedsTheRepair", L"#7F7F7F", L"#000000", true},
                      PreviewCase{"LightTheme", L"#FAFAFA", L"#333333", true},
                      PreviewCase{"FiltersByHand", L"#7F7F7F", L"#000000", false}),
    [](const ::testing::TestParamInfo<PreviewCase>& info) { return std::string(info.param.label); });

struct PairCase {
    const char* label;
    bool dark;
    bool autoFilters;
};

void PrintTo(const PairCase& c, std::ostream* os) { *os << c.label; }

class PreviewPair : public PreviewBase, public ::testing::WithParamInterface<PairCase> {};

// A pair is previewed and applied by the same steps: each mode's preview is
// what applying the pair in that mode writes, with generated filters or the
// pair's saved set, and again once the first application left its records.
TEST_P(PreviewPair, EachModeShowsWhatApplyingThePairInThatModeWrites) {
    const PairCase& c = GetParam();
    CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
    ASSERT_GE(testhost::CopyFolderFiles(HUE_THEMES_DIR, pluginDir + L"\\themes", L"*.json"), 3);
    testhost::WriteAnsiIni(env.wincmdIni(), testhost::SampleWincmdIni(c.dark));
    AddUserTextFilter();
    if (!c.autoFilters) SetSetting(L"AutoColorFilters", L"0");
    LoadAndInit();
    ListPool();
    if (!c.autoFilters) {
        // The pair's saved set brings back a filter for main.cpp.
        WriteProfileValue(ActiveIni(L"Day and Night"), L"ColorFilters", L"ColorFilter4", L"*.cpp");
        WriteProfileValue(ActiveIni(L"Day and Night"), L"ColorFilters", L"ColorFilter4Color",
                          std::to_wstring(RGB(128, 128, 128)));
    }

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const testhost::FileTree before = Files();
        const std::vector<PanelPreview> previews = PreviewPoolTheme(pluginDir, env.wincmdIni(), L"Day and Night");
        EXPECT_EQ(testhost::DiffTrees(before, Files()), std::vector<std::wstring>{}) << "a look wrote a file";
        ASSERT_EQ(previews.size(), 2u);
        // Each mode has its member's background.
        EXPECT_NE(previews[0].background, previews[1].background);

        ASSERT_EQ(Open(L"Day and Night"), FS_EXEC_OK);
        // The first opening moved both sections: the host restarts.
        if (round == 0) {
            ASSERT_TRUE(env.WaitForRestarts(1));
        }
        const std::vector<std::wstring> written = Section(ColorIni(), L"Colors");
        if (c.dark) {
            ExpectPreviewIsWhatWasWritten(previews[1], written, hostDir + L"\\color_dark.ini", L"ColorsDark");
        } else {
            ExpectPreviewIsWhatWasWritten(previews[0], written, ColorIni(), L"Colors");
        }
        if (!c.autoFilters) {
            COLORREF cpp = 0;
            EXPECT_TRUE(FilterColorForName(written, L"main.cpp", false, cpp)) << "the saved set was not restored";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, PreviewPair,
                         ::testing::Values(PairCase{"Light", false, true}, PairCase{"Dark", true, true},
                                           PairCase{"LightFiltersByHand", false, false},
                                           PairCase{"DarkFiltersByHand", true, false}),
                         [](const ::testing::TestParamInfo<PairCase>& info) { return std::string(info.param.label); });

}  // namespace
