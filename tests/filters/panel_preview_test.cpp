// The panel preview's own facts: the host's mask rules, the sample file of
// each category, the rows a preview lists and their colours.
#include <gtest/gtest.h>
#include "core/apply/panel_preview.h"
#include "core/color/readable_colors.h"
#include "filters_test_util.h"

namespace {

struct MaskCase {
    const wchar_t* masks;
    const wchar_t* name;
    bool folder;
    bool matches;
};

TEST(PanelPreviewMasks, FollowTheHostsRules) {
    const MaskCase cases[] = {
        {L"*.exe;*.com;", L"setup.exe", false, true},
        {L"*.exe;*.com;", L"SETUP.EXE", false, true},          // letter case ignored
        {L"*.exe", L"setup.exe.txt", false, false},
        {L"*.txt *.md", L"readme.md", false, true},            // blanks separate masks too
        {L"\"my notes.txt\"", L"my notes.txt", false, true},   // a quoted mask keeps its blank
        {L"*.;", L"Music", true, true},                        // "name." is a name without extension
        {L"*.;", L"song.flac", false, false},
        {L"cmake.;", L"CMake", true, true},
        {L"*~*.", L"draft~", false, true},
        {L"*~*.", L"draft~.txt", false, false},
        {L"?-*.", L"a-b", false, true},                        // "?" is exactly one character
        {L"?-*.", L"ab-c", false, false},
        {L"*.blend?", L"scene.blend", false, false},
        {L"*.blend?", L"scene.blend1", false, true},
        {L">Directories", L"Music", true, true},
        {L">Directories", L"Music", false, false},
        {L">Other", L"Music", true, false},                    // an unknown saved search matches nothing
        {L"src\\", L"src", true, true},                         // a trailing backslash: folders only
        {L"src\\", L"src", false, false},
        {L"*.txt | notes*", L"notes.txt", false, false},       // after "|": excluded
        {L"*.txt | notes*", L"todo.txt", false, true},
        {L"| *.bak", L"old.bak", false, false},                // only exclusions: everything else
        {L"| *.bak", L"old.txt", false, true},
        {L"*.m3u*", L"list.m3u8", false, true},
        {L"*.*", L"Music", true, true},                        // "*.*" is every name, a dot or not
        {L"*.*", L"draft~", false, true},
        {L"*.*", L"logs.tar.gz", false, true},
        {L"*.*|*.exe *.zip", L"Music", true, true},            // every name but the excluded
        {L"*.*|*.exe *.zip", L"draft~", false, true},
        {L"*.*|*.exe *.zip", L"setup.exe", false, false},
        {L"*.*|*.exe *.zip", L"backup.zip", false, false},
        {L"*.*\\", L"Music", true, true},                     // every folder
        {L"*.*\\", L"notes.txt", false, false},
        {L"*.*=", L"draft~", false, false},                     // "*.*" within a longer mask keeps its dot
        {L"*.*=", L"a.b=", false, true},
        {L"", L"anything", false, false},
    };
    for (const MaskCase& c : cases) {
        EXPECT_EQ(HostMasksMatch(c.masks, c.name, c.folder), c.matches)
            << "masks \"" << testing::PrintToString(std::wstring(c.masks)) << "\" name "
            << testing::PrintToString(std::wstring(c.name));
    }
}

TEST(PanelPreviewMasks, TheFirstFilterByNumberWithAColourWins) {
    const std::vector<std::wstring> section = {
        L"ColorFilter10=*.txt", L"ColorFilter10Color=10",
        L"ColorFilter2=*.txt", L"ColorFilter2Color=x2",   // no plain number: the host's next filter counts
        L"ColorFilter3=notes.*", L"ColorFilter3Color=3",
        L"colorfilter3color=33",                          // a second entry of a key is not read
        L"ColorFilter1=*.exe",                            // no colour entry at all
    };
    COLORREF color = 0;
    ASSERT_TRUE(FilterColorForName(section, L"notes.txt", false, color));
    EXPECT_EQ(color, 3u);
    ASSERT_TRUE(FilterColorForName(section, L"todo.txt", false, color));
    EXPECT_EQ(color, 10u);
    EXPECT_FALSE(FilterColorForName(section, L"setup.exe", false, color));
}

TEST(PanelPreviewSamples, EachCategoryShowsAFileTheTableGivesIt) {
    const EffectiveColorFilters builtIn = BuildEffectiveColorFilters({});
    const std::vector<std::wstring> names = PanelPreviewSampleNames(builtIn);
    const auto& categories = GetAllExtCategories();
    ASSERT_EQ(names.size(), categories.size());
    for (size_t i = 0; i < names.size(); ++i) {
        const bool folder = categories[i] == ExtCategory::Folders;
        const ExtPattern* first = nullptr;
        for (const ExtPattern& row : builtIn.entries) {
            if (HostMasksMatch(row.pattern, names[i], folder)) {
                first = &row;
                break;
            }
        }
        ASSERT_NE(first, nullptr) << testing::PrintToString(names[i]);
        EXPECT_EQ(first->category, categories[i]) << testing::PrintToString(names[i]);
    }
    EXPECT_EQ(names[static_cast<int>(ExtCategory::PhotosClean)], L"holiday.jpg");
    EXPECT_EQ(names[static_cast<int>(ExtCategory::SystemBinaries)], L"setup.exe");
}

TEST(PanelPreviewSamples, ACategoryTheUserGaveOtherExtensionsShowsOneOfThem) {
    ExtCategoryOverrides overrides;
    overrides[ExtCategory::PhotosClean] = {L"*.heic", L"*.webp"};
    overrides[ExtCategory::ArchivesCommon] = {L"pack*."};      // "packbackup" would end in a backup marker
    overrides[ExtCategory::ArchivesLegacy] = {};               // no filter: the sample stays
    overrides[ExtCategory::SourceCode] = {L"*.cpp", L"*.rs"};  // the sample's own extension stays
    const std::vector<std::wstring> names = PanelPreviewSampleNames(BuildEffectiveColorFilters(overrides));
    EXPECT_EQ(names[static_cast<int>(ExtCategory::PhotosClean)], L"holiday.heic");
    EXPECT_EQ(names[static_cast<int>(ExtCategory::ArchivesCommon)], L"packfile");
    EXPECT_EQ(names[static_cast<int>(ExtCategory::ArchivesLegacy)], L"logs.tar.gz");
    EXPECT_EQ(names[static_cast<int>(ExtCategory::SourceCode)], L"main.cpp");
}

TEST(PanelPreview, ListsFoldersFirstAndTakesTheUsersFilterBeforeTheGenerated) {
    const TermColors colors = filterstest::DistinctColors();
    const EffectiveColorFilters effective = BuildEffectiveColorFilters({});
    ApplyReadings readings;
    readings.colorsSection = {L"BackColor=1", L"ColorFilter1=*.txt;", L"ColorFilter1Color=12345"};
    readings.minRatio = 1.0;  // no repair: the colours stay the theme's
    const PanelPreview preview = PreviewThemeColors(readings, ThemeLook(colors), {}, {});

    EXPECT_EQ(preview.background, colors.background);
    EXPECT_EQ(preview.cursorText, colors.background);
    EXPECT_EQ(preview.markColor, colors.selectionBackground);
    ASSERT_GE(preview.rows.size(), 19u);
    EXPECT_EQ(preview.rows[0].name, L"..");
    EXPECT_TRUE(preview.rows[0].folder);
    EXPECT_EQ(preview.rows[1].name, L"Music");
    EXPECT_EQ(preview.rows[1].text, colors.white);
    int cursors = 0;
    int marked = 0;
    for (size_t i = 2; i < preview.rows.size(); ++i) {
        const PanelPreviewRow& row = preview.rows[i];
        EXPECT_FALSE(row.folder);
        if (i > 2) {
            EXPECT_LT(CompareStringOrdinal(preview.rows[i - 1].name.c_str(), -1, row.name.c_str(), -1, TRUE),
                      CSTR_EQUAL);
        }
        cursors += row.cursor;
        marked += row.marked;
        const COLORREF expected = row.name == L"notes.txt" || row.name == L"CMakeLists.txt" ? 12345u
                                  : row.name == L"main.cpp"                               ? colors.green
                                  : row.name == L"report.docx" ? colors.brightGreen  // a document
                                                               : row.text;
        EXPECT_EQ(row.text, expected) << testing::PrintToString(row.name);
    }
    EXPECT_EQ(cursors, 1);
    EXPECT_EQ(marked, 1);
}

}  // namespace

// Each category's colour as the section written gives it: the generated
// filter's colour after the repair; none for a list the user emptied.
TEST(PanelPreview, GivesEachCategoryTheColourOfItsWrittenFilter) {
    TermColors colors = filterstest::DistinctColors();
    colors.background = RGB(0xF4, 0xF0, 0xE8);
    colors.black = RGB(0xEE, 0xEE, 0xEE);  // unreadable on the background: moved
    ExtCategoryOverrides overrides;
    overrides[ExtCategory::ArchivesLegacy] = {};
    ApplyReadings readings;
    readings.colorsSection = {L"ColorFilter1=*.*|*.exe", L"ColorFilter1Color=255"};
    const PanelPreview preview = PreviewThemeColors(readings, ThemeLook(colors), overrides, {});
    ASSERT_EQ(preview.categoryColors.size(), 16u);
    EXPECT_EQ(preview.categoryColors[static_cast<size_t>(ExtCategory::ArchivesLegacy)], CLR_INVALID);
    const COLORREF moved = preview.categoryColors[static_cast<size_t>(ExtCategory::BackupVersionMarkers)];
    EXPECT_EQ(moved, ReadableColor(colors.black, colors.background, kDefaultMinimumContrast));
    EXPECT_NE(moved, colors.black);
    // The user's filter takes the files first (main.cpp is red), not the
    // category's colour.
    EXPECT_EQ(preview.categoryColors[static_cast<size_t>(ExtCategory::SourceCode)],
              ReadableColor(colors.green, colors.background, kDefaultMinimumContrast));
    for (const PanelPreviewRow& row : preview.rows) {
        if (row.name == L"main.cpp") {
            EXPECT_EQ(row.text, RGB(0xFF, 0, 0));
        }
    }
}
