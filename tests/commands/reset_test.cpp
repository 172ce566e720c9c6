// Opening "! Reset": the host's colours back from the backups, title and
// active theme forgotten, and always a restart.
#include "commands_fixture.h"

using namespace cmdtest;

namespace {
class Reset : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        AddTheme(L"Harbor");
    }
};
}  // namespace

TEST_F(Reset, RestoresTheColoursForgetsTheThemeAndRestartsWhateverTheReloadSettings) {
    LoadAndInit();
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);  // moves the colours, restarts
    ASSERT_TRUE(env.WaitForRestarts(1));
    window.SetTitle(L"Two-Panel Host 1.0 - Demo $Harbor");
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);  // reloads, stores the title base
    ASSERT_NE(Value(PluginIni(), L"Kolorix", L"WindowTitleBase"), L"<missing>");
    SetSetting(L"AutoBounceDarkmode", L"0");
    SetSetting(L"ColorFilterReloadMethod", L"1");
    window.ClearCommands();
    MarkLog();

    EXPECT_EQ(Exec(L"\\! Reset", L"open", window.hwnd()), FS_EXEC_OK);

    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"RedirectSection"), L"<missing>");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"BackColor"), L"16777215");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"ColorFilter1"), L"*.mine;");
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"<missing>");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"WindowTitleBase"), L"<missing>");

    ASSERT_TRUE(env.WaitForRestarts(2));
    EXPECT_EQ(Commands(), std::vector<testhost::HostCommand>{Posted(kCmdExit, 0)});
    EXPECT_FALSE(AnyStartsWith(NewLogLines(), L"=== FsExecuteFileW (Themeauswahl)"));
}

TEST_F(Reset, WithoutBackupOnlyTheThemesTitleAndTheThemeAreReset) {
    UseRedirectedHost();
    DeleteFileW((env.wincmdIni() + L".bak-kolorix").c_str());
    WriteProfileValue(env.wincmdIni(), L"Configuration", L"TitleExtraText", L"$Harbor");
    // A theme is active (no start-up: it would take the backups first), so
    // there is something to clear.
    testhost::WriteAnsiIni(PluginIni(), L"[Kolorix]\nActiveTheme=Harbor\n");
    Load();
    MarkLog();

    EXPECT_EQ(Exec(L"! Reset", L"Open", window.hwnd()), FS_EXEC_OK);

    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"RedirectSection"), L"color.ini");
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"<missing>");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"");
    // The colours stayed: the log warns, naming the missing backup.
    EXPECT_TRUE(AnyLineHas(NewLogLines(), {L"WARNUNG:", L"wincmd.ini.bak-kolorix"}));
    ASSERT_TRUE(env.WaitForRestarts(1));
    EXPECT_EQ(Commands(), std::vector<testhost::HostCommand>{Posted(kCmdExit, 0)});
}
