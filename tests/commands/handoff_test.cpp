// Icons for the panel and theme copies for the viewer: FsExtractCustomIcon
// and FsGetFile, wide and ANSI, with progress through the callback that the
// initialisation stored.
#include "commands_fixture.h"

using namespace cmdtest;

namespace {

// Every test starts with the theme Harbor in the pool and an existing target folder, but with the
// plugin not yet initialised. Each test does that itself, since the choice between the wide and
// the ANSI initialisation decides which callback reports progress.
class Handoff : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        AddTheme(L"Harbor");
        // The copy does not create folders, so the target folder has to exist before a call can
        // succeed.
        CreateDirectoryW(hostTemp.c_str(), nullptr);
    }
    // Calls FsGetFileW with the host's buffer of 260 characters.
    int Get(const std::wstring& remote, const std::wstring& local, int flags, std::wstring* localAfter = nullptr) {
        std::wstring r = remote;
        // std::wstring::copy writes no terminator. The zeroed buffer and the limit of 259
        // characters keep the last element zero, so a longer name is cut rather than left
        // unterminated.
        WCHAR buffer[MAX_PATH] = {};
        local.copy(buffer, MAX_PATH - 1);
        const int result = getW(&r[0], buffer, flags, nullptr);
        // The buffer is input and output: a successful call replaces the proposed name with the
        // one really written. It is read after failures too, so tests can check that the name came
        // back unchanged.
        if (localAfter) *localAfter = buffer;
        return result;
    }
    std::vector<testhost::ProgressCall>& Progress() { return testhost::RecordedProgress(); }
    // Initialised while the fixture object is constructed, before SetUp runs, so root must already
    // have its final value by then.
    const std::wstring hostTemp = root / L"_temp";
};

}  // namespace

TEST_F(Handoff, IconOfAnEntryIsItsIconFileWithOrWithoutBackslash) {
    LoadAndInit();  // the listing of the start-up draws the icons
    const std::wstring ico = pluginDir + L"\\themes\\active\\Harbor.ico";
    ASSERT_TRUE(testhost::FileExists(ico));
    for (const wchar_t* name : {L"\\Harbor", L"Harbor"}) {
        std::wstring n = name;
        HICON icon = nullptr;
        EXPECT_EQ(iconW(&n[0], FS_ICONFLAG_SMALL, &icon), FS_ICON_EXTRACTED_DESTROY);
        ASSERT_NE(icon, nullptr);
        // GetIconInfo creates two new bitmaps that belong to the caller, so both are deleted here
        // in addition to the icon.
        ICONINFO info{};
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP bm{};
        GetObjectW(info.hbmColor, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, GetSystemMetrics(SM_CXICON));  // the default size, whatever was asked
        DeleteObject(info.hbmColor);
        DeleteObject(info.hbmMask);
        DestroyIcon(icon);
    }
    char ansi[] = "\\Harbor";
    HICON icon = nullptr;
    EXPECT_EQ(iconA(ansi, 0, &icon), FS_ICON_EXTRACTED_DESTROY);
    if (icon) DestroyIcon(icon);

    DeleteFileW(ico.c_str());
    // A non-null start value shows that the export itself clears the handle when it falls back to
    // the default icon.
    icon = reinterpret_cast<HICON>(1);
    std::wstring n = L"\\Harbor";
    EXPECT_EQ(iconW(&n[0], 0, &icon), FS_ICON_USEDEFAULT);
    EXPECT_EQ(icon, nullptr);
}

TEST_F(Handoff, CopyBesideTheProposedNameWithItsResults) {
    LoadAndInit();
    const std::wstring proposed = hostTemp + L"\\Harbor.json";
    const std::wstring handoff = hostTemp + L"\\Harbor.hpjson";
    std::wstring after;

    EXPECT_EQ(Get(L"\\Harbor", proposed, 0, &after), FS_FILE_OK);
    EXPECT_EQ(after, handoff);
    EXPECT_EQ(testhost::ReadBytes(handoff), testhost::ReadBytes(ThemeFile(L"Harbor")));
    EXPECT_FALSE(testhost::FileExists(proposed));
    // Stops the test on a wrong count, because the loop below indexes both entries.
    ASSERT_EQ(Progress().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(Progress()[i].wide);
        EXPECT_EQ(Progress()[i].pluginNr, 7);
        EXPECT_EQ(Progress()[i].source, L"\\Harbor");
        EXPECT_EQ(Progress()[i].target, proposed);  // as the host passed it
    }
    EXPECT_EQ(Progress()[0].percent, 0);
    EXPECT_EQ(Progress()[1].percent, 100);

    // Present and no overwrite asked: untouched; with overwrite: replaced.
    testhost::WriteBytes(handoff, "edited by the viewer");
    Progress().clear();
    // The existing file is looked for under the .hpjson name; nothing was ever written under the
    // proposed .json name. The refusal comes before any progress report.
    EXPECT_EQ(Get(L"\\Harbor", proposed, 0, &after), FS_FILE_EXISTS);
    EXPECT_EQ(after, proposed);
    EXPECT_EQ(testhost::ReadBytes(handoff), "edited by the viewer");
    EXPECT_TRUE(Progress().empty());
    EXPECT_EQ(Get(L"\\Harbor", proposed, FS_COPYFLAGS_OVERWRITE, &after), FS_FILE_OK);
    EXPECT_EQ(testhost::ReadBytes(handoff), testhost::ReadBytes(ThemeFile(L"Harbor")));

    // A move request copies all the same; the theme stays in the pool.
    DeleteFileW(handoff.c_str());
    EXPECT_EQ(Get(L"\\Harbor", proposed, FS_COPYFLAGS_MOVE, &after), FS_FILE_OK);
    EXPECT_TRUE(testhost::FileExists(ThemeFile(L"Harbor")));
}

TEST_F(Handoff, ResetEntryMissingThemeAndFailedCopy) {
    LoadAndInit();
    const testhost::FileTree before = Files();
    std::wstring after;
    EXPECT_EQ(Get(L"\\! Reset", hostTemp + L"\\! Reset.json", FS_COPYFLAGS_OVERWRITE, &after), FS_FILE_NOTFOUND);
    EXPECT_EQ(Get(L"\\Nowhere", hostTemp + L"\\Nowhere.json", 0, &after), FS_FILE_NOTFOUND);
    // The entry is still known from the listing, but the result follows the file on disk at the
    // time of the call.
    DeleteFileW(ThemeFile(L"Harbor").c_str());  // deleted after the listing
    EXPECT_EQ(Get(L"\\Harbor", hostTemp + L"\\Harbor.json", 0, &after), FS_FILE_NOTFOUND);
    EXPECT_EQ(after, hostTemp + L"\\Harbor.json");
    EXPECT_TRUE(Progress().empty());

    // Puts the theme file back, so that the missing target folder is the only cause of the next
    // failure.
    AddTheme(L"Harbor");
    MarkLog();
    EXPECT_EQ(Get(L"\\Harbor", root / L"no\\such\\folder\\Harbor.json", 0, &after), FS_FILE_READERROR);
    EXPECT_EQ(Progress().size(), 1u);  // 0 reported, 100 never
    // The line waits in the buffer until the next call that writes the log.
    WCHAR path[] = L"\\";
    WIN32_FIND_DATAW fd;
    findClose(findFirstW(path, &fd));
    // Error 3 is ERROR_PATH_NOT_FOUND, from the target folder that does not exist.
    EXPECT_TRUE(AnyLineHas(NewLogLines(), {L"FsGetFileW", L"CopyFileW", L"GetLastError=3"}));
}

TEST_F(Handoff, LocalNameWithoutFolderIsRelativeToTheCurrentFolder) {
    LoadAndInit();
    wchar_t old[MAX_PATH];
    GetCurrentDirectoryW(MAX_PATH, old);
    ASSERT_TRUE(SetCurrentDirectoryW(hostTemp.c_str()));
    std::wstring after;
    const int result = Get(L"\\Harbor", L"Harbor.json", 0, &after);
    // The current folder belongs to the whole process, so it is restored before the results are
    // checked.
    SetCurrentDirectoryW(old);
    EXPECT_EQ(result, FS_FILE_OK);
    // Only the extension is exchanged; the name stays relative instead of being expanded to a full
    // path.
    EXPECT_EQ(after, L"Harbor.hpjson");
    EXPECT_TRUE(testhost::FileExists(hostTemp + L"\\Harbor.hpjson"));
}

TEST_F(Handoff, AnsiTwinConvertsNamesAndAnsiCallbackGetsAnsiNames) {
    AddTheme(L"Caf\u00e9");
    Load();
    // The only initialisation in this test, so no wide callback is stored and both exports must
    // report through the ANSI one.
    ASSERT_EQ(initA(9, testhost::RecordProgressAnsi, nullptr, nullptr), 0);
    const std::string hostTempAnsi = testhost::WideToUtf8(hostTemp);  // the temp path is plain ASCII
    // The byte E9 is é in the Western European ANSI code page, so the expected names depend on the
    // system using it.
    char remote[] = "\\Caf\xe9";
    char local[MAX_PATH] = {};
    const std::string proposed = hostTempAnsi + "\\Caf\xe9.json";
    proposed.copy(local, proposed.size());

    EXPECT_EQ(getA(remote, local, 0, nullptr), FS_FILE_OK);
    EXPECT_EQ(std::string(local), hostTempAnsi + "\\Caf\xe9.hpjson");
    EXPECT_TRUE(testhost::FileExists(hostTemp + L"\\Caf\u00e9.hpjson"));
    ASSERT_EQ(Progress().size(), 2u);
    EXPECT_FALSE(Progress()[0].wide);
    EXPECT_EQ(Progress()[0].pluginNr, 9);
    EXPECT_EQ(Progress()[0].ansiSource, "\\Caf\xe9");
    EXPECT_EQ(Progress()[0].ansiTarget, proposed);
    EXPECT_EQ(Progress()[1].percent, 100);

    // The wide export with only the ANSI callback: names converted for it.
    Progress().clear();
    std::wstring after;
    // The overwrite flag is needed because the ANSI call above already left Café.hpjson in the
    // folder.
    EXPECT_EQ(Get(L"\\Caf\u00e9", hostTemp + L"\\Caf\u00e9.json", FS_COPYFLAGS_OVERWRITE, &after), FS_FILE_OK);
    ASSERT_EQ(Progress().size(), 2u);
    EXPECT_EQ(Progress()[0].ansiSource, "\\Caf\xe9");
    EXPECT_EQ(Progress()[0].ansiTarget, proposed);

    // A failed call still hands the (unchanged) name back.
    char missing[] = "\\Nowhere";
    char local2[MAX_PATH] = "C:\\x\\Nowhere.json";
    EXPECT_EQ(getA(missing, local2, 0, nullptr), FS_FILE_NOTFOUND);
    EXPECT_STREQ(local2, "C:\\x\\Nowhere.json");
}

TEST_F(Handoff, AnsiTwinReportsThroughTheWideCallbackWhenThatWasGiven) {
    AddTheme(L"Caf\u00e9");
    LoadAndInit();  // FsInitW with the wide callback
    char remote[] = "\\Caf\xe9";
    char local[MAX_PATH] = {};
    const std::string proposed = testhost::WideToUtf8(hostTemp) + "\\Caf\xe9.json";
    proposed.copy(local, proposed.size());
    EXPECT_EQ(getA(remote, local, 0, nullptr), FS_FILE_OK);
    ASSERT_EQ(Progress().size(), 2u);
    // The callback's kind, not the export's, decides the form of the names: the ANSI bytes arrive
    // here converted to wide text.
    EXPECT_TRUE(Progress()[0].wide);
    EXPECT_EQ(Progress()[0].source, L"\\Caf\u00e9");
    EXPECT_EQ(Progress()[0].target, hostTemp + L"\\Caf\u00e9.json");
}
