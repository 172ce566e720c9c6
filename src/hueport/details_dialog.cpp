#include "hueport/details_dialog.h"

#include <algorithm>
#include <cwchar>
#include <memory>

#include "core/apply/applied_colors.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"
#include "core/host/host_colors.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"
#include "dashboard/draw_kit.h"
#include "dashboard/pair_notice.h"
#include "dashboard/panel_preview_draw.h"

namespace {

// Layout of the page (client pixels); the card grid is the dashboards'.
constexpr int kColumns = 2;
constexpr int kCardCount = 20;
constexpr int kColorsTitleTop = 77;
constexpr int kSectionTitleToContent = 30;
constexpr int kGridToSettingsTitle = 11;
constexpr int kSettingsLineHeight = 25;
constexpr int kWarningLineHeight = 24;
constexpr int kCardRows = (kCardCount + kColumns - 1) / kColumns;
// The panel preview's section starts where the cards' grid ends (77 + 30 +
// 10 * 52 + 11 = 638), and the settings follow it at the same distance.
constexpr int kPreviewTop = kColorsTitleTop + kSectionTitleToContent + kCardRows * kCardRowPitch + kGridToSettingsTitle;
static_assert(kPreviewTop == 638, "page layout");

constexpr COLORREF kSettingsText = RGB(0xD3, 0xDE, 0xEF);

// What ShowThemeDetailsDialogFrom hands to WM_INITDIALOG.
struct DialogStart {
    std::wstring displayName;
    std::wstring pluginDir;
    std::wstring pluginIniPath;
};

// The theme's own values that were replaced by a fallback. The loader's
// contrast note (the brightness steps left unused) names no colour value and
// is not counted as one: it gets its own sentence.
size_t ReplacedColorCount(const LoadedTheme& loaded) {
    size_t count = 0;
    for (const InvalidEntry& entry : loaded.invalidEntries) {
        for (const TermColorField& field : GetTermColorFields()) {
            if (entry.key == field.jsonKey) {
                ++count;
                break;
            }
        }
    }
    return count;
}

bool IsReplacedColor(const LoadedTheme& loaded, const wchar_t* jsonKey) {
    for (const InvalidEntry& entry : loaded.invalidEntries) {
        if (entry.key == jsonKey) return true;
    }
    return false;
}

const std::wstring kReplacedMark = L"replaced by fallback";

bool HasContrastNote(const LoadedTheme& loaded) {
    for (const InvalidEntry& entry : loaded.invalidEntries) {
        if (entry.key == kContrastNoteKey) return true;
    }
    return false;
}

ThemeDetailsView* ViewOf(HWND hDlg) {
    return reinterpret_cast<ThemeDetailsView*>(GetWindowLongPtrW(hDlg, GWLP_USERDATA));
}

bool HasWarningLine(const ThemeDetailsView* view) {
    return view && !DescribeThemeDetails(*view).warning.empty();
}

// The height of the page the dialog shows (before initialisation: a theme's
// page without warning line).
int PageHeight(const ThemeDetailsView* view, int dpi) {
    if (view && !view->brokenPair.empty()) return BrokenPairPageHeight(dpi);
    return ThemeDetailsClientHeight(HasWarningLine(view), dpi, view ? ThemeDetailsPreviewHeight(*view, dpi) : 0);
}

// The page is laid out once for a width and DPI (the dialog's content does
// not change while it is open): its texts, its cards and the preview
// section, whose names and columns are measured boxes; the fonts follow
// the DPI. Painting only reads them.
void UpdatePageLayout(HWND hDlg, ThemeDetailsView* view) {
    RECT client;
    GetClientRect(hDlg, &client);
    const int width = client.right;
    const int dpi = view->dpi;
    if (view->fontsDpi != dpi) {
        if (view->fontsDpi) DeletePageFonts(view->fonts);
        view->fonts = CreatePageFontsForDpi(18, dpi);
        view->fontsDpi = dpi;
    }
    if (view->previewLayoutWidth == width && view->previewLayoutDpi == dpi) return;
    view->previewLayout = LayoutThemeDetailsPreview(*view, width);
    view->previewLayoutWidth = width;
    view->previewLayoutDpi = dpi;
    ThemeDetailsPageLayout& page = view->page;
    page.texts = LayoutThemeDetailsPage(DescribeThemeDetails(*view), width, dpi, ThemeDetailsPreviewHeight(*view, dpi));
    page.cards.clear();
    if (!page.texts.showsColors) return;
    const auto& fields = GetTermColorFields();
    // The interface colours as the host gets them: the mark and the cursor
    // bar made readable on this theme's background.
    const TermColors asApplied = ReadableLook(ThemeLook(view->loaded.colors), view->minRatio).light;
    for (size_t i = 0; i < fields.size(); ++i) {
        const TermColorField& field = fields[i];
        ThemeDetailsCard card;
        const COLORREF own = view->loaded.colors.*field.member;
        card.fileType = !field.interfaceColor;
        card.color = card.fileType ? ThemeDetailsAppliedColor(*view, own) : asApplied.*field.member;
        // The colour-blind step's move, as the preview's section has it.
        const bool colorBlind = card.fileType && ColorBlindMovedColor(*view, field.member, card.color);
        // A colour the theme does not hold (a fallback) is marked so, and
        // rated against nothing: its contrast is not the theme's. A colour
        // the contrast repair (or the colour-blind step) moves shows the
        // theme's own value.
        card.mark = IsReplacedColor(view->loaded, field.jsonKey) ? kReplacedMark
                    : colorBlind                                  ? FormatColorBlindMoveMark(own)
                    : card.color != own                           ? FormatContrastMoveMark(own)
                                                                  : std::wstring();
        card.box = ThemeDetailsCardRect(width, i, dpi);
        card.name = FormatColorFieldName(field.jsonKey);
        page.cards.push_back(std::move(card));
    }
}

// The work area of the monitor the dialog is on; empty when unknown.
RECT WorkArea(HWND hDlg) {
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    if (!GetMonitorInfoW(MonitorFromWindow(hDlg, MONITOR_DEFAULTTONEAREST), &info)) return RECT{};
    return info.rcWork;
}

// Window size for the page at the dialog's DPI, with the window's own
// styles, within the monitor's work area (a small screen at a high DPI):
// narrower pages take narrower cards, lower ones scroll.
SIZE ComputeWindowSize(HWND hDlg, const ThemeDetailsView* view) {
    const int dpi = view ? view->dpi : WindowDpi(hDlg);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hDlg, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(hDlg, GWL_EXSTYLE));
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectForDpi(frame, style, exStyle, dpi);
    const RECT work = WorkArea(hDlg);
    return FitThemeDetailsWindow(SIZE{ThemeDetailsClientWidth(dpi), PageHeight(view, dpi)},
                                 SIZE{frame.right - frame.left, frame.bottom - frame.top},
                                 SIZE{work.right - work.left, work.bottom - work.top},
                                 GetSystemMetrics(SM_CXVSCROLL));
}

// A window that the new size pushed past the work area's right or bottom
// edge moves back onto it.
void KeepInWorkArea(HWND hDlg) {
    const RECT work = WorkArea(hDlg);
    if (work.right <= work.left) return;
    RECT window;
    GetWindowRect(hDlg, &window);
    const LONG left = std::max(work.left, std::min(window.left, work.right - (window.right - window.left)));
    const LONG top = std::max(work.top, std::min(window.top, work.bottom - (window.bottom - window.top)));
    if (left == window.left && top == window.top) return;
    // The position is in the owner's coordinates for a child, the screen's
    // for this popup.
    SetWindowPos(hDlg, nullptr, left, top, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

// The scroll bar for a window lower than its page; none when the page fits.
void UpdateScrollRange(HWND hDlg, ThemeDetailsView* view) {
    UpdatePageLayout(hDlg, view);
    SetPageHeight(hDlg, view->scroll, PageHeight(view, view->dpi));
}

// The page's paint; nothing moves with it.
PageCalls CallsFor(HWND hDlg, const ThemeDetailsView* view) {
    PageCalls calls;
    if (view) calls.paint = [hDlg, view](HDC dc, const RECT&) { PaintThemeDetails(hDlg, dc, *view); };
    return calls;
}

}  // namespace

namespace {
int S(int px96, int dpi) { return ScaleForDpi(px96, dpi); }
int RowPitch(int dpi) { return S(kCardHeight, dpi) + S(kCardGap, dpi); }
int CardsTop(int dpi) { return S(kColorsTitleTop, dpi) + S(kSectionTitleToContent, dpi); }
int PreviewTop(int dpi) { return CardsTop(dpi) + kCardRows * RowPitch(dpi) + S(kGridToSettingsTitle, dpi); }
int SettingsTitleTop(int dpi, int previewHeight) {
    return PreviewTop(dpi) + previewHeight + S(kGridToSettingsTitle, dpi);
}
int SettingsLineTop(int dpi, int previewHeight) {
    return SettingsTitleTop(dpi, previewHeight) + S(kSectionTitleToContent, dpi);
}
}  // namespace

int ThemeDetailsClientWidth(int dpi) { return S(kDetailsClientWidth, dpi); }

namespace {
// A broken pair's page: title, subtitle, a section title and the reason in
// up to three lines.
constexpr int kBrokenPairTextHeight = 60;
int BrokenPairTextTop(int dpi) { return CardsTop(dpi); }
}  // namespace

int BrokenPairPageHeight(int dpi) {
    return BrokenPairTextTop(dpi) + S(kBrokenPairTextHeight, dpi) + S(kPageMargin, dpi);
}

SIZE FitThemeDetailsWindow(SIZE page, SIZE frame, SIZE workArea, int scrollBarWidth) {
    SIZE size{page.cx + frame.cx, page.cy + frame.cy};
    if (workArea.cy > 0 && size.cy > workArea.cy) {
        size.cy = workArea.cy;
        size.cx += scrollBarWidth;
    }
    if (workArea.cx > 0 && size.cx > workArea.cx) size.cx = workArea.cx;
    return size;
}

int ThemeDetailsPreviewHeight(const ThemeDetailsView& view, int dpi) {
    if (!view.brokenPair.empty()) return 0;
    return PreviewSectionHeight(view.previews, !view.previewCaptions.empty(), dpi);
}

int ThemeDetailsClientHeight(bool hasWarningLine, int dpi, int previewHeight) {
    return SettingsLineTop(dpi, previewHeight) + S(kSettingsLineHeight, dpi) +
           (hasWarningLine ? S(kWarningLineHeight, dpi) : 0) + S(kPageMargin, dpi);
}

PreviewSectionLayout LayoutThemeDetailsPreview(const ThemeDetailsView& view, int clientWidth) {
    return LayoutPreviewSection(view.previews, view.previewCaptions, view.previewNote, S(kPageMargin, view.dpi),
                                PreviewTop(view.dpi), clientWidth - S(kPageMargin, view.dpi), view.dpi);
}

RECT ThemeDetailsCardRect(int clientWidth, size_t index, int dpi) {
    const int margin = S(kPageMargin, dpi);
    const int gap = S(kCardGap, dpi);
    const int cardWidth = (clientWidth - 2 * margin - gap) / kColumns;
    const int row = static_cast<int>(index) / kColumns;
    const int col = static_cast<int>(index) % kColumns;
    const int left = margin + col * (cardWidth + gap);
    const int top = CardsTop(dpi) + row * RowPitch(dpi);
    return RECT{left, top, left + cardWidth, top + S(kCardHeight, dpi)};
}

ThemeDetailsPage LayoutThemeDetailsPage(const ThemeDetailsTexts& texts, int clientWidth, int dpi,
                                        int previewHeight) {
    constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
    const int left = S(kPageMargin, dpi);
    const int right = clientWidth - S(kPageMargin, dpi);
    ThemeDetailsPage page;
    page.colorsTitleTop = S(kColorsTitleTop, dpi);
    page.previewTop = PreviewTop(dpi);
    page.settingsTitleTop = SettingsTitleTop(dpi, previewHeight);
    page.texts.push_back({FontRole::Title, RECT{left, S(13, dpi), right, S(43, dpi)}, texts.title, kLine, kTitleText});
    page.texts.push_back(
        {FontRole::Small, RECT{left, S(42, dpi), right, S(65, dpi)}, texts.subtitle, kLine, kMutedText});
    if (texts.brokenPair) {
        page.showsColors = false;
        page.texts.push_back({FontRole::Section, SectionTitleBox(left, page.colorsTitleTop, right, dpi), L"PAIR",
                              kLine | DT_LEFT, kMutedText});
        const int top = BrokenPairTextTop(dpi);
        page.texts.push_back({FontRole::Regular, RECT{left, top, right, top + S(kBrokenPairTextHeight, dpi)},
                              texts.warning, DT_WORDBREAK | DT_END_ELLIPSIS, kAttentionText});
        return page;
    }
    page.texts.push_back({FontRole::Section, SectionTitleBox(left, page.colorsTitleTop, right, dpi), L"COLORS",
                          kLine | DT_LEFT, kMutedText});
    page.texts.push_back({FontRole::Section, SectionTitleBox(left, page.settingsTitleTop, right, dpi),
                          L"ACTIVE SETTINGS", kLine | DT_LEFT, kMutedText});
    const int settingsTop = SettingsLineTop(dpi, previewHeight);
    const int settingsBottom = settingsTop + S(kSettingsLineHeight, dpi);
    page.texts.push_back(
        {FontRole::Regular, RECT{left, settingsTop, right, settingsBottom}, texts.settings, kLine, kSettingsText});
    if (!texts.warning.empty()) {
        page.texts.push_back({FontRole::Small,
                              RECT{left, settingsBottom, right, settingsBottom + S(kWarningLineHeight, dpi)},
                              texts.warning, kLine, kAttentionText});
    }
    return page;
}

ThemeDetailsTexts DescribeThemeDetails(const ThemeDetailsView& view) {
    ThemeDetailsTexts texts;
    texts.title = view.displayName;
    if (!view.brokenPair.empty()) {
        // Nothing was loaded: no kind, no lightness, no settings to show.
        texts.brokenPair = true;
        texts.subtitle = L"Light/dark pair  \u2022  cannot be shown";
        texts.warning = view.brokenPair;
        return texts;
    }

    // The kind comes from the theme as stored, the lightness from the
    // background as shown (after its brightness step).
    wchar_t subtitle[160];
    std::swprintf(subtitle, 160, L"%ls Theme  \u2022  Background Lightness %.1f%%",
                  view.loaded.isDark ? L"Dark" : L"Light", 100.0 * RgbToHsl(view.loaded.colors.background).l);
    texts.subtitle = view.pairLine.empty() ? std::wstring(subtitle) : view.pairLine + L"  \u2022  " + subtitle;

    // The steps as stored, also outside the range the colours use.
    wchar_t settings[256];
    std::swprintf(settings, 256,
                  L"Font Brightness  %d     Background Brightness  %d     Color Filters  %ls     Color-Blind Safe  %ls",
                  view.fontStep, view.bgStep, view.autoColorFilters ? L"automatic" : L"manual",
                  view.colorBlindSafe ? L"on" : L"off");
    texts.settings = settings;

    const size_t replaced = ReplacedColorCount(view.loaded);
    if (replaced > 0) {
        texts.warning = std::to_wstring(replaced) + L" incomplete or invalid color value(s) were replaced.";
    }
    if (HasContrastNote(view.loaded)) {
        if (!texts.warning.empty()) texts.warning += L"  ";
        texts.warning += L"Too little contrast between background and text: brightness steps not applied.";
    }
    return texts;
}

ThemeDetailsView BuildThemeDetailsView(const std::wstring& pluginDir, const std::wstring& pluginIniPath,
                                       const std::wstring& displayName) {
    ThemeDetailsView view;
    view.displayName = displayName;
    // A pair shows its member as the host shows it now.
    std::wstring shownName = displayName;
    const ThemePairCheck pair = CheckThemePair(pluginDir, displayName);
    if (pair.isPair && !pair.ok) {
        // No fallback colours in its place: they would be rated as a theme
        // the pool does not hold.
        view.brokenPair = DescribeBrokenPair(pair.fault);
        if (view.brokenPair.empty()) view.brokenPair = L"Light/dark pair: a member cannot be shown.";
        return view;
    }
    if (pair.ok) {
        const bool hostDark = HostShowsDarkColors(GetWincmdIniPath());
        shownName = ShownPairMember(pair.members, hostDark);
        view.pairLine = L"Pair: light " + pair.members.light + L", dark " + pair.members.dark + L"  \u2022  showing " +
                        shownName + (hostDark ? L" (dark mode)" : L" (light mode)");
    }
    view.loaded = LoadTheme(pluginDir, shownName);
    if (pair.ok) {
        const std::wstring& otherName =
            shownName == pair.members.dark ? pair.members.light : pair.members.dark;
        view.otherBackground = LoadTheme(pluginDir, otherName).colors.background;
        view.hasOtherBackground = true;
    }
    // A name that cannot stand as a file name has no settings file: its
    // steps read as 0.
    view.fontStep = view.loaded.fontStep;
    view.bgStep = view.loaded.bgStep;
    const PluginSettings settings = ReadPluginSettings(pluginIniPath);
    view.autoColorFilters = settings.autoColorFilters;
    view.minRatio = settings.minimumContrast;
    view.colorBlindSafe = settings.colorBlindSafe;
    // What an application would leave in the host, read and computed
    // without writing anything: the window stays read-only.
    view.previews = PreviewPoolTheme(pluginDir, GetWincmdIniPath(), displayName);
    if (pair.ok && view.previews.size() == 2) {
        view.shownPreview = shownName == pair.members.dark ? 1 : 0;
        view.previewCaptions = {PanelPreviewCaption(pair.members.light, false),
                                PanelPreviewCaption(pair.members.dark, true)};
    }
    if (view.previews.empty()) view.previewNote = L"No preview: the theme cannot be applied as it is.";
    return view;
}

bool ColorBlindMovedColor(const ThemeDetailsView& view, COLORREF TermColors::*member, COLORREF& color) {
    if (view.shownPreview >= view.previews.size()) return false;
    const PanelPreview& preview = view.previews[view.shownPreview];
    for (ExtCategory category : GetAllExtCategories()) {
        const size_t index = static_cast<size_t>(category);
        if (ExtCategoryColorMember(category) != member) continue;
        if (index >= preview.colorBlindMoved.size() || !preview.colorBlindMoved[index]) return false;
        if (index >= preview.categoryColors.size() || preview.categoryColors[index] == CLR_INVALID) return false;
        color = preview.categoryColors[index];
        return true;
    }
    return false;
}

COLORREF ThemeDetailsAppliedColor(const ThemeDetailsView& view, COLORREF own) {
    const COLORREF background = view.loaded.colors.background;
    return ReadableFilterColor(own, background, view.hasOtherBackground ? &view.otherBackground : nullptr,
                               view.minRatio);
}

void PaintThemeDetails(HWND hDlg, HDC dc, const ThemeDetailsView& view) {
    RECT client;
    GetClientRect(hDlg, &client);
    const int dpi = view.dpi;

    RECT visible = client;  // the window's part of the page
    OffsetRect(&visible, 0, view.scroll.y);
    FillPage(dc, visible);
    // Not laid out yet (a paint before the first size), or laid out for
    // another size: the next layout repaints.
    if (view.fontsDpi != dpi || view.previewLayoutWidth != client.right || view.previewLayoutDpi != dpi) return;

    const PageFonts& fonts = view.fonts;
    const ThemeDetailsPage& page = view.page.texts;
    for (const PageText& text : page.texts) {
        if (text.role == FontRole::Section) {
            DrawSectionTitle(dc, fonts.section, text.text, text.box.left, text.box.top, text.box.right,
                             text.box.right, dpi);
        } else {
            DrawPageText(dc, fonts, text);
        }
    }
    for (const ThemeDetailsCard& card : view.page.cards) {
        DrawColorCard(dc, fonts.regular, fonts.small, card.box, card.name, card.color, view.loaded.colors.background,
                      card.fileType, false, card.mark.empty() ? nullptr : &card.mark, dpi);
    }
    if (page.showsColors) DrawPreviewSection(dc, fonts, view.previewLayout, view.previews, dpi);
}

INT_PTR CALLBACK ThemeDetailsDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG: {
        const auto* start = reinterpret_cast<const DialogStart*>(lParam);
        // No exception may unwind through the dialog manager's frames; a
        // dialog whose model cannot be built reports -1 like one that could
        // not be created.
        try {
            auto view = std::make_unique<ThemeDetailsView>(
                BuildThemeDetailsView(start->pluginDir, start->pluginIniPath, start->displayName));
            SetWindowLongPtrW(hDlg, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(view.release()));
        } catch (...) {
            EndDialog(hDlg, -1);
            return TRUE;
        }
        EnableImmersiveDarkTitleBar(hDlg);
        ViewOf(hDlg)->dpi = WindowDpi(hDlg);
        const SIZE size = ComputeWindowSize(hDlg, ViewOf(hDlg));
        SetWindowPos(hDlg, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
        KeepInWorkArea(hDlg);
        UpdateScrollRange(hDlg, ViewOf(hDlg));
        return TRUE;
    }
    case WM_GETMINMAXINFO: {
        // Minimum and maximum are both the computed size: the sizing frame
        // of the template cannot change the window.
        const SIZE size = ComputeWindowSize(hDlg, ViewOf(hDlg));
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMinTrackSize = POINT{size.cx, size.cy};
        info->ptMaxTrackSize = POINT{size.cx, size.cy};
        return TRUE;
    }
    case WM_DPICHANGED: {
        // Moved to a monitor of another DPI: the page is laid out again at
        // the new DPI, and the window keeps its place where the system
        // suggests but takes the size the new page needs.
        ThemeDetailsView* view = ViewOf(hDlg);
        if (!view) return FALSE;
        view->dpi = DpiFromDpiChangedParam(wParam);
        const SIZE size = ComputeWindowSize(hDlg, view);
        const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(hDlg, nullptr, suggested ? suggested->left : 0, suggested ? suggested->top : 0, size.cx, size.cy,
                     SWP_NOZORDER | SWP_NOACTIVATE | (suggested ? 0 : SWP_NOMOVE));
        KeepInWorkArea(hDlg);
        UpdateScrollRange(hDlg, view);
        InvalidateRect(hDlg, nullptr, FALSE);
        return TRUE;
    }
    case WM_SIZE:
        if (ThemeDetailsView* view = ViewOf(hDlg)) UpdateScrollRange(hDlg, view);
        InvalidateRect(hDlg, nullptr, FALSE);
        return TRUE;
    case WM_GETDLGCODE:
        // The dialog has no controls: the arrows scroll the page instead of
        // moving between controls.
        SetWindowLongPtrW(hDlg, DWLP_MSGRESULT, DLGC_WANTARROWS);
        return TRUE;
    case WM_KEYDOWN:
        if (ThemeDetailsView* view = ViewOf(hDlg)) {
            if (ScrollPageByKey(hDlg, view->scroll, CallsFor(hDlg, view), view->dpi, wParam)) return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(hDlg, 0);
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(hDlg, 0);
            return TRUE;
        }
        return FALSE;
    case WM_DESTROY:
        if (ThemeDetailsView* view = ViewOf(hDlg)) {
            if (view->fontsDpi) DeletePageFonts(view->fonts);
        }
        delete ViewOf(hDlg);
        SetWindowLongPtrW(hDlg, GWLP_USERDATA, 0);
        return TRUE;
    default:
        break;
    }
    // The scroll bar, the wheel and the double-buffered paint, as every
    // page has them (before initialisation: a blank page that stays put).
    ThemeDetailsView* view = ViewOf(hDlg);
    ScrolledPage none;
    return HandlePageMessage(hDlg, view ? view->scroll : none, CallsFor(hDlg, view), view ? view->dpi : kDefaultDpi,
                             msg, wParam)
               ? TRUE
               : FALSE;
}

INT_PTR ShowThemeDetailsDialogFrom(HINSTANCE module, const std::wstring& pluginDir,
                                   const std::wstring& pluginIniPath, HWND parent,
                                   const std::wstring& displayName) {
    const DialogStart start{displayName, pluginDir, pluginIniPath};
    return DialogBoxParamW(module, MAKEINTRESOURCEW(kThemeDetailsDialogId), parent, ThemeDetailsDialogProc,
                           reinterpret_cast<LPARAM>(&start));
}

INT_PTR ShowThemeDetailsDialog(HWND parent, const std::wstring& displayName) {
    // Resources come from this plug-in's module, never from the host's.
    return ShowThemeDetailsDialogFrom(GetOwnModuleHandle(), GetPluginDir(), GetPluginIniPath(), parent,
                                      displayName);
}
