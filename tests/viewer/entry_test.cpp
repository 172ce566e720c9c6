// The viewer's entry points as the host uses them: the detect string, which
// files it takes, the window it makes, the next file in the same window and
// closing.
#include <gtest/gtest.h>

#include <cstring>

#include "gdi_objects.h"
#include "huelens/viewer_log.h"
#include "viewer_fixture.h"

using namespace viewertest;

namespace {

std::vector<HWND> Children(HWND window) {
    std::vector<HWND> found;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) found.push_back(child);
    return found;
}

BOOL CALLBACK CountTooltip(HWND window, LPARAM count) {
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (_wcsicmp(className, L"tooltips_class32") == 0) ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Tooltip windows of this thread: what a viewer window may have made besides
// its children (a popup, owned by the host's top-level window).
int ThreadPopups() {
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountTooltip, reinterpret_cast<LPARAM>(&count));
    return count;
}

COLORREF BackgroundSwatch(HWND viewer) {
    const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
    if (picture.empty()) return CLR_INVALID;
    const POINT p = SwatchPoint(CardRect(picture.width, FieldIndex(L"background")));
    return picture.At(p.x, p.y);
}

}  // namespace

class ViewerEntry : public ViewerTest {};

TEST_F(ViewerEntry, DetectStringIsCopiedBoundedAndTerminated) {
    const struct {
        int maxlen;
        const char* expected;  // what the buffer holds before its first zero
    } cases[] = {
        {100, "EXT=\"HPJSON\""}, {13, "EXT=\"HPJSON\""}, {12, "EXT=\"HPJSON"}, {8, "EXT=\"HP"}, {1, ""},
    };
    for (const auto& c : cases) {
        char buffer[128];
        std::memset(buffer, 'x', sizeof(buffer));
        api.detectString(buffer, c.maxlen);
        EXPECT_STREQ(buffer, c.expected) << "maxlen " << c.maxlen;
        // Zeros up to maxlen, as a bounded copy leaves them, and nothing beyond.
        for (int i = static_cast<int>(std::strlen(c.expected)); i < c.maxlen; ++i) {
            EXPECT_EQ(buffer[i], '\0') << "maxlen " << c.maxlen << " at " << i;
        }
        EXPECT_EQ(buffer[c.maxlen], 'x') << "maxlen " << c.maxlen;
    }
    char untouched[4] = {'x', 'x', 'x', 'x'};
    api.detectString(untouched, 0);
    EXPECT_EQ(std::string(untouched, 4), "xxxx");
}

TEST_F(ViewerEntry, TakesFilesByTheirExtensionOnly) {
    const std::wstring text = ThemeText(HarborEntries());
    AddPoolTheme(L"Harbor", text);
    CreateDirectoryW((hostDir() + L"\\a.b").c_str(), nullptr);
    const struct {
        std::wstring fileName;
        bool taken;
    } cases[] = {
        {L"Harbor.hpjson", true},       {L"Harbor.HPJSON", true},  {L"x.HpJson", true},
        {L"Harbor.json", false},        {L"Harbor", false},        {L"Harbor.hpjson.bak", false},
        {L"a.b\\file", false},  // the text after the last dot is "b\file"
    };
    for (const auto& c : cases) {
        std::wstring path = AddCopy(c.fileName, text);
        HWND window = api.loadW(parent(), path.data(), 0);
        EXPECT_EQ(window != nullptr, c.taken) << testhost::WideToUtf8(c.fileName);
        if (window) api.closeWindow(window);
        EXPECT_TRUE(Children(parent()).empty());
    }
    // The ANSI twin converts through the code page and decides alike.
    std::string ansiTaken = testhost::WideToUtf8(hostDir() + L"\\Harbor.hpjson");
    std::string ansiRefused = testhost::WideToUtf8(hostDir() + L"\\Harbor.json");
    HWND window = api.load(parent(), ansiTaken.data(), 0);
    EXPECT_NE(window, nullptr);
    if (window) api.closeWindow(window);
    EXPECT_EQ(api.load(parent(), ansiRefused.data(), 0), nullptr);
}

TEST_F(ViewerEntry, UnreadableCopiesMakeNoWindow) {
    EnableLog();
    std::wstring empty = AddCopy(L"Empty.hpjson", L"");
    std::wstring missing = hostDir() + L"\\Missing.hpjson";
    EXPECT_EQ(api.loadW(parent(), empty.data(), 0), nullptr);
    EXPECT_EQ(api.loadW(parent(), missing.data(), 0), nullptr);
    EXPECT_TRUE(Children(parent()).empty());
    // The log says why, once for each.
    EXPECT_EQ(CountOccurrences(Log(), kLogCopyUnreadable), 2u);

    // A readable copy without a parent to live in: the child window cannot
    // be made, the host gets null, and the log gives the system's error.
    std::wstring good = AddCopy(L"Harbor.hpjson", ThemeText(HarborEntries()));
    EXPECT_EQ(api.loadW(nullptr, good.data(), 0), nullptr);
    const std::string log = Log();
    const size_t at = log.find(kLogWindowNotMade);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.substr(at + std::strlen(kLogWindowNotMade), 3), "0\r\n") << "the thread's error was not passed on";
}

TEST_F(ViewerEntry, WindowIsAVisibleChildCoveringTheParentsClientArea) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    EXPECT_EQ(GetParent(viewer), parent());
    const LONG_PTR style = GetWindowLongPtrW(viewer, GWL_STYLE);
    EXPECT_TRUE(style & WS_CHILD);
    EXPECT_TRUE(IsWindowVisible(viewer));
    const RECT r = testhost::RectInParent(viewer);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, kClientWidth);
    EXPECT_EQ(r.bottom, kClientHeight);
    wchar_t className[64] = {};
    GetClassNameW(viewer, className, 64);
    EXPECT_STREQ(className, L"HuelensWindowClass");
    // Registered and created with the plug-in's own module, not the host's.
    EXPECT_EQ(reinterpret_cast<HMODULE>(GetWindowLongPtrW(viewer, GWLP_HINSTANCE)), module());
    EXPECT_EQ(reinterpret_cast<HMODULE>(GetClassLongPtrW(viewer, GCLP_HMODULE)), module());
    EXPECT_EQ(BackgroundSwatch(viewer), RGB(0x10, 0x20, 0x30));

    // A theme with only some colours loads; the rest show their fallbacks.
    JsonEntries partial = HarborEntries();
    RemoveKey(partial, L"background");
    RemoveKey(partial, L"red");
    HWND second = OpenTheme(L"Partial", ThemeText(partial));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(BackgroundSwatch(second), GetFactoryFallbackFor(L"background"));
    api.closeWindow(second);
    api.closeWindow(viewer);
}

TEST_F(ViewerEntry, NextFileRefillsTheSameWindowOrIsRefused) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    JsonEntries other = HarborEntries();
    SetValue(other, L"background", Quoted(L"#405060"));
    std::wstring next = AddCopy(L"Other.hpjson", ThemeText(other));
    EXPECT_EQ(api.loadNextW(parent(), viewer, next.data(), 0), LISTPLUGIN_OK);
    testhost::PumpMessages();
    EXPECT_EQ(BackgroundSwatch(viewer), RGB(0x40, 0x50, 0x60));

    std::wstring json = AddCopy(L"Third.json", ThemeText(HarborEntries()));
    std::wstring empty = AddCopy(L"Empty.hpjson", L"");
    std::string ansiJson = testhost::WideToUtf8(json);
    EXPECT_EQ(api.loadNextW(parent(), viewer, json.data(), 0), LISTPLUGIN_ERROR);
    EXPECT_EQ(api.loadNextW(parent(), viewer, empty.data(), 0), LISTPLUGIN_ERROR);
    EXPECT_EQ(api.loadNext(parent(), viewer, ansiJson.data(), 0), LISTPLUGIN_ERROR);
    // A window that is not one of ours has no state to fill.
    EXPECT_EQ(api.loadNextW(parent(), parent(), next.data(), 0), LISTPLUGIN_ERROR);
    testhost::PumpMessages();
    EXPECT_EQ(BackgroundSwatch(viewer), RGB(0x40, 0x50, 0x60)) << "a refused file replaced the shown theme";

    std::string ansiHarbor = testhost::WideToUtf8(hostDir() + L"\\Harbor.hpjson");
    EXPECT_EQ(api.loadNext(parent(), viewer, ansiHarbor.data(), 0), LISTPLUGIN_OK);
    testhost::PumpMessages();
    EXPECT_EQ(BackgroundSwatch(viewer), RGB(0x10, 0x20, 0x30));
    api.closeWindow(viewer);
}

TEST_F(ViewerEntry, LogFollowsItsSwitchAtEveryNewWindow) {
    const std::wstring text = ThemeText(HarborEntries());
    AddPoolTheme(L"Harbor", text);
    std::wstring copy = AddCopy(L"Harbor.hpjson", text);
    std::wstring refused = AddCopy(L"Harbor.json", text);
    HWND quiet = api.loadW(parent(), copy.data(), 0);
    ASSERT_NE(quiet, nullptr);
    api.closeWindow(quiet);
    EXPECT_FALSE(testhost::FileExists(pluginDir() + L"\\Huelens_debug.log")) << "the log is off by default";

    EnableLog();
    HWND viewer = api.loadW(parent(), copy.data(), 0);
    ASSERT_NE(viewer, nullptr);
    api.closeWindow(viewer);
    EXPECT_EQ(api.loadW(parent(), refused.data(), 0), nullptr);
    EXPECT_EQ(Log(),
              "=== ListLoadW ===\r\n"
              "Erfolgreich geladen.\r\n"
              "=== ListCloseWindow ===\r\n"
              "=== ListLoadW ===\r\n"
              "Dateiname enthaelt kein 'windows-terminal' - ueberspringe, TC probiert das naechste Plugin.\r\n");
}

TEST_F(ViewerEntry, CloseWindowFreesWindowControlsAndDrawingObjects) {
    const std::wstring text = ThemeText(HarborEntries());
    AddPoolTheme(L"Harbor", text);
    std::wstring copy = AddCopy(L"Harbor.hpjson", text);

    // One round: open, paint, open the editor (its sixteen controls and
    // their font), move to monitors of other DPIs (the font made anew for
    // each), close. The checked round also moves the dashboard to 192 DPI,
    // where the cards are cut and the mouse brings their tooltip.
    auto dpiChanges = [](HWND viewer, bool hover) {
        for (int dpi : {192, 96}) {
            SendMessageW(viewer, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), 0);
            UpdateWindow(viewer);
            // The mouse brings the tooltip (a top-level window, slow to make
            // under Wine: once is enough to see it go with the viewer).
            if (hover) SendMessageW(viewer, WM_MOUSEMOVE, 0, MAKELPARAM(40, 120));
        }
    };
    auto round = [&](std::vector<HWND>* controls) {
        HWND viewer = api.loadW(parent(), copy.data(), 0);
        if (!viewer) return HWND{};
        UpdateWindow(viewer);
        if (controls) dpiChanges(viewer, true);
        testhost::Click(viewer, kClientWidth - 30, 80);
        UpdateWindow(viewer);
        dpiChanges(viewer, false);
        if (controls) *controls = Children(viewer);
        api.closeWindow(viewer);
        testhost::PumpMessages();
        return viewer;
    };
    round(nullptr);  // the first round loads what stays loaded (class, fonts)
    const DWORD gdiBefore = testhost::GdiObjectCount();
    const size_t heapBefore = testhost::HeapBytesInUse();
    std::vector<HWND> controls;
    HWND viewer = round(&controls);
    ASSERT_NE(viewer, nullptr);
    EXPECT_FALSE(IsWindow(viewer));
    EXPECT_EQ(controls.size(), 16u);
    for (HWND control : controls) EXPECT_FALSE(IsWindow(control));
    EXPECT_TRUE(Children(parent()).empty());
    EXPECT_EQ(ThreadPopups(), 0) << "a tooltip window outlived its viewer";
    constexpr int kRounds = 30;
    for (int i = 0; i < kRounds; ++i) round(nullptr);
    // An object left behind per round adds kRounds; Wine itself now and then
    // creates one of its own on a later round (seen once in a fresh prefix).
    EXPECT_LT(testhost::GdiObjectCount(), gdiBefore + kRounds / 2);
    // A state left behind holds the theme text twice over; thirty of them
    // would stand out from the heaps' own noise.
    const size_t heapAfter = testhost::HeapBytesInUse();
    EXPECT_LT(heapAfter, heapBefore + 32 * 1024) << heapBefore << " -> " << heapAfter;
}
