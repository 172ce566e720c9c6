// The great reset and the theme reset.
#include <gtest/gtest.h>

#include "core/apply/color_reset.h"
#include "core/host/host_colors.h"
#include "core/plugin/plugin_paths.h"
#include "core/plugin/theme_pool.h"
#include "hostcolors_util.h"

using testhost::TempDir;

namespace {
// Flattens filters into the key=value lines a section holds, so a test can compare content and
// order in one go. Keys are spelt afresh as ColorFilter plus the number, so a filter read from
// "colorfilter5" shows up as ColorFilter5. A filter without a colour gives one line, not a second
// with an empty value.
std::vector<std::wstring> AsEntries(const std::vector<ForeignColorFilter>& filters) {
    std::vector<std::wstring> out;
    for (const ForeignColorFilter& f : filters) {
        out.push_back(L"ColorFilter" + f.number + L"=" + f.pattern);
        if (f.hasColor) out.push_back(L"ColorFilter" + f.number + L"Color=" + f.color);
    }
    return out;
}
// Leaving out the colour gives hasColor == false, which is a different case from a colour that is
// an empty string.
ForeignColorFilter Filter(const wchar_t* number, const wchar_t* pattern, const wchar_t* color = nullptr) {
    ForeignColorFilter f;
    f.number = number;
    f.pattern = pattern;
    f.hasColor = color != nullptr;
    if (color) f.color = color;
    return f;
}
}  // namespace

// Runs the collector twice over one section, first without and then with records of moved colours,
// so the two results differ only in what the records change.
TEST(GreatReset, PreservesOnlyTheUsersOwnFiltersWithTheirOwnColours) {
    const std::vector<std::wstring> section = {
        L"BackColor=0",
        L"ColorFilter12=*.late;",
        L"ColorFilter12Color=300",
        L"ColorFilter3=*.foo;",
        L"ColorFilter3Color=16730955",  // moved by the contrast repair
        L"ColorFilter3=*.foo2;",        // the host reads the first one
        L"ColorFilter7=*.bak;*.tmp;Test*.;*.vspscc;*.vssscc;*.dmp;*.map;*.sym;tmp;*.bash;",
        L"ColorFilter7Color=1",
        L"ColorFilter9Color=65280",  // no masks: dropped
        L"ColorFilter4=*.nocolour;",
        L"colorfilter5=*.anycase;",
        L"ColorFilter05x=*.notakey;",
    };
    // The result is ordered by number, not by position or as text: 12 stands first in the section
    // yet comes last here. Of the two ColorFilter3 lines the first counts. Both other arguments
    // are empty, so only the entry itself can rule out ColorFilter7, which has masks and a colour
    // and still must not appear.
    EXPECT_EQ(AsEntries(CollectUserColorFilters(section, {}, {})),
              (std::vector<std::wstring>{L"ColorFilter3=*.foo;", L"ColorFilter3Color=16730955",
                                         L"ColorFilter4=*.nocolour;", L"ColorFilter5=*.anycase;",
                                         L"ColorFilter12=*.late;", L"ColorFilter12Color=300"}));
    // A colour the repair moved comes back as the user's own; a value the
    // record did not write is the user's (new) own value and stays.
    const std::vector<MovedColor> records = {{L"filter:*.foo;", L"11796480", L"16730955"},
                                             {L"filter:*.late;", L"1", L"2"}};
    // A record holds the filter, the user's colour and the colour written in its place. For *.foo;
    // the section has 16730955, the written value, so 11796480 comes back. For *.late; the record
    // wrote 2 but the section has 300, so 300 stays.
    EXPECT_EQ(AsEntries(CollectUserColorFilters(section, records, {})),
              (std::vector<std::wstring>{L"ColorFilter3=*.foo;", L"ColorFilter3Color=11796480",
                                         L"ColorFilter4=*.nocolour;", L"ColorFilter5=*.anycase;",
                                         L"ColorFilter12=*.late;", L"ColorFilter12Color=300"}));
}

// Merges the user's filters into a backup's entries. Filters are matched by their masks, and the
// number matters only when a filter has to be added.
TEST(GreatReset, RestoredSectionHoldsNoKeyTwice) {
    using Entries = std::vector<std::wstring>;
    // Filter 1's colour key is in lower case with blanks around the equals sign, and filter 2 has
    // no colour. An untouched line must come back exactly as written, while a replaced one keeps
    // its key's spelling but loses the blanks: "colorfilter1color=99".
    const Entries backup = {L"BackColor=1", L"ColorFilter1=*.a;", L"colorfilter1color = 255", L"ColorFilter2=*.b;",
                            L"ColorFilter3=*.c;", L"ColorFilter3Color=7"};
    struct Case {
        const char* what;
        // The filters as the user has them now. In the last case 9 is free and is kept, 2 is taken
        // by *.b; so *.other; becomes 10, one above 9. The twenty-digit number is too large for a
        // 64-bit integer, so it has to survive as text and must not push *.other; beyond 10.
        std::vector<ForeignColorFilter> user;
        Entries want;
    } cases[] = {
        {"unchanged filters add nothing",
         {Filter(L"1", L"*.a;", L"255"), Filter(L"3", L"*.c;", L"7")},
         backup},
        {"a colour the user changed takes the backup's place (any letter case of the key)",
         {Filter(L"1", L"*.a;", L"99")},
         {L"BackColor=1", L"ColorFilter1=*.a;", L"colorfilter1color=99", L"ColorFilter2=*.b;", L"ColorFilter3=*.c;",
          L"ColorFilter3Color=7"}},
        {"renumbered filters are found by their masks; a missing colour goes after its masks",
         {Filter(L"1", L"*.b;", L"5"), Filter(L"2", L"*.c;", L"8")},
         {L"BackColor=1", L"ColorFilter1=*.a;", L"colorfilter1color = 255", L"ColorFilter2=*.b;",
          L"ColorFilter2Color=5", L"ColorFilter3=*.c;", L"ColorFilter3Color=8"}},
        {"a new filter keeps a free number, else takes the next above all",
         {Filter(L"9", L"*.new;", L"4"), Filter(L"2", L"*.other;"), Filter(L"99999999999999999999", L"*.x;", L"1")},
         {L"BackColor=1", L"ColorFilter1=*.a;", L"colorfilter1color = 255", L"ColorFilter2=*.b;",
          L"ColorFilter3=*.c;", L"ColorFilter3Color=7", L"ColorFilter9=*.new;", L"ColorFilter9Color=4",
          L"ColorFilter10=*.other;", L"ColorFilter99999999999999999999=*.x;",
          L"ColorFilter99999999999999999999Color=1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(BuildRestoredColorsSection(backup, c.user), c.want) << c.what;
    // A section that is a redirect gets nothing added: its filters live in
    // the file it names.
    const Entries redirect = {L"RedirectSection=mycolors.ini"};
    EXPECT_EQ(BuildRestoredColorsSection(redirect, {Filter(L"1", L"*.z;", L"3")}), redirect);
}

TEST(GreatReset, WithNothingToRestoreWritesNothing) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    const std::wstring pluginIni = dir / L"Hueport.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni(3) + L"[Configuration]\nTitleExtraText=$Work PC\n");
    // Taken before the reset, since comparing bytes also catches a rewrite that leaves each value
    // the same but changes layout or line ends.
    const std::string originalBytes = testhost::ReadBytes(ini);

    EXPECT_EQ(PerformGreatReset(ini, pluginIni), GreatResetResult::NothingToRestore);

    // No section moved, no backup of nothing, no settings file.
    EXPECT_EQ(testhost::ReadBytes(ini), originalBytes);
    // The settings file is in this list because it did not exist before either: a reset that finds
    // nothing must not create it just to note an empty theme.
    for (const wchar_t* name : {L"wincmd.ini.bak-kolorix", L"color.ini", L"color_dark.ini", L"Hueport.ini"})
        EXPECT_FALSE(testhost::FileExists(dir / name)) << testhost::WideToUtf8(name);
}

TEST(GreatReset, WithoutConfigurationBackupTheRedirectedFileComesBack) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    const std::wstring pluginIni = dir / L"Hueport.ini";
    // This file has no backup, so its redirects have to stay; only color.ini, which has one, can
    // be restored.
    hc::WriteIni(ini, L"[Configuration]\nTitleExtraText=$Old\nDarkMode=0\n[Colors]\nRedirectSection=color.ini\n"
                      L"[ColorsDark]\nRedirectSection=color_dark.ini\n");
    hc::WriteIni(dir / L"color.ini", L"[Colors]\nBackColor=1\nColorFilter1=*.mine;\nColorFilter1Color=5\n");
    hc::WriteIni(dir / L"color.ini.bak-kolorix", L"[Colors]\nBackColor=2\n");
    // ActiveTheme=Old is what ties the title "$Old" to a theme: a dollar sign followed by the
    // theme's name.
    hc::WriteIni(pluginIni, L"[Kolorix]\nActiveTheme=Old\nWindowTitleBase=Two-Panel Host 1.0\nDebugLogging=0\n");
    // Read now because the reset renames the backup, and the renamed file must still hold these
    // bytes.
    const std::string backupBytes = testhost::ReadBytes(dir / L"color.ini.bak-kolorix");

    EXPECT_EQ(PerformGreatReset(ini, pluginIni), GreatResetResult::ColorsRestored);

    EXPECT_EQ(hc::Section(ini, L"Colors"), std::vector<std::wstring>{L"RedirectSection=color.ini"});
    // The title text was the active theme's, so it goes.
    EXPECT_EQ(hc::Section(ini, L"Configuration"), std::vector<std::wstring>{L"DarkMode=0"});
    // The redirected file came back from its own backup and still holds the
    // filter the user made since; the backup is kept under a numbered name.
    EXPECT_EQ(hc::Section(dir / L"color.ini", L"Colors"),
              (std::vector<std::wstring>{L"BackColor=2", L"ColorFilter1=*.mine;", L"ColorFilter1Color=5"}));
    EXPECT_FALSE(testhost::FileExists(dir / L"color.ini.bak-kolorix"));
    EXPECT_EQ(testhost::ReadBytes(dir / L"color.ini.bak-kolorix.1"), backupBytes);
    // The dark section was not moved by the reset.
    EXPECT_FALSE(testhost::FileExists(dir / L"color_dark.ini"));
    // ActiveTheme is emptied but its key stays, WindowTitleBase goes altogether, and the unrelated
    // DebugLogging is left alone.
    EXPECT_EQ(hc::Section(pluginIni, L"Kolorix"),
              (std::vector<std::wstring>{L"ActiveTheme=", L"DebugLogging=0"}));
}

// A section the backup lacks has to be removed, not skipped: a leftover [ColorsDark] would still
// redirect to color_dark.ini after the reset.
TEST(GreatReset, BackupWithoutDarkSectionLeavesNone) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Colors]\nRedirectSection=color.ini\n[ColorsDark]\nRedirectSection=color_dark.ini\n");
    hc::WriteIni(ini + L".bak-kolorix", L"[Colors]\nBackColor=7\n");
    hc::WriteIni(dir / L"color.ini", L"[Colors]\nBackColor=1\n");
    EXPECT_EQ(PerformGreatReset(ini, dir / L"Hueport.ini"), GreatResetResult::ColorsRestored);
    // The 7 is from the configuration file's own backup. The 1 in color.ini, where the redirect
    // pointed, must not be carried over.
    EXPECT_EQ(hc::Section(ini, L"Colors"), std::vector<std::wstring>{L"BackColor=7"});
    // Snapshot lower-cases section names, so the lookup must be in lower case too.
    EXPECT_EQ(hc::Snapshot(ini).count(L"colorsdark"), 0u);
}

TEST(GreatReset, NeverCopiesTheConfigurationBackupOverTheWholeFile) {
    // While the colour file is locked the colours stay in the configuration
    // file; the reset must restore only its colour sections then, not the
    // whole file from its old backup.
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni(1));
    testhost::WriteBytes(ini + L".bak-kolorix", testhost::ReadBytes(ini));
    // Written after the backup was made, so copying the whole backup back would lose this key.
    WriteProfileValue(ini, L"Configuration", L"AddedLater", L"keep me");
    // Opening creates the file if it is missing, so the lock works although neither colour file
    // exists yet. The locks are declared after dir and so are released before it is destroyed.
    hc::FileLock lockLight(dir / L"color.ini");
    hc::FileLock lockDark(dir / L"color_dark.ini");
    ASSERT_TRUE(lockLight.ok() && lockDark.ok());
    EXPECT_EQ(PerformGreatReset(ini, dir / L"Hueport.ini"), GreatResetResult::ColorsRestored);
    EXPECT_EQ(hc::Value(ini, L"Configuration", L"AddedLater"), L"keep me");
}

TEST(ThemeReset, ClearsTheStepsOnlyWhenAsked) {
    // The first row shows that the request is taken from the state passed in, as the file says
    // ResetTheme=1 in each row. The last row has a request but no active theme: the flag is
    // cleared, yet Harbor's steps stay at 2.
    struct Case {
        bool requested;
        const wchar_t* activeTheme;
        const wchar_t* stepsAfter;
        const wchar_t* flagAfter;
    } cases[] = {
        {false, L"Harbor", L"2", L"1"},
        {true, L"Harbor", L"0", L"0"},
        {true, L"", L"2", L"0"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::wstring pluginIni = dir / L"Hueport.ini";
        hc::WriteIni(pluginIni, L"[Kolorix]\nResetTheme=1\n");
        CreateDirectoryW((dir / L"themes").c_str(), nullptr);
        EnsureActiveIniExists(dir.path(), L"Harbor");
        const std::wstring activeIni = GetActiveIniPath(dir.path(), L"Harbor");
        // Both steps start at 2, so a reset to 0 and an untouched value can be told apart.
        WriteProfileValue(activeIni, L"Kolorix", L"FontBrightness", L"2");
        WriteProfileValue(activeIni, L"Kolorix", L"BackgroundBrightness", L"2");

        PluginSettings state;
        state.resetRequested = c.requested;
        state.activeTheme = c.activeTheme;
        ApplyPendingResetIfRequested(pluginIni, dir.path(), state);

        // A missing key would read as "<missing>", so the reset has to write 0 and not merely
        // delete the key.
        EXPECT_EQ(hc::Value(activeIni, L"Kolorix", L"FontBrightness"), c.stepsAfter) << c.activeTheme;
        EXPECT_EQ(hc::Value(activeIni, L"Kolorix", L"BackgroundBrightness"), c.stepsAfter) << c.activeTheme;
        EXPECT_EQ(hc::Value(pluginIni, L"Kolorix", L"ResetTheme"), c.flagAfter) << c.activeTheme;
    }
    TempDir dir;
    CreateDirectoryW((dir / L"themes").c_str(), nullptr);
    // Unlike in the loop, nothing prepares this theme's settings file first.
    ResetTheme(dir.path(), L"Fresh");  // creates the settings file
    EXPECT_EQ(hc::Value(GetActiveIniPath(dir.path(), L"Fresh"), L"Kolorix", L"FontBrightness"), L"0");
    ResetTheme(dir.path(), L"..\\escape");
    EXPECT_FALSE(testhost::FileExists(dir.path() + L"\\themes\\escape.active.ini"));
}
