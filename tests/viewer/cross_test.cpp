// Both plug-ins installed in one folder, meeting only through the theme pool:
// the file-system plug-in hands a theme to the viewer, the viewer changes a
// colour and an extension list, and the next application of the theme puts
// both into the host's colour file.
#include <gtest/gtest.h>

#include "host_env.h"
#include "host_window.h"
#include "sdk/fsplugin.h"
#include "viewer_fixture.h"

using namespace viewertest;

namespace {

std::wstring Decimal(COLORREF c) { return std::to_wstring(static_cast<unsigned long>(c)); }

std::vector<HWND> VisibleEdits(HWND viewer) {
    std::vector<HWND> edits;
    for (HWND child = GetWindow(viewer, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child)) edits.push_back(child);
    }
    std::sort(edits.begin(), edits.end(),
              [](HWND a, HWND b) { return testhost::RectInParent(a).top < testhost::RectInParent(b).top; });
    return edits;
}

}  // namespace

TEST(BothPlugins, ColoursAndExtensionsEditedInTheViewerReachTheHostWhenTheThemeIsApplied) {
    testhost::TempDir root;
    const std::wstring pluginDir = root / L"plugin";
    const std::wstring hostTemp = root / L"_temp";
    CreateDirectoryW(pluginDir.c_str(), nullptr);
    CreateDirectoryW(hostTemp.c_str(), nullptr);
    CreateDirectoryW(GetThemesPoolDir(pluginDir).c_str(), nullptr);
    ASSERT_TRUE(testhost::WriteUtf8(GetThemesPoolDir(pluginDir) + L"\\Harbor.json", ThemeText(HarborEntries())));

    testhost::HostEnvironment env(root / L"host");
    ASSERT_TRUE(testhost::WriteAnsiIni(env.wincmdIni(), testhost::SampleWincmdIni()));
    testhost::HostMainWindow mainWindow(L"Two-Panel Host 1.0 - Demo");
    ASSERT_TRUE(mainWindow.ok()) << "no main window: is the display (Xvfb) there?";

    testhost::LoadedPlugin hueport(L"Hueport", pluginDir);
    testhost::LoadedPlugin huelens(L"Huelens", pluginDir);
    ASSERT_TRUE(hueport.ok() && huelens.ok());
    auto initW = hueport.get<FsInitWFn>("FsInitW");
    auto getFileW = hueport.get<FsGetFileWFn>("FsGetFileW");
    auto executeW = hueport.get<FsExecuteFileWFn>("FsExecuteFileW");
    ASSERT_TRUE(initW && getFileW && executeW) << "Hueport lacks its exports";
    const testhost::ListerExports lister = testhost::GetListerExports(huelens);
    ASSERT_TRUE(lister.complete());
    ASSERT_EQ(initW(1, testhost::RecordProgressW, nullptr, nullptr), 0);

    // The host views the entry: Hueport copies the theme for the viewer.
    std::wstring remote = L"\\Harbor";
    WCHAR local[MAX_PATH] = {};
    (hostTemp + L"\\Harbor.json").copy(local, MAX_PATH - 1);
    ASSERT_EQ(getFileW(&remote[0], local, 0, nullptr), FS_FILE_OK);
    ASSERT_EQ(std::wstring(local), hostTemp + L"\\Harbor.hpjson");

    {
        testhost::ViewerParent parent;
        HWND viewer = lister.loadW(parent.get(), local, 0);
        ASSERT_NE(viewer, nullptr);
        UpdateWindow(viewer);
        ASSERT_TRUE(PickColour(viewer, L"background", RGB(0x12, 0x34, 0x56)));
        ASSERT_TRUE(PickColour(viewer, L"green", RGB(0xC0, 0xFF, 0xC0)));
        testhost::PressKey(viewer, 'S', true);

        testhost::Click(viewer, testhost::ClientSize(viewer).cx - 30, 80);  // "Edit file extensions"
        const std::vector<HWND> edits = VisibleEdits(viewer);
        ASSERT_EQ(edits.size(), 16u);
        HWND sourceCode = edits[static_cast<size_t>(10)];
        SetWindowTextW(sourceCode, L"zzq; qqz");
        testhost::PressKey(sourceCode, 'S', true);
        lister.closeWindow(viewer);
    }

    // The user opens the theme in the file-system plug-in.
    std::wstring verb = L"open";
    ASSERT_EQ(executeW(mainWindow.hwnd(), &remote[0], &verb[0]), FS_EXEC_OK);
    ASSERT_TRUE(env.WaitForRestarts(1));  // the first application moves the colours out and restarts

    const std::wstring colorIni = env.folder() + L"\\color.ini";
    FlushProfileCache(colorIni);
    EXPECT_EQ(ReadProfileString(colorIni, L"Colors", L"BackColor"), Decimal(RGB(0x12, 0x34, 0x56)));
    // The edited SourceCode list became one filter, in the edited green.
    const std::vector<std::wstring> colors = ReadProfileSection(colorIni, L"Colors");
    std::wstring filterKey;
    for (const std::wstring& entry : colors) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (e.value.find(L"*.zzq") != std::wstring::npos) {
            EXPECT_EQ(e.value.find(L"*.cpp"), std::wstring::npos);
            EXPECT_NE(e.value.find(L"*.qqz"), std::wstring::npos);
            filterKey = e.key;
        }
    }
    ASSERT_FALSE(filterKey.empty()) << "no colour filter holds the edited SourceCode masks";
    EXPECT_EQ(ReadProfileString(colorIni, L"Colors", filterKey + L"Color"), Decimal(RGB(0xC0, 0xFF, 0xC0)));
}
