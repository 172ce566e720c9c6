// The details dialog on the display: opened modally for a theme of a
// temporary plug-in folder, driven from a timer inside its modal loop the
// way a user would (keys, close button, sizing), captured as pictures.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <vector>

#include "capture.h"
#include "core/apply/applied_colors.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/theme_pool.h"
#include "dashboard/dpi.h"
#include "dashboard/draw_kit.h"
#include "gdi_objects.h"
#include "hueport/details_dialog.h"
#include "testhost.h"

namespace {

constexpr wchar_t kCaption[] = L"Hueport - Theme Details";
constexpr COLORREF kPage = RGB(0x0F, 0x20, 0x3F);

// A theme file text with all twenty keys; `values` replaces some of them.
std::wstring ThemeJson(const std::map<std::wstring, std::wstring>& values = {}) {
    std::map<std::wstring, std::wstring> all = {
        {L"background", L"#282A36"},   {L"foreground", L"#F8F8F2"},   {L"cursorColor", L"#F8F8F2"},
        {L"selectionBackground", L"#44475A"}, {L"black", L"#21222C"}, {L"red", L"#FF5555"},
        {L"green", L"#50FA7B"},        {L"yellow", L"#F1FA8C"},       {L"blue", L"#BD93F9"},
        {L"purple", L"#FF79C6"},       {L"cyan", L"#8BE9FD"},         {L"white", L"#F8F8F2"},
        {L"brightBlack", L"#6272A4"},  {L"brightRed", L"#FF6E6E"},    {L"brightGreen", L"#69FF94"},
        {L"brightYellow", L"#FFFFA5"}, {L"brightBlue", L"#D6ACFF"},   {L"brightPurple", L"#FF92DF"},
        {L"brightCyan", L"#A4FFFF"},   {L"brightWhite", L"#FFFFFF"},
    };
    for (const auto& [key, value] : values) all[key] = value;
    std::wstring text = L"{\n";
    for (const auto& [key, value] : all) text += L"  \"" + key + L"\": \"" + value + L"\",\n";
    text += L"  \"name\": \"fixture\"\n}\n";
    return text;
}

// A temporary folder laid out like the plug-in's own.
class PluginFolder {
public:
    const std::wstring& dir() const { return temp_.path(); }
    std::wstring iniPath() const { return temp_ / L"Hueport.ini"; }
    void AddTheme(const std::wstring& name, const std::wstring& json) const {
        CreateDirectoryW(GetThemesPoolDir(dir()).c_str(), nullptr);
        ASSERT_TRUE(testhost::WriteUtf8(GetThemesPoolDir(dir()) + L"\\" + name + L".json", json));
    }
    bool AddCorpusTheme(const std::wstring& name) const {
        const std::string bytes = testhost::ReadBytes(std::wstring(HUE_CORPUS_DIR) + L"\\" + name + L".json");
        if (bytes.empty()) return false;
        CreateDirectoryW(GetThemesPoolDir(dir()).c_str(), nullptr);
        return testhost::WriteBytes(GetThemesPoolDir(dir()) + L"\\" + name + L".json", bytes);
    }
    void SetSteps(const std::wstring& name, const wchar_t* font, const wchar_t* background) const {
        CreateDirectoryW(GetThemesPoolDir(dir()).c_str(), nullptr);
        CreateDirectoryW(GetActiveDir(dir()).c_str(), nullptr);
        const std::wstring ini = GetActiveDir(dir()) + L"\\" + name + L".active.ini";
        ASSERT_TRUE(WritePrivateProfileStringW(L"Kolorix", L"FontBrightness", font, ini.c_str()));
        ASSERT_TRUE(WritePrivateProfileStringW(L"Kolorix", L"BackgroundBrightness", background, ini.c_str()));
    }
    void SetPluginValue(const wchar_t* key, const wchar_t* value) const {
        ASSERT_TRUE(WritePrivateProfileStringW(L"Kolorix", key, value, iniPath().c_str()));
    }

private:
    testhost::TempDir temp_;
};

// --- running the modal dialog ----------------------------------------------

using Step = std::function<void(HWND dialog)>;

struct DialogRun {
    INT_PTR result = -2;
    bool opened = false;
    bool timedOut = false;
    DWORD error = 0;
};

struct RunState {
    const std::vector<Step>* steps = nullptr;
    size_t next = 0;
    HWND dialog = nullptr;
    int idleTicks = 0;
    bool timedOut = false;
} g_run;

BOOL CALLBACK FindDetailsDialog(HWND window, LPARAM) {
    wchar_t className[64] = {}, title[128] = {};
    GetClassNameW(window, className, 64);
    GetWindowTextW(window, title, 128);
    if (std::wstring(className) == L"#32770" && std::wstring(title) == kCaption && IsWindowVisible(window)) {
        g_run.dialog = window;
        return FALSE;
    }
    return TRUE;
}

// Runs inside the dialog's modal loop: one step per tick once the dialog is
// on screen, then a watchdog that closes a dialog the steps left open.
void CALLBACK DriveDialog(HWND, UINT, UINT_PTR, DWORD) {
    if (!g_run.dialog) {
        EnumThreadWindows(GetCurrentThreadId(), FindDetailsDialog, 0);
        if (!g_run.dialog) return;
    }
    if (!IsWindow(g_run.dialog)) return;
    if (g_run.next < g_run.steps->size()) {
        const Step& step = (*g_run.steps)[g_run.next++];
        step(g_run.dialog);
        return;
    }
    if (++g_run.idleTicks > 100) {
        g_run.timedOut = true;
        EndDialog(g_run.dialog, 99);
    }
}

// A stand-in for the host's main window, the dialog's owner.
class HostWindow {
public:
    HostWindow() {
        window_ = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 900, 850, nullptr,
                                  nullptr, nullptr, nullptr);
    }
    ~HostWindow() {
        if (window_) DestroyWindow(window_);
    }
    HWND get() const { return window_; }

private:
    HWND window_ = nullptr;
};

DialogRun RunDialog(const PluginFolder& folder, HWND owner, const std::wstring& name, const std::vector<Step>& steps) {
    g_run = RunState{};
    g_run.steps = &steps;
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, DriveDialog);
    DialogRun run;
    SetLastError(0);
    run.result = ShowThemeDetailsDialogFrom(GetModuleHandleW(nullptr), folder.dir(), folder.iniPath(), owner, name);
    run.error = GetLastError();
    KillTimer(nullptr, timer);
    run.opened = g_run.dialog != nullptr;
    run.timedOut = g_run.timedOut;
    return run;
}

SIZE ClientSize(HWND window) {
    RECT r;
    GetClientRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

SIZE WindowSize(HWND window) {
    RECT r;
    GetWindowRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

void PressKey(HWND dialog, WPARAM key) {
    PostMessageW(dialog, WM_KEYDOWN, key, 1);
    PostMessageW(dialog, WM_KEYUP, key, 0xC0000001);
}

int Distance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// Pixels in r that differ clearly from `ground`, and of those the number
// nearest to `ink` among `candidates`.
struct Ink {
    int inked = 0;
    int nearest = 0;
};
Ink CountInk(const testhost::Picture& picture, const RECT& r, COLORREF ground, COLORREF ink,
             const std::vector<COLORREF>& candidates) {
    Ink result;
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            const COLORREF c = picture.At(x, y);
            if (Distance(c, ground) < 60) continue;
            ++result.inked;
            bool best = true;
            for (COLORREF other : candidates)
                if (other != ink && Distance(c, other) < Distance(c, ink)) best = false;
            if (best) ++result.nearest;
        }
    }
    return result;
}

// The page of a theme as the dialog lays it out: its height and where its
// last text (the settings line, or the warning line under it) goes.
struct ExpectedPage {
    ThemeDetailsView view;
    int height = 0;
    RECT lastText{};
};
ExpectedPage PageOf(const PluginFolder& folder, const std::wstring& name, int dpi = 96) {
    ExpectedPage page;
    page.view = BuildThemeDetailsView(folder.dir(), folder.iniPath(), name);
    page.view.dpi = dpi;
    const ThemeDetailsTexts texts = DescribeThemeDetails(page.view);
    const int preview = ThemeDetailsPreviewHeight(page.view, dpi);
    page.height = ThemeDetailsClientHeight(!texts.warning.empty(), dpi, preview);
    page.lastText = LayoutThemeDetailsPage(texts, ThemeDetailsClientWidth(dpi), dpi, preview).texts.back().box;
    return page;
}

// The panel preview where the page puts it (moved up by `scrollY`): each
// panel's background beside its lines, the cursor bar, and every whole line
// visible with text in its own colour. Returns the lines checked.
int ExpectPreviewPixels(const testhost::Picture& picture, const PreviewSectionLayout& section,
                        const std::vector<PanelPreview>& previews, int scrollY, int dpi) {
    int checked = 0;
    EXPECT_EQ(section.panels.size(), previews.size());
    for (size_t p = 0; p < section.panels.size() && p < previews.size(); ++p) {
        const PanelPreviewLayout& panel = section.panels[p];
        const PanelPreview& preview = previews[p];
        for (size_t i = 0; i < panel.lines.size(); ++i) {
            RECT band = panel.lines[i].band;
            OffsetRect(&band, 0, -scrollY);
            if (band.top < 0 || band.bottom > picture.height) continue;
            const PanelPreviewRow& row = preview.rows[i];
            SCOPED_TRACE("panel " + std::to_string(p) + ", line " + std::to_string(i));
            EXPECT_EQ(picture.At(band.left + ScaleForDpi(2, dpi), band.top + 1),
                      row.cursor ? preview.cursorColor : preview.background);
            const COLORREF text = row.marked ? preview.markColor : row.cursor ? preview.cursorText : row.text;
            RECT name = panel.lines[i].name.box;
            OffsetRect(&name, 0, -scrollY);
            const Ink ink = CountInk(picture, name, row.cursor ? preview.cursorColor : preview.background, text, {});
            // Text whose colour lies near the background leaves little
            // ink that stands out; most lines leave plenty.
            if (ContrastRatio(text, row.cursor ? preview.cursorColor : preview.background) >= 3.0) {
                EXPECT_GT(ink.inked, 8) << "no text";
            }
            ++checked;
        }
    }
    return checked;
}

// --- tests ------------------------------------------------------------------

class DetailsDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(host.get(), nullptr) << "no window can be created: these tests need a display (DISPLAY=:99)";
    }
    PluginFolder folder;
    HostWindow host;
};

TEST_F(DetailsDialog, OpensModalWithItsCaptionAndAFixedClientArea) {
    folder.AddTheme(L"Harbor", ThemeJson());
    const int height = PageOf(folder, L"Harbor").height;
    SIZE client{}, afterGrow{}, afterShrink{}, window{}, minTrack{}, maxTrack{};
    bool ownerEnabled = true;
    std::wstring caption;
    const std::vector<Step> steps = {
        [&](HWND dialog) {
            wchar_t text[128] = {};
            GetWindowTextW(dialog, text, 128);
            caption = text;
            ownerEnabled = IsWindowEnabled(host.get()) != FALSE;
            client = ClientSize(dialog);
            window = WindowSize(dialog);
            // What the sizing frame asks for while it is dragged.
            MINMAXINFO info{};
            SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
            minTrack = SIZE{info.ptMinTrackSize.x, info.ptMinTrackSize.y};
            maxTrack = SIZE{info.ptMaxTrackSize.x, info.ptMaxTrackSize.y};
            SetWindowPos(dialog, nullptr, 0, 0, window.cx + 200, window.cy + 150, SWP_NOMOVE | SWP_NOZORDER);
            afterGrow = ClientSize(dialog);
            SetWindowPos(dialog, nullptr, 0, 0, window.cx - 300, window.cy - 300, SWP_NOMOVE | SWP_NOZORDER);
            afterShrink = ClientSize(dialog);
        },
        [](HWND dialog) { PressKey(dialog, VK_ESCAPE); },
    };
    const DialogRun run = RunDialog(folder, host.get(), L"Harbor", steps);
    ASSERT_TRUE(run.opened) << "result " << run.result << ", error " << run.error;
    EXPECT_FALSE(run.timedOut) << "Esc did not close the dialog";
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(caption, kCaption);
    EXPECT_FALSE(ownerEnabled) << "the dialog is not modal";
    EXPECT_TRUE(IsWindowEnabled(host.get()));
    EXPECT_EQ(client.cx, 760);
    EXPECT_EQ(client.cy, height);
    EXPECT_EQ(minTrack.cx, window.cx);
    EXPECT_EQ(minTrack.cy, window.cy);
    EXPECT_EQ(maxTrack.cx, window.cx);
    EXPECT_EQ(maxTrack.cy, window.cy);
    for (const SIZE& size : {afterGrow, afterShrink}) {
        EXPECT_EQ(size.cx, 760);
        EXPECT_EQ(size.cy, height);
    }
}

TEST_F(DetailsDialog, ReplacedValuesAddTheWarningLine) {
    struct Case {
        const wchar_t* name;
        bool writeFile;
        std::map<std::wstring, std::wstring> values;
    } cases[] = {
        {L"TwoBad", true, {{L"red", L"#F0"}, {L"blue", L"navy"}}},
        {L"NoSuchTheme", false, {}},  // twenty fallbacks
    };
    for (const Case& c : cases) {
        if (c.writeFile) folder.AddTheme(c.name, ThemeJson(c.values));
        const ExpectedPage page = PageOf(folder, c.name);
        SIZE client{};
        testhost::Picture picture;
        const std::vector<Step> steps = {
            [&](HWND dialog) {
                client = ClientSize(dialog);
                picture = testhost::CaptureWindow(dialog, true);
                PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);  // the close button
            },
        };
        const DialogRun run = RunDialog(folder, host.get(), c.name, steps);
        ASSERT_TRUE(run.opened) << c.name;
        EXPECT_FALSE(run.timedOut) << c.name << ": the close button did not close the dialog";
        EXPECT_EQ(run.result, 0);
        EXPECT_EQ(client.cx, 760);
        EXPECT_EQ(client.cy, page.height) << c.name;
        ASSERT_EQ(picture.height, page.height);
        EXPECT_EQ(page.lastText.bottom + 20, page.height);
        const Ink warning = CountInk(picture, page.lastText, kPage, RGB(0xF4, 0xB6, 0x47), {});
        EXPECT_GT(warning.inked, 100) << c.name << ": no warning line";
    }
}

TEST_F(DetailsDialog, WarningCountsOnlyReplacedColourValues) {
    // The loader's contrast note (steps left unused) is no colour value: one
    // replaced background that leaves too little contrast is one value.
    constexpr wchar_t kContrast[] = L"Too little contrast between background and text: brightness steps not applied.";
    struct Case {
        const wchar_t* name;
        std::map<std::wstring, std::wstring> values;
        std::wstring warning;
    } cases[] = {
        {L"BadBackground", {{L"background", L"oops"}},
         std::wstring(L"1 incomplete or invalid color value(s) were replaced.  ") + kContrast},
        {L"BadRed", {{L"red", L"oops"}}, L"1 incomplete or invalid color value(s) were replaced."},
        {L"Murky", {{L"background", L"#303030"}, {L"foreground", L"#505050"}}, kContrast},
        {L"Fine", {}, L""},
    };
    for (const Case& c : cases) {
        folder.AddTheme(c.name, ThemeJson(c.values));
        const ThemeDetailsView view = BuildThemeDetailsView(folder.dir(), folder.iniPath(), c.name);
        EXPECT_EQ(DescribeThemeDetails(view).warning, c.warning) << testhost::WideToUtf8(c.name);
    }
}

TEST_F(DetailsDialog, EnterLeavesItOpen) {
    folder.AddTheme(L"Harbor", ThemeJson());
    bool openAfterEnter = false;
    bool openAfterOk = false;
    const std::vector<Step> steps = {
        [](HWND dialog) { PressKey(dialog, VK_RETURN); },
        [](HWND) {},  // give the key a tick to arrive
        [&](HWND dialog) {
            openAfterEnter = IsWindowVisible(dialog) != FALSE;
            SendMessageW(dialog, WM_COMMAND, IDOK, 0);
        },
        [&](HWND dialog) {
            openAfterOk = IsWindowVisible(dialog) != FALSE;
            PostMessageW(dialog, WM_CLOSE, 0, 0);
        },
    };
    const DialogRun run = RunDialog(folder, host.get(), L"Harbor", steps);
    ASSERT_TRUE(run.opened);
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(openAfterOk);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.result, 0);
}

// What the system sends when the window moves to a monitor of another DPI:
// the new DPI and the window rectangle it suggests there.
void SendDpiChange(HWND window, int dpi) {
    RECT suggested;
    GetWindowRect(window, &suggested);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
}

TEST_F(DetailsDialog, RepaintingLeavesTheGdiObjectCountUnchanged) {
    folder.AddTheme(L"Harbor", ThemeJson({{L"red", L"oops"}}));  // the warning line is painted too
    DWORD before = 0, after = 0, probe = 0;
    const std::vector<Step> steps = {
        [&](HWND dialog) {
            // Moves between monitors of different DPI, each painted (at 192
            // DPI the page is higher than the screen: the scroll bar comes and
            // goes). The first round lets the system make what it keeps for
            // scroll bars.
            auto dpiRound = [&] {
                for (int dpi : {144, 192, 120, 96}) {
                    SendDpiChange(dialog, dpi);
                    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_FRAME);
                }
            };
            dpiRound();
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            before = testhost::GdiObjectCount();
            for (int i = 0; i < 100; ++i) RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            for (int round = 0; round < 5; ++round) dpiRound();
            after = testhost::GdiObjectCount();
            // The counter sees objects at all.
            HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
            probe = testhost::GdiObjectCount();
            DeleteObject(brush);
            PressKey(dialog, VK_ESCAPE);
        },
    };
    const DialogRun run = RunDialog(folder, host.get(), L"Harbor", steps);
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(run.result, 0);
    EXPECT_GT(before, 0u);
    EXPECT_EQ(probe, after + 1);
    EXPECT_EQ(after, before);
}

int WorkHeight() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work.bottom - work.top;
}

TEST_F(DetailsDialog, FollowsTheDpiOfItsMonitor) {
    folder.AddTheme(L"Harbor", ThemeJson());
    const int height96 = PageOf(folder, L"Harbor", 96).height;
    const int height144 = PageOf(folder, L"Harbor", 144).height;
    const int height192 = PageOf(folder, L"Harbor", 192).height;
    SIZE at96{}, at144{}, at192{}, back{};
    SCROLLINFO range192{};
    int wheeled192 = 0;
    testhost::Picture picture;
    const std::vector<Step> steps = {
        [&](HWND dialog) {
            at96 = ClientSize(dialog);
            SendDpiChange(dialog, 144);
            at144 = ClientSize(dialog);
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            picture = testhost::CaptureWindow(dialog, true);
            SendDpiChange(dialog, 192);
            at192 = ClientSize(dialog);
            range192.cbSize = sizeof(range192);
            range192.fMask = SIF_ALL;
            GetScrollInfo(dialog, SB_VERT, &range192);
            SendMessageW(dialog, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
            wheeled192 = GetScrollPos(dialog, SB_VERT);
            SendDpiChange(dialog, 96);
            back = ClientSize(dialog);
            PressKey(dialog, VK_ESCAPE);
        },
    };
    const DialogRun run = RunDialog(folder, host.get(), L"Harbor", steps);
    ASSERT_TRUE(run.opened);
    EXPECT_EQ(at96.cx, 760);
    EXPECT_EQ(at96.cy, height96);
    // The frame the system draws may keep the old DPI's size (the message is
    // sent here, the monitor did not change): the client takes up the rest.
    EXPECT_NEAR(at144.cx, ThemeDetailsClientWidth(144), 40);
    // (Higher than the test's screen, with the preview: then as high as
    // the work area.)
    EXPECT_LE(at144.cy, std::min(height144, WorkHeight()));
    EXPECT_GT(at144.cy, std::min(height144, WorkHeight()) - 80);
    // At 192 DPI the page is higher than the test's screen: the window is
    // as high as the work area, and scrolls.
    EXPECT_NEAR(at192.cx, ThemeDetailsClientWidth(192), 40);
    EXPECT_LE(at192.cy, WorkHeight());
    EXPECT_GT(at192.cy, WorkHeight() * 3 / 4);
    EXPECT_EQ(range192.nMax + 1, height192);
    EXPECT_EQ(static_cast<int>(range192.nPage), at192.cy);
    EXPECT_GT(wheeled192, 0);
    EXPECT_EQ(back.cx, 760);
    EXPECT_EQ(back.cy, height96);
    // The cards are painted where the layout at 144 DPI puts them: the
    // swatch of the last card shows bright white.
    ASSERT_FALSE(picture.empty());
    const RECT last = ThemeDetailsCardRect(picture.width, 19, 144);
    EXPECT_EQ(picture.At(last.left + ScaleForDpi(14, 144), last.top + ScaleForDpi(10, 144)), RGB(255, 255, 255));
    EXPECT_EQ(picture.At(last.left + ScaleForDpi(14, 144), last.bottom + ScaleForDpi(4, 144)), kPage);
    // And the preview's lines where they are in the window.
    ThemeDetailsView at144View = PageOf(folder, L"Harbor", 144).view;
    EXPECT_GT(ExpectPreviewPixels(picture, LayoutThemeDetailsPreview(at144View, picture.width), at144View.previews, 0,
                                  144),
              3);
}

TEST_F(DetailsDialog, ModelReadsStepsAndFilterSettingAsStored) {
    folder.AddTheme(L"Mid Grey", ThemeJson({{L"background", L"#707070"}, {L"foreground", L"#000000"}}));
    folder.SetSteps(L"Mid Grey", L"10", L"3");
    ThemeDetailsView view = BuildThemeDetailsView(folder.dir(), folder.iniPath(), L"Mid Grey");
    EXPECT_EQ(view.displayName, L"Mid Grey");
    EXPECT_EQ(view.fontStep, 10);
    EXPECT_EQ(view.bgStep, 3);
    EXPECT_TRUE(view.autoColorFilters);  // key missing
    // Stored dark, shown lighter than half after the background step.
    ThemeDetailsTexts texts = DescribeThemeDetails(view);
    EXPECT_EQ(texts.subtitle, L"Dark Theme  \u2022  Background Lightness 58.8%");
    EXPECT_EQ(texts.settings, L"Font Brightness  10     Background Brightness  3     Color Filters  automatic     Color-Blind Safe  off");

    struct Case {
        const wchar_t* value;
        bool automatic;
    } cases[] = {{L"0", false}, {L"1", true}, {L"5", true}};
    for (const Case& c : cases) {
        folder.SetPluginValue(L"AutoColorFilters", c.value);
        EXPECT_EQ(BuildThemeDetailsView(folder.dir(), folder.iniPath(), L"Mid Grey").autoColorFilters, c.automatic)
            << c.value;
    }
    folder.SetSteps(L"Mid Grey", L"-1", L"-1");
    view = BuildThemeDetailsView(folder.dir(), folder.iniPath(), L"Mid Grey");
    EXPECT_EQ(view.fontStep, -1);
    EXPECT_EQ(view.bgStep, -1);
    EXPECT_TRUE(view.loaded.invalidEntries.empty());
}

// A light/dark pair shows the member the host shows now (its DarkMode), its
// colours and steps, with one line naming both members and the shown one.
TEST_F(DetailsDialog, APairShowsTheMemberTheHostShowsWithALineNamingBoth) {
    folder.AddTheme(L"Day", ThemeJson({{L"background", L"#F0F0F0"}, {L"foreground", L"#101010"}}));
    folder.AddTheme(L"Night", ThemeJson({{L"background", L"#101820"}, {L"foreground", L"#E0E0E0"}}));
    folder.AddTheme(L"Both", L"{\"light\": \"Day\", \"dark\": \"Night\"}");
    folder.SetSteps(L"Night", L"1", L"0");
    const std::wstring wincmd = folder.dir() + L"\\wincmd.ini";
    testhost::ScopedEnv commanderIni(L"COMMANDER_INI", wincmd.c_str());
    const struct {
        const wchar_t* darkMode;
        COLORREF background;
        int fontStep;
        const wchar_t* subtitle;
    } cases[] = {
        {L"0", RGB(0xF0, 0xF0, 0xF0), 0,
         L"Pair: light Day, dark Night  \u2022  showing Day (light mode)  \u2022  Light Theme  \u2022  "
         L"Background Lightness 94.1%"},
        {L"1", RGB(0x10, 0x18, 0x20), 1,
         L"Pair: light Day, dark Night  \u2022  showing Night (dark mode)  \u2022  Dark Theme  \u2022  "
         L"Background Lightness 9.4%"},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(WritePrivateProfileStringW(L"Configuration", L"DarkMode", c.darkMode, wincmd.c_str()));
        const ThemeDetailsView view = BuildThemeDetailsView(folder.dir(), folder.iniPath(), L"Both");
        const ThemeDetailsTexts texts = DescribeThemeDetails(view);
        EXPECT_EQ(texts.title, L"Both");
        EXPECT_EQ(texts.subtitle, c.subtitle);
        EXPECT_EQ(view.loaded.colors.background, c.background);
        EXPECT_EQ(view.fontStep, c.fontStep);
        EXPECT_TRUE(texts.warning.empty()) << testhost::WideToUtf8(texts.warning);
    }
}

// ColorBlindSafe=1: the settings line says so, and each file-type card the
// colour-blind step moved shows the colour written (the preview's) with the
// mark naming the theme's own value.
TEST_F(DetailsDialog, ColorBlindSafeCardsShowTheColoursWritten) {
    if (!folder.AddCorpusTheme(L"Dracula")) GTEST_SKIP() << "corpus not found";
    ASSERT_TRUE(WriteProfileValue(folder.iniPath(), L"Kolorix", L"ColorBlindSafe", L"1"));
    const ExpectedPage page = PageOf(folder, L"Dracula");
    const ThemeDetailsView& view = page.view;
    ASSERT_EQ(view.previews.size(), 1u);
    EXPECT_NE(DescribeThemeDetails(view).settings.find(L"Color-Blind Safe  on"), std::wstring::npos);
    testhost::Picture client;
    const std::vector<Step> steps = {[&](HWND dialog) {
        client = testhost::CaptureWindow(dialog, true);
        PressKey(dialog, VK_ESCAPE);
    }};
    ASSERT_TRUE(RunDialog(folder, host.get(), L"Dracula", steps).opened);
    ASSERT_EQ(client.height, page.height);
    const PanelPreview& preview = view.previews[0];
    const auto& fields = GetTermColorFields();
    int moved = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (fields[i].interfaceColor) continue;
        size_t category = 0;
        while (ExtCategoryColorMember(static_cast<ExtCategory>(category)) != fields[i].member) ++category;
        if (!preview.colorBlindMoved[category]) continue;
        ++moved;
        SCOPED_TRACE(testhost::WideToUtf8(fields[i].jsonKey));
        const RECT card = ThemeDetailsCardRect(760, i);
        EXPECT_EQ(client.At(card.left + 14, card.top + 21), preview.categoryColors[category]);
        EXPECT_NE(preview.categoryColors[category], ThemeDetailsAppliedColor(view, view.loaded.colors.*fields[i].member));
        const RECT right = LayoutColorCard(card, true, false).rightTextRect;
        EXPECT_GT(CountInk(client, right, kCardFill, kMutedText, {kMutedText}).inked, 60) << "no mark";
    }
    EXPECT_GT(moved, 0) << "the step moves none of Dracula's colours";
}

// Pictures of real schemes: checked pixel by pixel where the drawing is
// exact, and saved for a person to look at. With HUE_PICTURES_DIR set they
// are kept there (details-<scheme>.png); otherwise they go to the test's
// temporary folder.
TEST_F(DetailsDialog, PicturesOfADarkAndALightScheme) {
    const wchar_t* schemes[] = {L"Dracula", L"Atom One Light"};
    for (const wchar_t* scheme : schemes) {
        if (!folder.AddCorpusTheme(scheme)) GTEST_SKIP() << "corpus not found at " << testhost::WideToUtf8(HUE_CORPUS_DIR);
    }
    wchar_t picturesDir[MAX_PATH] = {};
    const bool keep = GetEnvironmentVariableW(L"HUE_PICTURES_DIR", picturesDir, MAX_PATH) > 0;

    for (const wchar_t* scheme : schemes) {
        SCOPED_TRACE(testhost::WideToUtf8(scheme));
        testhost::Picture client, whole;
        const std::vector<Step> steps = {
            [&](HWND dialog) {
                client = testhost::CaptureWindow(dialog, true);
                whole = testhost::CaptureWindow(dialog, false);
                PressKey(dialog, VK_ESCAPE);
            },
        };
        ASSERT_TRUE(RunDialog(folder, host.get(), scheme, steps).opened);
        const ExpectedPage page = PageOf(folder, scheme);
        ASSERT_EQ(client.width, 760);
        ASSERT_EQ(client.height, page.height);

        const ThemeDetailsView& view = page.view;
        EXPECT_TRUE(view.loaded.invalidEntries.empty());
        EXPECT_EQ(client.At(5, 5), kPage);
        EXPECT_EQ(client.At(759, page.height - 1), kPage);
        EXPECT_EQ(CountInk(client, RECT{20, page.lastText.bottom, 740, page.height}, kPage, kPage, {}).inked, 0)
            << "unexpected warning line";
        // The panel preview between the cards and the settings, whole.
        ASSERT_EQ(view.previews.size(), 1u);
        EXPECT_EQ(ExpectPreviewPixels(client, LayoutThemeDetailsPreview(view, 760), view.previews, 0, 96),
                  static_cast<int>(view.previews[0].rows.size()));
        EXPECT_GT(CountInk(client, RECT{20, 13, 740, 43}, kPage, kPage, {}).inked, 100) << "no title";

        // Every card in its column and row of the field table, its swatch
        // in the colour as applied (a file-type colour moved for contrast
        // where the background needs it), its rating in the badge colour
        // of its level, or for a moved colour the mark naming the theme's.
        const auto& fields = GetTermColorFields();
        // The interface colours as the host gets them: the mark and the
        // cursor bar readable.
        const TermColors asApplied = ReadableLook(ThemeLook(view.loaded.colors), view.minRatio).light;
        int movedCards = 0;
        const std::vector<COLORREF> badges = {ContrastBadgeColor(ContrastLevel::AA),
                                              ContrastBadgeColor(ContrastLevel::AALarge),
                                              ContrastBadgeColor(ContrastLevel::Fail)};
        for (size_t i = 0; i < fields.size(); ++i) {
            const RECT card = ThemeDetailsCardRect(760, i);
            const std::wstring key = fields[i].jsonKey;
            const bool uiField = key == L"background" || key == L"foreground" || key == L"cursorColor" ||
                                 key == L"selectionBackground";
            const COLORREF own = view.loaded.colors.*fields[i].member;
            const COLORREF color = uiField ? asApplied.*fields[i].member : ThemeDetailsAppliedColor(view, own);
            EXPECT_EQ(client.At(card.left + 14, card.top + 21), color) << testhost::WideToUtf8(fields[i].jsonKey);
            EXPECT_EQ(client.At(card.left + 200, card.top + 1), kCardFill);
            const bool moved = color != own;
            if (moved) {
                ++movedCards;
                EXPECT_GE(ContrastRatio(color, view.loaded.colors.background), kDefaultMinimumContrast);
            }
            const RECT right = LayoutColorCard(card, moved, !moved).rightTextRect;
            const Ink ink = CountInk(client, right, kCardFill,
                                     moved ? kMutedText
                                           : ContrastBadgeColor(
                                                 RateContrast(ContrastRatio(color, view.loaded.colors.background))),
                                     moved ? std::vector<COLORREF>{kMutedText} : badges);
            if (uiField && !moved) {
                EXPECT_EQ(ink.inked, 0) << testhost::WideToUtf8(key) << " shows a rating";
            } else if (moved) {
                EXPECT_GT(ink.inked, 60) << testhost::WideToUtf8(key) << " shows no mark";
            } else {
                EXPECT_GT(ink.inked, 20) << testhost::WideToUtf8(key) << " shows no rating";
                EXPECT_GT(ink.nearest * 10, ink.inked * 8) << testhost::WideToUtf8(key) << " rating in the wrong colour";
            }
        }
        // Both schemes have colours too close to their background.
        EXPECT_GT(movedCards, 0);

        testhost::TempDir scratch;
        std::wstring base = keep ? std::wstring(picturesDir) : scratch.path();
        const std::wstring file = base + L"\\details-" + scheme + L".png";
        ASSERT_TRUE(testhost::SavePicture(whole, file));
        const testhost::Picture back = testhost::LoadPicture(file);
        EXPECT_EQ(back.width, whole.width);
        EXPECT_EQ(back.height, whole.height);
        EXPECT_TRUE(back.pixels == whole.pixels) << "the PNG does not hold what was captured";
        const std::wstring bmp = scratch / L"details.bmp";
        ASSERT_TRUE(testhost::SavePicture(client, bmp));
        EXPECT_TRUE(testhost::LoadPicture(bmp).pixels == client.pixels);
    }
}

}  // namespace

int WorkWidth() {
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    return work.right - work.left;
}

// A keyboard user reaches the whole page: the arrows a card row, the page
// keys a window, End the settings and the warning line, Home the top; and
// at a DPI whose page is wider than the screen the window keeps to the work
// area in both directions, its cards narrowed.
TEST_F(DetailsDialog, ScrollsByKeyboardAndKeepsWithinTheScreen) {
    folder.AddTheme(L"Harbor", ThemeJson({{L"red", L"oops"}}));  // with the warning line
    struct Seen {
        int dpi = 0;
        SIZE window{}, client{};
        int afterDown = -1, afterPageDown = -1, afterEnd = -1, afterHome = -1, afterUp = -1, maxPos = -1;
        testhost::Picture bottom;
    };
    std::vector<Seen> seen;
    std::vector<Step> steps;
    for (int dpi : {192, 240}) {
        steps.push_back([&seen, dpi](HWND dialog) {
            SendDpiChange(dialog, dpi);
            Seen s;
            s.dpi = dpi;
            s.window = WindowSize(dialog);
            s.client = ClientSize(dialog);
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            info.fMask = SIF_ALL;
            GetScrollInfo(dialog, SB_VERT, &info);
            s.maxPos = info.nMax + 1 - static_cast<int>(info.nPage);
            seen.push_back(s);
            PressKey(dialog, VK_DOWN);
        });
        steps.push_back([&seen](HWND dialog) {
            seen.back().afterDown = GetScrollPos(dialog, SB_VERT);
            PressKey(dialog, VK_NEXT);
        });
        steps.push_back([&seen](HWND dialog) {
            seen.back().afterPageDown = GetScrollPos(dialog, SB_VERT);
            PressKey(dialog, VK_END);
        });
        steps.push_back([&seen](HWND dialog) {
            seen.back().afterEnd = GetScrollPos(dialog, SB_VERT);
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            seen.back().bottom = testhost::CaptureWindow(dialog, true);
            PressKey(dialog, VK_UP);
        });
        steps.push_back([&seen](HWND dialog) {
            seen.back().afterUp = GetScrollPos(dialog, SB_VERT);
            PressKey(dialog, VK_HOME);
        });
        steps.push_back([&seen](HWND dialog) { seen.back().afterHome = GetScrollPos(dialog, SB_VERT); });
    }
    steps.push_back([](HWND dialog) { PressKey(dialog, VK_ESCAPE); });
    const DialogRun run = RunDialog(folder, host.get(), L"Harbor", steps);
    ASSERT_TRUE(run.opened);
    EXPECT_FALSE(run.timedOut) << "Esc did not close the dialog";
    ASSERT_EQ(seen.size(), 2u);
    for (const Seen& s : seen) {
        SCOPED_TRACE(std::to_string(s.dpi) + " DPI");
        ASSERT_GT(s.maxPos, 0) << "the page fits: nothing to scroll";
        const int row = ScaleForDpi(52, s.dpi);
        EXPECT_EQ(s.afterDown, row);
        EXPECT_GT(s.afterPageDown, s.afterDown);
        EXPECT_EQ(s.afterEnd, s.maxPos);
        EXPECT_EQ(s.afterUp, s.maxPos - row);
        EXPECT_EQ(s.afterHome, 0);
        EXPECT_LE(s.window.cx, WorkWidth());
        EXPECT_LE(s.window.cy, WorkHeight());
        // At the end the warning line shows, at the window's bottom.
        ASSERT_FALSE(s.bottom.empty());
        const int warningTop = s.client.cy - ScaleForDpi(20 + 24, s.dpi);
        const Ink warning = CountInk(s.bottom, RECT{ScaleForDpi(20, s.dpi), warningTop, s.client.cx / 2,
                                                    warningTop + ScaleForDpi(24, s.dpi)},
                                     kPage, RGB(0xF4, 0xB6, 0x47), {});
        EXPECT_GT(warning.inked, 100) << "no warning line at the bottom";
    }
    // 240 DPI asks for a page wider than the screen: the window is as wide
    // as the work area, the page narrower than its own width.
    EXPECT_GE(seen[1].window.cx, WorkWidth() - 1);
    EXPECT_LT(seen[1].client.cx, ThemeDetailsClientWidth(240));
}

// The wheel as the system sets it: three lines a notch (a third of a card
// row each) or, with "one screen at a time" (WHEEL_PAGESCROLL), a window a
// notch; a notch towards the user always scrolls down. Wine takes the
// setting (SPI_GETWHEELSCROLLLINES returns it afterwards); it is put back
// after the run, and the other wheel checks hold with either setting.
TEST_F(DetailsDialog, WheelScrollsTheSystemsLinesOrAWindowANotch) {
    folder.AddTheme(L"Harbor", ThemeJson());
    UINT saved = 3;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &saved, 0));
    struct Seen {
        UINT lines = 0;
        int client = 0, maxPos = 0, down = -1, downAgain = -1, up = -1;
    };
    std::vector<Seen> seen;
    std::vector<Step> steps;
    const auto notch = [](HWND dialog, int notches) {
        SendMessageW(dialog, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(notches * WHEEL_DELTA)), 0);
        return GetScrollPos(dialog, SB_VERT);
    };
    for (const UINT lines : {3u, static_cast<UINT>(WHEEL_PAGESCROLL)}) {
        steps.push_back([&seen, notch, lines](HWND dialog) {
            SendDpiChange(dialog, 192);  // higher than the screen: it scrolls
            UINT set = lines;
            SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, lines, nullptr, 0);
            SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &set, 0);
            Seen s;
            s.lines = set;
            s.client = ClientSize(dialog).cy;
            SCROLLINFO info{};
            info.cbSize = sizeof(info);
            info.fMask = SIF_ALL;
            GetScrollInfo(dialog, SB_VERT, &info);
            s.maxPos = info.nMax + 1 - static_cast<int>(info.nPage);
            s.down = notch(dialog, -1);
            s.downAgain = notch(dialog, -1);
            s.up = notch(dialog, 1);
            notch(dialog, 10);
            seen.push_back(s);
        });
    }
    steps.push_back([](HWND dialog) { PressKey(dialog, VK_ESCAPE); });
    const DialogRun run = RunDialog(folder, host.get(), L"Harbor", steps);
    SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
    ASSERT_TRUE(run.opened);
    ASSERT_EQ(seen.size(), 2u);
    const int row = ScaleForDpi(52, 192);
    EXPECT_EQ(seen[0].lines, 3u);
    EXPECT_EQ(seen[0].down, row);
    EXPECT_EQ(seen[0].downAgain, 2 * row);
    EXPECT_EQ(seen[0].up, row);
    ASSERT_EQ(seen[1].lines, static_cast<UINT>(WHEEL_PAGESCROLL)) << "the system kept its wheel setting";
    const Seen& page = seen[1];
    ASSERT_GT(page.maxPos, 0) << "the page fits: nothing to scroll";
    EXPECT_EQ(page.down, std::min(page.client, page.maxPos));
    EXPECT_EQ(page.downAgain, std::min(2 * page.client, page.maxPos));
    EXPECT_EQ(page.up, std::max(0, page.downAgain - page.client));
}

// A pair that cannot be shown: the window says so, names the member and
// why, and shows no colours of a theme it does not have.
TEST_F(DetailsDialog, ABrokenPairSaysWhichMemberIsWrong) {
    folder.AddTheme(L"Day", ThemeJson());
    const struct {
        const wchar_t* name;
        const wchar_t* text;
        const wchar_t* why;
    } cases[] = {
        {L"Missing", L"{\"light\": \"Day\", \"dark\": \"Gone\"}",
         L"Light/dark pair: the dark member \"Gone\" is missing from the themes folder (no file Gone.json)."},
        {L"Itself", L"{\"light\": \"Itself\", \"dark\": \"Day\"}",
         L"Light/dark pair: the light member \"Itself\" is the pair itself."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testhost::WideToUtf8(c.name));
        folder.AddTheme(c.name, c.text);
        const ThemeDetailsView view = BuildThemeDetailsView(folder.dir(), folder.iniPath(), c.name);
        EXPECT_EQ(view.brokenPair, c.why);
        const ThemeDetailsTexts texts = DescribeThemeDetails(view);
        EXPECT_EQ(texts.subtitle, L"Light/dark pair  \u2022  cannot be shown");
        EXPECT_EQ(texts.warning, c.why);
        testhost::Picture picture;
        const std::vector<Step> steps = {[&](HWND dialog) {
            picture = testhost::CaptureWindow(dialog, true);
            PressKey(dialog, VK_ESCAPE);
        }};
        ASSERT_TRUE(RunDialog(folder, host.get(), c.name, steps).opened);
        ASSERT_EQ(picture.height, BrokenPairPageHeight(96));
        int cardPixels = 0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x) cardPixels += picture.At(x, y) == kCardFill;
        EXPECT_EQ(cardPixels, 0) << "cards of a theme that is not there";
        const Ink why = CountInk(picture, RECT{20, 107, 740, 167}, kPage, RGB(0xF4, 0xB6, 0x47), {});
        EXPECT_GT(why.inked, 100) << "the reason is not shown";
    }
}

// A replaced colour is marked on its card and gets no rating: its contrast
// is not the theme's.
TEST_F(DetailsDialog, ReplacedColoursAreMarkedAndNotRated) {
    folder.AddTheme(L"Harbor", ThemeJson({{L"red", L"#F0"}}));
    testhost::Picture picture;
    const std::vector<Step> steps = {[&](HWND dialog) {
        picture = testhost::CaptureWindow(dialog, true);
        PressKey(dialog, VK_ESCAPE);
    }};
    ASSERT_TRUE(RunDialog(folder, host.get(), L"Harbor", steps).opened);
    ASSERT_FALSE(picture.empty());
    const std::vector<COLORREF> badges = {ContrastBadgeColor(ContrastLevel::AA),
                                          ContrastBadgeColor(ContrastLevel::AALarge),
                                          ContrastBadgeColor(ContrastLevel::Fail), kMutedText};
    const auto inkOf = [&](const wchar_t* key, COLORREF colour) {
        size_t index = 0;
        while (GetTermColorFields()[index].jsonKey != std::wstring(key)) ++index;
        const RECT card = ThemeDetailsCardRect(760, index);
        // The right part of the card, where a rating or a mark stands.
        const RECT right{card.left + (card.right - card.left) * 11 / 20, card.top + 4, card.right - 4, card.bottom - 4};
        return CountInk(picture, right, kCardFill, colour, badges);
    };
    const Ink red = inkOf(L"red", kMutedText);
    EXPECT_GT(red.inked, 100) << "no mark on the replaced card";
    EXPECT_GT(red.nearest * 10, red.inked * 8) << "the replaced card shows a rating";
    const Ink green = inkOf(L"green", kMutedText);
    EXPECT_LT(green.nearest * 2, green.inked) << "the theme's own colour lost its rating";
}
