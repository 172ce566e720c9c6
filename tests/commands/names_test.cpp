// Entry names from the host that are not plain file names must not reach a
// file outside the pool: no export reads, copies or writes through them, and
// none becomes the active theme.
#include "commands_fixture.h"

using namespace cmdtest;

namespace {

// Closes any dialog that opens on this thread (none should) and notes it.
bool g_dialogSeen = false;
BOOL CALLBACK CloseDialogs(HWND hwnd, LPARAM) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    if (std::wstring(cls) == L"#32770") {
        g_dialogSeen = true;
        EndDialog(hwnd, 0);
    }
    return TRUE;
}
void CALLBACK Watchdog(HWND, UINT, UINT_PTR, DWORD) { EnumThreadWindows(GetCurrentThreadId(), CloseDialogs, 0); }

class UnsafeNames : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        AddTheme(L"Harbor", L"#1E1E2E");
        // Bait where the unsafe names would lead: beside the plug-in folder,
        // inside it, and in a folder below the pool.
        testhost::WriteUtf8(root / L"x.json", ThemeJson(L"#FF0000", L"#00FF00"));
        testhost::WriteUtf8(pluginDir + L"\\x.json", ThemeJson(L"#FF0000", L"#00FF00"));
        CreateDirectoryW((pluginDir + L"\\themes\\sub").c_str(), nullptr);
        testhost::WriteUtf8(pluginDir + L"\\themes\\sub\\Harbor.json", ThemeJson(L"#FF0000", L"#00FF00"));
        CreateDirectoryW((root / L"out").c_str(), nullptr);
    }
};

}  // namespace

TEST_F(UnsafeNames, AreTurnedAwayByEveryExport) {
    UseRedirectedHost();
    LoadAndInit();
    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    window.ClearCommands();
    const testhost::FileTree before = Files();
    MarkLog();

    const UINT_PTR timer = SetTimer(nullptr, 0, 50, Watchdog);
    // Paths, and characters no file name may hold: "?" is what the host's
    // ANSI conversion leaves of a name outside its code page ("日本" arrives
    // as "??"); with "*" these are patterns. Taken as a theme, such a name
    // would be applied as a missing theme (the fallback palette over the
    // user's colours) and written into files.
    for (const wchar_t* remote : {L"\\..\\..\\x", L"\\..\\x", L"\\sub\\Harbor", L"\\..", L"\\.", L"\\", L"",
                                  L"\\\\Harbor", L"\\C:x", L"\\a/b", L"\\themes\\..\\..\\x", L"\\?", L"\\??",
                                  L"\\Harbor?", L"\\Har*", L"\\*", L"\\a\"b", L"\\<Harbor>", L"\\a|b", L"\\a\x01b",
                                  L"\\Harbor\t"}) {
        SCOPED_TRACE(testhost::WideToUtf8(remote));
        EXPECT_EQ(Exec(remote, L"open", window.hwnd()), FS_EXEC_OK);
        EXPECT_EQ(Exec(remote, L"properties", window.hwnd()), FS_EXEC_OK);

        std::wstring r = remote;
        WCHAR local[MAX_PATH] = {};
        const std::wstring proposed = root / L"out\\proposed.json";
        proposed.copy(local, proposed.size());
        EXPECT_EQ(getW(&r[0], local, FS_COPYFLAGS_OVERWRITE, nullptr), FS_FILE_NOTFOUND);
        EXPECT_EQ(std::wstring(local), proposed);

        HICON icon = reinterpret_cast<HICON>(1);
        EXPECT_EQ(iconW(&r[0], 0, &icon), FS_ICON_USEDEFAULT);
        EXPECT_EQ(icon, nullptr);

        // The ANSI twins pass the same names on.
        std::string a = testhost::WideToUtf8(remote);
        char verb[] = "open";
        EXPECT_EQ(execA(window.hwnd(), &a[0], verb), FS_EXEC_OK);
        char localA[MAX_PATH] = "C:\\out\\proposed.json";
        EXPECT_EQ(getA(&a[0], localA, 0, nullptr), FS_FILE_NOTFOUND);
    }
    KillTimer(nullptr, timer);

    EXPECT_FALSE(g_dialogSeen);
    EXPECT_EQ(testhost::DiffTrees(before, Files()), std::vector<std::wstring>{});
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");
    EXPECT_TRUE(Commands().empty());
    EXPECT_TRUE(env.Restarts().empty());

    // Flushed with the next listing: what FsGetFileW logged stays buffered until then.
    WCHAR path[] = L"\\";
    WIN32_FIND_DATAW fd;
    findClose(findFirstW(path, &fd));
    const auto log = NewLogLines();
    EXPECT_TRUE(Contains(log, L"  abgelehnter Name: ..\\..\\x"));
    EXPECT_TRUE(Contains(log, L"  abgelehnter Name: sub\\Harbor"));
    EXPECT_TRUE(Contains(log, L"  abgelehnter Name: ?"));
    EXPECT_TRUE(Contains(log, L"  abgelehnter Name: Har*"));
    EXPECT_TRUE(AnyStartsWith(log, L"FsExecuteFileW: Eintragsname abgelehnt - kein einfacher Dateiname"));
    EXPECT_TRUE(AnyStartsWith(log, L"FsGetFileW: Eintragsname abgelehnt - kein einfacher Dateiname"));
}

TEST_F(UnsafeNames, AnActiveThemeThatIsNoFileNameIsNotUsedAsAPath) {
    // Written by hand into the settings file: the theme being left has no
    // settings file of its own to save into.
    UseRedirectedHost();
    SetSetting(L"ActiveTheme", L"..\\..\\x");
    LoadAndInit();
    const testhost::FileTree before = Files();
    MarkLog();

    ASSERT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");
    EXPECT_TRUE(AnyLineHas(NewLogLines(), {L"NICHT gesichert", L"..\\..\\x"}));
    for (const std::wstring& change : testhost::DiffTrees(before, Files())) {
        const std::wstring path = change.substr(change.find(L' ') + 1);
        EXPECT_TRUE(path.rfind(L"plugin\\themes\\active\\", 0) == 0 || path.rfind(L"host\\", 0) == 0 ||
                    path == L"plugin\\Hueport.ini")
            << testhost::WideToUtf8(change);
    }
}
