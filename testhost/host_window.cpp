#include "host_window.h"

namespace testhost {

namespace {

constexpr wchar_t kClassName[] = L"HueTestHostMainWindow";
constexpr UINT kSyncMessage = WM_APP + 1;   // lParam: event to set
constexpr UINT kCloseMessage = WM_APP + 2;  // ends the window thread (HostThread::Own)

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

HostMainWindow::HostMainWindow(const std::wstring& title, bool visible, HostThread thread)
    : initialTitle_(title), visible_(visible), thread_(thread) {
    if (thread_ == HostThread::Caller) {
        Create();
        return;
    }
    ready_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    windowThread_ = CreateThread(nullptr, 0, ThreadMain, this, 0, nullptr);
    if (windowThread_) WaitForSingleObject(ready_, 10000);
}

HostMainWindow::~HostMainWindow() {
    if (thread_ == HostThread::Caller) {
        if (window_) DestroyWindow(window_);
        if (hook_) UnhookWindowsHookEx(hook_);
        return;
    }
    if (window_) PostMessageW(window_, kCloseMessage, 0, 0);
    if (windowThread_) {
        WaitForSingleObject(windowThread_, 10000);
        CloseHandle(windowThread_);
    }
    if (ready_) CloseHandle(ready_);
}

// Makes the window on the current thread, which then owns it.
bool HostMainWindow::Create() {
    RegisterHostClass();
    // Installed first: a posted command is told from a sent one by whether
    // it was taken from the queue.
    hook_ = SetWindowsHookExW(WH_GETMESSAGE, GetMessageHook, nullptr, GetCurrentThreadId());
    HWND hwnd = CreateWindowExW(0, kClassName, initialTitle_.c_str(), WS_OVERLAPPEDWINDOW, 40, 40, 640, 400, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
    if (hwnd) {
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowProc));
        if (visible_) ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    }
    window_ = hwnd;
    return hwnd != nullptr;
}

DWORD WINAPI HostMainWindow::ThreadMain(void* param) {
    auto* self = static_cast<HostMainWindow*>(param);
    const bool created = self->Create();
    SetEvent(self->ready_);
    if (!created) return 1;

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    if (self->hook_) UnhookWindowsHookEx(self->hook_);
    return 0;
}

LRESULT CALLBACK HostMainWindow::GetMessageHook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HC_ACTION && wParam == PM_REMOVE) {
        const MSG* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg->message == kHostCommandMessage && msg->hwnd &&
            GetWindowLongPtrW(msg->hwnd, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&WindowProc)) {
            auto* self = reinterpret_cast<HostMainWindow*>(GetWindowLongPtrW(msg->hwnd, GWLP_USERDATA));
            if (self) {
                self->dequeued_ = true;
                self->dequeuedW_ = msg->wParam;
                self->dequeuedL_ = msg->lParam;
            }
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

LRESULT CALLBACK HostMainWindow::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HostMainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case kHostCommandMessage:
        if (self) {
            // Posted when it came out of the queue just now; otherwise sent,
            // whether from this thread (a direct call) or from another.
            const bool posted =
                self->dequeued_ && self->dequeuedW_ == wParam && self->dequeuedL_ == lParam && !InSendMessage();
            self->dequeued_ = false;
            wchar_t title[1024] = {};
            GetWindowTextW(hwnd, title, 1024);
            std::lock_guard<std::mutex> lock(self->mutex_);
            self->commands_.push_back(HostCommand{wParam, lParam, !posted, title});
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
        // Only a thread of the window's own ends with it; the caller's
        // thread goes on pumping for other windows.
        if (self && self->thread_ == HostThread::Own) PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

std::vector<HostCommand> HostMainWindow::Commands() {
    Sync();
    return CommandsHandled();
}

std::vector<HostCommand> HostMainWindow::CommandsHandled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return commands_;
}

void HostMainWindow::ClearCommands() {
    Sync();
    std::lock_guard<std::mutex> lock(mutex_);
    commands_.clear();
}

bool HostMainWindow::Sync(DWORD timeoutMs) {
    if (!window_) return false;
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    bool ok = false;
    if (PostMessageW(window_, kSyncMessage, 0, reinterpret_cast<LPARAM>(done))) {
        if (thread_ == HostThread::Own) {
            ok = WaitForSingleObject(done, timeoutMs) == WAIT_OBJECT_0;
        } else {
            // The marker is behind everything posted before it: pumping
            // until it is handled handles all of that, in order.
            // Posted messages come before painting, so this ends even
            // beside a window that keeps asking to be painted.
            const ULONGLONG end = GetTickCount64() + timeoutMs;
            while (!ok) {
                MSG msg;
                while (!ok && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                    TranslateMessage(&msg);
                    DispatchMessageW(&msg);
                    ok = WaitForSingleObject(done, 0) == WAIT_OBJECT_0;
                }
                const ULONGLONG now = GetTickCount64();
                if (ok || now >= end) break;
                MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
            }
        }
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
