// The host's side of a viewer plug-in: a visible top-level window whose
// client area the viewer fills, the viewer exports of a loaded plug-in, and
// the input a user would give (clicks, keys with Ctrl held, answering a
// modal dialog from a second thread).
#pragma once
#include <windows.h>
#include <functional>
#include <string>

#include "sdk/listplugin.h"
#include "testhost.h"

namespace testhost {

// The six viewer exports of a loaded plug-in; members are null when absent.
struct ListerExports {
    ListGetDetectStringFn detectString = nullptr;
    ListLoadFn load = nullptr;
    ListLoadWFn loadW = nullptr;
    ListLoadNextFn loadNext = nullptr;
    ListLoadNextWFn loadNextW = nullptr;
    ListCloseWindowFn closeWindow = nullptr;
    bool complete() const { return detectString && load && loadW && loadNext && loadNextW && closeWindow; }
};
ListerExports GetListerExports(const LoadedPlugin& plugin);

// The host's viewer window: top-level, visible, created on the calling
// thread with the given client size. Destroyed with the object.
class ViewerParent {
public:
    explicit ViewerParent(int clientWidth = 760, int clientHeight = 720);
    ~ViewerParent();
    ViewerParent(const ViewerParent&) = delete;
    ViewerParent& operator=(const ViewerParent&) = delete;
    HWND get() const { return window_; }
    // Resizes the client area (the child is the caller's business, as it is
    // the host's).
    void SetClientSize(int width, int height);
private:
    HWND window_ = nullptr;
};

SIZE ClientSize(HWND window);
// The window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window);

// Handles what is queued for the calling thread (paints included).
void PumpMessages();

// A left click at a client point, delivered at once (SendMessage).
void Click(HWND window, int x, int y);
// A key press, delivered at once; with ctrl (shift) the calling thread's
// keyboard state shows Ctrl (Shift) held for the duration (GetKeyState reads
// that state).
void PressKey(HWND window, WPARAM key, bool ctrl = false, bool shift = false);

// Runs `action` on a second thread as soon as a visible dialog (class
// "#32770") of thread `uiThread` appears, while the calling thread makes it
// appear with `trigger` (which returns once the dialog is closed). The dialog
// is cancelled if `action` left it open for a few seconds. Returns whether a
// dialog appeared.
bool AnswerDialog(DWORD uiThread, const std::function<void()>& trigger, const std::function<void(HWND dialog)>& action,
                  DWORD appearTimeoutMs = 5000);

}  // namespace testhost
