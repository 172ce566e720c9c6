// The viewer window: its procedure, the colour dashboard and colour picking.
#include <windows.h>
#include <commdlg.h>
#include <algorithm>
#include <string>

#include "core/apply/applied_colors.h"
#include "core/theme/ext_categories.h"
#include "dashboard/draw_kit.h"
#include "huelens/lister_state.h"
#include "huelens/theme_text.h"
#include "huelens/viewer_layout.h"
#include "huelens/viewer_log.h"

namespace {

#ifndef WM_DPICHANGED_AFTERPARENT
#define WM_DPICHANGED_AFTERPARENT 0x02E3
#endif

// The custom-colour row of the colour picker, shared by every viewer window
// of the process: a colour stored in one window is offered in all others.
COLORREF customColors[16] = {};

bool CtrlHeld() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }
bool ShiftHeld() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }

// The status line and its colour.
std::wstring StatusText(const ListerState& state, COLORREF& color) {
    color = state.dirty || state.extensionSaveFailed || !state.notice.empty() ? kAttentionText : kMutedText;
    if (!state.notice.empty()) return state.notice;
    if (state.dirty) return L"Unsaved changes - press Ctrl+S to save";
    if (state.extensionSaveFailed) return kExtensionSaveFailedText;
    return state.justSaved ? L"Saved to the theme file" : L"Click any color to edit it";
}

std::wstring WarningText(const ListerState& state) {
    if (state.invalidEntries.empty()) return std::wstring();
    return std::to_wstring(state.invalidEntries.size()) +
           L" incomplete or invalid color value(s) were replaced with a fallback.";
}

// The least width of a card that shows its name and its hex code whole:
// the swatch a third of the card (within its bounds) around the code, the
// name beside it, and the first letters of the usage text.
int MinCardWidth(const ListerState& state) {
    if (!state.fontsDpi) return 0;
    HDC dc = GetDC(nullptr);
    if (!dc) return 0;
    int name = 0;
    int hex = 0;
    for (const TermColorField& field : GetTermColorFields()) {
        name = std::max(name, MeasureCardName(dc, state.fonts.regular, FormatColorFieldName(field.jsonKey)));
        hex = std::max(hex, static_cast<int>(MeasureText(dc, state.fonts.small, ColorToHex(state.colors.*field.member)).cx));
    }
    ReleaseDC(nullptr, dc);
    const int dpi = state.dpi;
    const int least = CardSwatchWidth(0, dpi);
    const int swatch = std::clamp(hex + ScaleForDpi(6, dpi), least, ScaleForDpi(74, dpi));
    // Above its least width the swatch is a third of the card.
    return std::max(swatch > least ? 3 * swatch : 0, swatch + ScaleForDpi(20 + 8 + 40, dpi) + name);
}

DashboardLayout LayoutFor(const ListerState& state, int clientWidth, int clientHeight) {
    COLORREF statusColor;
    const std::wstring status = StatusText(state, statusColor);
    // The theme's name, as the pool knows it, not the hand-off file's name.
    std::wstring title = ResolveThemeNameFromTempPath(state.filePath);
    std::wstring memberLink;
    if (state.isPair) {
        title += L"  \u2022  " + ShownThemeName(state) + (state.showingDark ? L" (dark member)" : L" (light member)");
        memberLink = state.showingDark ? L"\u00AB Light member" : L"Dark member \u00BB";
    }
    return LayoutDashboard(clientWidth, state.dpi, title, status, statusColor, WarningText(state), memberLink,
                           PreviewHeightFor(state), MinCardWidth(state), clientHeight);
}

BrokenPairLayout BrokenPairLayoutFor(const ListerState& state, int clientWidth) {
    return LayoutBrokenPair(clientWidth, state.dpi, ResolveThemeNameFromTempPath(state.filePath), state.brokenPair);
}

// The status line is also the window's text: what a screen reader reads for
// the viewer, and what tells a test the outcome the user sees.
void ShowStatusAsWindowText(HWND hwnd, const ListerState& state) {
    std::wstring text;
    if (state.editingExtensions) {
        text = state.extensionSaveFailed ? std::wstring(kExtensionSaveFailedText) : ExtensionEditorTitle(state);
    } else if (!state.brokenPair.empty()) {
        text = state.brokenPair;
    } else {
        COLORREF ignored;
        text = StatusText(state, ignored);
    }
    wchar_t shown[512] = {};
    GetWindowTextW(hwnd, shown, 512);
    if (text != shown) SetWindowTextW(hwnd, text.c_str());
}

// The page's paint, and what follows the page when it moves: the edit
// controls of the editor, the tooltips' boxes.
PageCalls PageCallsFor(HWND hwnd, ListerState* state) {
    PageCalls calls;
    calls.paint = [hwnd, state](HDC dc, const RECT& client) {
        if (state->fontsDpi == 0) {
            FillPage(dc, client);  // not laid out yet
        } else if (state->editingExtensions) {
            PaintExtensionEditor(dc, client, *state);
        } else {
            PaintListerDashboard(hwnd, dc, *state);
        }
    };
    calls.moved = [hwnd, state] {
        if (state->editingExtensions) PositionExtensionEditControls(state);
        SendTools(hwnd, *state);  // the page's boxes moved in the window
    };
    return calls;
}

void ScrollTo(HWND hwnd, ListerState* state, int y) { ScrollPageTo(hwnd, state->scroll, PageCallsFor(hwnd, state), y); }

// --- layout -----------------------------------------------------------------

// A colour the theme file does not hold (missing or malformed): the card
// shows the fallback in its place, until a colour is picked for it.
bool ShowsFallback(const ListerState& state, size_t row) {
    if (state.changedRows & RowBit(row)) return false;
    const std::wstring key = GetTermColorFields()[row].jsonKey;
    for (const InvalidEntry& entry : state.invalidEntries) {
        if (entry.key == key) return true;
    }
    return false;
}

void EnsurePageFonts(ListerState* state) {
    if (state->fontsDpi == state->dpi) return;
    if (state->fontsDpi) DeletePageFonts(state->fonts);
    state->fonts = CreatePageFontsForDpi(16, state->dpi);
    state->fontsDpi = state->dpi;
}

// The cards' texts and colours, and the tooltips of what the dashboard has
// to cut (an empty text shows no tip; boxes in page coordinates).
void LayOutDashboard(ListerState* state, int clientWidth, int clientHeight) {
    const int dpi = state->dpi;
    // The preview for the colours shown now first: its section's height
    // follows its lines.
    if (state->previewReady) CurrentPreview(*state);
    state->dashboard = LayoutFor(*state, clientWidth, clientHeight);
    const DashboardLayout& page = state->dashboard;
    if (page.preview.bottom > page.preview.top) PreviewLayoutFor(*state, page.preview);

    HDC dc = GetDC(nullptr);
    const PageFonts& fonts = state->fonts;
    state->tipRects[kTitleTool] = page.title.box;
    state->tipTexts[kTitleTool] =
        dc && MeasureText(dc, fonts.Of(page.title.role), page.title.text).cx > page.title.box.right - page.title.box.left
            ? page.title.text
            : std::wstring();
    const auto& fields = GetTermColorFields();
    // The interface colours as the host gets them: the mark and the cursor
    // bar made readable on the theme's background.
    const TermColors interfaceApplied = ReadableLook(ThemeLook(state->colors), state->minRatio).light;
    for (size_t i = 0; i < fields.size() && i < static_cast<size_t>(kMaxCards); ++i) {
        const std::wstring name = FormatColorFieldName(fields[i].jsonKey);
        // A file-type colour as the host will use it, marked when the
        // contrast repair moved it (the picker still edits the theme's own
        // value); the mark of a fallback goes before what the colour is used
        // for.
        COLORREF own = state->colors.*fields[i].member;
        COLORREF applied = own;
        bool moved = false;
        bool colorBlind = false;
        if (!fields[i].interfaceColor) {
            const FileTypeCardColor card = FileTypeCardColorOf(*state, fields[i]);
            own = card.theme;
            applied = card.applied;
            moved = card.moved;
            colorBlind = card.colorBlind;
        } else {
            applied = interfaceApplied.*fields[i].member;
            moved = applied != own;
        }
        const std::wstring lead = ShowsFallback(*state, i) ? L"Fallback \u2022 " : L"";
        const std::wstring uses = GetAffectedFilesLabel(fields[i].jsonKey);
        const std::wstring mark = !moved       ? std::wstring()
                                  : colorBlind ? FormatColorBlindMoveMark(own)
                                               : FormatContrastMoveMark(own);
        const std::wstring whole = lead + (mark.empty() ? uses : mark + L"  \u2022  " + uses);
        std::wstring usage = whole;
        // What the card had to cut is offered whole as its tooltip.
        const RECT card = page.cards[i];
        bool cut = false;
        if (dc) {
            const int nameWidth = MeasureCardName(dc, fonts.regular, name);
            const ColorCardLayout layout = LayoutColorCard(card, true, false, dpi, nameWidth, page.stackedCards);
            const int room = layout.rightTextRect.right - layout.rightTextRect.left;
            if (!mark.empty() && MeasureText(dc, fonts.small, lead + mark).cx > room) {
                // The old value's code stays whole: its lead-in gives way.
                const std::wstring hex = ColorToHex(own);
                std::wstring shorter = lead + L"was " + hex;
                if (MeasureText(dc, fonts.small, shorter).cx > room) shorter = lead + hex;
                usage = shorter + L"  \u2022  " + uses;
            }
            cut = nameWidth > layout.nameRect.right - layout.nameRect.left ||
                  MeasureText(dc, fonts.small, usage).cx > room ||
                  MeasureText(dc, fonts.small, ColorToHex(applied)).cx > layout.swatch.right - layout.swatch.left;
        }
        state->tipRects[1 + i] = card;
        state->tipTexts[1 + i] =
            cut || usage != whole ? name + L" " + ColorToHex(applied) + L": " + whole : std::wstring();
        state->cardNames[i] = name;
        state->cardUsages[i] = std::move(usage);
        state->cardColors[i] = applied;
    }
    if (dc) ReleaseDC(nullptr, dc);
}

void ClearTools(ListerState* state) {
    state->tipRects.fill(RECT{});
    for (std::wstring& text : state->tipTexts) text.clear();
}

// The page laid out again for the window's size, DPI and content: the
// stored layout and tooltips, the scroll range, the edit controls when the
// editor shows, the window text, and a repaint.
void Relayout(HWND hwnd, ListerState* state) {
    EnsurePageFonts(state);
    RECT client;
    GetClientRect(hwnd, &client);
    int pageHeight = 0;
    if (state->editingExtensions) {
        LayOutExtensionEditor(*state, client.right, client.bottom);  // with the editor's own tips
        pageHeight = state->editor.pageHeight;
    } else if (!state->brokenPair.empty()) {
        state->brokenPage = BrokenPairLayoutFor(*state, client.right);
        pageHeight = state->brokenPage.pageHeight;
        ClearTools(state);
    } else {
        LayOutDashboard(state, client.right, client.bottom);
        pageHeight = state->dashboard.pageHeight;
    }
    SetPageHeight(hwnd, state->scroll, pageHeight);
    if (state->editingExtensions) PositionExtensionEditControls(state);
    SendTools(hwnd, *state);
    ShowStatusAsWindowText(hwnd, *state);
    InvalidateRect(hwnd, nullptr, FALSE);
}

// Layout, scroll range, fonts and the edit controls' font for a new DPI.
void ApplyDpi(HWND hwnd, ListerState* state, int dpi) {
    if (dpi == state->dpi) return;
    state->dpi = dpi;
    if (state->extensionEditFont) UpdateExtensionEditFont(state);
    Relayout(hwnd, state);
}

// --- colours and keys -------------------------------------------------------

void PickCardColor(HWND hwnd, ListerState* state, int cardIndex) {
    const TermColorField& field = GetTermColorFields()[static_cast<size_t>(cardIndex)];
    CHOOSECOLORW choose{};
    choose.lStructSize = sizeof(choose);
    choose.hwndOwner = hwnd;
    choose.rgbResult = state->colors.*field.member;
    choose.lpCustColors = customColors;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN;
    const BOOL picked = ChooseColorW(&choose);
    // The picker runs its own message loop: the host may have closed the
    // window meanwhile, and the state with it.
    if (!IsWindow(hwnd) || StateOf(hwnd) != state) return;
    // When the picker closes, the system gives the focus to its owner's
    // top-level window, the host's: the keys (Ctrl+S) belong to the viewer.
    SetFocus(hwnd);
    if (!picked) return;
    state->colors.*field.member = choose.rgbResult;
    state->changedRows |= RowBit(static_cast<size_t>(cardIndex));
    state->dirty = true;
    state->justSaved = false;
    state->notice.clear();
    Relayout(hwnd, state);
    DebugLog("Farbe geaendert.");
}

RECT FocusRect(const ListerState& state) {
    const DashboardLayout& page = state.dashboard;
    if (state.focusIndex == kFocusToggle) return page.toggle.box;
    if (state.focusIndex == kFocusMemberLink) return page.memberLink.box;
    return page.cards[static_cast<size_t>(std::clamp(state.focusIndex, 0, kMaxCards - 1))];
}

void MoveFocus(HWND hwnd, ListerState* state, int index) {
    state->focusIndex = index;
    // The top row and the text buttons: the page's top with its title.
    if (index < 2 || index >= kFocusToggle) ScrollTo(hwnd, state, 0);
    ScrollIntoView(hwnd, state, FocusRect(*state));
    ShowFocusTip(hwnd, state);
    InvalidateRect(hwnd, nullptr, FALSE);
}

void ToggleEditor(HWND hwnd, ListerState* state) {
    if (state->editingExtensions) {
        ExitExtensionEditMode(hwnd, state, false);
    } else {
        EnterExtensionEditMode(hwnd, state);
    }
}

void SwitchMember(HWND hwnd, ListerState* state) {
    SwitchPairMember(*state);
    Relayout(hwnd, state);
}

void OnClick(HWND hwnd, ListerState* state, LPARAM lParam) {
    // The mouse takes over from the keyboard's tip.
    ShowFocusTip(hwnd, state, false);
    // A click makes the viewer the keyboard's target, as in any control.
    if (GetFocus() != hwnd && !state->editingExtensions) SetFocus(hwnd);
    // A pair that cannot be shown has nothing to click.
    if (!state->brokenPair.empty()) return;
    // Client point to page point.
    const POINT point{static_cast<LONG>(LOWORD(lParam)), static_cast<LONG>(HIWORD(lParam)) + state->scroll.y};
    if (state->editingExtensions) {
        if (PtInRect(&state->editor.back.box, point)) ToggleEditor(hwnd, state);
        return;
    }
    const DashboardLayout& page = state->dashboard;
    if (state->isPair && !page.memberLink.text.empty() && PtInRect(&page.memberLink.box, point)) {
        state->focusIndex = kFocusMemberLink;
        SwitchMember(hwnd, state);
        return;
    }
    if (PtInRect(&page.toggle.box, point)) {
        ToggleEditor(hwnd, state);
        return;
    }
    for (int i = 0; i < kMaxCards; ++i) {
        if (PtInRect(&page.cards[static_cast<size_t>(i)], point)) {
            state->focusIndex = i;
            InvalidateRect(hwnd, nullptr, FALSE);
            PickCardColor(hwnd, state, i);
            return;
        }
    }
}

// Tab order of the dashboard: the twenty cards, the text button, then a
// pair's member link.
bool OnDashboardKey(HWND hwnd, ListerState* state, WPARAM key) {
    if (!state->brokenPair.empty()) return false;  // nothing to reach
    const int stops = kMaxCards + (state->isPair ? 2 : 1);
    const int focus = std::clamp(state->focusIndex, 0, stops - 1);
    const bool onCard = focus < kMaxCards;
    const int columns = std::max(1, state->dashboard.columns);
    switch (key) {
    case VK_TAB:
        MoveFocus(hwnd, state, (focus + (ShiftHeld() ? stops - 1 : 1)) % stops);
        return true;
    case VK_LEFT:
        if (onCard && focus > 0) MoveFocus(hwnd, state, focus - 1);
        return true;
    case VK_RIGHT:
        if (onCard && focus + 1 < kMaxCards) MoveFocus(hwnd, state, focus + 1);
        return true;
    case VK_UP:
        // A row up; from the top row to the button above them, and from
        // there to a pair's member link above it.
        if (focus == kFocusToggle) {
            MoveFocus(hwnd, state, state->isPair ? kFocusMemberLink : focus);
        } else {
            MoveFocus(hwnd, state, !onCard ? focus : focus >= columns ? focus - columns : kFocusToggle);
        }
        return true;
    case VK_DOWN:
        MoveFocus(hwnd, state, focus == kFocusMemberLink      ? kFocusToggle
                               : !onCard                      ? 0
                               : focus + columns < kMaxCards  ? focus + columns
                                                              : focus);
        return true;
    case VK_HOME:
        MoveFocus(hwnd, state, 0);
        return true;
    case VK_END:
        MoveFocus(hwnd, state, kMaxCards - 1);
        return true;
    case VK_RETURN:
    case VK_SPACE:
        if (onCard) {
            ScrollIntoView(hwnd, state, FocusRect(*state));
            PickCardColor(hwnd, state, focus);
        } else if (focus == kFocusMemberLink) {
            SwitchMember(hwnd, state);
        } else {
            EnterExtensionEditMode(hwnd, state);
        }
        return true;
    default:
        return false;
    }
}

// True when the key was handled.
bool OnKeyDown(HWND hwnd, ListerState* state, WPARAM key) {
    if (key == 'S' && CtrlHeld()) {
        if (state->editingExtensions) {
            ExitExtensionEditMode(hwnd, state, true);
        } else if (state->dirty) {
            if (SaveToRealThemeFile(*state)) TellOtherViewersOfSave(hwnd);
            Relayout(hwnd, state);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return true;
    }
    if (key == VK_ESCAPE && state->editingExtensions) {
        ExitExtensionEditMode(hwnd, state, false);
        return true;
    }
    // The page keys scroll every page; the arrows, Home and End move the
    // keyboard's mark on the dashboard and between the editor's fields.
    if (key == VK_PRIOR || key == VK_NEXT) {
        return ScrollPageByKey(hwnd, state->scroll, PageCallsFor(hwnd, state), state->dpi, key);
    }
    if (!state->editingExtensions) return OnDashboardKey(hwnd, state, key);
    // In the editor the viewer window holds the focus only as its "Back"
    // button: Tab goes on into the edit controls, Enter and Space go back.
    if (key == VK_TAB) {
        FocusExtensionEdit(state, ShiftHeld() ? kExtensionEditCount - 1 : 0);
        return true;
    }
    if (key == VK_RETURN || key == VK_SPACE) {
        ExitExtensionEditMode(hwnd, state, false);
        return true;
    }
    return false;
}

LRESULT HandleMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    ListerState* state = StateOf(hwnd);
    switch (msg) {
    case WM_DESTROY:
        UnregisterViewer(hwnd);
        if (state) {
            if (state->extensionEditFont) DeleteObject(state->extensionEditFont);
            if (state->fontsDpi) DeletePageFonts(state->fonts);
            // The tooltip is a popup owned by the host's top-level window:
            // it would outlive the viewer.
            if (state->tooltip) DestroyWindow(state->tooltip);
            delete state;
        }
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        return 0;
    case WM_SIZE:
        if (state) {
            Relayout(hwnd, state);
        } else {
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    case WM_DPICHANGED:
        if (!state) break;
        ApplyDpi(hwnd, state, DpiFromDpiChangedParam(wParam));
        return 0;
    case WM_DPICHANGED_AFTERPARENT:
        // A child window learns of a new monitor DPI only from its parent.
        if (state) ApplyDpi(hwnd, state, WindowDpi(hwnd));
        return 0;
    case WM_GETDLGCODE:
        // A host that runs its viewer windows through the dialog manager
        // would otherwise keep Tab, the arrows and Enter for itself.
        return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_SETFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);  // the focus mark
        return 0;
    case WM_KILLFOCUS:
        InvalidateRect(hwnd, nullptr, FALSE);
        if (state) ShowFocusTip(hwnd, state, false);  // the keyboard's tip goes with the focus
        return 0;
    case WM_MOUSEMOVE:
        if (state) EnsureTooltip(hwnd, state);
        break;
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
    // The scroll bar, the wheel and the double-buffered paint, as every page
    // has them (before the state exists: a blank page, and the bar and the
    // wheel go to the default handling).
    ScrolledPage none;
    const bool scrolls = msg == WM_VSCROLL || msg == WM_MOUSEWHEEL;
    if ((state || !scrolls) && HandlePageMessage(hwnd, state ? state->scroll : none, state ? PageCallsFor(hwnd, state) : PageCalls{},
                          state ? state->dpi : kDefaultDpi, msg, wParam)) {
        return msg == WM_ERASEBKGND ? 1 : 0;  // erased: the paint covers every pixel
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

}  // namespace

void RelayoutPage(HWND hwnd, ListerState* state) { Relayout(hwnd, state); }

void DrawButtonFocus(HDC dc, HFONT font, const PageText& button, int dpi) {
    const int textWidth = std::min<int>(MeasureText(dc, font, button.text).cx, button.box.right - button.box.left);
    const int pad = ScaleForDpi(3, dpi);
    RECT frame{button.box.right - textWidth - pad, button.box.top, button.box.right + pad, button.box.bottom};
    HBRUSH brush = CreateSolidBrush(kCardBorderSelected);
    for (int i = 0; i < ScaleForDpi(1, dpi); ++i) {
        FrameRect(dc, &frame, brush);
        InflateRect(&frame, -1, -1);
    }
    DeleteObject(brush);
}

void ScrollIntoView(HWND hwnd, ListerState* state, const RECT& r) {
    ScrollPageIntoView(hwnd, state->scroll, PageCallsFor(hwnd, state), r, ScaleForDpi(10, state->dpi));
}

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
    // The panel's own colours; the others colour the file types whose
    // category names them.
    static const struct {
        const wchar_t* key;
        const wchar_t* label;
    } kInterfaceUses[] = {
        {L"background", L"UI: panel background"},
        {L"foreground", L"UI: text color"},
        {L"cursorColor", L"UI: cursor"},
        {L"selectionBackground", L"UI: selection"},
    };
    for (const auto& entry : kInterfaceUses) {
        if (jsonKey == entry.key) return entry.label;
    }
    const TermColorField* field = nullptr;
    for (const TermColorField& candidate : GetTermColorFields()) {
        if (jsonKey == candidate.jsonKey) field = &candidate;
    }
    std::wstring label;
    for (ExtCategory category : GetAllExtCategories()) {
        if (!field || ExtCategoryColorMember(category) != field->member) continue;
        if (!label.empty()) label += L"; ";
        label += ExtCategoryDescription(category);
    }
    return label.empty() ? L"not used for file colors" : label;
}

void PaintListerDashboard(HWND hwnd, HDC dc, const ListerState& state) {
    RECT client;
    GetClientRect(hwnd, &client);
    // The window's part of the page (the origin is moved by the caller).
    RECT visible = client;
    OffsetRect(&visible, 0, state.scroll.y);
    FillPage(dc, visible);
    const PageFonts& fonts = state.fonts;
    const int dpi = state.dpi;
    if (!state.brokenPair.empty()) {
        // A pair that cannot be shown: what is wrong, and no cards.
        const BrokenPairLayout& page = state.brokenPage;
        DrawPageText(dc, fonts, page.title);
        DrawPageText(dc, fonts, page.status);
        DrawSectionTitle(dc, fonts.section, page.sectionTitle.text, page.sectionTitle.box.left,
                         page.sectionTitle.box.top, page.sectionRight, page.sectionTitle.box.right, dpi);
        DrawPageText(dc, fonts, page.reason);
        return;
    }
    const DashboardLayout& page = state.dashboard;
    DrawPageText(dc, fonts, page.title);
    DrawPageText(dc, fonts, page.status);
    if (!page.sectionTitle.text.empty()) {  // none in a compact header
        DrawSectionTitle(dc, fonts.section, page.sectionTitle.text, page.sectionTitle.box.left,
                         page.sectionTitle.box.top, page.sectionRight, page.sectionTitle.box.right, dpi);
    }
    DrawPageText(dc, fonts, page.toggle);
    if (!page.memberLink.text.empty()) DrawPageText(dc, fonts, page.memberLink);

    const bool focused = GetFocus() == hwnd;
    if (focused && state.focusIndex == kFocusToggle) DrawButtonFocus(dc, fonts.small, page.toggle, dpi);
    if (focused && state.focusIndex == kFocusMemberLink && !page.memberLink.text.empty()) {
        DrawButtonFocus(dc, fonts.small, page.memberLink, dpi);
    }
    for (size_t i = 0; i < page.cards.size() && i < static_cast<size_t>(kMaxCards); ++i) {
        const bool isFocus = focused && state.focusIndex == static_cast<int>(i);
        DrawColorCard(dc, fonts.regular, fonts.small, page.cards[i], state.cardNames[i], state.cardColors[i],
                      state.colors.background, false, isFocus, &state.cardUsages[i], dpi, page.stackedCards);
    }
    if (!page.warning.text.empty()) DrawPageText(dc, fonts, page.warning);

    // The panel as the host would show it with the colours shown now,
    // picked ones included.
    if (page.preview.bottom > page.preview.top && state.previewLayoutValid) {
        DrawPreviewSection(dc, fonts, state.previewLayout, state.previews, dpi);
    }
}
