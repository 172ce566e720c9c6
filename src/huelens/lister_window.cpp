// The viewer window: its procedure, the colour dashboard and colour picking.
#include <windows.h>
#include <commdlg.h>
#include <string>

#include "dashboard/draw_kit.h"
#include "huelens/lister_state.h"
#include "huelens/theme_text.h"
#include "huelens/viewer_log.h"

namespace {

constexpr COLORREF kAttentionText = RGB(0xF4, 0xB6, 0x47);

// Layout of the dashboard (client pixels).
constexpr int kMargin = 20;
constexpr int kCardGap = 9;
constexpr int kCardHeight = 43;
constexpr int kRowPitch = 52;
constexpr int kSectionTop = 70;
constexpr int kCardsTop = 100;
constexpr int kToggleWidth = 220;

// The custom-colour row of the colour picker, shared by every viewer window
// of the process: a colour stored in one window is offered in all others.
COLORREF customColors[16] = {};

bool CtrlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

void PaintDoubleBuffered(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC windowDc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, client.right, client.bottom);
    HGDIOBJ oldBitmap = SelectObject(memoryDc, bitmap);
    if (ListerState* state = StateOf(hwnd)) {
        try {
            if (state->editingExtensions) {
                PaintExtensionEditor(memoryDc, client, *state);
            } else {
                PaintListerDashboard(hwnd, memoryDc, *state);
            }
        } catch (...) {
            // Out of memory while composing texts: show what was drawn.
        }
    }
    BitBlt(windowDc, 0, 0, client.right, client.bottom, memoryDc, 0, 0, SRCCOPY);
    SelectObject(memoryDc, oldBitmap);
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    EndPaint(hwnd, &ps);
}

void PickCardColor(HWND hwnd, ListerState* state, int cardIndex) {
    const TermColorField& field = GetTermColorFields()[static_cast<size_t>(cardIndex)];
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = hwnd;
    choose.rgbResult = state->colors.*field.member;
    choose.lpCustColors = customColors;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    if (!ChooseColorW(&choose)) return;
    // The picker runs its own message loop: the host may have closed the
    // window meanwhile, and the state with it.
    if (!IsWindow(hwnd) || StateOf(hwnd) != state) return;
    state->colors.*field.member = choose.rgbResult;
    state->changedRows |= RowBit(static_cast<size_t>(cardIndex));
    state->dirty = true;
    state->justSaved = false;
    InvalidateRect(hwnd, nullptr, FALSE);
    DebugLog("Farbe geaendert.");
}

void OnClick(HWND hwnd, ListerState* state, LPARAM lParam) {
    const POINT point{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam))};
    if (state->isPair && !state->editingExtensions && PtInRect(&state->memberLinkRect, point)) {
        SwitchPairMember(*state);
        InvalidateRect(hwnd, nullptr, FALSE);
        return;
    }
    if (PtInRect(&state->toggleButtonRect, point)) {
        if (state->editingExtensions) {
            ExitExtensionEditMode(hwnd, state, false);
        } else {
            EnterExtensionEditMode(hwnd, state);
        }
        return;
    }
    if (state->editingExtensions) return;
    for (int i = 0; i < state->cardCount && i < kMaxCards; ++i) {
        if (PtInRect(&state->cardRects[static_cast<size_t>(i)], point)) {
            PickCardColor(hwnd, state, i);
            return;
        }
    }
}

// True when the key was handled.
bool OnKeyDown(HWND hwnd, ListerState* state, WPARAM key) {
    if (key == 'S' && CtrlHeld()) {
        if (state->editingExtensions) {
            ExitExtensionEditMode(hwnd, state, true);
        } else if (state->dirty) {
            SaveToRealThemeFile(*state);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }
    if (key == VK_ESCAPE && state->editingExtensions) {
        ExitExtensionEditMode(hwnd, state, false);
        return true;
    }
    return false;
}

LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListerState* state = StateOf(hwnd);
    switch (msg) {
    case WM_DESTROY:
        if (state) {
            if (state->extensionEditFont) DeleteObject(state->extensionEditFont);
            delete state;
        }
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return 0;
    case WM_SIZE:
        if (state && state->editingExtensions) {
            RECT client;
            GetClientRect(hwnd, &client);
            PositionExtensionEditControls(state, client);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        PaintDoubleBuffered(hwnd);
        return 0;
    case WM_ERASEBKGND:
        return 1;  // every paint covers the whole client area
    case WM_KEYDOWN:
        if (state && OnKeyDown(hwnd, state, wParam)) return 0;
        break;
    case WM_LBUTTONDOWN:
        if (!state) break;
        OnClick(hwnd, state, lParam);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK ListerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    try {
        return HandleMessage(hwnd, msg, wParam, lParam);
    } catch (...) {
        // Nothing may unwind into the system's message dispatch.
        DebugLog("ListerWindowProc: unerwarteter Fehler.");
        return 0;
    }
}

std::wstring GetAffectedFilesLabel(const std::wstring& jsonKey) {
    static const struct {
        const wchar_t* key;
        const wchar_t* label;
    } kLabels[] = {
        {L"background", L"UI: panel background"},
        {L"foreground", L"UI: text color"},
        {L"cursorColor", L"UI: cursor"},
        {L"selectionBackground", L"UI: selection"},
        {L"white", L"Folders, generic files"},
        {L"black", L"Backup & version markers"},
        {L"cyan", L"Audio: mp3, wav, flac, ogg"},
        {L"brightCyan", L"Audio: backup/version copies"},
        {L"brightBlack", L"Programs: exe, dll, sys, bat"},
        {L"brightWhite", L"Config & logs: ini, log, reg"},
        {L"red", L"Video: mp4, avi, mkv, mov"},
        {L"brightRed", L"Video: backup/version copies"},
        {L"blue", L"3D & shaders: obj, blend, fx"},
        {L"brightBlue", L"Fonts & resources: ttf, ai"},
        {L"green", L"Source code: cpp, py, html"},
        {L"brightGreen", L"Text & documents: txt, doc"},
        {L"purple", L"Images: jpg, png, gif, bmp"},
        {L"brightPurple", L"Images: backup/version copies"},
        {L"yellow", L"Archives: zip, rar, 7z"},
        {L"brightYellow", L"Archives: tar, gz, ace, arj"},
    };
    for (const auto& entry : kLabels) {
        if (jsonKey == entry.key) return entry.label;
    }
    return L"not used for file colors";
}

void PaintListerDashboard(HWND hwnd, HDC dc, ListerState& state) {
    RECT client;
    GetClientRect(hwnd, &client);
    const int width = client.right;

    FillPage(dc, client);

    const PageFonts fonts = CreatePageFonts(dc, 16);
    constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER;

    std::wstring title = FileNamePart(state.filePath);
    if (state.isPair) {
        title += L"  \u2022  " + ShownThemeName(state) + (state.showingDark ? L" (dark member)" : L" (light member)");
    }
    DrawLabel(dc, fonts.title, kTitleText, title, RECT{kMargin, 12, width - kMargin, 38}, kLine);
    state.memberLinkRect = RECT{};
    if (state.isPair) {
        state.memberLinkRect = RECT{width - kMargin - kToggleWidth, 38, width - kMargin, 58};
        DrawLabel(dc, fonts.small, kMutedText, state.showingDark ? L"\u00AB Light member" : L"Dark member \u00BB",
                  state.memberLinkRect, kLine | DT_RIGHT);
    }

    if (state.dirty) {
        DrawLabel(dc, fonts.small, kAttentionText, L"Unsaved changes - press Ctrl+S to save",
                  RECT{kMargin, 38, width - kMargin, 58}, kLine);
    } else {
        DrawLabel(dc, fonts.small, kMutedText, state.justSaved ? L"Saved to the theme file" : L"Click any color to edit it",
                  RECT{kMargin, 38, width - kMargin, 58}, kLine);
    }

    DrawSectionTitle(dc, fonts.section, L"COLORS - CLICK TO EDIT", kMargin, kSectionTop, width - kMargin);
    state.toggleButtonRect = RECT{width - kMargin - kToggleWidth, kSectionTop, width - kMargin, kSectionTop + 20};
    DrawLabel(dc, fonts.small, kMutedText, L"Edit file extensions \u00BB", state.toggleButtonRect, kLine | DT_RIGHT);

    state.cardCount = 0;
    const int cardWidth = (width - 49) / 2;
    const auto& fields = GetTermColorFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        const int left = kMargin + static_cast<int>(i % 2) * (cardWidth + kCardGap);
        const int top = kCardsTop + static_cast<int>(i / 2) * kRowPitch;
        const RECT card{left, top, left + cardWidth, top + kCardHeight};
        const std::wstring usage = GetAffectedFilesLabel(fields[i].jsonKey);
        DrawColorCard(dc, fonts.regular, fonts.small, card, FormatColorFieldName(fields[i].jsonKey),
                      state.colors.*fields[i].member, state.colors.background, false, false, &usage);
        if (state.cardCount < kMaxCards) state.cardRects[static_cast<size_t>(state.cardCount++)] = card;
    }

    const int y = kCardsTop + static_cast<int>((fields.size() + 1) / 2) * kRowPitch + 11;
    if (!state.invalidEntries.empty()) {
        DrawLabel(dc, fonts.small, kAttentionText,
                  std::to_wstring(state.invalidEntries.size()) +
                      L" incomplete or invalid color value(s) were replaced with a fallback.",
                  RECT{kMargin, y, width - kMargin, y + 24}, kLine);
    }

    DeletePageFonts(fonts);
}
