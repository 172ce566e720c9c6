// An imported scheme is a theme like any other: listed with its icon,
// applied to the host's colour file, shown in the details window and handed
// to the viewer.
#include <gtest/gtest.h>

#include "core/text/ini_helpers.h"
#include "host_env.h"
#include "host_window.h"
#include "import_util.h"
#include "sdk/fsplugin.h"
#include "viewer_host.h"

using namespace importtest;

TEST(ImportedTheme, ListsAppliesShowsItsDetailsAndOpensInTheViewer) {
    testhost::TempDir root;
    const std::wstring pluginDir = root / L"plugin";
    const std::wstring pool = pluginDir + L"\\themes";
    const std::wstring hostTemp = root / L"_temp";
    CreateDirectoryW(pluginDir.c_str(), nullptr);
    CreateDirectoryW(pool.c_str(), nullptr);
    CreateDirectoryW(hostTemp.c_str(), nullptr);
    // A kitty file: its selection is its foreground, so the colours that
    // reach the host are the file's own, not a copy of the twin.
    ASSERT_TRUE(testhost::WriteBytes(pool + L"\\Dracula.conf",
                                     testhost::ReadBytes(CorpusFolder(L"kitty") + L"\\Dracula.conf")));

    testhost::HostEnvironment env(root / L"host");
    ASSERT_TRUE(testhost::WriteAnsiIni(env.wincmdIni(), testhost::SampleWincmdIni()));
    testhost::HostMainWindow mainWindow(L"Two-Panel Host 1.0 - Demo");
    ASSERT_TRUE(mainWindow.ok()) << "no main window: is the display (Xvfb) there?";
    testhost::LoadedPlugin hueport(L"Hueport", pluginDir);
    testhost::LoadedPlugin huelens(L"Huelens", pluginDir);
    ASSERT_TRUE(hueport.ok() && huelens.ok());
    const auto initW = hueport.get<FsInitWFn>("FsInitW");
    const auto first = hueport.get<FsFindFirstWFn>("FsFindFirstW");
    const auto next = hueport.get<FsFindNextWFn>("FsFindNextW");
    const auto close = hueport.get<FsFindCloseFn>("FsFindClose");
    const auto iconW = hueport.get<FsExtractCustomIconWFn>("FsExtractCustomIconW");
    const auto executeW = hueport.get<FsExecuteFileWFn>("FsExecuteFileW");
    const auto getFileW = hueport.get<FsGetFileWFn>("FsGetFileW");
    ASSERT_TRUE(initW && first && next && close && iconW && executeW && getFileW);
    const testhost::ListerExports lister = testhost::GetListerExports(huelens);
    ASSERT_TRUE(lister.complete());
    // The start-up check lists the pool too: the import has run by now.
    ASSERT_EQ(initW(1, testhost::RecordProgressW, nullptr, nullptr), 0);
    EXPECT_TRUE(testhost::FileExists(pool + L"\\imported\\Dracula.conf"));

    std::vector<std::wstring> listed;
    WCHAR path[] = L"\\";
    WIN32_FIND_DATAW fd;
    HANDLE h = first(path, &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    do listed.push_back(fd.cFileName);
    while (next(h, &fd));
    close(h);
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"! Reset", L"Dracula"}));

    std::wstring remote = L"\\Dracula";
    HICON icon = nullptr;
    EXPECT_EQ(iconW(&remote[0], 0, &icon), FS_ICON_EXTRACTED_DESTROY);
    EXPECT_NE(icon, nullptr);
    if (icon) DestroyIcon(icon);

    // Applied: the host's background is the kitty file's background.
    std::wstring verb = L"open";
    ASSERT_EQ(executeW(mainWindow.hwnd(), &remote[0], &verb[0]), FS_EXEC_OK);
    ASSERT_TRUE(env.WaitForRestarts(1));
    const TermColors theme = ThemeFileColors(pool + L"\\Dracula.json");
    const std::wstring colorIni = env.folder() + L"\\color.ini";
    FlushProfileCache(colorIni);
    EXPECT_EQ(ReadProfileString(colorIni, L"Colors", L"BackColor"),
              std::to_wstring(static_cast<unsigned long>(theme.background)));

    // The details window opens for it (and closes with Esc).
    verb = L"properties";
    const bool shown = testhost::AnswerDialog(
        GetCurrentThreadId(), [&] { EXPECT_EQ(executeW(mainWindow.hwnd(), &remote[0], &verb[0]), FS_EXEC_OK); },
        [](HWND dialog) { PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0); });
    EXPECT_TRUE(shown);

    // Handed to the viewer, which shows it.
    WCHAR local[MAX_PATH] = {};
    (hostTemp + L"\\Dracula.json").copy(local, MAX_PATH - 1);
    ASSERT_EQ(getFileW(&remote[0], local, 0, nullptr), FS_FILE_OK);
    testhost::ViewerParent parent;
    HWND viewer = lister.loadW(parent.get(), local, 0);
    ASSERT_NE(viewer, nullptr);
    UpdateWindow(viewer);
    lister.closeWindow(viewer);
}
