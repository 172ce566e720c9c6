// The properties verb through FsExecuteFileW: the modal details dialog,
// owned by the host's main window; Esc ends it and the export answers 0.
#include "commands_fixture.h"

#include "capture.h"
#include "core/apply/panel_preview.h"

using namespace cmdtest;

namespace {

struct DialogWatch {
    HWND dialog = nullptr;
    HWND owner = nullptr;
    bool ownerDisabled = false;
    int ticks = 0;
    bool escSent = false;
    bool timedOut = false;
    testhost::Picture picture;  // the dialog's client area before Esc
};
DialogWatch g_watch;

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM) {
    wchar_t cls[16] = {};
    GetClassNameW(hwnd, cls, 16);
    if (std::wstring(cls) == L"#32770" && IsWindowVisible(hwnd)) {
        g_watch.dialog = hwnd;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the dialog's modal loop on the calling thread.
void CALLBACK PressEscOnce(HWND, UINT, UINT_PTR, DWORD) {
    ++g_watch.ticks;
    if (!g_watch.dialog) EnumThreadWindows(GetCurrentThreadId(), FindDialog, 0);
    if (!g_watch.dialog) return;
    if (!g_watch.escSent) {
        g_watch.owner = GetWindow(g_watch.dialog, GW_OWNER);
        g_watch.ownerDisabled = !IsWindowEnabled(g_watch.owner);
        g_watch.picture = testhost::CaptureWindow(g_watch.dialog, true);
        PostMessageW(g_watch.dialog, WM_KEYDOWN, VK_ESCAPE, 1);
        PostMessageW(g_watch.dialog, WM_KEYUP, VK_ESCAPE, 0xC0000001);
        g_watch.escSent = true;
    } else if (g_watch.ticks > 200 && IsWindow(g_watch.dialog)) {
        g_watch.timedOut = true;
        EndDialog(g_watch.dialog, 99);
    }
}

class Properties : public HostTest, public ::testing::WithParamInterface<const wchar_t*> {};

// Pixels of the picture in exactly this colour.
int PixelsOf(const testhost::Picture& picture, COLORREF colour) {
    int n = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) n += picture.At(x, y) == colour;
    }
    return n;
}

class PropertiesLook : public HostTest {
protected:
    // The properties verb on `entry`, Esc pressed once the dialog shows.
    int ShowProperties(const std::wstring& entry) {
        g_watch = DialogWatch{};
        const UINT_PTR timer = SetTimer(nullptr, 0, 30, PressEscOnce);
        const int result = Exec(L"\\" + entry, L"properties", window.hwnd());
        KillTimer(nullptr, timer);
        return result;
    }
};

}  // namespace

TEST_P(Properties, DialogOwnedByTheHostEndsWithEsc) {
    AddTheme(L"Harbor");
    LoadAndInit();
    const testhost::FileTree before = Files();
    MarkLog();
    g_watch = DialogWatch{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, PressEscOnce);
    const int result = Exec(GetParam(), L"Properties", window.hwnd());
    KillTimer(nullptr, timer);

    EXPECT_EQ(result, FS_EXEC_OK);
    ASSERT_NE(g_watch.dialog, nullptr) << "no dialog was shown";
    EXPECT_FALSE(g_watch.timedOut) << "Esc did not close the dialog";
    EXPECT_EQ(g_watch.owner, window.hwnd());
    EXPECT_TRUE(g_watch.ownerDisabled) << "the dialog is not modal to the host";
    EXPECT_TRUE(IsWindowEnabled(window.hwnd()));

    // Only the dialog was shown: nothing sent to the host, and no file
    // written but the settings file that loading a theme of that name makes
    // when it is missing.
    const std::wstring name = std::wstring(GetParam()).substr(1);
    for (const std::wstring& change : testhost::DiffTrees(before, Files()))
        EXPECT_EQ(change, L"added plugin\\themes\\active\\" + name + L".active.ini");
    EXPECT_TRUE(Commands().empty());

    // The entry's name without its backslash, and the dialog's result, are
    // only in the log. After a dialog that ran and ended normally the
    // thread's last error is whatever the window manager left there (Wine
    // sometimes leaves 5), so only the return value is fixed.
    const auto log = NewLogLines();
    EXPECT_TRUE(AnyLineHas(log, {L"Ausgewaehlt: " + name}));
    EXPECT_TRUE(AnyLineHas(log, {L"DialogBoxParamW", L": 0,"}));
}

INSTANTIATE_TEST_SUITE_P(Entries, Properties, ::testing::Values(L"\\Harbor", L"\\! Reset"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                             return info.index == 0 ? std::string("Theme") : std::string("ResetEntry");
                         });

// Looking changes nothing: the details window of an applied theme, of
// another theme and of the sample pair, each with its panel preview drawn
// (for which the host's colour section, the plug-in's settings and records
// and the theme's lists are read), leaves every file of the plug-in and of
// the host as it was.
TEST_F(PropertiesLook, TheDetailsWindowWithItsPreviewChangesNoFile) {
    CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
    ASSERT_GE(testhost::CopyFolderFiles(HUE_THEMES_DIR, pluginDir + L"\\themes", L"*.json"), 3);
    UseRedirectedHost();
    LoadAndInit();
    ASSERT_EQ(Open(L"Fog"), FS_EXEC_OK);
    window.ClearCommands();
    const testhost::FileTree before = Files();

    for (const wchar_t* entry : {L"Fog", L"Harbor Night", L"Day and Night"}) {
        SCOPED_TRACE(testhost::WideToUtf8(entry));
        const std::vector<PanelPreview> previews = PreviewPoolTheme(pluginDir, env.wincmdIni(), entry);
        ASSERT_FALSE(previews.empty());
        EXPECT_EQ(ShowProperties(entry), FS_EXEC_OK);
        ASSERT_NE(g_watch.dialog, nullptr) << "no dialog was shown";
        EXPECT_FALSE(g_watch.timedOut);
        // The preview is on the window: each panel's background fills most
        // of a panel (a card's swatch of that colour is far smaller).
        ASSERT_FALSE(g_watch.picture.empty());
        for (const PanelPreview& preview : previews) {
            EXPECT_GT(PixelsOf(g_watch.picture, preview.background), 60000 / static_cast<int>(previews.size()))
                << "no panel in the background " << preview.background;
        }
        EXPECT_EQ(testhost::DiffTrees(before, Files()), std::vector<std::wstring>{});
    }
    EXPECT_TRUE(Commands().empty());
}
