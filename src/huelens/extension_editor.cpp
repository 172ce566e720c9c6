// The extension category editor: one edit control per file-type category,
// shown in the viewer window in place of the dashboard. It edits the
// [ExtensionCategories] section of the shown theme's settings file.
#include <windows.h>
#include <string>

#include "core/ext_categories.h"
#include "core/plugin_paths.h"
#include "core/theme_pool.h"
#include "dashboard/draw_kit.h"
#include "huelens/lister_state.h"
#include "huelens/viewer_log.h"

namespace {

constexpr COLORREF kLabelText = RGB(0xD3, 0xDE, 0xEF);

// Layout of the editor (client pixels).
constexpr int kMargin = 20;
constexpr int kRowHeight = 34;
constexpr int kLabelWidth = 180;
constexpr int kSectionTop = 77;
constexpr int kRowsTop = 107;
constexpr int kEditLeft = kMargin + kLabelWidth + 10;  // 210
constexpr int kEditTopInRow = 5;
constexpr int kEditHeight = 24;
constexpr int kMinEditWidth = 50;
constexpr int kBackButtonWidth = 160;
// What one edit hands back at saving, without its terminator.
constexpr int kEditTextBuffer = 2048;

// The system edit class's procedure, from the first edit control this module
// created; every edit control shares it.
WNDPROC g_originalEditProc = nullptr;

size_t EditorRowCount() {
    const size_t categories = GetAllExtCategories().size();
    return categories < kExtensionEditCount ? categories : kExtensionEditCount;
}

std::wstring JoinTokens(const std::vector<std::wstring>& tokens) {
    std::wstring text;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i) text += L';';
        text += tokens[i];
    }
    return text;
}

void ShowEdits(const ListerState* state, int command) {
    for (HWND edit : state->extensionEdits) {
        if (edit) ShowWindow(edit, command);
    }
}

bool FocusIsInEditor(const ListerState* state) {
    const HWND focus = GetFocus();
    if (!focus) return false;
    for (HWND edit : state->extensionEdits) {
        if (edit && edit == focus) return true;
    }
    return false;
}

}  // namespace

void EnterExtensionEditMode(HWND hwnd, ListerState* state) {
    EnsureExtensionEditControls(hwnd, state);
    // Read afresh every time: text typed and discarded before is gone.
    LoadExtensionEditValues(state);
    RECT client;
    GetClientRect(hwnd, &client);
    PositionExtensionEditControls(state, client);
    ShowEdits(state, SW_SHOW);
    state->editingExtensions = true;
    state->cardCount = 0;  // the hidden cards take no clicks
    InvalidateRect(hwnd, nullptr, FALSE);
}

void ExitExtensionEditMode(HWND hwnd, ListerState* state, bool save) {
    if (save) SaveExtensionEditValues(state);
    // A hidden edit keeps the keyboard focus: hand it to the viewer window,
    // which then takes the next Ctrl+S or Esc itself.
    const bool hadFocus = FocusIsInEditor(state);
    ShowEdits(state, SW_HIDE);
    if (hadFocus) SetFocus(hwnd);
    state->editingExtensions = false;
    InvalidateRect(hwnd, nullptr, FALSE);
}

void EnsureExtensionEditControls(HWND hwnd, ListerState* state) {
    if (state->extensionEdits[0]) return;
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
    HDC dc = GetDC(hwnd);
    state->extensionEditFont = CreateUiFont(dc, 10, FW_NORMAL);
    ReleaseDC(hwnd, dc);
    for (size_t i = 0; i < kExtensionEditCount; ++i) {
        HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | ES_AUTOHSCROLL, 0, 0, 10, 10, hwnd,
                                    nullptr, instance, nullptr);
        state->extensionEdits[i] = edit;
        if (!edit) continue;
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(state->extensionEditFont), TRUE);
        if (!g_originalEditProc) {
            g_originalEditProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(edit, GWLP_WNDPROC));
        }
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ExtensionEditSubclassProc));
    }
}

void LoadExtensionEditValues(ListerState* state) {
    // No settings file for a copy whose name is no plain file name: such a
    // theme shows the defaults.
    const std::wstring activeIni = ResolveActiveIniPathForCurrentTheme(*state);
    const ExtCategoryOverrides overrides =
        activeIni.empty() ? ExtCategoryOverrides{} : LoadExtensionCategoryOverrides(activeIni);
    const auto& categories = GetAllExtCategories();
    for (size_t i = 0; i < EditorRowCount(); ++i) {
        const ExtCategory category = categories[i];
        const auto found = overrides.find(category);
        // An override with an empty list is still the theme's choice.
        const std::wstring text = JoinTokens(found != overrides.end() ? found->second
                                                                      : GetDefaultExtensionsForCategory(category));
        if (state->extensionEdits[i]) SetWindowTextW(state->extensionEdits[i], text.c_str());
    }
}

void SaveExtensionEditValues(ListerState* state) {
    ExtCategoryOverrides lists;
    const auto& categories = GetAllExtCategories();
    for (size_t i = 0; i < EditorRowCount(); ++i) {
        wchar_t text[kEditTextBuffer] = {};
        if (state->extensionEdits[i]) GetWindowTextW(state->extensionEdits[i], text, kEditTextBuffer);
        lists[categories[i]] = SplitAndValidateExtensionList(text);
    }
    const std::wstring activeIni = ResolveActiveIniPathForCurrentTheme(*state);
    // Empty when the copy's name is no plain file name: there is no settings
    // file of that theme to write.
    if (!activeIni.empty()) {
        // A pool the file-system plug-in has not listed yet has no folder
        // for the settings files; the profile write would not make one.
        CreateDirectoryW(GetActiveDir(GetPluginDir()).c_str(), nullptr);
        SaveExtensionCategoryOverrides(activeIni, lists);
    }
    DebugLog("Endungs-Kategorien gespeichert.");
}

void PositionExtensionEditControls(ListerState* state, const RECT& client) {
    int y = kRowsTop;
    for (HWND edit : state->extensionEdits) {
        const int available = (client.right - kMargin) - kEditLeft;
        const int width = available > kMinEditWidth ? available : kMinEditWidth;
        if (edit) MoveWindow(edit, kEditLeft, y + kEditTopInRow, width, kEditHeight, TRUE);
        y += kRowHeight;
    }
}

void PaintExtensionEditor(HDC dc, const RECT& client, ListerState& state) {
    const int width = client.right;
    FillPage(dc, client);

    const PageFonts fonts = CreatePageFonts(dc, 16);
    constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER;

    DrawLabel(dc, fonts.title, kTitleText, L"Edit file extensions", RECT{kMargin, 13, width - kMargin, 43}, kLine);
    DrawLabel(dc, fonts.small, kMutedText, L"Ctrl+S saves, Esc discards and returns to colors",
              RECT{kMargin, 42, width - kMargin, 65}, kLine);

    DrawSectionTitle(dc, fonts.section, L"FILE CATEGORIES", kMargin, kSectionTop, width - kMargin);
    state.toggleButtonRect =
        RECT{width - kMargin - kBackButtonWidth, kSectionTop, width - kMargin, kSectionTop + 20};
    DrawLabel(dc, fonts.small, kMutedText, L"\u00AB Back to colors", state.toggleButtonRect, kLine | DT_RIGHT);

    int y = kRowsTop;
    for (ExtCategory category : GetAllExtCategories()) {
        DrawLabel(dc, fonts.regular, kLabelText, ExtCategoryToKeyName(category),
                  RECT{kMargin, y, kMargin + kLabelWidth, y + kRowHeight}, kLine | DT_END_ELLIPSIS);
        y += kRowHeight;
    }

    DeletePageFonts(fonts);
}

LRESULT CALLBACK ExtensionEditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_KEYDOWN) {
        const HWND parent = GetParent(hwnd);
        if (ListerState* state = parent ? StateOf(parent) : nullptr) {
            try {
                if (wParam == 'S' && (GetKeyState(VK_CONTROL) & 0x8000)) {
                    ExitExtensionEditMode(parent, state, true);
                    return 0;
                }
                if (wParam == VK_ESCAPE) {
                    ExitExtensionEditMode(parent, state, false);
                    return 0;
                }
            } catch (...) {
                DebugLog("ExtensionEditSubclassProc: unerwarteter Fehler.");
                return 0;
            }
        }
    }
    return CallWindowProcW(g_originalEditProc, hwnd, msg, wParam, lParam);
}
