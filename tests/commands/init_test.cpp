// Start-up through FsInitW: the core start-up once per load, its requests
// (GreatReset, ResetTheme) and the diagnostics in the log.
#include <regex>
#include "commands_fixture.h"

using namespace cmdtest;

namespace {

class Init : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        AddTheme(L"Harbor", L"#1E1E2E", L"#CDD6F4");
        AddTheme(L"Dusk", L"#282A36", L"#F8F8F2");
    }
};

// Holds a file open without sharing, as another process that locks it.
class FileLock {
public:
    explicit FileLock(const std::wstring& path)
        : h_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~FileLock() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
private:
    HANDLE h_;
};

// The count in "InitializeKolorix abgeschlossen. Warnungen: N" and the
// number of "  Warnung - " lines right after it.
int WarningCount(const std::vector<std::wstring>& log) {
    const std::wstring prefix = L"InitializeKolorix abgeschlossen. Warnungen: ";
    for (const auto& line : log)
        if (line.rfind(prefix, 0) == 0) return std::stoi(line.substr(prefix.size()));
    return -1;
}
int WarningLinesAfter(const std::vector<std::wstring>& log) {
    auto it = std::find_if(log.begin(), log.end(), [](const std::wstring& l) {
        return l.rfind(L"InitializeKolorix abgeschlossen. Warnungen: ", 0) == 0;
    });
    int n = 0;
    for (++it; it < log.end() && it->rfind(L"  Warnung - ", 0) == 0; ++it) ++n;
    return n;
}

}  // namespace

TEST_F(Init, WithoutActiveThemeTheHostIsLeftAloneAndTheLogSaysWhere) {
    const std::string originalIni = testhost::ReadBytes(env.wincmdIni());
    LoadAndInit();

    EXPECT_EQ(testhost::ReadBytes(env.wincmdIni()), originalIni);
    EXPECT_FALSE(testhost::FileExists(ColorIni()));
    EXPECT_FALSE(testhost::FileExists(env.wincmdIni() + L".bak-kolorix"));
    EXPECT_FALSE(testhost::FileExists(PluginIni()));
    // The pool is prepared on the way: settings files and icons.
    EXPECT_TRUE(testhost::FileExists(ActiveIni(L"Harbor")));
    EXPECT_TRUE(testhost::FileExists(pluginDir + L"\\themes\\active\\Dusk.ico"));
    EXPECT_TRUE(Commands().empty());

    const auto log = LogLines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], L"=== FsInit ===");
    EXPECT_TRUE(std::regex_match(log[1], std::wregex(LR"(Build #\d+ \(\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d,\d\d\))")))
        << testhost::WideToUtf8(log[1]);
    const std::vector<std::wstring> expected = {
        L"pluginDir: " + pluginDir,
        L"pluginIniPath: " + PluginIni(),
        L"wincmdIniPath (aufgeloest): " + env.wincmdIni(),
        L"ActiveTheme ist LEER - Plugin greift nicht in TCs Farben ein (Opt-in).",
        L"Kolorix Funktionsstand: 16 Endungs-Kategorien verfuegbar (muss 16 sein).",
        L"InitializeKolorix abgeschlossen. Warnungen: 0",
        L"Icon-Check: 2 Theme(s) im Pool.",
    };
    // In this order, right after the build line.
    ASSERT_GE(log.size(), 2 + expected.size());
    EXPECT_EQ(std::vector<std::wstring>(log.begin() + 2, log.begin() + 2 + static_cast<std::ptrdiff_t>(expected.size())),
              expected);
    EXPECT_TRUE(Contains(log, L"  .ico vorhanden: Harbor"));
    EXPECT_TRUE(Contains(log, L"  .ico vorhanden: Dusk"));
    EXPECT_FALSE(AnyStartsWith(log, L"Zieldatei"));
    EXPECT_FALSE(AnyStartsWith(log, L"WARNUNG"));
}

TEST_F(Init, ActiveThemeIsAppliedOnceAndASecondInitChangesOnlyTheLog) {
    SetSetting(L"ActiveTheme", L"Harbor   ; chosen last week");
    LoadAndInit();

    // Applied without reloading the host: it reads the files when it next loads them.
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#1E1E2E"));
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"$Harbor");
    EXPECT_TRUE(Commands().empty());
    Sleep(100);
    EXPECT_TRUE(env.Restarts().empty());

    // The colour file is kept right after the colours moved in, before the
    // theme's colours are written.
    EXPECT_EQ(Value(ColorIni() + L".bak-kolorix", L"Colors", L"BackColor"), L"16777215");

    const auto log = LogLines();
    EXPECT_EQ(WarningCount(log), WarningLinesAfter(log));
    for (const std::vector<std::wstring>& parts : std::vector<std::vector<std::wstring>>{
             {L"ActiveTheme: Harbor"},
             {L"Theme-Hintergrund", L"L=14.9%"},
             {L"Zieldatei: " + ColorIni()},
         }) {
        EXPECT_TRUE(AnyLineHas(log, parts)) << testhost::WideToUtf8(parts[0]);
    }

    // Requests that arrive now wait for the next load.
    SetSetting(L"GreatReset", L"1");
    const testhost::FileTree before = Files();
    MarkLog();
    ASSERT_EQ(initW(7, testhost::RecordProgressW, nullptr, nullptr), 0);
    EXPECT_EQ(testhost::DiffTrees(before, Files()), std::vector<std::wstring>{});
    const auto again = NewLogLines();
    EXPECT_TRUE(Contains(again, L"=== FsInit ==="));
    EXPECT_TRUE(AnyLineHas(again, {L"Sicherung der Zieldatei", ColorIni() + L".bak-kolorix"}));
    EXPECT_TRUE(Contains(again, L"InitializeKolorix abgeschlossen. Warnungen: 0"));  // nothing applied again
    EXPECT_TRUE(Contains(again, L"Icon-Check: 2 Theme(s) im Pool."));
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"GreatReset"), L"1");
}

TEST_F(Init, GreatResetRequestRestoresInsteadOfApplyingAndIsCleared) {
    UseRedirectedHost();
    WriteProfileValue(ColorIni(), L"Colors", L"BackColor", L"1234");  // a theme's colour from an earlier run
    SetSetting(L"ActiveTheme", L"Harbor");
    SetSetting(L"GreatReset", L"1");
    LoadAndInit();

    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"GreatReset"), L"0");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"RedirectSection"), L"<missing>");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"BackColor"), L"16777215");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), L"1234");  // no theme applied
    EXPECT_TRUE(Contains(LogLines(), L"InitializeKolorix abgeschlossen. Warnungen: 0"));
}

TEST_F(Init, ThemeResetRequestZeroesTheStepsBeforeApplying) {
    UseRedirectedHost();
    SetSetting(L"ActiveTheme", L"Harbor");
    SetSetting(L"ResetTheme", L"1");
    CreateDirectoryW((pluginDir + L"\\themes\\active").c_str(), nullptr);
    WriteProfileValue(ActiveIni(L"Harbor"), L"Kolorix", L"FontBrightness", L"2");
    WriteProfileValue(ActiveIni(L"Harbor"), L"Kolorix", L"BackgroundBrightness", L"-1");
    LoadAndInit();

    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ResetTheme"), L"0");
    EXPECT_EQ(Value(ActiveIni(L"Harbor"), L"Kolorix", L"FontBrightness"), L"0");
    EXPECT_EQ(Value(ActiveIni(L"Harbor"), L"Kolorix", L"BackgroundBrightness"), L"0");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#1E1E2E"));
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"ForeColor"), HostColor(L"#CDD6F4"));
}

TEST_F(Init, WarningsMissingBackupAndUnwritableIconAreLogged) {
    UseRedirectedHost();
    DeleteFileW((env.wincmdIni() + L".bak-kolorix").c_str());  // the reset has nothing to restore from
    testhost::WriteUtf8(ThemeFile(L"Harbor"), L"{ \"background\": \"#1E1E2E\", \"foreground\": \"#CDD6F4\" }");
    AddTheme(L"Blocked");
    CreateDirectoryW((pluginDir + L"\\themes\\active").c_str(), nullptr);
    CreateDirectoryW((pluginDir + L"\\themes\\active\\Blocked.ico").c_str(), nullptr);  // no icon can go there
    SetSetting(L"ActiveTheme", L"Harbor");
    LoadAndInit();

    const auto log = LogLines();
    EXPECT_TRUE(Contains(log, L"WARNUNG: wincmd.ini hat eine Farbumleitung (RedirectSection=), aber "
                              L"wincmd.ini.bak-kolorix fehlt - '! Reset' kann die Farben aktuell NICHT "
                              L"wiederherstellen."));
    // 18 missing keys, each on its own line after the count (a contrast note may follow them).
    EXPECT_EQ(WarningCount(log), WarningLinesAfter(log));
    EXPECT_GE(WarningCount(log), 18);
    EXPECT_TRUE(Contains(log, L"  Warnung - cursorColor: Schluessel nicht gefunden (Rohwert: (fehlt))"));
    EXPECT_TRUE(Contains(log, L"  Warnung - brightWhite: Schluessel nicht gefunden (Rohwert: (fehlt))"));
    EXPECT_TRUE(Contains(log, L"  .ico FEHLT: Blocked"));
    EXPECT_TRUE(Contains(log, L"  .ico vorhanden: Harbor"));
    EXPECT_TRUE(Contains(log, L"Icon-Check: 3 Theme(s) im Pool."));

    // The start-up kept the configuration file before it wrote the title
    // text into it: from now on the reset has that backup (and the colour
    // file's), so the warning would no longer be true.
    EXPECT_TRUE(testhost::FileExists(env.wincmdIni() + L".bak-kolorix"));
    MarkLog();
    ASSERT_EQ(initW(7, testhost::RecordProgressW, nullptr, nullptr), 0);
    EXPECT_FALSE(AnyStartsWith(NewLogLines(), L"WARNUNG: wincmd.ini hat eine Farbumleitung"));
}

TEST_F(Init, FailedBackupIsReported) {
    UseRedirectedHost();
    SetSetting(L"ActiveTheme", L"Harbor");
    FileLock lock(ColorIni());  // its first backup copy cannot read it
    ASSERT_TRUE(lock.ok());
    LoadAndInit();
    EXPECT_FALSE(testhost::FileExists(ColorIni() + L".bak-kolorix"));
    EXPECT_TRUE(AnyStartsWith(LogLines(), L"WARNUNG: Eine Sicherung (.bak-kolorix) ist fehlgeschlagen! GetLastError="));
}

// The start-up moves the host's colour section into a colour file of its own
// only where it applies a theme there: not when the colours go to the file
// the user named instead, and not when the active theme cannot be applied.
// The log names the file the colours really went to.
TEST_F(Init, TheColourSectionMovesOnlyWhereTheStartUpAppliesATheme) {
    struct Case {
        const char* name;
        const wchar_t* activeTheme;
        bool useOverride;
        bool applied;  // the theme's background is in the user's own colour file
    } cases[] = {
        {"user's own colour file", L"Harbor", true, true},
        {"active theme file missing", L"Ghost", false, false},
        // Cut to nothing (a sync tool mid-write): no colour of the theme's to
        // write, and the fallback colours are not the theme's.
        {"active theme file empty", L"Blank", true, false},
    };
    testhost::WriteBytes(ThemeFile(L"Blank"), "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::wstring own = hostDir + L"\\mine.ini";
        testhost::WriteAnsiIni(env.wincmdIni(), testhost::SampleWincmdIni(false));
        testhost::WriteAnsiIni(own, L"[Colors]\nBackColor=255\n");
        DeleteFileW((own + L".bak-kolorix").c_str());
        DeleteFileW((env.wincmdIni() + L".bak-kolorix").c_str());
        DeleteFileW(LogFile().c_str());
        const std::vector<std::wstring> hostColors = Section(env.wincmdIni(), L"Colors");
        ASSERT_FALSE(hostColors.empty());
        SetSetting(L"ActiveTheme", c.activeTheme);
        SetSetting(L"ColorIniPathOverride", c.useOverride ? own.c_str() : L"");
        LoadAndInit();

        EXPECT_EQ(Section(env.wincmdIni(), L"Colors"), hostColors) << "the host's colour section was moved";
        EXPECT_FALSE(testhost::FileExists(ColorIni()));
        // Applied, the title text goes into the configuration file, behind its backup.
        EXPECT_EQ(testhost::FileExists(env.wincmdIni() + L".bak-kolorix"), c.applied);
        EXPECT_EQ(Value(own, L"Colors", L"BackColor"), c.applied ? HostColor(L"#1E1E2E") : L"255");
        if (c.useOverride) {
            EXPECT_TRUE(Contains(LogLines(), L"Zieldatei: " + own));
        }
    }
}

// A scheme list the import refuses stays in the pool and is named once per
// call of the host: once by the start-up (its listing is the icon check's
// too), once by each listing. The same while the settings file cannot be
// read, when the start-up does nothing and the icon check lists alone.
TEST_F(Init, RefusedSchemeListIsLoggedOncePerCall) {
    ASSERT_TRUE(testhost::WriteBytes(pluginDir + L"\\themes\\settings.json",
                                     "{ \"schemes\": [ { \"name\": \"Cut\", \"background\": \"#000000\" }\n { } ] }"));
    SetSetting(L"ActiveTheme", L"Harbor");
    auto refusals = [&] {
        const std::vector<std::wstring> log = NewLogLines();
        return std::count_if(log.begin(), log.end(), [](const std::wstring& l) {
            return l.rfind(L"Import: 'settings.json' abgelehnt", 0) == 0;
        });
    };
    for (const bool settingsLocked : {false, true}) {
        SCOPED_TRACE(settingsLocked ? "settings file locked" : "settings file readable");
        std::unique_ptr<FileLock> lock;
        if (settingsLocked) lock = std::make_unique<FileLock>(PluginIni());
        MarkLog();
        LoadAndInit();
        EXPECT_EQ(refusals(), 1);
        MarkLog();
        WCHAR path[] = L"\\";
        WIN32_FIND_DATAW fd;
        const HANDLE h = findFirstW(path, &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        while (findNextW(h, &fd)) {
        }
        findClose(h);
        EXPECT_EQ(refusals(), 1);
    }
}
