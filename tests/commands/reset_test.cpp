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
    const auto log = NewLogLines();
    EXPECT_TRUE(Contains(log, L"=== FsExecuteFileW (Reset) ==="));
    EXPECT_TRUE(Contains(log, L"Great Reset durchgefuehrt - Farben aus Sicherung wiederhergestellt."));
    EXPECT_TRUE(Contains(log, L"Reset: erzwungener kompletter TC-Neustart (unabhaengig von ColorFilterReloadMethod - "
                              L"Redirect-Entfernung ist keine reine Wertaenderung)."));
    EXPECT_TRUE(Contains(log, L"Neustart: neue TC-Instanz gestartet, fordere alte Instanz zum Beenden auf."));
    EXPECT_FALSE(AnyStartsWith(log, L"=== FsExecuteFileW (Themeauswahl)"));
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
    EXPECT_TRUE(Contains(NewLogLines(), L"WARNUNG: Great Reset durchgefuehrt, ABER keine wincmd.ini.bak-kolorix "
                                        L"gefunden - Farben blieben unveraendert! Nur Titel und ActiveTheme= wurden "
                                        L"zurueckgesetzt."));
    ASSERT_TRUE(env.WaitForRestarts(1));
    EXPECT_EQ(Commands(), std::vector<testhost::HostCommand>{Posted(kCmdExit, 0)});
}
