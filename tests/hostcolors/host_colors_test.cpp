// Finding the host's configuration and colour files, and the one-time move of
// a colour section into a colour file of its own.
#include <gtest/gtest.h>

#include "core/host_colors.h"
#include "hostcolors_util.h"

using testhost::ScopedEnv;
using testhost::TempDir;

TEST(WincmdIniPath, FollowsTheHostsEnvironment) {
    {
        ScopedEnv ini(L"COMMANDER_INI", L"C:\\Tools\\FileManager\\my.ini");
        ScopedEnv path(L"COMMANDER_PATH", L"C:\\elsewhere");
        EXPECT_EQ(GetWincmdIniPath(), L"C:\\Tools\\FileManager\\my.ini");
    }
    {
        ScopedEnv ini(L"COMMANDER_INI", nullptr);
        ScopedEnv path(L"COMMANDER_PATH", L"C:\\Tools\\FileManager");
        EXPECT_EQ(GetWincmdIniPath(), L"C:\\Tools\\FileManager\\wincmd.ini");
    }
    {
        ScopedEnv ini(L"COMMANDER_INI", L"");
        ScopedEnv path(L"COMMANDER_PATH", L"C:\\Tools\\FileManager");
        EXPECT_EQ(GetWincmdIniPath(), L"C:\\Tools\\FileManager\\wincmd.ini");
    }
    {
        ScopedEnv ini(L"COMMANDER_INI", nullptr);
        ScopedEnv path(L"COMMANDER_PATH", nullptr);
        // The second rule's result is taken as it is, unexpanded text and all.
        EXPECT_EQ(GetWincmdIniPath(), L"%COMMANDER_PATH%\\wincmd.ini");
    }
}

TEST(RedirectTarget, ResolvesLikeTheHost) {
    ScopedEnv var(L"HUE_COLORS_DIR", L"E:\\colours");
    const std::wstring ini = L"C:\\Tools\\FileManager\\wincmd.ini";
    struct Case {
        const wchar_t* raw;
        const wchar_t* expected;
    } cases[] = {
        {L"color.ini", L"C:\\Tools\\FileManager\\color.ini"},
        {L"sub\\c.ini", L"C:\\Tools\\FileManager\\sub\\c.ini"},
        {L"%HUE_COLORS_DIR%\\c.ini", L"E:\\colours\\c.ini"},
        {L"D:\\x\\c.ini", L"D:\\x\\c.ini"},
        {L"\\\\server\\share\\c.ini", L"\\\\server\\share\\c.ini"},
        {L"\\c.ini", L"C:\\Tools\\FileManager\\\\c.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(ResolveRedirectTargetPath(ini, c.raw), c.expected) << c.raw;
    EXPECT_EQ(GetWincmdIniDir(L"wincmd.ini"), L".");
    EXPECT_EQ(GetWincmdIniDir(L"C:/Tools/FileManager/wincmd.ini"), L"C:/Tools/FileManager");
    EXPECT_EQ(ResolveRedirectTargetPath(L"wincmd.ini", L"c.ini"), L".\\c.ini");
}

TEST(ColorMigration, MovesTheSectionOnceBehindBackups) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni(3));
    const std::string originalBytes = testhost::ReadBytes(ini);
    const hc::IniSnapshot before = hc::Snapshot(ini);
    g_freshColorMigrationJustHappened = false;

    const std::wstring target = ResolveTcColorsFile(ini, false);

    EXPECT_EQ(target, dir / L"color.ini");
    EXPECT_TRUE(WasFreshColorMigrationJustPerformed());
    EXPECT_EQ(GetLastBackupError(), 0u);
    EXPECT_EQ(GetLastResolvedRedirectValue(), L"");
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), originalBytes);
    // The colours moved whole; the configuration keeps only the redirect.
    EXPECT_EQ(hc::Section(target, L"Colors"), before.at(L"colors"));
    EXPECT_EQ(hc::Section(ini, L"Colors"), std::vector<std::wstring>{L"RedirectSection=color.ini"});
    EXPECT_EQ(hc::Without(hc::Snapshot(ini), {L"Colors"}), hc::Without(before, {L"Colors"}));

    // The second resolution follows the redirect and backs the target up.
    const std::string targetBytes = testhost::ReadBytes(target);
    EXPECT_EQ(ResolveTcColorsFile(ini, false), target);
    EXPECT_EQ(GetLastResolvedRedirectValue(), L"color.ini");
    EXPECT_EQ(testhost::ReadBytes(target + L".bak-kolorix"), targetBytes);
    EXPECT_TRUE(WasFreshColorMigrationJustPerformed());  // callers clear it
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), originalBytes);

    // The dark section goes its own way.
    EXPECT_EQ(ResolveTcColorsFile(ini, true), dir / L"color_dark.ini");
    EXPECT_EQ(hc::Section(dir / L"color_dark.ini", L"ColorsDark"), before.at(L"colorsdark"));
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), originalBytes);
}

TEST(ColorMigration, RedirectWithCommentAndExistingBackupsAreKept) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Colors]\nRedirectSection=mine.ini ; my own colours\n");
    hc::WriteIni(dir / L"mine.ini", L"[Colors]\nBackColor=1\n");
    testhost::WriteBytes(dir / L"mine.ini.bak-kolorix", "older");
    g_freshColorMigrationJustHappened = false;

    EXPECT_EQ(ResolveTcColorsFile(ini, false), dir / L"mine.ini");
    EXPECT_EQ(GetLastResolvedRedirectValue(), L"mine.ini");
    EXPECT_FALSE(WasFreshColorMigrationJustPerformed());
    EXPECT_EQ(testhost::ReadBytes(dir / L"mine.ini.bak-kolorix"), "older");
    EXPECT_FALSE(testhost::FileExists(ini + L".bak-kolorix"));

    // An existing configuration backup is not replaced by a later migration.
    hc::WriteIni(ini, hc::SampleWincmdIni());
    testhost::WriteBytes(ini + L".bak-kolorix", "first");
    ResolveTcColorsFile(ini, true);
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), "first");
}

TEST(ColorMigration, OverrideIsTakenAsItIs) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni());
    const hc::IniSnapshot before = hc::Snapshot(ini);
    EXPECT_EQ(ResolveLightColorsFile(ini, L"%X%\\c.ini"), L"%X%\\c.ini");
    EXPECT_EQ(hc::Snapshot(ini), before);
    EXPECT_FALSE(testhost::FileExists(ini + L".bak-kolorix"));
    EXPECT_EQ(ResolveLightColorsFile(ini, L""), dir / L"color.ini");
}

TEST(ColorMigration, MissingSectionStillLeavesARedirect) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Configuration]\nDarkMode=0\n");
    EXPECT_EQ(ResolveTcColorsFile(ini, true), dir / L"color_dark.ini");
    EXPECT_TRUE(hc::Section(dir / L"color_dark.ini", L"ColorsDark").empty());
    EXPECT_EQ(hc::Value(ini, L"ColorsDark", L"RedirectSection"), L"color_dark.ini");
    EXPECT_EQ(hc::Value(ini, L"Configuration", L"DarkMode"), L"0");
}

TEST(ColorMigration, MissingConfigurationFileRecordsTheFailedBackup) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    g_lastBackupError = 0;
    EXPECT_EQ(ResolveTcColorsFile(ini, false), dir / L"color.ini");
    EXPECT_EQ(GetLastBackupError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(testhost::FileExists(ini + L".bak-kolorix"));
}

TEST(ColorMigration, SectionsBeyond64KCharactersMoveWhole) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni(2500));
    const hc::IniSnapshot before = hc::Snapshot(ini);
    size_t chars = 0;
    for (const auto& e : before.at(L"colors")) chars += e.size() + 1;
    ASSERT_GT(chars, 70000u);

    const std::wstring target = ResolveTcColorsFile(ini, false);
    EXPECT_EQ(hc::Section(target, L"Colors"), before.at(L"colors"));
}

TEST(ColorMigration, LockedColourFileLeavesTheColoursInPlace) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni());
    const hc::IniSnapshot before = hc::Snapshot(ini);
    {
        hc::FileLock lock(dir / L"color.ini");
        ASSERT_TRUE(lock.ok());
        // The host still finds its colours where they were.
        EXPECT_EQ(ResolveTcColorsFile(ini, false), ini);
        EXPECT_EQ(hc::Snapshot(ini), before);
    }
    // Once the file is free the move happens.
    EXPECT_EQ(ResolveTcColorsFile(ini, false), dir / L"color.ini");
    EXPECT_EQ(hc::Section(dir / L"color.ini", L"Colors"), before.at(L"colors"));
}

TEST(ColorMigration, LockedRedirectTargetRecordsTheFailedBackup) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Colors]\nRedirectSection=color.ini\n");
    hc::WriteIni(dir / L"color.ini", L"[Colors]\nBackColor=1\n");
    hc::FileLock lock(dir / L"color.ini");
    ASSERT_TRUE(lock.ok());
    g_lastBackupError = 0;
    EXPECT_EQ(ResolveTcColorsFile(ini, false), dir / L"color.ini");
    EXPECT_NE(GetLastBackupError(), 0u);
    EXPECT_FALSE(testhost::FileExists(dir / L"color.ini.bak-kolorix"));
}

TEST(ColorMigration, RedirectToAMissingFileIsFollowedWithoutBackup) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Colors]\nRedirectSection=gone.ini\n");
    g_lastBackupError = 12345;
    EXPECT_EQ(ResolveTcColorsFile(ini, false), dir / L"gone.ini");
    EXPECT_EQ(GetLastBackupError(), 12345u);
    EXPECT_FALSE(testhost::FileExists(dir / L"gone.ini"));
    EXPECT_FALSE(testhost::FileExists(dir / L"gone.ini.bak-kolorix"));
}

TEST(ColorMigration, UnicodeConfigurationGivesAUnicodeColourFile) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIniUtf16(ini, L"[Colors]\nBackColor=0\nColorFilter1=*.\u03C9\u03BC;\u2713*.\nColorFilter1Color=255\n");
    const std::wstring target = ResolveTcColorsFile(ini, false);
    ASSERT_EQ(target, dir / L"color.ini");
    EXPECT_EQ(hc::Value(target, L"Colors", L"ColorFilter1"), L"*.\u03C9\u03BC;\u2713*.");
}

TEST(ColorMigration, ConfigurationNamedLikeTheColourFileIsNotEmptied) {
    TempDir dir;
    const std::wstring ini = dir / L"color.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni());
    const hc::IniSnapshot before = hc::Snapshot(ini);
    EXPECT_EQ(ResolveTcColorsFile(ini, false), ini);
    EXPECT_EQ(hc::Snapshot(ini), before);
}
