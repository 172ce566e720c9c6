// Finding the host's configuration and colour files, and the one-time move of
// a colour section into a colour file of its own.
#include <gtest/gtest.h>

#include "core/host/host_colors.h"
#include "hostcolors_util.h"

using testhost::ScopedEnv;
using testhost::TempDir;

// COMMANDER_INI names the file itself and wins over COMMANDER_PATH, which names only a folder and
// gets wincmd.ini appended.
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
        // An empty COMMANDER_INI counts as unset. Taken literally, it would hide the usable folder
        // in COMMANDER_PATH.
        ScopedEnv ini(L"COMMANDER_INI", L"");
        ScopedEnv path(L"COMMANDER_PATH", L"C:\\Tools\\FileManager");
        EXPECT_EQ(GetWincmdIniPath(), L"C:\\Tools\\FileManager\\wincmd.ini");
    }
    {
        // Neither variable: the file is unknown, and no bare name may send
        // the writes somewhere else.
        ScopedEnv ini(L"COMMANDER_INI", nullptr);
        ScopedEnv path(L"COMMANDER_PATH", nullptr);
        EXPECT_EQ(GetWincmdIniPath(), L"");
    }
    {
        // Paths beyond the classic 260 characters come through whole.
        const std::wstring deep = L"C:\\" + std::wstring(300, L'd') + L"\\tc";
        // The folder is 306 characters long and the full path 317, so a fixed buffer of 260 would
        // cut it or fail.
        ScopedEnv ini(L"COMMANDER_INI", nullptr);
        ScopedEnv path(L"COMMANDER_PATH", deep.c_str());
        EXPECT_EQ(GetWincmdIniPath(), deep + L"\\wincmd.ini");
        // Overrides the same variable a second time in this scope. Being declared last, ini2 is
        // destroyed first, so the two overrides unwind in the right order.
        ScopedEnv ini2(L"COMMANDER_INI", (deep + L"\\my.ini").c_str());
        EXPECT_EQ(GetWincmdIniPath(), deep + L"\\my.ini");
    }
}

TEST(RedirectTarget, ResolvesLikeTheHost) {
    // Needed by the third case, where the variable inside the redirect is expanded before the path
    // is judged absolute or relative.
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
        // A path from the root of the drive, as Windows reads it.
        {L"\\Tools\\c.ini", L"C:\\Tools\\c.ini"},
        {L"..\\c.ini", L"C:\\Tools\\FileManager\\..\\c.ini"},
    };
    // Relative values are joined to the folder of the configuration file, not to the current
    // directory. The join is purely textual, so the ".." in the last case stays in the result.
    for (const auto& c : cases) EXPECT_EQ(ResolveRedirectTargetPath(ini, c.raw), c.expected) << c.raw;
    // A bare file name yields "." instead of an empty folder. An empty one would turn c.ini into
    // \c.ini, a path from the root of the drive.
    EXPECT_EQ(GetWincmdIniDir(L"wincmd.ini"), L".");
    EXPECT_EQ(GetWincmdIniDir(L"C:/Tools/FileManager/wincmd.ini"), L"C:/Tools/FileManager");
    EXPECT_EQ(ResolveRedirectTargetPath(L"wincmd.ini", L"c.ini"), L".\\c.ini");
    // On a network path the root is server plus share, so the leading backslash lands behind
    // \\srv\share and drops only the tc folder.
    EXPECT_EQ(ResolveRedirectTargetPath(L"\\\\srv\\share\\tc\\wincmd.ini", L"\\c.ini"), L"\\\\srv\\share\\c.ini");
}

// Follows one configuration through three resolutions: the first moves the light section, the
// second finds the redirect that move left, and the third moves the dark section.
TEST(ColorMigration, MovesTheSectionOnceBehindBackups) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni(3));
    const std::string originalBytes = testhost::ReadBytes(ini);
    // The snapshot is keyed by section names in lower case, hence at(L"colors") below although the
    // file is asked for Colors.
    const hc::IniSnapshot before = hc::Snapshot(ini);
    ColorsFileResolution met;
    const std::wstring target = ResolveTcColorsFile(ini, false, &met);

    EXPECT_EQ(target, dir / L"color.ini");
    EXPECT_TRUE(met.moved);
    EXPECT_EQ(GetLastBackupError(), 0u);
    // redirectValue reports what stood in the file on arrival, so it is empty here even though the
    // move has just written a redirect.
    EXPECT_EQ(met.redirectValue, L"");
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), originalBytes);
    // The colours moved whole; the configuration keeps only the redirect.
    EXPECT_EQ(hc::Section(target, L"Colors"), before.at(L"colors"));
    EXPECT_EQ(hc::Section(ini, L"Colors"), std::vector<std::wstring>{L"RedirectSection=color.ini"});
    // With Colors taken out of both snapshots the rest must be equal, which also shows that the
    // dark section was not touched by the light move.
    EXPECT_EQ(hc::Without(hc::Snapshot(ini), {L"Colors"}), hc::Without(before, {L"Colors"}));

    // The second resolution follows the redirect and backs the target up.
    const std::string targetBytes = testhost::ReadBytes(target);
    ColorsFileResolution again;
    EXPECT_EQ(ResolveTcColorsFile(ini, false, &again), target);
    EXPECT_EQ(again.redirectValue, L"color.ini");
    EXPECT_EQ(testhost::ReadBytes(target + L".bak-kolorix"), targetBytes);
    EXPECT_FALSE(again.moved);
    // The configuration has changed since its backup was made, yet the backup still holds the
    // bytes from before the first move.
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), originalBytes);

    // The dark section goes its own way.
    EXPECT_EQ(ResolveTcColorsFile(ini, true), dir / L"color_dark.ini");
    EXPECT_EQ(hc::Section(dir / L"color_dark.ini", L"ColorsDark"), before.at(L"colorsdark"));
    // The dark move changes the configuration again but relies on the existing backup, so one
    // restore brings back both sections.
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), originalBytes);
}

TEST(ColorMigration, RedirectWithCommentAndExistingBackupsAreKept) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Colors]\nRedirectSection=mine.ini ; my own colours\n");
    hc::WriteIni(dir / L"mine.ini", L"[Colors]\nBackColor=1\n");
    testhost::WriteBytes(dir / L"mine.ini.bak-kolorix", "older");
    ColorsFileResolution met;
    EXPECT_EQ(ResolveTcColorsFile(ini, false, &met), dir / L"mine.ini");
    // The remark after the semicolon is not part of the value. Left in, it would end up in the
    // file name.
    EXPECT_EQ(met.redirectValue, L"mine.ini");
    EXPECT_FALSE(met.moved);
    EXPECT_EQ(testhost::ReadBytes(dir / L"mine.ini.bak-kolorix"), "older");
    // Following a redirect writes nothing to the configuration, so no backup of it is made.
    EXPECT_FALSE(testhost::FileExists(ini + L".bak-kolorix"));

    // An existing configuration backup is not replaced by a later migration.
    hc::WriteIni(ini, hc::SampleWincmdIni());
    testhost::WriteBytes(ini + L".bak-kolorix", "first");
    // This time the dark section has to move. The backup already there satisfies the rule that one
    // must exist before the change.
    ResolveTcColorsFile(ini, true);
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), "first");
}

TEST(ColorMigration, OverrideIsTakenAsItIsBehindItsBackup) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni());
    hc::WriteIni(dir / L"mine.ini", L"[Colors]\nBackColor=12345\n");
    const std::string mine = testhost::ReadBytes(dir / L"mine.ini");
    const hc::IniSnapshot before = hc::Snapshot(ini);
    EXPECT_EQ(ResolveLightColorsFile(ini, dir / L"mine.ini"), dir / L"mine.ini");
    EXPECT_EQ(testhost::ReadBytes(dir / L"mine.ini.bak-kolorix"), mine);
    // An override bypasses the migration: the sample's own colours stay in the configuration, no
    // redirect is written, and so no backup of it is needed.
    EXPECT_EQ(hc::Snapshot(ini), before);
    EXPECT_FALSE(testhost::FileExists(ini + L".bak-kolorix"));
    // One that does not exist yet gets an empty backup: the reset takes
    // the colours written into it away again.
    EXPECT_EQ(ResolveLightColorsFile(ini, dir / L"new.ini"), dir / L"new.ini");
    EXPECT_EQ(testhost::ReadBytes(dir / L"new.ini.bak-kolorix"), "");
    // One whose backup cannot be made is not used at all.
    CreateDirectoryW((dir / L"held.ini.bak-kolorix").c_str(), nullptr);
    hc::WriteIni(dir / L"held.ini", L"[Colors]\nBackColor=1\n");
    // An empty path is the signal not to write. The folder created under the backup's name keeps a
    // file from being made there.
    EXPECT_EQ(ResolveLightColorsFile(ini, dir / L"held.ini"), L"");
    // An empty override means none was given, and the ordinary resolution of the light section
    // takes over.
    EXPECT_EQ(ResolveLightColorsFile(ini, L""), dir / L"color.ini");
}

TEST(ColorMigration, MissingSectionStillLeavesARedirect) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Configuration]\nDarkMode=0\n");
    EXPECT_EQ(ResolveTcColorsFile(ini, true), dir / L"color_dark.ini");
    // There were no entries to carry over, so the colour file has none, but the redirect is set
    // all the same and later writes have a fixed place to go.
    EXPECT_TRUE(hc::Section(dir / L"color_dark.ini", L"ColorsDark").empty());
    EXPECT_EQ(hc::Value(ini, L"ColorsDark", L"RedirectSection"), L"color_dark.ini");
    EXPECT_EQ(hc::Value(ini, L"Configuration", L"DarkMode"), L"0");
}

TEST(ColorMigration, MissingConfigurationFileGetsAnEmptyBackup) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    // A stale error is planted so that the zero below proves a successful call clears it, not
    // merely that nothing had failed before.
    g_lastBackupError = 12345;
    EXPECT_EQ(ResolveTcColorsFile(ini, false), dir / L"color.ini");
    EXPECT_EQ(GetLastBackupError(), 0u);
    // The empty backup stands for a configuration that did not exist before.
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), "");
}

TEST(ColorMigration, NoBackupNoMove) {
    // A folder in the backup's place (or a host folder that takes no new
    // file): the colours stay where they are, nothing is written.
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni());
    const std::string bytes = testhost::ReadBytes(ini);
    // A folder with this name makes it impossible to create the backup file, whatever rights the
    // test runs with.
    CreateDirectoryW((ini + L".bak-kolorix").c_str(), nullptr);
    ColorsFileResolution met;
    EXPECT_EQ(ResolveTcColorsFile(ini, false, &met), L"");
    EXPECT_NE(GetLastBackupError(), 0u);
    EXPECT_FALSE(met.moved);
    // Neither file has changed, which shows that the backup comes before the first write of the
    // move and that its failure stops everything after it.
    EXPECT_EQ(testhost::ReadBytes(ini), bytes);
    EXPECT_FALSE(testhost::FileExists(dir / L"color.ini"));
}

TEST(ColorMigration, SectionsBeyond64KCharactersMoveWhole) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, hc::SampleWincmdIni(2500));
    const hc::IniSnapshot before = hc::Snapshot(ini);
    size_t chars = 0;
    // The extra one counts the separator that follows each entry when a section is read as a
    // single block.
    for (const auto& e : before.at(L"colors")) chars += e.size() + 1;
    // Guards the test itself: if the sample shrank below the 65536 mark, the comparison would
    // still pass but prove nothing.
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
        // Holds the name the move wants to write to, so the failure comes at the colour file and
        // not at the backup of the configuration.
        hc::FileLock lock(dir / L"color.ini");
        ASSERT_TRUE(lock.ok());
        // No colour file to write: the host still finds its colours where
        // they were, and nothing is to be written.
        EXPECT_EQ(ResolveTcColorsFile(ini, false), L"");
        // Checked while the lock is still held: the section is complete and no redirect points to
        // a file that never received the colours.
        EXPECT_EQ(hc::Snapshot(ini), before);
    }
    // Once the file is free the move happens.
    EXPECT_EQ(ResolveTcColorsFile(ini, false), dir / L"color.ini");
    // The failed attempt left nothing that hinders a retry, and the section arrives whole.
    EXPECT_EQ(hc::Section(dir / L"color.ini", L"Colors"), before.at(L"colors"));
}

TEST(ColorMigration, LockedRedirectTargetIsNotUsedWithoutItsBackup) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Colors]\nRedirectSection=color.ini\n");
    hc::WriteIni(dir / L"color.ini", L"[Colors]\nBackColor=1\n");
    hc::FileLock lock(dir / L"color.ini");
    ASSERT_TRUE(lock.ok());
    // Cleared first, so the nonzero value below must come from this call.
    g_lastBackupError = 0;
    EXPECT_EQ(ResolveTcColorsFile(ini, false), L"");
    EXPECT_NE(GetLastBackupError(), 0u);
    // Not even an empty backup may remain. It would look like the mark of a file that did not
    // exist, and a reset would then take the user's own colours away.
    EXPECT_FALSE(testhost::FileExists(dir / L"color.ini.bak-kolorix"));
}

TEST(ColorMigration, RedirectToAMissingFileGetsAnEmptyBackup) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Colors]\nRedirectSection=gone.ini\n");
    EXPECT_EQ(ResolveTcColorsFile(ini, false), dir / L"gone.ini");
    // Resolving only names the target and prepares its backup. The file itself is left for the
    // later write to create.
    EXPECT_FALSE(testhost::FileExists(dir / L"gone.ini"));
    EXPECT_EQ(testhost::ReadBytes(dir / L"gone.ini.bak-kolorix"), "");
}

TEST(ColorMigration, UnicodeConfigurationGivesAUnicodeColourFile) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    // Greek letters and a check mark do not fit together into one legacy ANSI code page, so a
    // colour file created as ANSI would lose part of the filter.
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
    // Source and target are the same file here. A move would replace the section with a redirect
    // to itself and lose the colours, so the path is returned and the section stays.
    EXPECT_EQ(ResolveTcColorsFile(ini, false), ini);
    EXPECT_EQ(hc::Snapshot(ini), before);
}
