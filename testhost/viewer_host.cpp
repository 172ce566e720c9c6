/*
 * Plays the window side of a host for viewer plug-ins: it provides a parent window, fetches the
 * plug-in's exports and simulates mouse and keyboard input. Input is sent straight to a window
 * procedure, so its effects are in place when the call returns, while posted messages wait for
 * PumpMessages. Modal dialogs block the thread that opens them, so AnswerDialog handles them from
 * a helper thread.
 */
#include "viewer_host.h"

#include <atomic>
#include <thread>

namespace testhost {

namespace {

constexpr wchar_t kParentClass[] = L"HueTestViewerParent";
constexpr DWORD kParentStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// A class name can be registered once per process, so the flag turns later calls into no-ops.
void EnsureParentClass() {
    static bool done = false;
    if (done) return;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = kParentClass;
    RegisterClassExW(&wc);
    done = true;
}

// Adds the frame and caption to a client size. The adjusted left and top become negative, hence
// the subtraction: with 8 pixel borders, a client width of 100 spans -8 to 108, which is 116. The
// style must match the one given to CreateWindowExW.
SIZE OuterSize(int clientWidth, int clientHeight) {
    RECT r{0, 0, clientWidth, clientHeight};
    AdjustWindowRectEx(&r, kParentStyle, FALSE, 0);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

struct DialogSearch {
    HWND found = nullptr;
};

// "#32770" is the window class of standard dialogs. Returning FALSE ends the enumeration at the
// first visible one.
BOOL CALLBACK FindDialog(HWND window, LPARAM param) {
    wchar_t className[32] = {};
    GetClassNameW(window, className, 32);
    if (std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
        reinterpret_cast<DialogSearch*>(param)->found = window;
        return FALSE;
    }
    return TRUE;
}

HWND FindThreadDialog(DWORD thread) {
    DialogSearch search;
    EnumThreadWindows(thread, FindDialog, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

// An export the plug-in lacks becomes a null pointer, so check before calling. The pointers are
// valid only while the plug-in stays loaded.
ListerExports GetListerExports(const LoadedPlugin& plugin) {
    ListerExports e;
    e.detectString = plugin.get<ListGetDetectStringFn>("ListGetDetectString");
    e.load = plugin.get<ListLoadFn>("ListLoad");
    e.loadW = plugin.get<ListLoadWFn>("ListLoadW");
    e.loadNext = plugin.get<ListLoadNextFn>("ListLoadNext");
    e.loadNextW = plugin.get<ListLoadNextWFn>("ListLoadNextW");
    e.closeWindow = plugin.get<ListCloseWindowFn>("ListCloseWindow");
    return e;
}

ViewerParent::ViewerParent(int clientWidth, int clientHeight) {
    EnsureParentClass();
    const SIZE outer = OuterSize(clientWidth, clientHeight);
    window_ = CreateWindowExW(0, kParentClass, L"Lister", kParentStyle | WS_VISIBLE, 10, 10, outer.cx, outer.cy,
                              nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    PumpMessages();
}

ViewerParent::~ViewerParent() {
    // This also destroys child windows, so a viewer still inside the parent goes with it.
    if (window_) DestroyWindow(window_);
    PumpMessages();
}

void ViewerParent::SetClientSize(int width, int height) {
    const SIZE outer = OuterSize(width, height);
    SetWindowPos(window_, nullptr, 0, 0, outer.cx, outer.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    PumpMessages();
}

SIZE ClientSize(HWND window) {
    RECT r{};
    GetClientRect(window, &r);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

RECT RectInParent(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    // Passing 2 points converts both corners of the rectangle in one call.
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// Empties the calling thread's queue and returns; it does not wait for messages still to come.
void PumpMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Takes client coordinates. The button-up message carries no MK_LBUTTON because the button is no
// longer held by then.
void Click(HWND window, int x, int y) {
    const LPARAM point = MAKELPARAM(x, y);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, point);
    SendMessageW(window, WM_LBUTTONUP, 0, point);
}

// Modifiers are faked in the calling thread's key table, where GetKeyState looks, so the window
// must belong to this thread. No WM_CHAR follows, since the messages bypass TranslateMessage.
void PressKey(HWND window, WPARAM key, bool ctrl, bool shift) {
    BYTE saved[256] = {};
    GetKeyboardState(saved);
    if (ctrl || shift) {
        BYTE held[256];
        memcpy(held, saved, sizeof(held));
        if (ctrl) {
            held[VK_CONTROL] |= 0x80;
            held[VK_LCONTROL] |= 0x80;
        }
        if (shift) {
            held[VK_SHIFT] |= 0x80;
            held[VK_LSHIFT] |= 0x80;
        }
        SetKeyboardState(held);
    }
    SendMessageW(window, WM_KEYDOWN, key, 1);
    // The top two bits mark a release of a key that was down; the low 1 is the repeat count.
    SendMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    if (ctrl || shift) SetKeyboardState(saved);
}

// Runs trigger on the calling thread and action on the helper, so action must cope with being on
// another thread than the dialog. Returns whether a dialog appeared, not whether action succeeded.
bool AnswerDialog(DWORD uiThread, const std::function<void()>& trigger, const std::function<void(HWND dialog)>& action,
                  DWORD appearTimeoutMs) {
    std::atomic<bool> appeared{false};
    std::atomic<bool> triggerDone{false};
    std::thread helper([&] {
        const DWORD start = GetTickCount();
        HWND dialog = nullptr;
        // A trigger that returns without opening a dialog ends the wait early. The unsigned
        // subtraction survives a tick count wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        while (!dialog && !triggerDone && GetTickCount() - start < appearTimeoutMs) {
            dialog = FindThreadDialog(uiThread);
            if (!dialog) Sleep(10);
        }
        if (!dialog) return;
        appeared = true;
        action(dialog);
        // A watchdog: an action that left the dialog open must not hang the test.
        const DWORD closing = GetTickCount();
        while (IsWindow(dialog) && GetTickCount() - closing < 3000) Sleep(10);
        if (IsWindow(dialog)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    trigger();
    triggerDone = true;
    // The helper uses this function's locals by reference, so it must finish before they go.
    helper.join();
    return appeared;
}

}  // namespace testhost
