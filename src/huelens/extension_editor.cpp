// The extension category editor: one edit control per file-type category,
// shown in the viewer window in place of the dashboard. It edits the
// [ExtensionCategories] section of the shown theme's settings file.
#include <windows.h>
#include <string>

#include "core/theme/ext_categories.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"
#include "core/plugin/theme_pool.h"
#include "dashboard/draw_kit.h"
#include "huelens/lister_state.h"
#include "huelens/viewer_layout.h"
#include "huelens/viewer_log.h"

namespace {

// Between an edit field's frame and its text, at either end (96 DPI).
constexpr int kEditTextMargin = 5;

// The system edit class's procedure, from the first edit control this module
// created; every edit control shares it.
WNDPROC g_originalEditProc = nullptr;

size_t EditorRowCount() {
    const size_t categories = GetAllExtCategories().size();
    return categories < kExtensionEditCount ? categories : kExtensionEditCount;
}

// The whole text of an edit, however long: a list cut short would end in
// another mask.
std::wstring EditText(HWND edit) {
    std::wstring text;
    if (!edit) return text;
    text.resize(static_cast<size_t>(GetWindowTextLengthW(edit)) + 1);
    text.resize(static_cast<size_t>(GetWindowTextW(edit, text.data(), static_cast<int>(text.size()))));
    return text;
}

void ShowEdits(const ListerState* state, int command) {
    for (HWND edit : state->extensionEdits) {
        if (edit) ShowWindow(edit, command);
    }
}

int EditIndexOf(const ListerState* state, HWND edit) {
    if (!edit) return -1;
    for (size_t i = 0; i < state->extensionEdits.size(); ++i) {
        if (state->extensionEdits[i] == edit) return static_cast<int>(i);
    }
    return -1;
}

bool FocusIsInEditor(const ListerState* state) { return EditIndexOf(state, GetFocus()) >= 0; }

}  // namespace

void EnterExtensionEditMode(HWND hwnd, ListerState* state) {
    EnsureExtensionEditControls(hwnd, state);
    // Read afresh every time: text typed and discarded before is gone.
    LoadExtensionEditValues(state);
    state->extensionSaveFailed = false;
    state->editingExtensions = true;  // the hidden cards take no clicks
    state->scroll.y = 0;
    RelayoutPage(hwnd, state);
    ShowEdits(state, SW_SHOW);
    // Ready for typing, whether opened by click or by keyboard.
    FocusExtensionEdit(state, 0);
    InvalidateRect(hwnd, nullptr, FALSE);
}

const wchar_t kExtensionSaveFailedText[] = L"Could not save the file extensions: the settings file could not be written";

bool ExitExtensionEditMode(HWND hwnd, ListerState* state, bool save) {
    if (save && !SaveExtensionEditValues(state)) {
        // The typed lists stay in the fields: the user may close the other
        // program and press Ctrl+S again.
        state->extensionSaveFailed = true;
        RelayoutPage(hwnd, state);
        return false;
    }
    state->extensionSaveFailed = false;
    // A hidden edit keeps the keyboard focus: hand it to the viewer window,
    // which then takes the next Ctrl+S or Esc itself.
    const bool hadFocus = FocusIsInEditor(state) || GetFocus() == hwnd;
    ShowEdits(state, SW_HIDE);
    state->editingExtensions = false;
    state->scroll.y = 0;
    RelayoutPage(hwnd, state);
    // Back where the keyboard left the dashboard: on its text button.
    state->focusIndex = kFocusToggle;
    if (hadFocus) SetFocus(hwnd);
    InvalidateRect(hwnd, nullptr, FALSE);
    return true;
}

void FocusExtensionEdit(ListerState* state, int index) {
    if (index < 0 || index >= kExtensionEditCount) return;
    const HWND edit = state->extensionEdits[static_cast<size_t>(index)];
    if (!edit) return;
    SetFocus(edit);
    // All of the text selected, as the dialog manager does when tabbing in.
    SendMessageW(edit, EM_SETSEL, 0, -1);
}

namespace {

// A new font resets an edit control's margins: the text keeps room from the
// field's frame at either end.
void SetEditFont(HWND edit, HFONT font, int dpi) {
    SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    const int margin = ScaleForDpi(kEditTextMargin, dpi);
    SendMessageW(edit, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
}

// The theme the editor works on, and for a pair the member.
std::wstring EditedThemeText(const ListerState& state) {
    std::wstring text = ShownThemeName(state);
    if (state.isPair) text += state.showingDark ? L" (dark member)" : L" (light member)";
    return text;
}

}  // namespace

void UpdateExtensionEditFont(ListerState* state) {
    HFONT font = CreateUiFontForDpi(10, FW_NORMAL, state->dpi);
    for (HWND edit : state->extensionEdits) {
        if (edit) SetEditFont(edit, font, state->dpi);
    }
    if (state->extensionEditFont) DeleteObject(state->extensionEditFont);
    state->extensionEditFont = font;
}

void LayOutExtensionEditor(ListerState& state, int clientWidth, int clientHeight) {
    const std::wstring fullTitle = ExtensionEditorTitle(state);
    EditorLayout page = LayoutEditor(clientWidth, state.dpi, fullTitle, clientHeight);
    if (state.extensionSaveFailed) {
        page.hint.text = kExtensionSaveFailedText;
        page.hint.color = kAttentionText;
    }
    const auto& categories = GetAllExtCategories();
    for (size_t i = 0; i < categories.size() && i < page.labels.size(); ++i) {
        page.labels[i].text = ExtCategoryToKeyName(categories[i]);
    }
    // What a small window has to cut is offered whole as a tooltip, as on
    // the dashboard: the title as tool 0, label i as tool 1 + i.
    state.tipRects.fill(RECT{});
    for (std::wstring& text : state.tipTexts) text.clear();
    HDC dc = state.fontsDpi ? GetDC(nullptr) : nullptr;
    const auto cut = [&](const PageText& text) {
        return MeasureText(dc, state.fonts.Of(text.role), text.text).cx > text.box.right - text.box.left;
    };
    if (dc) {
        // A narrow window keeps the theme's name: the words go first.
        if (cut(page.title)) page.title.text = EditedThemeText(state);
        if (page.title.text != fullTitle || cut(page.title)) {
            state.tipRects[kTitleTool] = page.title.box;
            state.tipTexts[kTitleTool] = fullTitle;
        }
        for (size_t i = 0; i < page.labels.size() && 1 + i < kTipCount; ++i) {
            if (!cut(page.labels[i])) continue;
            state.tipRects[1 + i] = page.labels[i].box;
            state.tipTexts[1 + i] = page.labels[i].text;
        }
        ReleaseDC(nullptr, dc);
    }
    state.editor = std::move(page);
}

void EnsureExtensionEditControls(HWND hwnd, ListerState* state) {
    if (state->extensionEdits[0]) return;
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
    // At the window's DPI, not the screen's: the window may be on another
    // monitor than the primary one.
    state->extensionEditFont = CreateUiFontForDpi(10, FW_NORMAL, state->dpi);
    for (size_t i = 0; i < kExtensionEditCount; ++i) {
        HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", WS_CHILD | WS_TABSTOP | ES_AUTOHSCROLL, 0, 0, 10,
                                    10, hwnd, nullptr, instance, nullptr);
        state->extensionEdits[i] = edit;
        if (!edit) continue;
        SetEditFont(edit, state->extensionEditFont, state->dpi);
        // Lists of any length the settings file can hold (the default limit
        // is 30,000 characters).
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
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
        // An override with an empty list is still the theme's choice. Each
        // mask in the form that reads back as the same mask.
        const std::wstring text = ExtensionListText(found != overrides.end() ? found->second
                                                                             : GetDefaultExtensionsForCategory(category));
        state->extensionShownTexts[i] = text;
        if (const HWND edit = state->extensionEdits[i]) {
            SetWindowTextW(edit, text.c_str());
            // Only typing counts as a change.
            SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
        }
    }
}

bool ExtensionEditsModified(const ListerState* state) {
    for (HWND edit : state->extensionEdits) {
        if (edit && SendMessageW(edit, EM_GETMODIFY, 0, 0)) return true;
    }
    return false;
}

void ReloadExtensionEditor(HWND hwnd, ListerState* state) {
    LoadExtensionEditValues(state);
    state->extensionSaveFailed = false;
    state->scroll.y = 0;
    RelayoutPage(hwnd, state);
    // Where the editor starts for any theme; the keyboard stays in the
    // viewer only when it was there.
    if (FocusIsInEditor(state) || GetFocus() == hwnd) {
        FocusExtensionEdit(state, 0);
        // The caret after the list: what is typed next adds to it.
        const HWND first = state->extensionEdits[0];
        const WPARAM end = first ? static_cast<WPARAM>(GetWindowTextLengthW(first)) : 0;
        if (first) SendMessageW(first, EM_SETSEL, end, static_cast<LPARAM>(end));
    }
    InvalidateRect(hwnd, nullptr, FALSE);
}

std::wstring ExtensionEditorTitle(const ListerState& state) {
    return L"Edit file extensions  \u2022  " + EditedThemeText(state);
}

bool SaveExtensionEditValues(ListerState* state) {
    // The categories whose lists the user changed; a list that still reads
    // as the masks it was shown with keeps whatever is in force, the
    // built-in rows with their places among the host's filters included.
    ExtCategoryOverrides changed;
    const auto& categories = GetAllExtCategories();
    for (size_t i = 0; i < EditorRowCount(); ++i) {
        std::vector<std::wstring> masks = SplitAndValidateExtensionList(EditText(state->extensionEdits[i]));
        if (masks != SplitAndValidateExtensionList(state->extensionShownTexts[i])) changed[categories[i]] = std::move(masks);
    }
    if (changed.empty()) {
        DebugLog("Endungs-Kategorien unveraendert: nichts geschrieben.");
        for (HWND edit : state->extensionEdits) {
            if (edit) SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
        }
        return true;
    }
    const std::wstring activeIni = ResolveActiveIniPathForCurrentTheme(*state);
    // Empty when the copy's name is no plain file name: there is no settings
    // file of that theme to write.
    if (activeIni.empty()) {
        DebugLog("Endungs-Kategorien NICHT gespeichert: kein gueltiger Theme-Name.");
        return false;
    }
    // The lists the file holds now stay for every category not changed
    // here: an unreadable file is not rewritten from a guess.
    bool unreadable = false;
    ExtCategoryOverrides lists = LoadExtensionCategoryOverrides(activeIni, &unreadable);
    if (unreadable) {
        DebugLog("Endungs-Kategorien NICHT gespeichert: Einstellungsdatei nicht lesbar, GetLastError=%lu",
                 GetLastError());
        return false;
    }
    for (auto& [category, masks] : changed) lists[category] = std::move(masks);
    // A pool the file-system plug-in has not listed yet has no folder for
    // the settings files; the profile write would not make one.
    CreateDirectoryW(GetActiveDir(GetPluginDir()).c_str(), nullptr);
    if (!SaveExtensionCategoryOverrides(activeIni, lists)) {
        DebugLog("Endungs-Kategorien NICHT gespeichert: Einstellungsdatei nicht schreibbar, GetLastError=%lu",
                 GetLastError());
        return false;
    }
    for (HWND edit : state->extensionEdits) {
        if (edit) SendMessageW(edit, EM_SETMODIFY, FALSE, 0);
    }
    DebugLog("%s", kLogCategoriesSaved);
    // The preview's sample files and their colours follow the saved lists.
    ReadPreviewInputs(*state);
    return true;
}

void PositionExtensionEditControls(ListerState* state) {
    for (size_t i = 0; i < state->extensionEdits.size(); ++i) {
        RECT r = state->editor.edits[i];
        OffsetRect(&r, 0, -state->scroll.y);  // page to client coordinates
        if (state->extensionEdits[i]) MoveWindow(state->extensionEdits[i], r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
    }
}

void PaintExtensionEditor(HDC dc, const RECT& client, const ListerState& state) {
    const EditorLayout& page = state.editor;
    RECT visible = client;  // the window's part of the page
    OffsetRect(&visible, 0, state.scroll.y);
    FillPage(dc, visible);

    const PageFonts& fonts = state.fonts;
    DrawPageText(dc, fonts, page.title);
    DrawPageText(dc, fonts, page.hint);
    if (!page.sectionTitle.text.empty()) {  // none in a compact header
        DrawSectionTitle(dc, fonts.section, page.sectionTitle.text, page.sectionTitle.box.left,
                         page.sectionTitle.box.top, page.sectionRight, page.sectionTitle.box.right, state.dpi);
    }
    DrawPageText(dc, fonts, page.back);
    // The viewer window itself holds the focus only as this button.
    const HWND viewer = state.extensionEdits[0] ? GetParent(state.extensionEdits[0]) : nullptr;
    if (viewer && GetFocus() == viewer) DrawButtonFocus(dc, fonts.small, page.back, state.dpi);
    for (const PageText& label : page.labels) {
        if (!label.text.empty()) DrawPageText(dc, fonts, label);
    }
}

LRESULT CALLBACK ExtensionEditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    const HWND parent = GetParent(hwnd);
    ListerState* state = parent ? StateOf(parent) : nullptr;
    try {
        if (msg == WM_KEYDOWN && state) {
            const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
            const int index = EditIndexOf(state, hwnd);
            if (wParam == 'S' && (GetKeyState(VK_CONTROL) & 0x8000)) {
                ExitExtensionEditMode(parent, state, true);
                return 0;
            }
            if (wParam == VK_ESCAPE) {
                ExitExtensionEditMode(parent, state, false);
                return 0;
            }
            // The viewer is no dialog: Tab order is kept here. The fields in
            // order, then the viewer window standing for "Back to colors".
            const bool forward = wParam == VK_DOWN || (wParam == VK_TAB && !shift);
            const bool backward = wParam == VK_UP || (wParam == VK_TAB && shift);
            if (forward || backward) {
                const int next = index + (forward ? 1 : -1);
                if (next >= 0 && next < kExtensionEditCount) {
                    FocusExtensionEdit(state, next);
                } else if (wParam == VK_TAB) {
                    SetFocus(parent);
                    InvalidateRect(parent, nullptr, FALSE);
                }
                return 0;
            }
        }
        if (msg == WM_CHAR && wParam == L'\t') return 0;  // no tab characters, no beep
        if (msg == WM_GETDLGCODE) {
            return CallWindowProcW(g_originalEditProc, hwnd, msg, wParam, lParam) | DLGC_WANTTAB | DLGC_WANTARROWS;
        }
        if (msg == WM_SETFOCUS && state) {
            // A field reached by keyboard scrolls into view.
            RECT r;
            GetWindowRect(hwnd, &r);
            MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&r), 2);
            OffsetRect(&r, 0, state->scroll.y);  // client to page coordinates
            ScrollIntoView(parent, state, r);
        }
        if (msg == WM_KILLFOCUS && state) InvalidateRect(parent, nullptr, FALSE);  // the "Back" focus mark
    } catch (...) {
        DebugLog("ExtensionEditSubclassProc: unerwarteter Fehler.");
        return 0;
    }
    return CallWindowProcW(g_originalEditProc, hwnd, msg, wParam, lParam);
}
