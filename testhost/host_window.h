// The host's main window as the plug-in meets it: a real top-level window
// that records every command message 1075 it receives, with its wParam and
// lParam, whether it was sent (the sender waited) or posted, and the window
// title at that moment. Needs a display (Xvfb under Wine).
//
// By default the window belongs to the thread that makes it, and that thread
// calls the plug-in, as a file manager calls its plug-ins on the thread that
// owns its main window: a sent message is handled inside the plug-in's call,
// a posted one only when the thread pumps its messages again (Sync,
// Commands, ClearCommands, PumpMessages, or a modal loop the plug-in runs).
// HostThread::Own keeps the window on a thread of its own instead, which
// handles posted messages while the caller is still busy.
#pragma once
#include <windows.h>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace testhost {

constexpr UINT kHostCommandMessage = 1075;

struct HostCommand {
    HostCommand() = default;
    HostCommand(WPARAM w, LPARAM l, bool s, std::wstring t = {}) : wParam(w), lParam(l), sent(s), title(std::move(t)) {}
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    bool sent = false;  // SendMessage (the sender waited, on this thread or another); false: posted
    // The window title when the command was handled: tells whether a reload
    // reached the host before or after the plug-in changed its title.
    // Not compared.
    std::wstring title;
    bool operator==(const HostCommand& o) const { return wParam == o.wParam && lParam == o.lParam && sent == o.sent; }
    bool operator!=(const HostCommand& o) const { return !(*this == o); }
};

enum class HostThread {
    Caller,  // the window belongs to the thread that makes it (the file manager's arrangement)
    Own,     // the window runs on a thread of its own, apart from the plug-in's caller
};

class HostMainWindow {
public:
    explicit HostMainWindow(const std::wstring& title = L"Two-Panel Host 1.0 - Demo", bool visible = true,
                            HostThread thread = HostThread::Caller);
    ~HostMainWindow();
    HostMainWindow(const HostMainWindow&) = delete;
    HostMainWindow& operator=(const HostMainWindow&) = delete;

    bool ok() const { return window_ != nullptr; }
    HWND hwnd() const { return window_; }
    HostThread thread() const { return thread_; }

    // The commands received, in the order the window handled them, after
    // everything posted to it so far (as Sync).
    std::vector<HostCommand> Commands();
    // The commands handled so far, without letting the window handle what
    // waits in its queue: what reached the host while the plug-in's call ran.
    std::vector<HostCommand> CommandsHandled() const;
    // Forgets the commands received so far, those posted but not yet handled
    // included.
    void ClearCommands();
    // Returns once everything posted to the window before this call has been
    // handled: a marker is posted behind it and waited for (HostThread::Own)
    // or pumped up to (HostThread::Caller). False on timeout.
    bool Sync(DWORD timeoutMs = 5000);

    std::wstring Title() const;
    void SetTitle(const std::wstring& title);

private:
    bool Create();
    static DWORD WINAPI ThreadMain(void* self);
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK GetMessageHook(int code, WPARAM wParam, LPARAM lParam);

    std::wstring initialTitle_;
    bool visible_ = true;
    HostThread thread_ = HostThread::Caller;
    HANDLE windowThread_ = nullptr;  // HostThread::Own only
    HANDLE ready_ = nullptr;
    HHOOK hook_ = nullptr;
    HWND window_ = nullptr;
    // A command message taken from the queue and about to be dispatched: the
    // window procedure then knows it was posted.
    bool dequeued_ = false;
    WPARAM dequeuedW_ = 0;
    LPARAM dequeuedL_ = 0;
    mutable std::mutex mutex_;
    std::vector<HostCommand> commands_;
};

// Readable name of a host command number ("cm_SwitchColorsByFileType" ...).
const wchar_t* HostCommandName(WPARAM command);

}  // namespace testhost
