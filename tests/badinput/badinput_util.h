// Shared pieces of the bad-input tests: a watchdog that ends the program
// when one call of the plug-ins does not come back (a hang must fail the run
// with the case's name, not wait for the test runner's timeout), the
// details dialog driven from a timer inside its modal loop, and the checks
// of twenty colour cards on the pictures of the dialog and the viewer.
#pragma once
#include "core/apply/panel_preview.h"
#include "core/color/readable_colors.h"
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "../commands/commands_fixture.h"
#include "../viewer/viewer_fixture.h"
#include "capture.h"
#include "dashboard/panel_preview_draw.h"
#include "core/theme/theme_colors.h"

namespace badinput {

// One watchdog per test: Watch(label) arms it for one call, the returned
// guard disarms it. A call still running after the limit prints its label
// and ends the process with a failure code; a crash prints the label of the
// call it happened in.
class Watchdog {
public:
    explicit Watchdog(DWORD limitMs = 90000) : limitMs_(limitMs) {
        current_ = this;
        previousFilter_ = SetUnhandledExceptionFilter(OnCrash);
        thread_ = std::thread([this] { Run(); });
    }
    ~Watchdog() {
        stop_ = true;
        thread_.join();
        SetUnhandledExceptionFilter(previousFilter_);
        current_ = nullptr;
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    class Guard {
    public:
        explicit Guard(Watchdog& dog) : dog_(dog) {}
        ~Guard() { dog_.Disarm(); }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
    private:
        Watchdog& dog_;
    };

    [[nodiscard]] Guard Watch(const std::string& label) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            label_ = label;
            armedAt_ = GetTickCount64();
            armed_ = true;
        }
        ++calls_;
        return Guard(*this);
    }
    int calls() const { return calls_; }
    // The slowest call so far, for the summary line (not a limit).
    std::string Longest() {
        std::lock_guard<std::mutex> lock(mutex_);
        char text[64];
        std::snprintf(text, sizeof text, "%.1f s: ", static_cast<double>(longestMs_) / 1000.0);
        return text + longestLabel_;
    }

private:
    void Disarm() {
        std::lock_guard<std::mutex> lock(mutex_);
        armed_ = false;
        const ULONGLONG took = GetTickCount64() - armedAt_;
        if (took >= longestMs_) {
            longestMs_ = took;
            longestLabel_ = label_;
        }
    }
    void Run() {
        while (!stop_) {
            Sleep(100);
            std::lock_guard<std::mutex> lock(mutex_);
            if (armed_ && GetTickCount64() - armedAt_ > limitMs_) {
                std::fprintf(stderr, "\nHANG: '%s' did not return within %lu s - test program ended\n",
                             label_.c_str(), static_cast<unsigned long>(limitMs_ / 1000));
                std::fflush(stderr);
                std::fflush(stdout);
                TerminateProcess(GetCurrentProcess(), 3);
            }
        }
    }
    static LONG WINAPI OnCrash(EXCEPTION_POINTERS* info) {
        if (current_) {
            std::fprintf(stderr, "\nCRASH (exception 0x%08lX) during '%s'\n",
                         static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode), current_->label_.c_str());
            std::fflush(stderr);
        }
        return EXCEPTION_CONTINUE_SEARCH;
    }

    const DWORD limitMs_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::string label_;
    ULONGLONG armedAt_ = 0;
    ULONGLONG longestMs_ = 0;
    std::string longestLabel_;
    bool armed_ = false;
    int calls_ = 0;
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter_ = nullptr;
    static inline Watchdog* current_ = nullptr;
};

// The twenty colours by JSON key.
using Palette = std::map<std::wstring, COLORREF>;

inline COLORREF HexColor(const std::wstring& hex) {
    const unsigned long v = std::wcstoul(hex.c_str() + 1, nullptr, 16);
    return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

// --- the details dialog, driven from a timer inside its modal loop ----------

struct DialogShot {
    bool opened = false;
    bool timedOut = false;
    testhost::Picture picture;
};

// The details window's client height at 96 DPI: the page (713, 737 with the
// warning line) with the panel preview's section (`previews`; none: its
// one-line note) between the cards and the settings.
inline int DetailsPageHeight(bool warningLine, const std::vector<PanelPreview>& previews) {
    return (warningLine ? 737 : 713) + 11 + PreviewSectionHeight(previews, previews.size() == 2, 96);
}

namespace detail {
struct DialogDrive {
    HWND dialog = nullptr;
    int ticks = 0;
    bool closeSent = false;
    DialogShot shot;
};
inline DialogDrive g_drive;

inline BOOL CALLBACK FindDetails(HWND hwnd, LPARAM) {
    wchar_t cls[16] = {}, title[64] = {};
    GetClassNameW(hwnd, cls, 16);
    GetWindowTextW(hwnd, title, 64);
    if (std::wstring(cls) == L"#32770" && std::wstring(title) == L"Hueport - Theme Details" && IsWindowVisible(hwnd)) {
        g_drive.dialog = hwnd;
        return FALSE;
    }
    return TRUE;
}

inline void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    ++g_drive.ticks;
    if (!g_drive.dialog) EnumThreadWindows(GetCurrentThreadId(), FindDetails, 0);
    if (g_drive.dialog && !g_drive.closeSent) {
        g_drive.shot.opened = true;
        g_drive.shot.picture = testhost::CaptureWindow(g_drive.dialog, true);
        PostMessageW(g_drive.dialog, WM_CLOSE, 0, 0);
        g_drive.closeSent = true;
    } else if (g_drive.ticks > 300 && g_drive.dialog && IsWindow(g_drive.dialog)) {
        // Left open after the close request: end it, and say so.
        g_drive.shot.timedOut = true;
        EndDialog(g_drive.dialog, 99);
    }
}
}  // namespace detail

// Runs `showDialog` (which returns when the dialog is closed) and takes the
// dialog's client picture once it is on screen, then closes it.
template <typename Fn>
DialogShot ShootDetailsDialog(Fn showDialog) {
    detail::g_drive = detail::DialogDrive{};
    const UINT_PTR timer = SetTimer(nullptr, 0, 30, detail::Tick);
    showDialog();
    KillTimer(nullptr, timer);
    return detail::g_drive.shot;
}

// --- twenty cards on a picture ----------------------------------------------

// Card i of two columns, 52 pixels a row, starting at top `firstTop`.
inline RECT CardAt(int clientWidth, int firstTop, int index) {
    const int cardWidth = (clientWidth - 49) / 2;
    const int left = 20 + (index % 2) * (cardWidth + 9);
    const int top = firstTop + (index / 2) * 52;
    return RECT{left, top, left + cardWidth, top + 43};
}

// A palette colour as the host gets it: a file-type colour as the contrast
// repair applies it on the palette's background, the mark readable on the
// background and apart from the text, the cursor bar readable.
inline COLORREF AsTheHostGetsIt(const Palette& palette, const std::wstring& key, bool fileType) {
    const COLORREF own = palette.at(key);
    const COLORREF background = palette.at(L"background");
    if (fileType) return ReadableColor(own, background, kDefaultMinimumContrast);
    if (key == L"selectionBackground")
        return ReadableMarkColor(own, background, palette.at(L"foreground"), kDefaultMinimumContrast);
    if (key == L"cursorColor") return ReadableColor(own, background, kDefaultMinimumContrast);
    return own;
}

// Keys whose card swatch does not show the expected colour as the host gets
// it ("" when all twenty do).
inline std::wstring WrongSwatches(const testhost::Picture& picture, int firstTop, const Palette& expected) {
    std::wstring wrong;
    const auto& fields = GetTermColorFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const RECT card = CardAt(picture.width, firstTop, static_cast<int>(i));
        const POINT p = viewertest::SwatchPoint(card);
        const COLORREF shown = AsTheHostGetsIt(expected, fields[i].jsonKey, i >= 4);
        if (p.y >= picture.height || picture.At(p.x, p.y) != shown) {
            wrong += std::wstring(wrong.empty() ? L"" : L", ") + fields[i].jsonKey;
        }
    }
    return wrong;
}

}  // namespace badinput
