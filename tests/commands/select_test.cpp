// Theme selection through FsExecuteFileW, end to end on real files: the host's
// configuration, colour files, backups, the plug-in's settings, the main
// window's messages, the restart and the window title.
#include "commands_fixture.h"

using namespace cmdtest;

namespace {

class Select : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        AddTheme(L"Harbor", L"#1E1E2E", L"#CDD6F4");
        AddTheme(L"Dusk", L"#282A36", L"#F8F8F2");
        AddTheme(L"Paper", L"#FAFAFA", L"#202020");
    }
};

}  // namespace

TEST_F(Select, FirstSelectionMovesTheColoursBacksUpWritesAndRestarts) {
    const std::string originalIni = testhost::ReadBytes(env.wincmdIni());
    LoadAndInit();
    MarkLog();

    EXPECT_EQ(Open(L"Harbor"), FS_EXEC_OK);

    // Backup first, byte for byte; the colours now live in color.ini.
    EXPECT_EQ(testhost::ReadBytes(env.wincmdIni() + L".bak-kolorix"), originalIni);
    EXPECT_EQ(Section(env.wincmdIni(), L"Colors"), std::vector<std::wstring>{L"RedirectSection=color.ini"});
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#1E1E2E"));
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"ForeColor"), HostColor(L"#CDD6F4"));
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"InverseCursor"), L"1");  // the host's own keys moved along
    // Generated filters beside the user's own, and saved with the theme.
    const auto colors = Section(ColorIni(), L"Colors");
    EXPECT_TRUE(Contains(colors, L"ColorFilter1=*.mine;"));
    EXPECT_GT(std::count_if(colors.begin(), colors.end(),
                            [](const std::wstring& e) { return e.rfind(L"ColorFilter", 0) == 0; }),
              10);
    EXPECT_FALSE(Section(ActiveIni(L"Harbor"), L"ColorFilters").empty());

    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"$Harbor");

    // The running host does not see a new redirect: restart, title untouched.
    ASSERT_TRUE(env.WaitForRestarts(1));
    EXPECT_EQ(env.Restarts(), std::vector<std::wstring>{L"\"" + testhost::HostEnvironment::RecorderPath() + L"\" /N"});
    EXPECT_EQ(Commands(), std::vector<testhost::HostCommand>{Posted(kCmdExit, 0)});
    EXPECT_EQ(window.Title(), L"Two-Panel Host 1.0 - Demo");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"WindowTitleBase"), L"<missing>");

    const auto log = NewLogLines();
    EXPECT_FALSE(AnyStartsWith(log, L"Alten Stand gesichert fuer: "));
    EXPECT_FALSE(AnyStartsWith(log, L"Titel-Direktupdate"));
    // The filter contrast repair reports through the warnings.
    EXPECT_TRUE(AnyStartsWith(log, L"Farben angewendet. Warnungen: "));
    EXPECT_TRUE(AnyLineHas(log, {L"Warnung - ColorFilter-Kontrast:", L"(Rohwert: "}));
}

TEST_F(Select, ThemeFilesAreReadWithShortColoursAndComments) {
    // Written the way people write theme files by hand: "#rgb" as Windows
    // Terminal reads it, comments holding older values, "//" inside a string.
    std::wstring commented = ThemeJson(L"#1E1E2E", L"#CDD6F4");
    commented.replace(commented.find(L"\"name\": \"t\","), 12,
                      L"// \"background\": \"#FF0000\",\n  /* \"foreground\": \"#00FF00\",\n     older */\n"
                      L"  \"name\": \"from https://example.invalid/a//b\", \"cursorColor\": \"#ABCDEF\",");
    struct Case {
        const wchar_t* name;
        std::wstring text;
        const wchar_t* background;
        const wchar_t* foreground;
        const wchar_t* cursor;
    } cases[] = {
        {L"Short", ThemeJson(L"#123", L"#CDD6F4"), L"#112233", L"#CDD6F4", L"#FFAA00"},
        {L"ShortLower", ThemeJson(L"#1E1E2E", L"#abc"), L"#1E1E2E", L"#AABBCC", L"#FFAA00"},
        {L"Commented", commented, L"#1E1E2E", L"#CDD6F4", L"#ABCDEF"},
    };
    for (const Case& c : cases) testhost::WriteUtf8(ThemeFile(c.name), c.text);
    LoadAndInit();
    for (const Case& c : cases) {
        SCOPED_TRACE(testhost::WideToUtf8(c.name));
        MarkLog();
        ASSERT_EQ(Open(c.name), FS_EXEC_OK);
        EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(c.background));
        EXPECT_EQ(Value(ColorIni(), L"Colors", L"ForeColor"), HostColor(c.foreground));
        EXPECT_EQ(Value(ColorIni(), L"Colors", L"CursorColor"), HostColor(c.cursor));
        // No colour is reported as replaced, and the steps are not blamed.
        const auto log = NewLogLines();
        for (const wchar_t* key : {L"background", L"foreground", L"cursorColor", L"FontBrightness"})
            EXPECT_FALSE(AnyStartsWith(log, std::wstring(L"  Warnung - ") + key)) << testhost::WideToUtf8(key);
    }
}

TEST_F(Select, SecondSelectionSavesTheOldFiltersReloadsAndSetsTheTitleFromItsBase) {
    LoadAndInit();
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    ASSERT_TRUE(env.WaitForRestarts(1));
    window.ClearCommands();

    // The restarted host shows its title text; the user adds a filter of
    // their own in the host meanwhile.
    window.SetTitle(L"Two-Panel Host 1.0 - Demo $Harbor");
    WriteProfileValue(ColorIni(), L"Colors", L"ColorFilter90", L"*.later;");
    WriteProfileValue(ColorIni(), L"Colors", L"ColorFilter90Color", L"4242");
    MarkLog();

    EXPECT_EQ(Open(L"Dusk"), FS_EXEC_OK);

    // The theme left behind kept the state it had, the user's filter included.
    const auto saved = Section(ActiveIni(L"Harbor"), L"ColorFilters");
    EXPECT_TRUE(Contains(saved, L"ColorFilter90=*.later;"));
    EXPECT_TRUE(Contains(saved, L"ColorFilter90Color=4242"));

    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Dusk");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#282A36"));
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"$Dusk");

    // Reload by command, sent (the plug-in waited), lParam 0 then 1; no restart.
    EXPECT_EQ(Commands(), (std::vector<testhost::HostCommand>{Sent(kCmdFileTypeColors, 0), Sent(kCmdFileTypeColors, 1)}));
    EXPECT_EQ(env.Restarts().size(), 1u);
    EXPECT_EQ(window.Title(), L"Two-Panel Host 1.0 - Demo Dusk");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"WindowTitleBase"), L"Two-Panel Host 1.0 - Demo");

    const auto log = NewLogLines();
    EXPECT_TRUE(AnyStartsWith(log, L"Titel-Direktupdate: HWND="));
    EXPECT_TRUE(AnyStartsWith(log, L"DIAGNOSE - Endungs-Ueberschreibung [ExtensionCategories]: "));
    EXPECT_FALSE(AnyStartsWith(log, L"Erste Farbumleitung"));

    // A third selection rebuilds the title from the stored base, whatever the
    // live title says now.
    window.SetTitle(L"Something else entirely");
    window.ClearCommands();
    EXPECT_EQ(Open(L"Paper"), FS_EXEC_OK);
    EXPECT_EQ(window.Title(), L"Two-Panel Host 1.0 - Demo Paper");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"WindowTitleBase"), L"Two-Panel Host 1.0 - Demo");
    EXPECT_EQ(Commands().size(), 2u);
}

TEST_F(Select, ReopeningTheActiveThemeWritesTheSameColoursAndReloadsWithoutSaving) {
    UseRedirectedHost();
    LoadAndInit();
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    const std::wstring savedBefore = Value(ActiveIni(L"Harbor"), L"ColorFilters", L"ColorFilter1");
    const auto colorsBefore = Section(ColorIni(), L"Colors");
    window.ClearCommands();
    MarkLog();

    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    EXPECT_EQ(Section(ColorIni(), L"Colors"), colorsBefore);
    EXPECT_FALSE(AnyStartsWith(NewLogLines(), L"Alten Stand gesichert fuer: "));
    EXPECT_EQ(Commands().size(), 2u);
    EXPECT_EQ(env.Restarts().size(), 0u);
    EXPECT_EQ(Value(ActiveIni(L"Harbor"), L"ColorFilters", L"ColorFilter1"), savedBefore);
}

TEST_F(Select, VerbsAnyCaseOthersLeftToTheHostAndNamesWithoutBackslash) {
    UseRedirectedHost();
    LoadAndInit();
    const testhost::FileTree before = Files();
    for (const wchar_t* verb : {L"quote", L"chmod 644", L"", L"openx", L"propertie"}) {
        EXPECT_EQ(Exec(L"\\Harbor", verb, window.hwnd()), FS_EXEC_YOURSELF) << testhost::WideToUtf8(verb);
    }
    EXPECT_TRUE(testhost::DiffTrees(before, Files()).empty());

    EXPECT_EQ(Exec(L"\\Dusk", L"OPEN", window.hwnd()), FS_EXEC_OK);
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Dusk");
    EXPECT_EQ(Exec(L"Harbor", L"oPeN", window.hwnd()), FS_EXEC_OK);  // no leading backslash: taken as it is
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");

    // The ANSI twin converts and does the same.
    AddTheme(L"Caf\u00e9", L"#101820", L"#E0E0E0");
    char remote[] = "\\Caf\xe9";
    char verb[] = "Open";
    EXPECT_EQ(execA(window.hwnd(), remote, verb), FS_EXEC_OK);
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Caf\u00e9");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#101820"));
    char other[] = "edit";
    EXPECT_EQ(execA(window.hwnd(), remote, other), FS_EXEC_YOURSELF);
}

TEST_F(Select, HandMadeFiltersAreRestoredFromTheThemesSavedSet) {
    UseRedirectedHost();
    SetSetting(L"AutoColorFilters", L"0");
    LoadAndInit();
    // Dusk's saved set from an earlier visit (its settings file exists since the start-up listed it).
    ASSERT_TRUE(testhost::FileExists(ActiveIni(L"Dusk")));
    ReplaceProfileSection(ActiveIni(L"Dusk"), L"ColorFilters", {L"ColorFilter1=*.dusk;", L"ColorFilter1Color=777"});
    MarkLog();

    ASSERT_EQ(Open(L"Dusk"), FS_EXEC_OK);
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"ColorFilter1"), L"*.dusk;");
    const auto log = NewLogLines();
    EXPECT_TRUE(AnyLineHas(log, {L"AutoColorFilters=0"}));
    EXPECT_TRUE(AnyStartsWith(log, L"Vorab-Check: [ColorFilters] in ETWAS vorhanden mit "));
    EXPECT_FALSE(AnyStartsWith(log, L"DIAGNOSE - Endungs-Ueberschreibung"));

    MarkLog();
    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);  // never visited: nothing saved yet, the host's filters stay
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"ColorFilter1"), L"*.dusk;");
    EXPECT_TRUE(AnyLineHas(NewLogLines(), {L"Vorab-Check: [ColorFilters] in NICHTS"}));
}

TEST_F(Select, ThemeNameOutsideTheAnsiCodePageIsFoundAgainAtTheNextStart) {
    const std::wstring greek = L"\u0398\u03ac\u03bb\u03b1\u03c3\u03c3\u03b1";  // Θάλασσα
    AddTheme(greek, L"#0B3D5C", L"#E6F1F7");
    UseRedirectedHost();
    ASSERT_FALSE(testhost::FileExists(PluginIni()));
    LoadAndInit();

    ASSERT_EQ(Open(greek), FS_EXEC_OK);
    EXPECT_EQ(testhost::ReadBytes(PluginIni()).substr(0, 2), std::string("\xFF\xFE"));
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), greek);
    EXPECT_EQ(window.Title(), L"Two-Panel Host 1.0 - Demo " + greek);

    // The colours change behind the plug-in's back; the next start-up (a new
    // load) must find the theme by its name and apply it again.
    WriteProfileValue(ColorIni(), L"Colors", L"BackColor", L"0");
    Load();
    MarkLog();
    ASSERT_EQ(initW(7, testhost::RecordProgressW, nullptr, nullptr), 0);
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#0B3D5C"));
    EXPECT_TRUE(AnyStartsWith(NewLogLines(), L"ActiveTheme: "));
}

TEST_F(Select, ColoursMovedWhileSavingTheOldThemeStillRestartTheHost) {
    // A theme is recorded, but the host's colours are back in wincmd.ini
    // (put back by hand): saving the old theme's filters moves them again.
    SetSetting(L"ActiveTheme", L"Harbor");
    Load();
    ASSERT_EQ(initA(7, nullptr, nullptr, nullptr), 0);  // the start-up moves them once...
    testhost::WriteAnsiIni(env.wincmdIni(), testhost::SampleWincmdIni());  // ...and they are put back
    window.ClearCommands();

    ASSERT_EQ(Open(L"Dusk"), FS_EXEC_OK);
    EXPECT_EQ(Section(env.wincmdIni(), L"Colors"), std::vector<std::wstring>{L"RedirectSection=color.ini"});
    ASSERT_TRUE(env.WaitForRestarts(1));
    EXPECT_EQ(Commands(), std::vector<testhost::HostCommand>{Posted(kCmdExit, 0)});
    EXPECT_EQ(window.Title(), L"Two-Panel Host 1.0 - Demo");
}
