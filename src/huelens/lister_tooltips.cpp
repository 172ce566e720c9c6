// The viewer's tooltips: the full texts of what the page had to cut, by
// the mouse and for the card the keyboard is on. The
// layout sets the tools' boxes and texts (ListerState::tipRects/tipTexts);
// these send them to the tooltip window.
#include <windows.h>
#include <commctrl.h>
#include <string>

#include "huelens/lister_state.h"

namespace {

using InitCommonControlsExFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);

// The tooltip class lives in the common controls library, which is loaded
// by name at first need (and kept) so the plug-in imports nothing more.
bool TooltipClassReady() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    ready = 0;
    wchar_t systemDir[MAX_PATH];
    const UINT length = GetSystemDirectoryW(systemDir, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    HMODULE comctl = LoadLibraryW((std::wstring(systemDir, length) + L"\\comctl32.dll").c_str());
    if (!comctl) return false;
    auto init = reinterpret_cast<InitCommonControlsExFn>(
        reinterpret_cast<void*>(GetProcAddress(comctl, "InitCommonControlsEx")));
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    ready = init && init(&controls) ? 1 : 0;
    return ready == 1;
}

TOOLINFOW ToolInfo(HWND hwnd, UINT id) {
    TOOLINFOW info{};
    // The size that every version of the control takes (without a manifest
    // the older one refuses the larger structure).
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = hwnd;
    info.uId = id;
    return info;
}

// Sends tool `id`'s rectangle (in client coordinates) and text.
void SendTool(HWND hwnd, const ListerState& state, UINT id) {
    TOOLINFOW info = ToolInfo(hwnd, id);
    info.rect = state.tipRects[id];
    OffsetRect(&info.rect, 0, -state.scroll.y);
    SendMessageW(state.tooltip, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
    info.lpszText = const_cast<wchar_t*>(state.tipTexts[id].c_str());
    SendMessageW(state.tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}

}  // namespace

// The tooltip window is made when the mouse first comes over a window that
// has something cut: a top-level window is costly to make and most viewers
// never need one.
void EnsureTooltip(HWND hwnd, ListerState* state) {
    if (state->tooltip || !TooltipClassReady()) return;
    bool anyCut = false;
    for (const std::wstring& text : state->tipTexts) anyCut = anyCut || !text.empty();
    if (!anyCut) return;
    state->tooltip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd, nullptr,
                                     reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE)), nullptr);
    if (!state->tooltip) return;
    // Long usage texts wrap instead of running off the screen.
    SendMessageW(state->tooltip, TTM_SETMAXTIPWIDTH, 0, ScaleForDpi(480, state->dpi));
    for (UINT id = 0; id < kToolCount; ++id) {
        TOOLINFOW info = ToolInfo(hwnd, id);
        info.lpszText = const_cast<wchar_t*>(L"");
        SendMessageW(state->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
        SendTool(hwnd, *state, id);
    }
    // The keyboard's tip: shown where the program puts it, not by the mouse.
    TOOLINFOW focusTip = ToolInfo(hwnd, kFocusTool);
    focusTip.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    focusTip.lpszText = const_cast<wchar_t*>(L"");
    SendMessageW(state->tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&focusTip));
}

void ShowFocusTip(HWND hwnd, ListerState* state, bool show) {
    const int focus = state->focusIndex;
    const bool onCard = show && !state->editingExtensions && state->brokenPair.empty() && focus >= 0 && focus < kMaxCards &&
                        GetFocus() == hwnd;
    const std::wstring* text = onCard ? &state->tipTexts[1 + static_cast<size_t>(focus)] : nullptr;
    if (text && !text->empty()) EnsureTooltip(hwnd, state);
    if (!state->tooltip) return;
    TOOLINFOW info = ToolInfo(hwnd, kFocusTool);
    info.uFlags = TTF_TRACK | TTF_ABSOLUTE;
    if (!text || text->empty()) {
        SendMessageW(state->tooltip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&info));
        return;
    }
    info.lpszText = const_cast<wchar_t*>(text->c_str());
    SendMessageW(state->tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    // Under the card, at its left edge.
    const RECT& card = state->dashboard.cards[static_cast<size_t>(focus)];
    POINT at{card.left, card.bottom - state->scroll.y};
    ClientToScreen(hwnd, &at);
    SendMessageW(state->tooltip, TTM_TRACKPOSITION, 0, MAKELPARAM(at.x, at.y));
    SendMessageW(state->tooltip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&info));
}

void SendTools(HWND hwnd, const ListerState& state) {
    if (!state.tooltip) return;
    for (UINT id = 0; id < kToolCount; ++id) SendTool(hwnd, state, id);
}
