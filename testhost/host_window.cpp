#include "host_window.h"

namespace testhost {

namespace {

constexpr wchar_t kClassName[] = L"HueTestHostMainWindow";
constexpr UINT kSyncMessage = WM_APP + 1;   // lParam: event to set
constexpr UINT kCloseMessage = WM_APP + 2;  // ends the window thread

void RegisterHostClass() {
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = kClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

}  // namespace

HostMainWindow::HostMainWindow(const std::wstring& title, bool visible) : initialTitle_(title), visible_(visible) {
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    if (thread_) WaitForSingleObject(ready_, 10000);
}

HostMainWindow::~HostMainWindow() {
    if (window_) PostMessageW(window_, kCloseMessage, 0, 0);
    if (thread_) {
        WaitForSingleObject(thread_, 10000);
        CloseHandle(thread_);
    }
    if (ready_) CloseHandle(ready_);
}

DWORD WINAPI HostMainWindow::ThreadMain(void* param) {
    auto* self = static_cast<HostMainWindow*>(param);
    RegisterHostClass();
    HWND hwnd = CreateWindowExW(0, kClassName, self->initialTitle_.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 640, 400,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
        if (self->visible_) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
    self->window_ = hwnd;
    SetEvent(self->ready_);
    if (!hwnd) return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return 0;
}

LRESULT CALLBACK HostMainWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HostMainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case kHostCommandMessage:
        if (self) {
            // Asked before anything else: the plug-in calls from another
            // thread, so a sent message is one the sender waits for.
            const bool sent = InSendMessage() != FALSE;
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->commands_.push_back(HostCommand{wParam, lParam, sent});
        }
        return 0;
    case kSyncMessage:
        SetEvent(reinterpret_cast<HANDLE>(lParam));
        return 0;
    case kCloseMessage:
        DestroyWindow(hwnd);
        return 0;
    case WM_CLOSE:
        // Only the test ends this window.
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

std::vector<HostCommand> HostMainWindow::Commands() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

void HostMainWindow::ClearCommands() {
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.clear();
}

bool HostMainWindow::Sync(DWORD timeoutMs) {
    if (!window_) return false;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool ok = false;
    if (PostMessageW(window_, kSyncMessage, 0, reinterpret_cast<LPARAM>(done))) {
        ok = WaitForSingleObject(done, timeoutMs) == WAIT_OBJECT_0;
    }
    // On a timeout the window may still set the event later: keep it alive.
    if (ok) CloseHandle(done);
    return ok;
}

std::wstring HostMainWindow::Title() const {
    wchar_t text[1024] = {};
    if (window_) GetWindowTextW(window_, text, 1024);
    return text;
}

void HostMainWindow::SetTitle(const std::wstring& title) {
    if (window_) SetWindowTextW(window_, title.c_str());
}

const wchar_t* HostCommandName(WPARAM command) {
    switch (command) {
    case 2951: return L"CM_ENABLE_DARKMODE";
    case 2952: return L"CM_DISABLE_DARKMODE";
    case 2957: return L"cm_SwitchColorsByFileType";
    case 24340: return L"CM_EXIT";
    default: return L"(unknown command)";
    }
}

}  // namespace testhost
