#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include "core/ext_categories.h"
#include "core/ini_helpers.h"
#include "filters_test_util.h"
#include "testhost.h"

using filterstest::DistinctColors;
using filterstest::SectionOf;
using Tokens = std::vector<std::wstring>;

TEST(ExtCategories, KeyNamesAndColoursFollowTheCategoryTable) {
    const struct {
        ExtCategory cat;
        const wchar_t* keyName;
        COLORREF TermColors::*member;
    } expected[] = {
        {ExtCategory::Folders, L"Folders", &TermColors::white},
        {ExtCategory::BackupVersionMarkers, L"BackupVersionMarkers", &TermColors::black},
        {ExtCategory::AudioClean, L"AudioClean", &TermColors::cyan},
        {ExtCategory::AudioBackupMarked, L"AudioBackupMarked", &TermColors::brightCyan},
        {ExtCategory::SystemBinaries, L"SystemBinaries", &TermColors::brightBlack},
        {ExtCategory::ConfigLogsProject, L"ConfigLogsProject", &TermColors::brightWhite},
        {ExtCategory::VideoClean, L"VideoClean", &TermColors::red},
        {ExtCategory::VideoBackupMarked, L"VideoBackupMarked", &TermColors::brightRed},
        {ExtCategory::Assets3DShaders, L"Assets3DShaders", &TermColors::blue},
        {ExtCategory::FontsResources, L"FontsResources", &TermColors::brightBlue},
        {ExtCategory::SourceCode, L"SourceCode", &TermColors::green},
        {ExtCategory::TextDocuments, L"TextDocuments", &TermColors::brightGreen},
        {ExtCategory::PhotosClean, L"PhotosClean", &TermColors::purple},
        {ExtCategory::ImagesBackupMarked, L"ImagesBackupMarked", &TermColors::brightPurple},
        {ExtCategory::ArchivesCommon, L"ArchivesCommon", &TermColors::yellow},
        {ExtCategory::ArchivesLegacy, L"ArchivesLegacy", &TermColors::brightYellow},
    };
    const TermColors colors = DistinctColors();
    const std::vector<ExtCategory>& all = GetAllExtCategories();
    ASSERT_EQ(all.size(), 16u);
    for (size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].keyName);
        EXPECT_EQ(all[i], expected[i].cat);
        EXPECT_EQ(static_cast<int>(all[i]), static_cast<int>(i));
        EXPECT_STREQ(ExtCategoryToKeyName(all[i]), expected[i].keyName);
        EXPECT_EQ(ResolveExtCategoryColor(all[i], colors), colors.*(expected[i].member));
    }
    const ExtCategory outside = static_cast<ExtCategory>(16);
    EXPECT_STREQ(ExtCategoryToKeyName(outside), L"");
    EXPECT_STREQ(ExtCategoryToKeyName(static_cast<ExtCategory>(-1)), L"");
    EXPECT_EQ(ResolveExtCategoryColor(outside, colors), colors.white);
}

TEST(ExtCategories, PatternTableHasItsRowsInOrder) {
    const std::vector<ExtPattern>& table = GetExtPatternTable();
    ASSERT_EQ(table.size(), 95u);

    std::map<ExtCategory, int> rowsPer;
    for (const ExtPattern& row : table) ++rowsPer[row.category];
    const std::map<ExtCategory, int> expectedRows = {
        {ExtCategory::Folders, 2},           {ExtCategory::BackupVersionMarkers, 7},
        {ExtCategory::AudioClean, 6},        {ExtCategory::AudioBackupMarked, 8},
        {ExtCategory::SystemBinaries, 8},    {ExtCategory::ConfigLogsProject, 10},
        {ExtCategory::VideoClean, 4},        {ExtCategory::VideoBackupMarked, 3},
        {ExtCategory::Assets3DShaders, 5},   {ExtCategory::FontsResources, 3},
        {ExtCategory::SourceCode, 19},       {ExtCategory::TextDocuments, 7},
        {ExtCategory::PhotosClean, 7},       {ExtCategory::ImagesBackupMarked, 3},
        {ExtCategory::ArchivesCommon, 2},    {ExtCategory::ArchivesLegacy, 1},
    };
    EXPECT_EQ(rowsPer, expectedRows);

    // Rows by number (1-based), including the ones whose text is easy to get
    // wrong: no final ";", a backquote, "??" that must not become a trigraph.
    const struct {
        int row;
        ExtCategory cat;
        const wchar_t* pattern;
    } spots[] = {
        {1, ExtCategory::BackupVersionMarkers, L"*+*.;*up.;*#.;"},
        {2, ExtCategory::BackupVersionMarkers, L"*~*."},
        {3, ExtCategory::BackupVersionMarkers, L"*`*.;*^*.;"},
        {26, ExtCategory::SourceCode, L"*.in;*.rb;*.sta;boost*.;addons.;"},
        {45, ExtCategory::ConfigLogsProject,
         L"*.user;*.suo;*.idb;*.exp;*.aps;*.sbr;cvs.;*.linkinfo;thumbs.db;.svn;.hg*;.git*;*.filters;*.opensdf;"},
        {62, ExtCategory::AudioClean, L"*.wma"},
        {82, ExtCategory::TextDocuments, L"*.txt;*.nfo;*.md;*.wiki;*.markdown;*.md;"},
        {92, ExtCategory::BackupVersionMarkers, L"?\?-*.;?\?\?-*.;?\?\?\?-*.;"},
        {93, ExtCategory::Folders, L"*.;"},
        {95, ExtCategory::Folders, L">Directories"},
    };
    for (const auto& spot : spots) {
        SCOPED_TRACE(spot.row);
        EXPECT_EQ(table[spot.row - 1].category, spot.cat);
        EXPECT_EQ(table[spot.row - 1].pattern, spot.pattern);
    }
    EXPECT_EQ(std::wstring(L"?\?-*.;").size(), 6u);  // the escape really is "??"
    const auto firstSource = std::find_if(table.begin(), table.end(),
                                          [](const ExtPattern& r) { return r.category == ExtCategory::SourceCode; });
    EXPECT_EQ(firstSource - table.begin(), 25);
}

TEST(ExtCategories, TokenNormalisation) {
    const struct {
        const wchar_t* raw;
        const wchar_t* normalised;
    } cases[] = {
        {L" txt ", L"*.txt"},
        {L"\t cpp\t ", L"*.cpp"},
        {L"*.TXT", L"*.TXT"},
        {L"a?c", L"a?c"},
        {L"makefile*", L"makefile*"},
        {L"", L""},
        {L"   ", L""},
        {L"\t\t", L""},
        {L".txt", L"*..txt"},
        {L"txt\r", L"*.txt\r"},      // only blanks and tabs are trimmed
        {L"Ω", L"*.Ω"},              // any other character is accepted
        {L"a b", L"*.a b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testhost::WideToUtf8(c.raw));
        EXPECT_EQ(ValidateAndNormalizeExtensionToken(c.raw), c.normalised);
    }
}

TEST(ExtCategories, ListSplitting) {
    const struct {
        const wchar_t* raw;
        Tokens tokens;
    } cases[] = {
        {L"txt;;TXT; txt;", {L"*.txt", L"*.TXT"}},
        {L"", {}},
        {L";;", {}},
        {L" ; \t ;", {}},
        {L";cpp;h;*.inl", {L"*.cpp", L"*.h", L"*.inl"}},
        {L"b;a;b;c;a", {L"*.b", L"*.a", L"*.c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testhost::WideToUtf8(c.raw));
        EXPECT_EQ(SplitAndValidateExtensionList(c.raw), c.tokens);
    }
}

TEST(ExtCategories, DefaultTokensComeRowByRowNormalised) {
    EXPECT_EQ(GetDefaultExtensionsForCategory(ExtCategory::Folders), (Tokens{L"*.", L"*.>Directories"}));
    EXPECT_EQ(GetDefaultExtensionsForCategory(ExtCategory::ImagesBackupMarked),
              (Tokens{L"*`*.jpg", L"*.images", L"*~*.jpg", L"*+*.jpg"}));
    EXPECT_EQ(GetDefaultExtensionsForCategory(ExtCategory::ArchivesLegacy),
              (Tokens{L"*.ace", L"*.tar", L"*.gz", L"*.tgz", L"*.arj", L"*.bz2", L"*.err"}));
    // "inc" (row 37) and "*.inc" (row 89): repeats across rows stay.
    const Tokens source = GetDefaultExtensionsForCategory(ExtCategory::SourceCode);
    EXPECT_EQ(std::count(source.begin(), source.end(), L"*.inc"), 2);
    EXPECT_TRUE(GetDefaultExtensionsForCategory(static_cast<ExtCategory>(16)).empty());
}

TEST(ExtCategories, ParsingSectionEntries) {
    const struct {
        const char* name;
        std::vector<std::wstring> entries;
        ExtCategoryOverrides expected;
    } cases[] = {
        {"empty value is an empty override", {L"AudioClean="}, {{ExtCategory::AudioClean, {}}}},
        {"key case counts", {L"audioclean=mp3"}, {}},
        {"later entry wins", {L"AudioClean=mp3", L"AudioClean=ogg"}, {{ExtCategory::AudioClean, {L"*.ogg"}}}},
        {"entry without = and unknown keys", {L"SourceCode", L"Unknown=x", L"SourceCode=cpp;h;*.inl"},
         {{ExtCategory::SourceCode, {L"*.cpp", L"*.h", L"*.inl"}}}},
        {"value is split at the first =", {L"Folders=a=b"}, {{ExtCategory::Folders, {L"*.a=b"}}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ParseExtensionCategoryEntries(c.entries), c.expected);
    }
}

TEST(ExtCategoriesFiles, MissingFileOrSectionIsNoOverride) {
    testhost::TempDir dir;
    EXPECT_TRUE(LoadExtensionCategoryOverrides(dir / L"missing.active.ini").empty());
    const std::wstring ini = dir / L"other.active.ini";
    ASSERT_TRUE(WriteProfileValue(ini, L"Kolorix", L"FontBrightness", L"1"));
    EXPECT_TRUE(LoadExtensionCategoryOverrides(ini).empty());
}

TEST(ExtCategoriesFiles, SavingEmptyMapWritesSixteenEmptyKeys) {
    testhost::TempDir dir;
    const std::wstring ini = dir / L"t.active.ini";
    SaveExtensionCategoryOverrides(ini, {});
    const std::vector<std::wstring> section = SectionOf(ini, L"ExtensionCategories");
    ASSERT_EQ(section.size(), 16u);
    EXPECT_EQ(section.front(), L"Folders=");
    EXPECT_EQ(section.back(), L"ArchivesLegacy=");
    const ExtCategoryOverrides loaded = LoadExtensionCategoryOverrides(ini);
    ASSERT_EQ(loaded.size(), 16u);
    for (const auto& [cat, tokens] : loaded) EXPECT_TRUE(tokens.empty()) << ExtCategoryToKeyName(cat);
}

TEST(ExtCategoriesFiles, SaveAndLoadRoundTrip) {
    testhost::TempDir dir;
    const std::wstring ini = dir / L"t.active.ini";
    const ExtCategoryOverrides saved = {
        {ExtCategory::SourceCode, {L"*.cpp", L"*.h", L"*.inl"}},
        {ExtCategory::AudioClean, {}},
        {ExtCategory::PhotosClean, {L"*.Ω"}},  // survives only in a Unicode file
    };
    SaveExtensionCategoryOverrides(ini, saved);

    const std::vector<std::wstring> section = SectionOf(ini, L"ExtensionCategories");
    EXPECT_EQ(section.size(), 16u);
    EXPECT_NE(std::find(section.begin(), section.end(), L"SourceCode=*.cpp;*.h;*.inl"), section.end());

    ExtCategoryOverrides expected;
    for (ExtCategory cat : GetAllExtCategories()) expected[cat] = {};
    for (const auto& [cat, tokens] : saved) expected[cat] = tokens;
    EXPECT_EQ(LoadExtensionCategoryOverrides(ini), expected);
}

TEST(ExtCategoriesFiles, SaveReplacesOnlyItsSection) {
    testhost::TempDir dir;
    const std::wstring ini = dir / L"t.active.ini";
    ASSERT_TRUE(WriteProfileValue(ini, L"ExtensionCategories", L"Stale", L"x"));
    ASSERT_TRUE(WriteProfileValue(ini, L"Kolorix", L"BgBrightness", L"-2"));
    SaveExtensionCategoryOverrides(ini, {{ExtCategory::Folders, {L"*.dir"}}});
    const std::vector<std::wstring> section = SectionOf(ini, L"ExtensionCategories");
    EXPECT_EQ(section.size(), 16u);
    EXPECT_EQ(section.front(), L"Folders=*.dir");
    EXPECT_EQ(std::find(section.begin(), section.end(), L"Stale=x"), section.end());
    EXPECT_EQ(ReadProfileString(ini, L"Kolorix", L"BgBrightness"), L"-2");
}

TEST(ExtCategoriesFiles, LongSectionIsReadWhole) {
    // Well past 16384 characters: the entries after the cut must still count,
    // and the long list must not come back shortened.
    testhost::TempDir dir;
    const std::wstring ini = dir / L"long.active.ini";
    std::wstring longList;
    Tokens expectedLong;
    for (int i = 0; i < 3000; ++i) {
        longList += L"ext" + std::to_wstring(i) + L";";
        expectedLong.push_back(L"*.ext" + std::to_wstring(i));
    }
    ASSERT_GT(longList.size(), 20000u);
    ASSERT_TRUE(ReplaceProfileSection(ini, L"ExtensionCategories",
                                    {L"SourceCode=" + longList, L"ArchivesLegacy=lzh"}));
    const ExtCategoryOverrides loaded = LoadExtensionCategoryOverrides(ini);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.at(ExtCategory::SourceCode), expectedLong);
    EXPECT_EQ(loaded.at(ExtCategory::ArchivesLegacy), Tokens{L"*.lzh"});
}
