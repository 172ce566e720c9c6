// The listing through the plug-in's exports, as the host drives it.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "core/text/ini_helpers.h"
#include "core/theme/theme_colors.h"
#include "pool/theme_icons.h"
#include "pool_fixture.h"
#include "sdk/fsplugin.h"

using pooltest::ActiveDir;
using pooltest::AddTheme;
using pooltest::PoolDir;

namespace {

// Drives the built Hueport plug-in through its exported find functions, the way a host does. A
// test first fills the temporary folder with themes and settings, then calls Load, which loads the
// plug-in and fetches the function pointers that ListW and ListA need. Those two run a whole
// enumeration from first to close and keep the last error for the test to check. The results are
// then compared with the theme, settings, icon and log files in the same folder.
struct Listed {
    std::wstring name;
    WIN32_FIND_DATAW fd;
};

class Listing : public ::testing::Test {
protected:
    // Called from the test body and not from SetUp, so that a test can lay out files before the
    // plug-in sees them. A failed ASSERT in here leaves only Load, not the test that called it.
    void Load() {
        plugin.reset(new testhost::LoadedPlugin(L"Hueport", tmp.path()));
        ASSERT_TRUE(plugin->ok());
        findFirstW = plugin->get<FsFindFirstWFn>("FsFindFirstW");
        findNextW = plugin->get<FsFindNextWFn>("FsFindNextW");
        findClose = plugin->get<FsFindCloseFn>("FsFindClose");
        findFirst = plugin->get<FsFindFirstFn>("FsFindFirst");
        findNext = plugin->get<FsFindNextFn>("FsFindNext");
        ASSERT_TRUE(findFirstW && findNextW && findClose && findFirst && findNext);
    }

    // A whole enumeration; lastError is what the final FsFindNextW left.
    std::vector<Listed> ListW(const wchar_t* path = L"\\") {
        std::vector<Listed> out;
        // The export takes a writable buffer, so it gets a copy. For an empty path, &p[0] is still
        // valid and points at the terminator.
        std::wstring p = path;
        WIN32_FIND_DATAW fd;
        // Filled with 0xCC so that a field the plug-in forgets to set holds rubbish. The tests
        // that expect zeros thus prove that zeros were written.
        std::memset(&fd, 0xCC, sizeof fd);
        HANDLE h = findFirstW(&p[0], &fd);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        if (h == INVALID_HANDLE_VALUE) return out;
        do {
            out.push_back(Listed{fd.cFileName, fd});
            // Renewed before each call, or a field left unset would still show the previous
            // entry's value.
            std::memset(&fd, 0xCC, sizeof fd);
        } while (findNextW(h, &fd));
        // Taken before any other call, FsFindClose included, can overwrite it.
        lastError = GetLastError();
        EXPECT_EQ(findClose(h), 0);
        return out;
    }

    // The same walk through the ANSI exports. It also appends each record to ansiRecords, which is
    // not cleared, so entry i there matches name i only for the first call in a test.
    std::vector<std::string> ListA() {
        std::vector<std::string> out;
        char path[] = "\\";
        WIN32_FIND_DATAA fd;
        std::memset(&fd, 0xCC, sizeof fd);
        HANDLE h = findFirst(path, &fd);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        if (h == INVALID_HANDLE_VALUE) return out;
        do {
            out.push_back(fd.cFileName);
            EXPECT_EQ(fd.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
            EXPECT_EQ(fd.cAlternateFileName[0], 0);
            // Joining the halves with | gives 0 only if both are 0.
            EXPECT_EQ(fd.ftLastAccessTime.dwLowDateTime | fd.ftLastAccessTime.dwHighDateTime, 0u);
            ansiRecords.push_back(fd);
            std::memset(&fd, 0xCC, sizeof fd);
        } while (findNext(h, &fd));
        lastError = GetLastError();
        findClose(h);
        return out;
    }

    std::string Log() { return testhost::ReadBytes(tmp.path() + L"\\Hueport_debug.log"); }

    testhost::TempDir tmp;
    // Declared after tmp and so destroyed before it: the plug-in is released while the folder it
    // works in still exists.
    std::unique_ptr<testhost::LoadedPlugin> plugin;
    // These pointers lead into the loaded plug-in. They are stale once plugin is reset, until Load
    // fetches them again.
    FsFindFirstWFn findFirstW = nullptr;
    FsFindNextWFn findNextW = nullptr;
    FsFindCloseFn findClose = nullptr;
    FsFindFirstFn findFirst = nullptr;
    FsFindNextFn findNext = nullptr;
    DWORD lastError = 0;
    std::vector<WIN32_FIND_DATAA> ansiRecords;
};

// Keeps the order of the listing, so "! Reset" stays in front where it was listed first.
std::vector<std::wstring> Names(const std::vector<Listed>& l) {
    std::vector<std::wstring> n;
    for (const auto& e : l) n.push_back(e.name);
    return n;
}

}  // namespace

TEST(HueportModule, ExportsTheListing) {
    // The complete export list is checked with the plug-in files; here only
    // that the listing's five are there.
    std::vector<std::string> names = testhost::ExportNames(testhost::BuiltPluginPath(L"Hueport"));
    for (const char* name : {"FsFindClose", "FsFindFirst", "FsFindFirstW", "FsFindNext", "FsFindNextW"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

// The path plays no part in the result: the root, an invented subfolder and an empty string all
// give the same single entry.
TEST_F(Listing, MissingPoolListsOnlyResetAnyPath) {
    Load();
    for (const wchar_t* path : {L"\\", L"\\made\\up\\subfolder", L""}) {
        SCOPED_TRACE(path);
        const auto l = ListW(path);
        ASSERT_EQ(l.size(), 1u);
        EXPECT_EQ(l[0].name, L"! Reset");
        EXPECT_EQ(lastError, static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_EQ(l[0].fd.ftCreationTime.dwLowDateTime | l[0].fd.ftCreationTime.dwHighDateTime, 0u);
        EXPECT_EQ(l[0].fd.ftLastWriteTime.dwLowDateTime | l[0].fd.ftLastWriteTime.dwHighDateTime, 0u);
    }
    // The pool beside the copied plug-in (not beside the test program) exists now.
    EXPECT_TRUE(testhost::FileExists(PoolDir(tmp.path())));
    // A further request after the end fails again the same way.
    std::wstring p = L"\\";
    WIN32_FIND_DATAW fd;
    HANDLE h = findFirstW(&p[0], &fd);
    EXPECT_FALSE(findNextW(h, &fd));
    // Clears the code left by the failure above, so that the second failure has to set it again by
    // itself.
    SetLastError(0);
    EXPECT_FALSE(findNextW(h, &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(findClose(h), 0);
    // Closing a null handle must also return 0.
    EXPECT_EQ(findClose(nullptr), 0);
}

// The three names cover the rules for the shown name: ".json" goes, a "-windows-terminal" ending
// goes with it, and another dot, as in "Moss.Green", stays.
TEST_F(Listing, ThreeThemesWithTheirFilesDatesAndLog) {
    AddTheme(tmp.path(), L"Harbor.json");
    AddTheme(tmp.path(), L"Dune-windows-terminal.json", L"#F5E6C8", L"#3B2F2F");
    AddTheme(tmp.path(), L"Moss.Green.json");
    Load();
    const auto l = ListW();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_EQ(lastError, static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_EQ(l[0].name, L"! Reset");
    std::vector<std::wstring> themes = Names(l);
    // Only the place of "! Reset" is fixed. The themes are sorted before comparing, so the test
    // does not depend on the order in which they are found.
    themes.erase(themes.begin());
    std::sort(themes.begin(), themes.end());
    EXPECT_EQ(themes, (std::vector<std::wstring>{L"Dune", L"Harbor", L"Moss.Green"}));

    for (const Listed& e : l) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.fd.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
        EXPECT_EQ(e.fd.nFileSizeLow | e.fd.nFileSizeHigh, 0u);
        EXPECT_EQ(e.fd.ftLastAccessTime.dwLowDateTime | e.fd.ftLastAccessTime.dwHighDateTime, 0u);
        EXPECT_EQ(e.fd.dwReserved0 | e.fd.dwReserved1, 0u);
        EXPECT_EQ(e.fd.cAlternateFileName[0], 0);
        // Both times carry the same value, whichever one a host shows.
        EXPECT_EQ(CompareFileTime(&e.fd.ftCreationTime, &e.fd.ftLastWriteTime), 0);
        EXPECT_TRUE(testhost::FileExists(ActiveDir(tmp.path()) + L"\\" + e.name + L".ico"));
        if (e.name == L"! Reset") continue;
        EXPECT_TRUE(testhost::FileExists(ActiveDir(tmp.path()) + L"\\" + e.name + L".active.ini"));
        // Looks the file up by its shown name. "Dune" was added as "Dune-windows-terminal.json",
        // so this also requires that the listing has left a "Dune.json" in the pool.
        WIN32_FILE_ATTRIBUTE_DATA a{};
        ASSERT_TRUE(GetFileAttributesExW((PoolDir(tmp.path()) + L"\\" + e.name + L".json").c_str(),
                                         GetFileExInfoStandard, &a));
        // The date of an entry is the creation time of its theme file.
        EXPECT_EQ(CompareFileTime(&a.ftCreationTime, &e.fd.ftCreationTime), 0);
    }
    // "! Reset" has an icon but gets no settings file, neither beside the plug-in nor in the
    // active folder.
    EXPECT_FALSE(testhost::FileExists(tmp.path() + L"\\! Reset.active.ini"));
    EXPECT_FALSE(testhost::FileExists(ActiveDir(tmp.path()) + L"\\! Reset.active.ini"));
    // "! Reset" is no file: it has no time.
    ASSERT_EQ(l.front().name, L"! Reset");
    EXPECT_EQ(l.front().fd.ftCreationTime.dwLowDateTime | l.front().fd.ftCreationTime.dwHighDateTime, 0u);

    const std::string log = Log();
    EXPECT_EQ(log.find("[Timing]"), std::string::npos);
    EXPECT_EQ(log.find("\n\n"), std::string::npos);

    // The ANSI twins give the same entries and dates.
    const auto a = ListA();
    EXPECT_EQ(lastError, static_cast<DWORD>(ERROR_NO_MORE_FILES));
    ASSERT_EQ(a.size(), l.size());
    // Compared by index: the ANSI listing must bring the entries in the same order as the wide
    // one.
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(testhost::Utf8ToWide(a[i]), l[i].name);
        EXPECT_EQ(CompareFileTime(&ansiRecords[i].ftCreationTime, &l[i].fd.ftCreationTime), 0);
        EXPECT_EQ(CompareFileTime(&ansiRecords[i].ftLastWriteTime, &l[i].fd.ftLastWriteTime), 0);
    }

    // A second listing creates and changes nothing.
    const auto pool = testhost::ListFolder(PoolDir(tmp.path()));
    const auto active = testhost::ListFolder(ActiveDir(tmp.path()));
    // Unsorted on both sides, so the order has to stay the same too.
    EXPECT_EQ(Names(ListW()), Names(l));
    EXPECT_EQ(testhost::ListFolder(PoolDir(tmp.path())), pool);
    EXPECT_EQ(testhost::ListFolder(ActiveDir(tmp.path())), active);
}

TEST_F(Listing, NamesOutsideTheCodePageEndToEnd) {
    // Greek and Japanese names: the wide listing, the settings file and the
    // icon keep them; the ANSI listing and the log show the default character.
    const std::wstring greek = L"\u0398\u03AC\u03BB\u03B1\u03C3\u03C3\u03B1";  // Θάλασσα
    const std::wstring cjk = L"\u6D77\u8FBA";                                   // 海辺
    AddTheme(tmp.path(), greek + L".json");
    AddTheme(tmp.path(), cjk + L"-windows-terminal.json");
    Load();
    const auto names = Names(ListW());
    ASSERT_EQ(names.size(), 3u);
    EXPECT_NE(std::find(names.begin(), names.end(), greek), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), cjk), names.end());

    for (const std::wstring& n : {greek, cjk}) {
        const std::wstring ini = ActiveDir(tmp.path()) + L"\\" + n + L".active.ini";
        ASSERT_TRUE(testhost::FileExists(ini));
        // The byte order mark of UTF-16. The Windows profile functions keep wide text only in a
        // file that starts with it; in others they convert to the code page and lose these
        // letters.
        EXPECT_EQ(testhost::ReadBytes(ini).substr(0, 2), std::string("\xFF\xFE"));
        // Later writes of text outside the code page survive in it.
        const std::wstring mask = L"*.\u03C6\u03C9\u03C4\u03BF *.\u5199\u771F";
        ASSERT_TRUE(WriteProfileValue(ini, L"ExtensionCategories", L"Images", mask));
        // Pushes the write out of the profile cache, so that the read below shows what the file
        // holds.
        FlushProfileCache(ini);
        EXPECT_EQ(ReadProfileString(ini, L"ExtensionCategories", L"Images"), mask);
        // 7 is the fallback, so getting 0 shows that the new settings file really has this value.
        EXPECT_EQ(ReadProfileInt(ini, L"Kolorix", L"FontBrightness", 7), 0);
        HANDLE icon = LoadImageW(nullptr, (ActiveDir(tmp.path()) + L"\\" + n + L".ico").c_str(), IMAGE_ICON, 0, 0,
                                 LR_LOADFROMFILE | LR_DEFAULTSIZE);
        EXPECT_NE(icon, nullptr);
        if (icon) DestroyIcon(static_cast<HICON>(icon));
    }

    const auto ansi = ListA();
    ASSERT_EQ(ansi.size(), 3u);
    // One question mark for each letter, seven for the Greek name and two for the Japanese one. A
    // Greek letter swapped for a Latin look-alike would fail here.
    EXPECT_NE(std::find(ansi.begin(), ansi.end(), std::string(greek.size(), '?')), ansi.end());
    EXPECT_NE(std::find(ansi.begin(), ansi.end(), std::string("??")), ansi.end());
    EXPECT_NE(Log().find("'" + std::string(7, '?') + "'"), std::string::npos);
}

// Two enumerations are open at once, with a theme added in between. Each handle must hold its own
// list and position, or the inner listing would disturb the outer one.
TEST_F(Listing, EnumerationKeepsItsSnapshot) {
    AddTheme(tmp.path(), L"A.json");
    AddTheme(tmp.path(), L"B.json");
    Load();
    std::wstring p = L"\\";
    WIN32_FIND_DATAW fd;
    HANDLE first = findFirstW(&p[0], &fd);
    // The first call returned "! Reset", so this is the first theme, either A or B.
    ASSERT_TRUE(findNextW(first, &fd));
    const std::wstring firstTheme = fd.cFileName;

    AddTheme(tmp.path(), L"C.json");
    const auto second = Names(ListW());
    EXPECT_EQ(second.size(), 4u);
    EXPECT_NE(std::find(second.begin(), second.end(), L"C"), second.end());

    // The first enumeration goes on with its own two themes.
    ASSERT_TRUE(findNextW(first, &fd));
    // Which of A and B came first is left open; it only has to be the other one now.
    EXPECT_NE(std::wstring(fd.cFileName), firstTheme);
    EXPECT_NE(std::wstring(fd.cFileName), L"C");
    EXPECT_FALSE(findNextW(first, &fd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    findClose(first);
}

TEST_F(Listing, LoggingSwitchIsReadOncePerProcess) {
    AddTheme(tmp.path(), L"Harbor.json");
    const std::wstring ini = tmp.path() + L"\\Hueport.ini";
    // Written before Load, since the plug-in must find the switch when it first needs it.
    WriteProfileValue(ini, L"Kolorix", L"DebugLogging", L"0");
    Load();
    ListW();
    EXPECT_FALSE(testhost::FileExists(tmp.path() + L"\\Hueport_debug.log"));
    // Switched on while the host runs: still off until a new process.
    WriteProfileValue(ini, L"Kolorix", L"DebugLogging", L"1");
    // Makes sure the new value is in the file, so that a missing log means the switch was not read
    // again, not that the change was still cached.
    FlushProfileCache(ini);
    ListW();
    EXPECT_FALSE(testhost::FileExists(tmp.path() + L"\\Hueport_debug.log"));
    // Unloading stands in for the end of the process, as it drops what the module remembers. It
    // has to come before Load, which would otherwise create the new plug-in object while the old
    // one is still alive.
    plugin.reset();
    Load();
    ListW();
    EXPECT_TRUE(testhost::FileExists(tmp.path() + L"\\Hueport_debug.log"));
}

TEST_F(Listing, LinesOfACallThatCannotWriteAreDropped) {
    AddTheme(tmp.path(), L"Harbor.json");
    Load();
    const std::wstring logPath = tmp.path() + L"\\Hueport_debug.log";
    // The file must exist before it can be opened with OPEN_EXISTING below.
    testhost::WriteBytes(logPath, "");
    // Held open without sharing: FsFindFirstW cannot append its lines.
    HANDLE lock = CreateFileW(logPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    std::wstring p = L"\\";
    WIN32_FIND_DATAW fd;
    HANDLE h = findFirstW(&p[0], &fd);
    // Released before FsFindNextW, whose own line is then expected in the file.
    CloseHandle(lock);
    // Still empty: the lines of the first call were neither written nor rescued into another place
    // in this file.
    EXPECT_EQ(Log(), "");
    // Fills fd with Harbor's record; its time goes into the expected line below.
    ASSERT_TRUE(findNextW(h, &fd));
    findClose(h);
    // The next call writes only its own line.
    EXPECT_EQ(Log(), "FillFindData: 'Harbor' - ftCreationTime gueltig gesetzt (low=" +
                         std::to_string(fd.ftCreationTime.dwLowDateTime) + ", high=" +
                         std::to_string(fd.ftCreationTime.dwHighDateTime) + ")\r\n");
}

TEST_F(Listing, AllCorpusThemesListWithSettingsAndIcons) {
    if (!pooltest::CorpusPresent()) GTEST_SKIP() << "corpus not found at " << testhost::WideToUtf8(HUE_CORPUS_DIR);
    CreateDirectoryW(PoolDir(tmp.path()).c_str(), nullptr);
    const int copied = testhost::CopyFolderFiles(HUE_CORPUS_DIR, PoolDir(tmp.path()), L"*.json");
    // The number is that of the corpus; adding or removing a scheme means changing it here and in
    // the counts below.
    ASSERT_EQ(copied, 605);
    Load();
    const auto l = ListW();
    ASSERT_EQ(l.size(), 606u);
    EXPECT_EQ(l[0].name, L"! Reset");
    std::vector<std::wstring> names = Names(l);
    std::sort(names.begin(), names.end());
    // In a sorted list equal names stand side by side, and unique returns the end only if there
    // are none.
    EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());

    int badIcons = 0;
    // Starts at 1 because "! Reset" has neither a settings file nor a date.
    for (size_t i = 1; i < l.size(); ++i) {
        const std::wstring base = ActiveDir(tmp.path()) + L"\\" + l[i].name;
        EXPECT_TRUE(testhost::FileExists(base + L".active.ini")) << testhost::WideToUtf8(l[i].name);
        // A FILETIME counts steps of 100 ns since 1601, and its high half goes up every 430
        // seconds or so; for a real date it cannot be 0.
        EXPECT_NE(l[i].fd.ftCreationTime.dwHighDateTime, 0u);
        WIN32_FILE_ATTRIBUTE_DATA a{};
        // 132382 bytes is the full icon file with its five images, so a file cut short is caught
        // before Windows tries to load it.
        if (!GetFileAttributesExW((base + L".ico").c_str(), GetFileExInfoStandard, &a) || a.nFileSizeLow != 132382) {
            // Counted and checked once after the loop, so a fault common to all icons gives one
            // failure, not hundreds.
            ++badIcons;
            continue;
        }
        HANDLE icon = LoadImageW(nullptr, (base + L".ico").c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
        if (!icon) ++badIcons;
        else DestroyIcon(static_cast<HICON>(icon));
    }
    EXPECT_EQ(badIcons, 0);
    // 605 settings files, 606 icons, nothing else.
    EXPECT_EQ(testhost::ListFolder(ActiveDir(tmp.path())).size(), 605u * 2 + 1);

    const auto pool = testhost::ListFolder(PoolDir(tmp.path()));
    const auto active = testhost::ListFolder(ActiveDir(tmp.path()));
    // A repeated listing over the full corpus must add no file and change none.
    EXPECT_EQ(ListW().size(), 606u);
    EXPECT_EQ(testhost::ListFolder(PoolDir(tmp.path())), pool);
    EXPECT_EQ(testhost::ListFolder(ActiveDir(tmp.path())), active);
}

namespace {

// The icon file a first drawing writes for a theme file's colours (no
// brightness steps).
std::string FreshIconBytes(const std::wstring& themePath, const std::wstring& name) {
    // Needed by the parser's signature; the messages in it are not looked at.
    std::vector<InvalidEntry> warnings;
    const TermColors colors = ParseTermColors(ReadJsonFileAsUtf8(themePath), warnings);
    IconCanvas canvas;
    // One image for each size, in the order of kIconSizes, which is also their order in the file.
    std::vector<std::vector<uint8_t>> images;
    for (int size : kIconSizes) images.push_back(RenderThemeIconPixelsAtSize(canvas, colors, name, size));
    std::string bytes;
    BuildIconFileBytesInto(bytes, images);
    return bytes;
}

// Sets only the last write time, to 4 March of the given year at midnight UTC; the two null
// arguments leave creation and access time alone. A failed ASSERT ends this helper, not the test.
void SetWriteTime(const std::wstring& path, WORD year) {
    SYSTEMTIME st{};
    st.wYear = year;
    st.wMonth = 3;
    st.wDay = 4;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    // The right to write attributes is all that SetFileTime needs; the contents are not touched.
    HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
}

}  // namespace

// An icon follows its theme file: none while the file cannot be read (the
// host's default icon), drawn once it can, and drawn again at the next
// listing whenever the file changed (edited, or replaced by an older file),
// each time the same bytes as a first drawing. An unchanged theme is not
// drawn again.
TEST_F(Listing, IconsFollowTheirThemeFile) {
    AddTheme(tmp.path(), L"Tide.json", L"#102030", L"#E0E0E0");
    const std::wstring theme = PoolDir(tmp.path()) + L"\\Tide.json";
    const std::wstring icon = ActiveDir(tmp.path()) + L"\\Tide.ico";
    Load();
    {
        // Opened without sharing, so the plug-in cannot read the theme during this listing. It
        // must still show the entry.
        HANDLE lock = CreateFileW(theme.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        EXPECT_EQ(Names(ListW()), (std::vector<std::wstring>{L"! Reset", L"Tide"}));
        // Closed before the next listing, which has to be able to read the file and draw the icon.
        CloseHandle(lock);
    }
    EXPECT_FALSE(testhost::FileExists(icon)) << "drawn from fallback colours";
    ListW();
    EXPECT_EQ(testhost::ReadBytes(icon), FreshIconBytes(theme, L"Tide"));

    struct Change {
        const wchar_t* background;
        WORD year;  // the file's write time after the change
    };
    // The first change moves the write time forward to 2031, the second back to 2001. A check for
    // "newer than before" would miss the second one; any difference has to count.
    for (const Change c : {Change{L"#405060", 2031}, Change{L"#A0B0C0", 2001}}) {
        SCOPED_TRACE(c.year);
        ASSERT_TRUE(testhost::WriteUtf8(theme, pooltest::ThemeJson(c.background, L"#101010")));
        // After the write and not before it, because writing sets the time to now.
        SetWriteTime(theme, c.year);
        ListW();
        EXPECT_EQ(testhost::ReadBytes(icon), FreshIconBytes(theme, L"Tide"));
    }
    // Nothing changed: the icon file stays as it is.
    const std::vector<testhost::FolderEntry> before = testhost::ListFolder(ActiveDir(tmp.path()));
    ListW();
    EXPECT_EQ(testhost::ListFolder(ActiveDir(tmp.path())), before);
}

// The log stays bounded: past 1 MB the file becomes ".1" (an older one
// replaced) with the lines of the call that took it there, whole, and a new
// file starts.
TEST_F(Listing, ALogPast1MBMovesToDot1) {
    for (int i = 0; i < 30; ++i) AddTheme(tmp.path(), L"Theme " + std::to_wstring(i) + L".json");
    const std::wstring log = tmp.path() + L"\\Hueport_debug.log";
    // With the line end the log holds 1048576 - 200 + 2 = 1048378 bytes. That leaves 198 to the
    // limit, which the lines for thirty themes are sure to pass.
    const std::string filler(1024 * 1024 - 200, 'f');
    ASSERT_TRUE(testhost::WriteBytes(log, filler + "\r\n"));
    ASSERT_TRUE(testhost::WriteBytes(log + L".1", "older\r\n"));
    Load();
    ASSERT_EQ(ListW().size(), 31u);
    const std::string rotated = testhost::ReadBytes(log + L".1");
    const std::string current = testhost::ReadBytes(log);
    // The earlier ".1" is replaced, not added to.
    EXPECT_EQ(rotated.find("older"), std::string::npos);
    // The old contents must open the moved file unchanged, with new lines only after them.
    EXPECT_EQ(rotated.compare(0, filler.size(), filler), 0);
    // The file goes past the limit before it is moved: the lines of the call that crossed it are
    // still added to it.
    EXPECT_GT(rotated.size(), 1024u * 1024u);
    EXPECT_LT(current.size(), 1024u * 1024u);
    EXPECT_FALSE(current.empty());
    // Every line once, whole, in one file or the other.
    const std::string all = rotated + current;
    for (int i = 0; i < 30; ++i) {
        // The closing quote keeps "Theme 1" from also matching "Theme 10".
        const std::string line = "FillFindData: 'Theme " + std::to_string(i) + "'";
        // The first and the last hit are the same place only if the line occurs once. They also
        // agree when it is missing, which is why the next check is needed.
        EXPECT_EQ(all.find(line), all.rfind(line)) << line;
        EXPECT_NE(all.find(line), std::string::npos) << line;
    }
    // Ends with a line end, so the split between the files does not cut a line in two.
    EXPECT_EQ(rotated.substr(rotated.size() - 2), "\r\n");
}
