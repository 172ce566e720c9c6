// The scrolled, double-buffered page of the dashboards (details window and
// viewer): a page higher than its window is shown from `y` down, moved by the
// window's vertical scroll bar, the wheel and the page keys, and painted
// through a memory bitmap so that nothing flickers. Written once here; each
// window supplies its page's height (its layout) and its paint.
#pragma once
#include <windows.h>
#include <functional>

#include "dashboard/card_layout.h"
#include "dashboard/dpi.h"

// Where the page stands in its window.
struct ScrolledPage {
    int y = 0;       // the page's row at the window's top edge
    int height = 0;  // of the page, as last laid out
};

// What the window supplies.
struct PageCalls {
    // Draws the page in page coordinates (the device context's origin is
    // moved by the scrolled part); client is the window's client area.
    std::function<void(HDC dc, const RECT& client)> paint;
    // Called after the page moved in the window: child windows and tool
    // boxes follow. May be empty.
    std::function<void()> moved;
};

// One line of the scroll bar and of the arrow keys: a card row.
int PageLineStep(int dpi);

// The pixels one wheel message moves the page (positive: down), for a wheel
// turned by `wheelDelta` (WHEEL_DELTA a notch, positive away from the user)
// with the system's lines per notch: each line a third of a card row, or a
// window's height a notch for WHEEL_PAGESCROLL.
int WheelScrollDistance(int wheelDelta, UINT linesPerNotch, int lineStep, int clientHeight);

// The scroll bar for a page `height` high in the window (none when it fits);
// the position is kept within the page.
void SetPageHeight(HWND window, ScrolledPage& page, int height);

// Moves the page so that row y is at the window's top (kept within the
// page); repaints and calls `moved` when it moved.
void ScrollPageTo(HWND window, ScrolledPage& page, const PageCalls& calls, int y);

// Scrolls so that r (page coordinates) shows whole with `margin` around it,
// as little as needed.
void ScrollPageIntoView(HWND window, ScrolledPage& page, const PageCalls& calls, const RECT& r, int margin);

// The page by keyboard, as in any scrolled view: the arrows a line, the page
// keys a window less a line, Home and End to either end. False for another
// key.
bool ScrollPageByKey(HWND window, ScrolledPage& page, const PageCalls& calls, int dpi, WPARAM key);

// The messages every page handles the same way: the scroll bar, the wheel,
// painting through a memory bitmap, and no erasing (the paint covers every
// pixel). True when msg was one of them (it is then handled).
bool HandlePageMessage(HWND window, ScrolledPage& page, const PageCalls& calls, int dpi, UINT msg, WPARAM wParam);
