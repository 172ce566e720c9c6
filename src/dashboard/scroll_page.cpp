#include "dashboard/scroll_page.h"

#include <algorithm>

namespace {

int ClientHeight(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client.bottom;
}

int LowestTop(HWND window, const ScrolledPage& page) { return std::max(0, page.height - ClientHeight(window)); }

// Where a WM_VSCROLL request (its wParam) moves the page: by a line or a
// window, to either end, or to the thumb's 32-bit position (the message's
// own is 16 bits only). False for a request that moves nothing (the end of
// a drag); the caller keeps the result within the page.
bool ScrollBarTarget(HWND window, const ScrolledPage& page, int dpi, WPARAM wParam, int& target) {
    const int line = PageLineStep(dpi);
    const int screen = std::max(1, ClientHeight(window) - line);
    switch (LOWORD(wParam)) {
    case SB_LINEUP: target = page.y - line; return true;
    case SB_LINEDOWN: target = page.y + line; return true;
    case SB_PAGEUP: target = page.y - screen; return true;
    case SB_PAGEDOWN: target = page.y + screen; return true;
    case SB_TOP: target = 0; return true;
    case SB_BOTTOM: target = page.height; return true;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_TRACKPOS;
        GetScrollInfo(window, SB_VERT, &info);
        target = info.nTrackPos;
        return true;
    }
    default: return false;
    }
}

void OnScrollBar(HWND window, ScrolledPage& page, const PageCalls& calls, int dpi, WPARAM wParam) {
    int y = 0;
    if (ScrollBarTarget(window, page, dpi, wParam, y)) ScrollPageTo(window, page, calls, y);
}

void PaintDoubleBuffered(HWND window, const ScrolledPage& page, const PageCalls& calls) {
    PAINTSTRUCT ps;
    HDC windowDc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memoryDc, bitmap);
    if (calls.paint) {
        try {
            // The page is drawn in its own coordinates; the origin moves it
            // up by the scrolled part.
            SetViewportOrgEx(memoryDc, 0, -page.y, nullptr);
            calls.paint(memoryDc, client);
            SetViewportOrgEx(memoryDc, 0, 0, nullptr);
        } catch (...) {
            // Out of memory while composing texts: show what was drawn.
        }
    }
    BitBlt(windowDc, 0, 0, client.right, client.bottom, memoryDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    EndPaint(window, &ps);
}

}  // namespace

int PageLineStep(int dpi) { return ScaleForDpi(kCardRowPitch, dpi); }

int WheelScrollDistance(int wheelDelta, UINT linesPerNotch, int lineStep, int clientHeight) {
    // WHEEL_PAGESCROLL is the largest number there is: taken as lines it
    // would turn negative in a signed product and scroll the wrong way.
    constexpr long long kFarthest = 1 << 24;
    const long long notch = linesPerNotch == WHEEL_PAGESCROLL
                                ? clientHeight
                                : std::min(kFarthest, static_cast<long long>(linesPerNotch) * lineStep / 3);
    // A turn away from the user (a positive delta) moves the page up.
    return -MulDiv(wheelDelta, static_cast<int>(notch), WHEEL_DELTA);
}

void SetPageHeight(HWND window, ScrolledPage& page, int height) {
    page.height = height;
    RECT client;
    GetClientRect(window, &client);
    page.y = std::clamp(page.y, 0, std::max(0, height - static_cast<int>(client.bottom)));
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    info.nMax = height - 1;
    info.nPage = static_cast<UINT>(std::max<LONG>(0, client.bottom));
    info.nPos = page.y;
    SetScrollInfo(window, SB_VERT, &info, TRUE);
}

void ScrollPageTo(HWND window, ScrolledPage& page, const PageCalls& calls, int y) {
    y = std::clamp(y, 0, LowestTop(window, page));
    if (y == page.y) return;
    page.y = y;
    SetScrollPos(window, SB_VERT, y, TRUE);
    if (calls.moved) calls.moved();
    InvalidateRect(window, nullptr, FALSE);
}

void ScrollPageIntoView(HWND window, ScrolledPage& page, const PageCalls& calls, const RECT& r, int margin) {
    const int height = ClientHeight(window);
    if (r.top - margin < page.y) {
        ScrollPageTo(window, page, calls, r.top - margin);
    } else if (r.bottom + margin > page.y + height) {
        ScrollPageTo(window, page, calls, r.bottom + margin - height);
    }
}

bool ScrollPageByKey(HWND window, ScrolledPage& page, const PageCalls& calls, int dpi, WPARAM key) {
    WPARAM command = 0;
    switch (key) {
    case VK_UP: command = SB_LINEUP; break;
    case VK_DOWN: command = SB_LINEDOWN; break;
    case VK_PRIOR: command = SB_PAGEUP; break;
    case VK_NEXT: command = SB_PAGEDOWN; break;
    case VK_HOME: command = SB_TOP; break;
    case VK_END: command = SB_BOTTOM; break;
    default: return false;
    }
    OnScrollBar(window, page, calls, dpi, command);
    return true;
}

bool HandlePageMessage(HWND window, ScrolledPage& page, const PageCalls& calls, int dpi, UINT msg, WPARAM wParam) {
    switch (msg) {
    case WM_VSCROLL:
        OnScrollBar(window, page, calls, dpi, wParam);
        return true;
    case WM_MOUSEWHEEL:
        ScrollPageTo(window, page, calls,
                     page.y + WheelScrollDistance(GET_WHEEL_DELTA_WPARAM(wParam), WheelScrollLines(),
                                                  PageLineStep(dpi), ClientHeight(window)));
        return true;
    case WM_ERASEBKGND:
        return true;
    case WM_PAINT:
        PaintDoubleBuffered(window, page, calls);
        return true;
    default:
        return false;
    }
}
