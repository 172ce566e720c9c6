// When Windows says "no": a file held open, a folder that takes no new file,
// a backup the user deleted, a redirect to nothing, the user's own colour
// file. Nothing of the user's is lost, nothing is written before its backup
// exists, and nothing that did not happen is claimed in the log.
#include "commands_fixture.h"

using namespace cmdtest;

namespace {

// Held open without sharing, as an editor or a sync tool may hold it; or
// shared for reading only: readable, not writable.
class Held {
public:
    explicit Held(const std::wstring& path, DWORD share = 0)
        : h_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~Held() { release(); }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    void release() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
        h_ = INVALID_HANDLE_VALUE;
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
private:
    HANDLE h_;
};

class WriteFailures : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        AddTheme(L"Harbor", L"#1E1E2E", L"#CDD6F4");
        AddTheme(L"Paper", L"#F4F1EA", L"#202020");
    }
    std::wstring Backup(const std::wstring& file) const { return file + L".bak-kolorix"; }
    bool Claims(const std::vector<std::wstring>& log, const std::wstring& line) const { return Contains(log, line); }
    static constexpr const wchar_t* kRestored = L"Great Reset durchgefuehrt - Farben aus Sicherung wiederhergestellt.";
};

}  // namespace

// A held configuration file: the reset writes nothing, claims nothing,
// keeps the backup under its name and the theme active; once the file is
// free the same reset puts everything back.
TEST_F(WriteFailures, ResetOfAHeldConfigurationFileChangesNothingAndCanBeRepeated) {
    LoadAndInit();
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    ASSERT_TRUE(env.WaitForRestarts(1));
    const std::string backupBytes = testhost::ReadBytes(Backup(env.wincmdIni()));
    const testhost::FileTree before = Files();
    MarkLog();
    {
        Held held(env.wincmdIni());
        ASSERT_TRUE(held.ok());
        EXPECT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    }
    const auto log = NewLogLines();
    EXPECT_FALSE(Claims(log, kRestored)) << testhost::WideToUtf8(log.back());
    EXPECT_TRUE(AnyStartsWith(log, L"FEHLER: "));
    EXPECT_TRUE(testhost::DiffTrees(before, Files()).empty());
    EXPECT_EQ(testhost::ReadBytes(Backup(env.wincmdIni())), backupBytes);
    EXPECT_FALSE(testhost::FileExists(Backup(env.wincmdIni()) + L".1"));
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");

    MarkLog();
    EXPECT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_TRUE(Claims(NewLogLines(), kRestored));
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"BackColor"), L"16777215");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"RedirectSection"), L"<missing>");
    EXPECT_EQ(testhost::ReadBytes(Backup(env.wincmdIni()) + L".1"), backupBytes);
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"");
}

// The plug-in's settings file can be read but not written: the reset could
// not forget the theme, whose next start would paint over the restored
// colours. Nothing is written, the log says why, and the reset is whole
// once the file can be written again.
TEST_F(WriteFailures, ResetWithASettingsFileThatTakesNoWriteChangesNothing) {
    LoadAndInit();
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    ASSERT_TRUE(env.WaitForRestarts(1));
    const testhost::FileTree before = Files();
    const size_t restarts = env.Restarts().size();
    MarkLog();
    {
        Held held(PluginIni(), FILE_SHARE_READ);
        ASSERT_TRUE(held.ok());
        EXPECT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    }
    const auto log = NewLogLines();
    EXPECT_FALSE(Claims(log, kRestored));
    EXPECT_TRUE(AnyStartsWith(log, L"FEHLER: "));
    EXPECT_TRUE(testhost::DiffTrees(before, Files()).empty());
    EXPECT_FALSE(env.WaitForRestarts(restarts + 1, 1500));

    MarkLog();
    EXPECT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_TRUE(Claims(NewLogLines(), kRestored));
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"BackColor"), L"16777215");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"");
}

// No backup can be made (a folder in its place; a host folder that takes no
// new file fails the same way): no colour is written, the theme is not
// recorded, no restart, and the same call's log says why.
TEST_F(WriteFailures, WithoutItsBackupNoHostFileIsWritten) {
    CreateDirectoryW(Backup(env.wincmdIni()).c_str(), nullptr);
    LoadAndInit();
    const testhost::FileTree before = Files();
    MarkLog();
    EXPECT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    const auto log = NewLogLines();
    const auto diff = testhost::DiffTrees(before, Files());
    for (const std::wstring& d : diff) EXPECT_EQ(d.find(L"host\\"), std::wstring::npos) << testhost::WideToUtf8(d);
    EXPECT_TRUE(AnyStartsWith(log, L"FEHLER: Sicherung (.bak-kolorix) nicht angelegt")) << testhost::WideToUtf8(log.back());
    EXPECT_FALSE(AnyStartsWith(log, L"Farben angewendet"));
    EXPECT_FALSE(AnyStartsWith(log, L"Erste Farbumleitung"));
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"<missing>");
    Sleep(100);
    EXPECT_TRUE(env.Restarts().empty());

    // The way cleared, the same selection does it all.
    RemoveDirectoryW(Backup(env.wincmdIni()).c_str());
    EXPECT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"RedirectSection"), L"color.ini");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#1E1E2E"));
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");
}

// The user's own colour file named by ColorIniPathOverride is kept before
// its first change and restored by the reset, filters and all.
TEST_F(WriteFailures, OverrideFileIsBackedUpAndRestored) {
    const std::wstring mine = root / L"mycolors.ini";
    // A dark grey filter on the dark theme's background: the contrast
    // repair moves it, and the reset gives the user's own value back.
    testhost::WriteAnsiIni(mine, L"[Colors]\nBackColor=12345\nColorFilter1=*.keep\nColorFilter1Color=3158064\n");
    const std::string bytes = testhost::ReadBytes(mine);
    SetSetting(L"ColorIniPathOverride", mine.c_str());
    LoadAndInit();
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    EXPECT_EQ(testhost::ReadBytes(Backup(mine)), bytes);
    ASSERT_EQ(Value(mine, L"Colors", L"BackColor"), HostColor(L"#1E1E2E"));
    ASSERT_NE(Value(mine, L"Colors", L"ColorFilter1Color"), L"3158064");
    MarkLog();

    EXPECT_EQ(Open(L"! Reset"), FS_EXEC_OK);

    EXPECT_TRUE(Claims(NewLogLines(), kRestored));
    EXPECT_EQ(Section(mine, L"Colors"),
              (std::vector<std::wstring>{L"BackColor=12345", L"ColorFilter1=*.keep", L"ColorFilter1Color=3158064"}));
}

// A remark after the override's path names no other file: the selection
// writes the very file the start-up and the reset use, and nothing else.
TEST_F(WriteFailures, OverrideWithARemarkNamesOneFileForSelectionStartupAndReset) {
    const std::wstring mine = root / L"mycolors.ini";
    testhost::WriteAnsiIni(mine, L"[Colors]\nBackColor=12345\n");
    SetSetting(L"ColorIniPathOverride", (mine + L" ; my own colours").c_str());
    LoadAndInit();
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    EXPECT_EQ(Value(mine, L"Colors", L"BackColor"), HostColor(L"#1E1E2E"));
    EXPECT_FALSE(testhost::FileExists(mine + L" ; my own colours"));
    EXPECT_TRUE(testhost::FileExists(Backup(mine)));

    EXPECT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_EQ(Section(mine, L"Colors"), (std::vector<std::wstring>{L"BackColor=12345"}));
}

// A redirect to a file that does not exist: the theme's colours written
// into it are taken away again by the reset, and a second reset finds
// nothing more to do.
TEST_F(WriteFailures, RedirectToAMissingFileIsEmptiedAgainByTheReset) {
    testhost::WriteAnsiIni(env.wincmdIni(), L"[Configuration]\nDarkMode=0\n[Colors]\nRedirectSection=mycolors.ini\n");
    LoadAndInit();
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    ASSERT_EQ(Value(hostDir + L"\\mycolors.ini", L"Colors", L"BackColor"), HostColor(L"#1E1E2E"));
    MarkLog();

    EXPECT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_TRUE(Claims(NewLogLines(), kRestored));
    EXPECT_TRUE(Section(hostDir + L"\\mycolors.ini", L"Colors").empty());
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"RedirectSection"), L"mycolors.ini");

    MarkLog();
    EXPECT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_TRUE(AnyStartsWith(NewLogLines(), L"Reset: nichts wiederherzustellen"));
}

// The user deleted the configuration file's backup while a theme was
// active: the start-up takes no "backup" of the themed file, and the reset
// brings the user's colours back from the colour file's own backup, takes
// the title text this system wrote away and claims nothing else.
TEST_F(WriteFailures, ADeletedBackupIsNotReplacedByTheThemedState) {
    LoadAndInit();
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    ASSERT_TRUE(env.WaitForRestarts(1));
    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);
    ASSERT_TRUE(DeleteFileW(Backup(env.wincmdIni()).c_str()));
    LoadAndInit();  // the host starts again
    EXPECT_FALSE(testhost::FileExists(Backup(env.wincmdIni())));
    ASSERT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"$Paper");
    MarkLog();

    EXPECT_EQ(Open(L"! Reset"), FS_EXEC_OK);

    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"<missing>");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), L"16777215");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"ColorFilter1"), L"*.mine;");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"ColorFilter1Color"), L"1001");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"");
    // The next theme is backed up afresh from the user's state.
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    EXPECT_EQ(Value(env.wincmdIni() + L".bak-kolorix", L"Configuration", L"TitleExtraText"), L"<missing>");
}

// Without COMMANDER_INI and COMMANDER_PATH the host's file is unknown: no
// bare "wincmd.ini" somewhere else is written; the log says why.
TEST_F(WriteFailures, UnknownConfigurationFileWritesNothing) {
    testhost::ScopedEnv ini(L"COMMANDER_INI", nullptr);
    testhost::ScopedEnv path(L"COMMANDER_PATH", nullptr);
    LoadAndInit();
    const testhost::FileTree before = Files();
    MarkLog();
    EXPECT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    EXPECT_TRUE(AnyStartsWith(NewLogLines(), L"FEHLER: TC-Konfigurationsdatei unbekannt"));
    EXPECT_TRUE(testhost::DiffTrees(before, Files()).empty());
    wchar_t windowsDir[MAX_PATH] = {};
    GetWindowsDirectoryW(windowsDir, MAX_PATH);
    EXPECT_FALSE(testhost::FileExists(std::wstring(windowsDir) + L"\\wincmd.ini"));
}
