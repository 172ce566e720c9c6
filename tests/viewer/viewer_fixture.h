// Shared set-up of the viewer tests: a temporary plug-in folder with a fresh
// copy of Huelens and a theme pool, a folder where the "host" puts the
// ".hpjson" copies it shows, and a visible host window to show them in.
#pragma once
#include <gtest/gtest.h>

#include <colordlg.h>
#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "capture.h"
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_files.h"
#include "core/apply/panel_preview.h"
#include "core/theme/theme_colors.h"
#include "core/plugin/theme_pool.h"
#include "dashboard/panel_preview_draw.h"
#include "testhost.h"
#include "viewer_host.h"

namespace viewertest {

// One "key": value line of a theme text; value is written as given, so a
// string value carries its quotation marks.
struct JsonEntry {
    std::wstring key;
    std::wstring value;
};
using JsonEntries = std::vector<JsonEntry>;

inline std::wstring Quoted(const std::wstring& s) { return L"\"" + s + L"\""; }

// A scheme as Windows Terminal exports it, colours in lower case.
inline JsonEntries HarborEntries() {
    return {
        {L"name", Quoted(L"Harbor")},
        {L"black", Quoted(L"#1e1e2e")},        {L"red", Quoted(L"#f38ba8")},
        {L"green", Quoted(L"#a6e3a1")},        {L"yellow", Quoted(L"#f9e2af")},
        {L"blue", Quoted(L"#89b4fa")},         {L"purple", Quoted(L"#f5c2e7")},
        {L"cyan", Quoted(L"#94e2d5")},         {L"white", Quoted(L"#bac2de")},
        {L"brightBlack", Quoted(L"#585b70")},  {L"brightRed", Quoted(L"#f37799")},
        {L"brightGreen", Quoted(L"#89d88b")},  {L"brightYellow", Quoted(L"#ebd391")},
        {L"brightBlue", Quoted(L"#74a8fc")},   {L"brightPurple", Quoted(L"#f2aede")},
        {L"brightCyan", Quoted(L"#6bd7ca")},   {L"brightWhite", Quoted(L"#a6adc8")},
        {L"background", Quoted(L"#102030")},   {L"foreground", Quoted(L"#cdd6f4")},
        {L"cursorColor", Quoted(L"#f5e0dc")},  {L"selectionBackground", Quoted(L"#585b70")},
    };
}

inline std::wstring ThemeText(const JsonEntries& entries) {
    std::wstring text = L"{\n";
    for (size_t i = 0; i < entries.size(); ++i) {
        text += L"  " + Quoted(entries[i].key) + L": " + entries[i].value;
        text += i + 1 < entries.size() ? L",\n" : L"\n";
    }
    return text + L"}\n";
}

inline void SetValue(JsonEntries& entries, const std::wstring& key, const std::wstring& value) {
    for (JsonEntry& e : entries) {
        if (e.key == key) e.value = value;
    }
}

inline void RemoveKey(JsonEntries& entries, const std::wstring& key) {
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].key == key) entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(i--));
    }
}

inline COLORREF FieldColor(const TermColors& colors, const std::wstring& key) {
    for (const TermColorField& f : GetTermColorFields()) {
        if (key == f.jsonKey) return colors.*f.member;
    }
    return CLR_INVALID;
}

inline int FieldIndex(const std::wstring& key) {
    const auto& fields = GetTermColorFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (key == fields[i].jsonKey) return static_cast<int>(i);
    }
    return -1;
}

// Where the dashboard puts card i for a client width (two columns, 52 apart).
inline RECT CardRect(int clientWidth, int index) {
    const int cardWidth = (clientWidth - 49) / 2;
    const int left = 20 + (index % 2) * (cardWidth + 9);
    const int top = 100 + (index / 2) * 52;
    return RECT{left, top, left + cardWidth, top + 43};
}

inline POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

// The panel preview of a theme of the pool as the viewer shows it, on the
// host configuration the viewer finds too.
inline std::vector<PanelPreview> PoolPreview(const std::wstring& pluginDir, const std::wstring& theme) {
    return PreviewPoolTheme(pluginDir, GetWincmdIniPath(), theme);
}
// The height of its section, which the dashboard puts under the cards.
inline int PreviewHeight(const std::wstring& pluginDir, const std::wstring& theme, int dpi) {
    const std::vector<PanelPreview> previews = PoolPreview(pluginDir, theme);
    return PreviewSectionHeight({previews.at(0)}, false, dpi);
}

// A point on a card's swatch clear of the hex text.
inline POINT SwatchPoint(const RECT& card) { return POINT{card.left + 13, card.top + 10}; }

inline int Distance(COLORREF a, COLORREF b) {
    return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
           std::abs(GetBValue(a) - GetBValue(b));
}

// Pixels in r within `tolerance` of color.
inline int CountNear(const testhost::Picture& picture, const RECT& r, COLORREF color, int tolerance = 40) {
    int n = 0;
    for (int y = r.top; y < r.bottom && y < picture.height; ++y) {
        for (int x = r.left; x < r.right && x < picture.width; ++x) {
            if (Distance(picture.At(x, y), color) <= tolerance) ++n;
        }
    }
    return n;
}

inline void SetChannel(HWND dialog, int id, int value) {
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(std::to_wstring(value).c_str()));
}

// Answers the picker that `trigger` opens with `colour`, typed into its red,
// green and blue fields and confirmed. Returns whether the picker opened.
inline bool PickWith(const std::function<void()>& trigger, COLORREF colour) {
    return testhost::AnswerDialog(GetCurrentThreadId(), trigger, [&](HWND dialog) {
        SetChannel(dialog, COLOR_RED, GetRValue(colour));
        SetChannel(dialog, COLOR_GREEN, GetGValue(colour));
        SetChannel(dialog, COLOR_BLUE, GetBValue(colour));
        SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
}

// The same for the picker that a key opens.
inline bool PickWithKeys(HWND viewer, WPARAM key, COLORREF colour) {
    return PickWith([&] { testhost::PressKey(viewer, key); }, colour);
}

// The colours a theme file holds now.
inline TermColors FileColours(const std::wstring& path) {
    std::vector<InvalidEntry> invalid;
    return ParseTermColors(ReadFileAsUtf8(path), invalid);
}

// Types text into an edit control, one character message each.
inline void Type(HWND edit, const std::wstring& text) {
    for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
}

inline BOOL CALLBACK FindTooltip(HWND window, LPARAM found) {
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (_wcsicmp(className, TOOLTIPS_CLASSW) != 0) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The tooltip window of this thread's viewer, or nullptr when none was made.
inline HWND Tooltip() {
    HWND tooltip = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), FindTooltip, reinterpret_cast<LPARAM>(&tooltip));
    return tooltip;
}

// The text tooltip holds for the viewer's tool `id`.
inline std::wstring ToolText(HWND tooltip, HWND viewer, UINT id) {
    wchar_t text[512] = {};
    TOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = viewer;
    info.uId = id;
    info.lpszText = text;
    SendMessageW(tooltip, TTM_GETTEXTW, 512, reinterpret_cast<LPARAM>(&info));
    return text;
}

// Clicks card `key` and answers the picker: the colour is typed into its
// red, green and blue fields and confirmed (or the picker is cancelled).
// Returns whether the picker opened.
inline bool PickColour(HWND viewer, const std::wstring& key, COLORREF colour, bool confirm = true,
                bool addToCustom = false) {
    const POINT p = Centre(CardRect(testhost::ClientSize(viewer).cx, FieldIndex(key)));
    return testhost::AnswerDialog(
        GetCurrentThreadId(), [&] { testhost::Click(viewer, p.x, p.y); },
        [&](HWND dialog) {
            SetChannel(dialog, COLOR_RED, GetRValue(colour));
            SetChannel(dialog, COLOR_GREEN, GetGValue(colour));
            SetChannel(dialog, COLOR_BLUE, GetBValue(colour));
            if (addToCustom) SendMessageW(GetDlgItem(dialog, COLOR_ADD), BM_CLICK, 0, 0);
            SendMessageW(GetDlgItem(dialog, confirm ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
        });
}

constexpr COLORREF kAttention = RGB(0xF4, 0xB6, 0x47);  // "Unsaved changes" status

inline std::string Utf8Bom() { return "\xEF\xBB\xBF"; }

// A message box is found as soon as it exists; its message and buttons come
// with its initialisation. Waits until its message is there (up to 2 s).
inline void WaitUntilMessageBoxReady(HWND dialog) {
    for (int i = 0; i < 200; ++i) {
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t className[16] = {};
            wchar_t text[8] = {};
            GetClassNameW(child, className, 16);
            if (_wcsicmp(className, L"Static") == 0 && GetWindowTextW(child, text, 8) > 0 && IsWindowVisible(dialog)) {
                Sleep(20);
                return;
            }
        }
        Sleep(10);
    }
}

// Presses a message box's button as its click would: under Wine a
// BM_CLICK sent from another thread to "Yes" of a Yes/No box came back as
// "No".
inline void PressMessageBoxButton(HWND dialog, int button) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, button)));
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        plugin_ = std::make_unique<testhost::LoadedPlugin>(L"Huelens", pluginDir_.path());
        ASSERT_TRUE(plugin_->ok());
        api = testhost::GetListerExports(*plugin_);
        ASSERT_TRUE(api.complete());
        parent_ = std::make_unique<testhost::ViewerParent>(kClientWidth, kClientHeight);
        ASSERT_TRUE(parent_->get());
        CreateDirectoryW(GetThemesPoolDir(pluginDir()).c_str(), nullptr);
    }
    void TearDown() override {
        // The viewer's windows run the plug-in's code until they are gone.
        parent_.reset();
        plugin_.reset();
    }

    const std::wstring& pluginDir() const { return pluginDir_.path(); }
    HWND parent() const { return parent_->get(); }
    testhost::ViewerParent& parentWindow() { return *parent_; }
    HMODULE module() const { return plugin_->module(); }

    std::wstring PoolFile(const std::wstring& name) const { return GetThemesPoolDir(pluginDir()) + L"\\" + name + L".json"; }
    std::wstring ActiveIni(const std::wstring& name) const { return GetActiveIniPath(pluginDir(), name); }
    void AddPoolTheme(const std::wstring& name, const std::wstring& text) const {
        ASSERT_TRUE(testhost::WriteUtf8(PoolFile(name), text));
    }
    // The copy the host shows, as the file-system plug-in hands it over.
    std::wstring AddCopy(const std::wstring& fileName, const std::wstring& text) const {
        const std::wstring path = hostDir_ / fileName;
        EXPECT_TRUE(testhost::WriteUtf8(path, text));
        return path;
    }
    std::wstring hostDir() const { return hostDir_.path(); }

    HWND Open(const std::wstring& path) {
        std::wstring buffer = path;
        HWND window = api.loadW(parent(), buffer.data(), 0);
        testhost::PumpMessages();
        return window;
    }
    // Pool file and copy of the same theme text; returns the viewer window.
    HWND OpenTheme(const std::wstring& name, const std::wstring& text) {
        AddPoolTheme(name, text);
        return Open(AddCopy(name + L".hpjson", text));
    }

    // Closes the window as the host does; a question about unsaved colours
    // is answered "No" (tests of the question ask it themselves).
    void Close(HWND viewer) {
        testhost::AnswerDialog(
            GetCurrentThreadId(), [&] { api.closeWindow(viewer); },
            [](HWND dialog) {
                WaitUntilMessageBoxReady(dialog);
                PressMessageBoxButton(dialog, IDNO);
            });
    }

    void EnableLog() const {
        ASSERT_TRUE(WritePrivateProfileStringW(L"Huelens", L"DebugLogging", L"1",
                                               (pluginDir() + L"\\Huelens.ini").c_str()));
    }
    std::string Log() const { return testhost::ReadBytes(pluginDir() + L"\\Huelens_debug.log"); }

    // High enough for the whole dashboard with the panel preview under the
    // cards (and a warning line), so the window has no scroll bar unless a
    // test makes it smaller.
    static constexpr int kClientWidth = 760;
    static constexpr int kClientHeight = 1100;
    testhost::ListerExports api;

private:
    testhost::TempDir pluginDir_;
    testhost::TempDir hostDir_;
    std::unique_ptr<testhost::LoadedPlugin> plugin_;
    std::unique_ptr<testhost::ViewerParent> parent_;
};

inline size_t CountOccurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The edit controls of the viewer, top to bottom.
inline std::vector<HWND> Edits(HWND viewer) {
    std::vector<HWND> edits;
    for (HWND child = GetWindow(viewer, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        wchar_t className[16] = {};
        GetClassNameW(child, className, 16);
        if (_wcsicmp(className, L"Edit") == 0) edits.push_back(child);
    }
    std::sort(edits.begin(), edits.end(),
              [](HWND a, HWND b) { return testhost::RectInParent(a).top < testhost::RectInParent(b).top; });
    return edits;
}

}  // namespace viewertest
