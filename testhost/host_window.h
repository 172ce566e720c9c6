// The host's main window as the plug-in meets it: a real top-level window on
// a thread of its own (as the host's window thread is not the plug-in's
// calling thread), which records every command message 1075 it receives,
// with its wParam and lParam and whether it was sent (the sender waited) or
// posted. Needs a display (Xvfb under Wine).
#pragma once
#include <windows.h>
#include <mutex>
#include <string>
#include <vector>

namespace testhost {

constexpr UINT kHostCommandMessage = 1075;

struct HostCommand {
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool sent = false;  // SendMessage from another thread; false: posted
    bool operator==(const HostCommand& o) const { return wParam == o.wParam && lParam == o.lParam && sent == o.sent; }
};

class HostMainWindow {
public:
    explicit HostMainWindow(const std::wstring& title = L"Two-Panel Host 1.0 - Demo", bool visible = true);
    ~HostMainWindow();
    HostMainWindow(const HostMainWindow&) = delete;
    HostMainWindow& operator=(const HostMainWindow&) = delete;

    bool ok() const { return window_ != nullptr; }
    HWND hwnd() const { return window_; }

    // The commands received so far, in the order the window handled them.
    std::vector<HostCommand> Commands() const;
    void ClearCommands();
    // Returns once everything posted to the window before this call has been
    // handled (a marker is posted behind it and waited for). False on timeout.
    bool Sync(DWORD timeoutMs = 5000);

    std::wstring Title() const;
    void SetTitle(const std::wstring& title);

private:
    static DWORD WINAPI ThreadMain(void* self);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    std::wstring initialTitle_;
    bool visible_ = true;
    HANDLE thread_ = nullptr;
    HANDLE ready_ = nullptr;
    HWND window_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<HostCommand> commands_;
};

// Readable name of a host command number ("cm_SwitchColorsByFileType" ...).
const wchar_t* HostCommandName(WPARAM command);

}  // namespace testhost
