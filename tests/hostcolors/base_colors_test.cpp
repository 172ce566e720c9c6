// The six base colours, the title text and the reset's safety net.
#include <gtest/gtest.h>

#include "core/filters/base_colors.h"
#include "hostcolors_util.h"

using testhost::TempDir;

namespace {
// Four distinct colours with unequal bytes, so a swapped channel or field shows up in the numbers
// the tests expect. RGB puts red in the lowest byte: the background 1E, 1E, 2E becomes 0x2E1E1E,
// which the file holds as 3022366.
TermColors SampleColors() {
    TermColors c;
    c.background = RGB(0x1E, 0x1E, 0x2E);
    c.foreground = RGB(0xCD, 0xD6, 0xF4);
    c.selectionBackground = RGB(0x58, 0x5B, 0x70);
    c.cursorColor = RGB(0xF5, 0xE0, 0xDC);
    return c;
}
}  // namespace

TEST(BaseColors, WritesTheSixKeysAndNothingElse) {
    TempDir dir;
    const std::wstring file = dir / L"color.ini";
    hc::WriteIni(file, L"[Colors]\nInverseCursor=1\nBackColor=5\nColorFilter1=*.x;\nColorFilter1Color=7\n"
                       L"[Other]\na=b\n");
    EXPECT_TRUE(WriteThemeColorsToTcColorsFile(SampleColors(), file, false));
    // The order matters as well as the values. BackColor is overwritten where it already stood,
    // the five missing keys are appended after the existing entries, and InverseCursor and the
    // filter pair stay untouched. The background is used three times, for BackColor, CursorText
    // and BackColor2.
    const std::vector<std::wstring> expected = {
        L"InverseCursor=1",     L"BackColor=3022366",      L"ColorFilter1=*.x;", L"ColorFilter1Color=7",
        L"ForeColor=16045773",  L"MarkColor=7363416",      L"CursorColor=14475509",
        L"CursorText=3022366",  L"BackColor2=3022366"};
    EXPECT_EQ(hc::Section(file, L"Colors"), expected);
    // A second run must replace the values it finds instead of appending the keys again.
    WriteThemeColorsToTcColorsFile(SampleColors(), file, false);
    EXPECT_EQ(hc::Section(file, L"Colors"), expected);
    EXPECT_EQ(hc::Section(file, L"Other"), std::vector<std::wstring>{L"a=b"});
}

TEST(BaseColors, DarkSectionIsCreatedWhenMissing) {
    TempDir dir;
    const std::wstring file = dir / L"color_dark.ini";
    // The last argument picks the section: true writes to ColorsDark and must leave no Colors
    // section behind.
    EXPECT_TRUE(WriteThemeColorsToTcColorsFile(SampleColors(), file, true));
    EXPECT_EQ(hc::Section(file, L"ColorsDark").size(), 6u);
    EXPECT_EQ(hc::Value(file, L"ColorsDark", L"BackColor2"), L"3022366");
    EXPECT_TRUE(hc::Section(file, L"Colors").empty());
}

TEST(BaseColors, LockedFileIsReportedAndLeftAlone) {
    TempDir dir;
    const std::wstring file = dir / L"color.ini";
    hc::WriteIni(file, L"[Colors]\nBackColor=5\n");
    const std::string bytes = testhost::ReadBytes(file);
    {
        hc::FileLock lock(file);
        ASSERT_TRUE(lock.ok());
        EXPECT_FALSE(WriteThemeColorsToTcColorsFile(SampleColors(), file, false));
    }
    // Read only after the block has ended and released the lock, so the comparison itself is not
    // blocked by it.
    EXPECT_EQ(testhost::ReadBytes(file), bytes);
    // The same call now succeeds, which pins the earlier failure on the lock and not on the file
    // or the colours.
    EXPECT_TRUE(WriteThemeColorsToTcColorsFile(SampleColors(), file, false));
}

TEST(TitleText, IsDollarAndTheName) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Configuration]\nDarkMode=1\n");
    SetTcTitleBarTheme(ini, L"Catppuccin Mocha");
    EXPECT_EQ(hc::Value(ini, L"Configuration", L"TitleExtraText"), L"$Catppuccin Mocha");
    EXPECT_EQ(hc::Value(ini, L"Configuration", L"DarkMode"), L"1");
}

// A backup is demanded only once the Colors section has a RedirectSection key. Without one, a
// missing backup is no problem.
TEST(SafetyNet, AsksForTheBackupOnlyWhenRedirected) {
    struct Case {
        const wchar_t* colors;
        bool backup;
        bool intact;
    } cases[] = {
        {L"BackColor=1", false, true},
        {L"RedirectSection=color.ini", false, false},
        {L"RedirectSection=color.ini", true, true},
        {L"RedirectSection=; only a remark", false, false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::wstring ini = dir / L"wincmd.ini";
        hc::WriteIni(ini, L"[Colors]\n" + std::wstring(c.colors) + L"\n");
        // A single byte is enough here: the check accepts the backup although its content has
        // nothing to do with the configuration.
        if (c.backup) testhost::WriteBytes(ini + L".bak-kolorix", "x");
        EXPECT_EQ(CheckBackupSafetyNetIntact(ini), c.intact) << c.colors << " backup " << c.backup;
    }
    TempDir dir;
    // With no configuration file there is no redirect either, so the net counts as intact.
    EXPECT_TRUE(CheckBackupSafetyNetIntact(dir / L"missing.ini"));
}

TEST(TitleText, TheConfigurationFileIsKeptBeforeItsFirstChange) {
    TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    hc::WriteIni(ini, L"[Configuration]\nTitleExtraText=$Work PC\n[Colors]\nRedirectSection=mine.ini\n");
    const std::string before = testhost::ReadBytes(ini);
    // Two changes in a row: the first makes the backup, and the second must not replace it with a
    // copy that already says Fog. The redirect already present in the file does not stop the
    // backup from being made.
    SetTcTitleBarTheme(ini, L"Fog");
    SetTcTitleBarTheme(ini, L"Ember");
    EXPECT_EQ(testhost::ReadBytes(ini + L".bak-kolorix"), before);
    EXPECT_EQ(hc::Value(ini, L"Configuration", L"TitleExtraText"), L"$Ember");
}
