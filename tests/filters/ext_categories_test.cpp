/*
 * Pins down how file-type categories behave, from their fixed order, key names and colours to the
 * masks behind them and the overrides a user stores. The text path is followed step by step: one
 * typed token becomes a mask, a list of tokens becomes a mask list, a section's "key=list" entries
 * become an override map, and that map goes to an INI file and back. The last tests run the table
 * checker on the built-in rows and on small made-up tables, then compare the README with the same
 * table. Tests share no state; those that write files work in their own temporary folder. Where a
 * loop indexes a second array, an ASSERT on the sizes comes first, so a wrong count ends the test
 * instead of reading past the end.
 */
#include <gtest/gtest.h>
#include <algorithm>
#include <map>
#include "core/theme/ext_categories.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_rules.h"
#include "category_tables.h"
#include "filters_test_util.h"
#include "testhost.h"

using filterstest::DistinctColors;
using filterstest::SectionOf;
using Tokens = std::vector<std::wstring>;

// The rows of expected stand in enum order, since the loop uses one index for the expected row,
// the returned list and the numeric enum value. A category inserted in the middle shifts the ones
// after it and fails here; a new one needs its row at the matching place and a new count below.
TEST(ExtCategories, KeyNamesAndColoursFollowTheCategoryTable) {
    const struct {
        ExtCategory cat;
        const wchar_t* keyName;
        // A pointer to member lets a row name the palette field itself rather than a colour value.
        // The same field is then read from whatever palette the test builds.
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
    // With a different value in each field, a lookup that takes the wrong one, say cyan for
    // brightCyan, cannot pass by chance.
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
    // 16 is one past the last category, as the values run from 0 to 15, and -1 lies just below the
    // first. Both ends must give an empty key name, and a colour lookup past the end falls back to
    // white, the Folders colour.
    const ExtCategory outside = static_cast<ExtCategory>(16);
    EXPECT_STREQ(ExtCategoryToKeyName(outside), L"");
    EXPECT_STREQ(ExtCategoryToKeyName(static_cast<ExtCategory>(-1)), L"");
    EXPECT_EQ(ResolveExtCategoryColor(outside, colors), colors.white);
}

TEST(ExtCategories, PatternTableHasItsRowsInOrder) {
    // The long-standing 95 rows come first, as they always stood; the grown
    // lists follow them, within the host's count of filters.
    const std::vector<ExtPattern>& table = GetExtPatternTable();
    // An ASSERT, because the code below reads table[0] to table[94] without checking again. The
    // upper bound of 110 leaves at most 15 rows for the grown lists.
    ASSERT_GT(table.size(), 95u);
    EXPECT_LE(table.size(), 110u);

    std::map<ExtCategory, int> rowsPer;
    // The map's operator[] starts a missing category at 0 before the increment. A category without
    // rows among the first 95 is therefore absent from rowsPer, and the comparison of whole maps
    // notices it.
    for (size_t i = 0; i < 95; ++i) ++rowsPer[table[i].category];
    // These counts add up to 95, so moving a row from one category to another changes two of them
    // even though the total stays the same.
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
    // Index 25 is row 26, the "*.in;*.rb;..." row checked above, so no SourceCode row may come
    // before it.
    EXPECT_EQ(firstSource - table.begin(), 25);
}

// The token rule: only a bare extension becomes "*.ext"; a mask stays as
// typed; quotes hold a name (or anything else) as it stands.
TEST(ExtCategories, TokenRule) {
    // Blanks and tabs around the token go first, then one pair of quotes. So ' "my docs" ' gives
    // 'my docs', while '" a "' keeps its inner blanks because nothing is trimmed after unquoting.
    // Doubled quotes lose just the outer pair, and a single quote character is no pair and stays.
    // Text taken out of quotes gets no "*." in front, which is how the folder name src differs
    // from the extension src.
    const struct {
        const wchar_t* raw;
        const wchar_t* mask;
    } cases[] = {
        {L" txt ", L"*.txt"},
        {L"\t cpp\t ", L"*.cpp"},
        {L"Ω", L"*.Ω"},              // any other character is accepted
        {L"a b", L"*.a b"},
        {L"txt\r", L"*.txt\r"},      // only blanks and tabs are trimmed
        {L"a=b", L"*.a=b"},
        {L"*.TXT", L"*.TXT"},
        {L"a?c", L"a?c"},
        {L"makefile*", L"makefile*"},
        {L"*.*|*.exe", L"*.*|*.exe"},
        {L">Directories", L">Directories"},
        {L".svn", L".svn"},          // a name with a dot: not an extension
        {L"cmakelists.txt", L"cmakelists.txt"},
        {L"addons.", L"addons."},
        {L"\"src\"", L"src"},        // a folder name
        {L" \"my docs\" ", L"my docs"},
        {L"\" a \"", L" a "},
        {L"\"*.x\"", L"*.x"},
        {L"\"\"src\"\"", L"\"src\""},
        {L"\"src", L"\"src"},        // an unpaired quote stays
        {L"\"", L"\""},
        {L"\"\"", L""},
        {L"", L""},
        {L"   ", L""},
        {L"\t\t", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testhost::WideToUtf8(c.raw));
        EXPECT_EQ(ValidateAndNormalizeExtensionToken(c.raw), c.mask);
    }
}

// Every built-in mask, and masks the rule would otherwise change, is shown
// in a form that reads back as the same mask; masks that read back as they
// are stay unquoted.
TEST(ExtCategories, ShownFormReadsBackAsTheSameMask) {
    // Several of these would change if typed bare: src would become "*.src", " a" would lose its
    // blank and "\"x\"" its quotes. The built-in masks are added to them below.
    std::vector<std::wstring> masks = {L"src", L"a b", L"\"x\"", L" a", L"b\t", L"\"", L"a\"b", L"Ω"};
    size_t quotedBuiltIn = 0;
    // The inner call returns the masks of the whole category, not of this one row, so a category
    // with several rows is collected several times. The repeats do no harm, because the masks are
    // checked one by one and the counter is only compared with 0.
    for (const ExtPattern& row : GetExtPatternTable()) {
        for (const std::wstring& mask : GetDefaultExtensionsForCategory(row.category)) {
            masks.push_back(mask);
            if (ExtensionTokenText(mask) != mask) ++quotedBuiltIn;
        }
    }
    for (const std::wstring& mask : masks) {
        SCOPED_TRACE(testhost::WideToUtf8(mask));
        // The order matters: the mask is turned into text first and then read back. The other
        // direction would not hold, as "txt" reads as "*.txt" and is shown in that form.
        EXPECT_EQ(ValidateAndNormalizeExtensionToken(ExtensionTokenText(mask)), mask);
    }
    // Proves that the table holds at least one mask needing quotes, such as the folder names "inc"
    // or "images". Without such a mask the loop above would test quoting on the hand-written masks
    // alone.
    EXPECT_GT(quotedBuiltIn, 0u);
    const struct {
        const wchar_t* mask;
        const wchar_t* shown;
    } forms[] = {
        {L"src", L"\"src\""},
        {L"*.cpp", L"*.cpp"},
        {L">Directories", L">Directories"},
        {L".svn", L".svn"},
        {L"thumbs.db", L"thumbs.db"},
        {L"\"x\"", L"\"\"x\"\""},
        {L" a", L"\" a\""},
    };
    // A mask that has quotes of its own gets one more pair around it: "x" with its quotes is shown
    // with two on either side. Reading takes off the outer pair and leaves the mask's own.
    for (const auto& f : forms) EXPECT_EQ(ExtensionTokenText(f.mask), f.shown);
    // Semicolons stand between the masks, with none after the last, and quoting is decided mask by
    // mask.
    EXPECT_EQ(ExtensionListText({L"*.cpp", L"src", L"addons."}), L"*.cpp;\"src\";addons.");
    // Splitting drops repeats, but the default list keeps them, so the two cannot be compared
    // directly. The lambda builds the expected list by keeping the first occurrence of each mask;
    // a linear search is used because sorting or a set would lose the order.
    EXPECT_EQ(SplitAndValidateExtensionList(ExtensionListText(GetDefaultExtensionsForCategory(ExtCategory::SourceCode))),
              [] {
                  Tokens unique;
                  for (const std::wstring& m : GetDefaultExtensionsForCategory(ExtCategory::SourceCode)) {
                      if (std::find(unique.begin(), unique.end(), m) == unique.end()) unique.push_back(m);
                  }
                  return unique;
              }());
}

// Repeats are recognised after the token rule has run, and letter case counts. In "txt;;TXT; txt;"
// the last piece is trimmed and becomes "*.txt", which is already there and is dropped, while
// "*.TXT" stays as a separate mask. Empty or blank pieces vanish, and the order of first
// appearance is kept.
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

// Table masks are handed out without the token rule: "images" comes back bare, where the rule
// would have made it "*.images". The ";" that ends a row adds no empty mask, so "*.;" gives just
// "*.".
TEST(ExtCategories, DefaultMasksComeRowByRowAsTheTableHoldsThem) {
    EXPECT_EQ(GetDefaultExtensionsForCategory(ExtCategory::Folders), (Tokens{L"*.", L">Directories"}));
    EXPECT_EQ(GetDefaultExtensionsForCategory(ExtCategory::ImagesBackupMarked),
              (Tokens{L"*`*.jpg", L"images", L"*~*.jpg", L"*+*.jpg"}));
    // The long-standing row first, then the row added for more types.
    const Tokens legacy = GetDefaultExtensionsForCategory(ExtCategory::ArchivesLegacy);
    // Guards the iterator range and legacy[7] below, which need at least eight masks.
    ASSERT_GT(legacy.size(), 7u);
    EXPECT_EQ(Tokens(legacy.begin(), legacy.begin() + 7),
              (Tokens{L"*.ace", L"*.tar", L"*.gz", L"*.tgz", L"*.arj", L"*.bz2", L"*.err"}));
    EXPECT_EQ(legacy[7], L"*.br");
    EXPECT_EQ(legacy.back(), L"*.zz");
    // "inc" (row 37) is the folder, "*.inc" (row 89) the extension; a
    // repeat stays ("*.md" twice in row 82).
    const Tokens source = GetDefaultExtensionsForCategory(ExtCategory::SourceCode);
    EXPECT_EQ(std::count(source.begin(), source.end(), L"inc"), 1);
    EXPECT_EQ(std::count(source.begin(), source.end(), L"*.inc"), 1);
    const Tokens text = GetDefaultExtensionsForCategory(ExtCategory::TextDocuments);
    EXPECT_EQ(std::count(text.begin(), text.end(), L"*.md"), 2);
    // A value outside the enum matches no row and gives an empty list.
    EXPECT_TRUE(GetDefaultExtensionsForCategory(static_cast<ExtCategory>(16)).empty());
}

// An override with an empty list is not the same as no override: "AudioClean=" puts the category
// in the map with no masks, while a missing key leaves it out. A later entry for the same key
// replaces the earlier list rather than adding to it, so "mp3" then "ogg" leaves "*.ogg" alone.
// Lines without "=", unknown keys and keys in another letter case are skipped without spoiling the
// entries around them.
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
    // Writing to an unrelated section creates the file, so the second check meets an existing file
    // that lacks the section, not a missing file again.
    ASSERT_TRUE(WriteProfileValue(ini, L"Kolorix", L"FontBrightness", L"1"));
    EXPECT_TRUE(LoadExtensionCategoryOverrides(ini).empty());
}

TEST(ExtCategoriesFiles, SavingWritesOnlyTheCategoriesGiven) {
    testhost::TempDir dir;
    const std::wstring ini = dir / L"t.active.ini";
    // Saving an empty map still reports success, and it must not write the built-in lists or a row
    // of empty keys. An empty key would read back as an override that takes away the category's
    // masks.
    ASSERT_TRUE(SaveExtensionCategoryOverrides(ini, {}));
    EXPECT_TRUE(SectionOf(ini, L"ExtensionCategories").empty());
    EXPECT_TRUE(LoadExtensionCategoryOverrides(ini).empty());
}

TEST(ExtCategoriesFiles, SaveAndLoadRoundTrip) {
    testhost::TempDir dir;
    const std::wstring ini = dir / L"t.active.ini";
    // The map is filled out of order on purpose: PhotosClean stands before ConfigLogsProject here,
    // but the section expected below follows the category order. The masks are ones that a plain
    // join with ";" would damage, such as bare folder names and a name with quotes of its own.
    const ExtCategoryOverrides saved = {
        {ExtCategory::Folders, {L"src"}},  // a value wholly in quotes
        {ExtCategory::AudioClean, {}},
        {ExtCategory::SourceCode, {L"*.cpp", L"include", L"addons.", L"cmakelists.txt", L"\"q\""}},
        {ExtCategory::PhotosClean, {L"*.Ω"}},  // survives only in a Unicode file
        {ExtCategory::ConfigLogsProject, {L".svn", L">Directories", L"*.*|*.exe"}},
    };
    ASSERT_TRUE(SaveExtensionCategoryOverrides(ini, saved));
    // The stored text is checked as well as the loaded map, since a writer and a reader with
    // matching mistakes would still agree with each other. The Folders line is the delicate one:
    // Windows' call for reading a single profile value strips a pair of quotes around the whole
    // value, and src without them would read as "*.src".
    EXPECT_EQ(SectionOf(ini, L"ExtensionCategories"),
              (Tokens{L"Folders=\"src\"", L"AudioClean=", L"ConfigLogsProject=.svn;>Directories;*.*|*.exe",
                      L"SourceCode=*.cpp;\"include\";addons.;cmakelists.txt;\"\"q\"\"", L"PhotosClean=*.Ω"}));
    EXPECT_EQ(LoadExtensionCategoryOverrides(ini), saved);
}

TEST(ExtCategoriesFiles, SaveReplacesOnlyItsSection) {
    testhost::TempDir dir;
    const std::wstring ini = dir / L"t.active.ini";
    // Puts an old key into the section so that the comparison with exactly one line below shows
    // that saving replaces the section instead of merging into it. The value in the other section
    // must survive.
    ASSERT_TRUE(WriteProfileValue(ini, L"ExtensionCategories", L"Stale", L"x"));
    ASSERT_TRUE(WriteProfileValue(ini, L"Kolorix", L"BgBrightness", L"-2"));
    SaveExtensionCategoryOverrides(ini, {{ExtCategory::Folders, {L"*.dir"}}});
    EXPECT_EQ(SectionOf(ini, L"ExtensionCategories"), Tokens{L"Folders=*.dir"});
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
        // The list comes to 22890 characters: 3000 times "ext" and ";" make 12000, and the numbers
        // 0 to 2999 have 10890 digits.
        longList += L"ext" + std::to_wstring(i) + L";";
        expectedLong.push_back(L"*.ext" + std::to_wstring(i));
    }
    ASSERT_GT(longList.size(), 20000u);
    // Written directly instead of through the save function, so the tokens are stored bare and
    // loading has to do the full work on them. ArchivesLegacy comes after the long list, so a
    // section cut short would lose that key as well as the list's tail.
    ASSERT_TRUE(ReplaceProfileSection(ini, L"ExtensionCategories",
                                    {L"SourceCode=" + longList, L"ArchivesLegacy=lzh"}));
    const ExtCategoryOverrides loaded = LoadExtensionCategoryOverrides(ini);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(loaded.at(ExtCategory::SourceCode), expectedLong);
    EXPECT_EQ(loaded.at(ExtCategory::ArchivesLegacy), Tokens{L"*.lzh"});
}

// The built-in table has no problem but the long-standing repeats, each
// reported with its reason; no row is longer than the system writes one.
TEST(ExtCategoryTableCheck, TheBuiltInTableHasOnlyItsKnownRepeats) {
    // Problems are expected in row order, with the row's own problem after those of its masks.
    // ExtensionShared means the earlier row belongs to another category, MaskRepeated that it is
    // the same one; row 82 repeats within itself and so names 82 twice. The masks need not be
    // equal: "*-.pdf" in row 84 is reported because "*.pdf" in row 23 already takes all its names.
    // A problem of the row as a whole has no mask and 0 as its earlier row.
    const struct {
        ExtTableProblemKind kind;
        size_t row;
        const wchar_t* mask;
        size_t earlierRow;
        const wchar_t* earlierMask;
    } expected[] = {
        {ExtTableProblemKind::ExtensionShared, 38, L"*.ino", 13, L"*.ino"},
        {ExtTableProblemKind::ExtensionShared, 70, L"run*.", 27, L"run*."},
        {ExtTableProblemKind::ExtensionShared, 72, L"*.rdp", 34, L"*.rdp"},
        {ExtTableProblemKind::MaskRepeated, 82, L"*.md", 82, L"*.md"},
        {ExtTableProblemKind::ExtensionShared, 84, L"*-.pdf", 23, L"*.pdf"},
        {ExtTableProblemKind::ExtensionShared, 94, L"?-*.", 93, L"*."},
        {ExtTableProblemKind::RowNeverApplies, 94, L"", 0, L""},
    };
    const std::vector<ExtTableProblem>& problems = GetExtPatternTableProblems();
    std::vector<std::string> all;
    for (const ExtTableProblem& p : problems) all.push_back(testhost::WideToUtf8(ExtTableProblemText(p)));
    // Prints the text of all problems on a wrong count, so a newly added row that clashes is named
    // at once. The loop below then relies on equal sizes.
    ASSERT_EQ(problems.size(), std::size(expected)) << ::testing::PrintToString(all);
    for (size_t i = 0; i < problems.size(); ++i) {
        SCOPED_TRACE(all[i]);
        EXPECT_EQ(problems[i].kind, expected[i].kind);
        EXPECT_EQ(problems[i].row, expected[i].row);
        EXPECT_EQ(problems[i].mask, expected[i].mask);
        EXPECT_EQ(problems[i].earlierRow, expected[i].earlierRow);
        // Folding both sides leaves the spelling of the earlier mask free, as a clash does not
        // depend on letter case.
        EXPECT_EQ(FoldCase(problems[i].earlierMask), FoldCase(expected[i].earlierMask));
        // A problem in the built-in table is acceptable only with a recorded reason, so a new
        // clash needs both a reason and a row in expected.
        EXPECT_FALSE(problems[i].knownReason.empty());
    }
    for (const ExtPattern& row : GetExtPatternTable()) EXPECT_LE(row.pattern.size(), kMaxFilterValueLength);
}

// Each kind of problem in a small table, found where it is and named; and
// masks that only look alike are left alone.
TEST(ExtCategoryTableCheck, FindsEveryKindOfProblemAndNamesIt) {
    using K = ExtTableProblemKind;
    const ExtCategory text = ExtCategory::TextDocuments, source = ExtCategory::SourceCode,
                      audio = ExtCategory::AudioClean, common = ExtCategory::ArchivesCommon,
                      legacy = ExtCategory::ArchivesLegacy;
    struct Found {
        K kind;
        size_t row;
        std::wstring mask;
        size_t earlierRow;
    };
    // Masks "*.<letter><number>;", the last of letters only to make the
    // length exact.
    auto longRow = [](wchar_t letter, size_t length) {
        // Builds a row of exactly the given length, which must be more than 3. For 30, the loop
        // adds "*.x0;" and "*.x1;" and stops at 10 characters, since 10 + 20 is no longer below
        // 30. The last mask then takes "*.", 17 letters and ";", which makes 30. Stopping about 20
        // early keeps the count of letters from going below zero, and the running numbers keep the
        // masks different, so length is the only thing to report.
        std::wstring s;
        for (int i = 0; s.size() + 20 < length; ++i) s += L"*." + std::wstring(1, letter) + std::to_wstring(i) + L";";
        return s + L"*." + std::wstring(length - s.size() - 3, letter) + L";";
    };
    // Rows count from 1 in the order given, and the earlier row wins, so the same masks can clash
    // in one order and not in the other: "*.gz" before "*.tar.gz" takes it, the reverse leaves
    // both useful. "a?c" is not taken by "*.", because the "?" may stand for a dot. The two long
    // rows use different letters to avoid clashing, and mark the limit: one character over is
    // reported, exactly the limit is not.
    const struct {
        const char* what;
        std::vector<ExtPattern> rows;
        std::vector<Found> found;
    } cases[] = {
        {"an extension in two categories, the later row then never applies",
         {{L"*.txt;*.md;", text}, {L"*.TXT;", source}},
         {{K::ExtensionShared, 2, L"*.TXT", 1}, {K::RowNeverApplies, 2, L"", 0}}},
        {"a mask twice in one row", {{L"*.md;*.md;", text}}, {{K::MaskRepeated, 1, L"*.md", 1}}},
        {"a wildcard that takes a later extension", {{L"*.m3u*;", audio}, {L"*.m3u8;*.opus;", audio}},
         {{K::MaskRepeated, 2, L"*.m3u8", 1}}},
        {"a short extension first takes the long one", {{L"*.gz;", legacy}, {L"*.tar.gz;", common}},
         {{K::ExtensionShared, 2, L"*.tar.gz", 1}, {K::RowNeverApplies, 2, L"", 0}}},
        {"the long extension first: both apply", {{L"*.tar.gz;", common}, {L"*.gz;", legacy}}, {}},
        {"every name without extension first", {{L"*.;", ExtCategory::Folders}, {L"?-*.;x;", text}},
         {{K::ExtensionShared, 2, L"?-*.", 1}, {K::ExtensionShared, 2, L"x", 1}, {K::RowNeverApplies, 2, L"", 0}}},
        {"names without extension leave extensions alone", {{L"*.;", ExtCategory::Folders}, {L"*.x;a?c;", text}}, {}},
        {"narrower masks first", {{L"a*.txt;?.c;*.blend?;", text}, {L"*.txt;*.c;*.blend;", source}}, {}},
        {"a single character after a wider one", {{L"*.c;", source}, {L"?.c;", text}},
         {{K::ExtensionShared, 2, L"?.c", 1}, {K::RowNeverApplies, 2, L"", 0}}},
        {"one character never takes a run", {{L"*.?x;", text}, {L"*.*x;", source}}, {}},
        {"a row without masks", {{L";;", text}}, {{K::RowNeverApplies, 1, L"", 0}}},
        {"a row longer than a filter should be", {{longRow(L'x', kMaxFilterValueLength + 1), text}, {longRow(L'y', kMaxFilterValueLength), source}},
         {{K::RowTooLong, 1, L"", 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<ExtTableProblem> problems = CheckExtPatternRows(c.rows);
        ASSERT_EQ(problems.size(), c.found.size());
        for (size_t i = 0; i < problems.size(); ++i) {
            EXPECT_EQ(problems[i].kind, c.found[i].kind) << i;
            EXPECT_EQ(problems[i].row, c.found[i].row) << i;
            EXPECT_EQ(problems[i].mask, c.found[i].mask) << i;
            EXPECT_EQ(problems[i].earlierRow, c.found[i].earlierRow) << i;
            // Reasons belong to the known problems of the built-in table; rows passed in directly
            // get none.
            EXPECT_TRUE(problems[i].knownReason.empty());
            // The text names the mask and the rows.
            const std::wstring line = ExtTableProblemText(problems[i]);
            EXPECT_NE(line.find(L"Zeile " + std::to_wstring(c.found[i].row)), std::wstring::npos);
            // Problems of a whole row carry neither a mask nor an earlier row, so their text has
            // only its own row to name.
            if (!c.found[i].mask.empty()) {
                EXPECT_NE(line.find(L"\"" + c.found[i].mask + L"\""), std::wstring::npos);
                EXPECT_NE(line.find(L"Zeile " + std::to_wstring(c.found[i].earlierRow)), std::wstring::npos);
            }
        }
    }
}

// The README's tables of each category are the pattern table's, as
// scripts/readme-categories.sh writes them.
TEST(ExtCategoryTableCheck, TheReadmeTablesAreTheTables) {
    const std::string bytes = testhost::ReadBytes(std::wstring(HUE_THEMES_DIR) + L"\\..\\README.md");
    ASSERT_FALSE(bytes.empty());
    std::wstring text;
    for (wchar_t c : testhost::Utf8ToWide(bytes)) {
        // Dropping carriage returns makes the comparison independent of the line endings the
        // README was checked out with.
        if (c != L'\r') text += c;
    }
    // The line break is part of the start marker, so the cut text begins with the first line after
    // it and runs up to the end marker.
    const std::wstring begin = L"<!-- begin: file-type categories -->\n";
    const size_t from = text.find(begin);
    const size_t to = text.find(L"<!-- end: file-type categories -->");
    ASSERT_NE(from, std::wstring::npos);
    ASSERT_NE(to, std::wstring::npos);
    // Comparing inside EXPECT_TRUE keeps both complete tables out of the failure message, leaving
    // the command that rewrites the README easy to see.
    EXPECT_TRUE(text.substr(from + begin.size(), to - from - begin.size()) == testhost::CategoryTablesMarkdown())
        << "run scripts/readme-categories.sh";
}
