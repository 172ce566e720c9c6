// The great reset and the theme reset.
#include <gtest/gtest.h>

#include "core/color_reset.h"
#include "core/host_colors.h"
#include "core/plugin_paths.h"
#include "core/theme_pool.h"
#include "hostcolors_util.h"

using testhost::TempDir;

TEST(GreatReset, PreservesOnlyTheUsersOwnFilters) {
    const std::vector<std::wstring> section = {
        L"BackColor=0",
        L"ColorFilter12=*.late;",
        L"ColorFilter12Color=300",
        L"ColorFilter3=*.foo;",
        L"ColorFilter3Color=255",
        L"ColorFilter3=*.foo2;",  // the later one counts
        L"ColorFilter7=*.bak;*.tmp;Test*.;*.vspscc;*.vssscc;*.dmp;*.map;*.sym;tmp;*.bash;",
        L"ColorFilter7Color=1",
        L"ColorFilter9Color=65280",  // no masks: dropped
        L"ColorFilter4=*.nocolour;",
        L"colorfilter5=*.notakey;",
        L"ColorFilter05x=*.notakey;",
    };
    const std::vector<std::wstring> expected = {
        L"ColorFilter3=*.foo2;", L"ColorFilter3Color=255", L"ColorFilter4=*.nocolour;",
        L"ColorFilter12=*.late;", L"ColorFilter12Color=300"};
    EXPECT_EQ(CollectPreservedForeignFilters(section), expected);
    // Preserved entries follow the backup's, except those the backup holds
    // already (key in any letter case, blanks around "=" aside).
    EXPECT_EQ(BuildRestoredColorsSection({L"BackColor=1", L"ColorFilter3=*.old;", L"colorfilter3color = 255"},
                                         {L"ColorFilter3=*.foo2;", L"ColorFilter3Color=255", L"ColorFilter3Color=256"}),
              (std::vector<std::wstring>{L"BackColor=1", L"ColorFilter3=*.old;", L"colorfilter3color = 255",
                                         L"ColorFilter3=*.foo2;", L"ColorFilter3Color=256"}));
}

TEST(GreatReset, BeforeAnyThemeRestoresWhatWasThere) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    const std::wstring pluginIni = dir / L"Hueport.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni(3));
    const std::string originalBytes = testhost::ReadBytes(ini);
    const hc::IniSnapshot before = hc::Snapshot(ini);

    EXPECT_TRUE(PerformGreatReset(ini, pluginIni));

    // The first step moved "Colors" (backup first), the restore brought it
    // back; the user's filters, unchanged, are not written a second time.
    const hc::IniSnapshot after = hc::Snapshot(ini);
    EXPECT_EQ(after.at(L"colors"), before.at(L"colors"));
    EXPECT_EQ(hc::Without(after, {L"Colors"}), hc::Without(before, {L"Colors"}));
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), originalBytes);
    EXPECT_EQ(hc::Value(pluginIni, L"Kolorix", L"ActiveTheme"), L"");
}

TEST(GreatReset, WithoutBackupOnlyTitleAndThemeAreCleared) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    const std::wstring pluginIni = dir / L"Hueport.ini";
    hc::WriteIni(ini, L"[Configuration]\nTitleExtraText=$Old\nDarkMode=0\n[Colors]\nRedirectSection=color.ini\n"
                      L"[ColorsDark]\nRedirectSection=color_dark.ini\n");
    hc::WriteIni(dir / L"color.ini", L"[Colors]\nBackColor=1\nColorFilter1=*.mine;\nColorFilter1Color=5\n");
    hc::WriteIni(dir / L"color.ini.bak-kolorix", L"[Colors]\nBackColor=2\n");
    hc::WriteIni(pluginIni, L"[Kolorix]\nActiveTheme=Old\nWindowTitleBase=Two-Panel Host 1.0\nDebugLogging=0\n");

    EXPECT_FALSE(PerformGreatReset(ini, pluginIni));

    EXPECT_EQ(hc::Section(ini, L"Colors"), std::vector<std::wstring>{L"RedirectSection=color.ini"});
    EXPECT_EQ(hc::Section(ini, L"Configuration"), std::vector<std::wstring>{L"DarkMode=0"});
    // The redirected file came back from its own backup, which stays, and
    // still holds the filter the user made since.
    EXPECT_EQ(hc::Section(dir / L"color.ini", L"Colors"),
              (std::vector<std::wstring>{L"BackColor=2", L"ColorFilter1=*.mine;", L"ColorFilter1Color=5"}));
    EXPECT_TRUE(testhost::FileExists(dir / L"color.ini.bak-kolorix"));
    EXPECT_EQ(hc::Section(pluginIni, L"Kolorix"),
              (std::vector<std::wstring>{L"ActiveTheme=", L"DebugLogging=0"}));
}

TEST(GreatReset, BackupWithoutDarkSectionLeavesNone) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Colors]\nRedirectSection=color.ini\n[ColorsDark]\nRedirectSection=color_dark.ini\n");
    hc::WriteIni(ini + L".bak-kolorix", L"[Colors]\nBackColor=7\n");
    hc::WriteIni(dir / L"color.ini", L"[Colors]\nBackColor=1\n");
    EXPECT_TRUE(PerformGreatReset(ini, dir / L"Hueport.ini"));
    EXPECT_EQ(hc::Section(ini, L"Colors"), std::vector<std::wstring>{L"BackColor=7"});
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
    WriteProfileValue(ini, L"Configuration", L"AddedLater", L"keep me");
    hc::FileLock lockLight(dir / L"color.ini");
    hc::FileLock lockDark(dir / L"color_dark.ini");
    ASSERT_TRUE(lockLight.ok() && lockDark.ok());
    EXPECT_TRUE(PerformGreatReset(ini, dir / L"Hueport.ini"));
    EXPECT_EQ(hc::Value(ini, L"Configuration", L"AddedLater"), L"keep me");
}

TEST(ThemeReset, ClearsTheStepsOnlyWhenAsked) {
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
        WriteProfileValue(activeIni, L"Kolorix", L"FontBrightness", L"2");
        WriteProfileValue(activeIni, L"Kolorix", L"BackgroundBrightness", L"2");

        KolorixStartupState state;
        state.resetRequested = c.requested;
        state.activeTheme = c.activeTheme;
        ApplyPendingResetIfRequested(pluginIni, dir.path(), state);

        EXPECT_EQ(hc::Value(activeIni, L"Kolorix", L"FontBrightness"), c.stepsAfter) << c.activeTheme;
        EXPECT_EQ(hc::Value(activeIni, L"Kolorix", L"BackgroundBrightness"), c.stepsAfter) << c.activeTheme;
        EXPECT_EQ(hc::Value(pluginIni, L"Kolorix", L"ResetTheme"), c.flagAfter) << c.activeTheme;
    }
    TempDir dir;
    CreateDirectoryW((dir / L"themes").c_str(), nullptr);
    ResetTheme(dir.path(), L"Fresh");  // creates the settings file
    EXPECT_EQ(hc::Value(GetActiveIniPath(dir.path(), L"Fresh"), L"Kolorix", L"FontBrightness"), L"0");
    ResetTheme(dir.path(), L"..\\escape");
    EXPECT_FALSE(testhost::FileExists(dir.path() + L"\\themes\\escape.active.ini"));
}
