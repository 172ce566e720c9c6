// The theme details window: a modal, read-only dialog (resource 101) that
// shows a theme as it would be applied: colour cards with contrast ratings
// and the theme's active settings. Everything inside it is painted.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "core/apply/panel_preview.h"
#include "core/color/readable_colors.h"
#include "core/theme/theme_colors.h"
#include "dashboard/draw_kit.h"
#include "dashboard/panel_preview_draw.h"
#include "dashboard/scroll_page.h"

constexpr int kThemeDetailsDialogId = 101;

// Where the page's own texts go (everything but the cards and the preview)
// at `dpi` in a client area `clientWidth` wide: title, subtitle, the two
// section titles, the settings line and, when there is one, the warning
// line. The preview section (previewHeight high) goes between the cards and
// the settings. Texts too long for their box end in an ellipsis.
struct ThemeDetailsPage {
    std::vector<PageText> texts;
    bool showsColors = true;  // false for a broken pair: no cards, no settings
    int colorsTitleTop = 0;
    int previewTop = 0;
    int settingsTitleTop = 0;
};
// The page's texts with the cards' boxes, names and colours (as applied)
// and their marks: what painting draws.
struct ThemeDetailsCard {
    RECT box{};
    std::wstring name;
    COLORREF color = 0;
    bool fileType = false;  // rated for contrast
    std::wstring mark;      // empty: none
};
struct ThemeDetailsPageLayout {
    ThemeDetailsPage texts;
    std::vector<ThemeDetailsCard> cards;
};

// The dialog's model, one per open dialog.
struct ThemeDetailsView {
    std::wstring displayName;
    LoadedTheme loaded;
    int fontStep = 0;
    int bgStep = 0;
    bool autoColorFilters = true;
    // For a light/dark pair: the member shown (the one the host shows now)
    // is what `loaded` holds; this names both members and the shown one.
    std::wstring pairLine;
    // For a pair that cannot be shown (a member missing, naming the pair or
    // itself a pair): which member and why. Nothing is loaded then; the page
    // shows this in place of the colours.
    std::wstring brokenPair;
    // The file-type colours are shown as the contrast repair applies them:
    // at this least ratio, on the background of `loaded` and, for a pair,
    // on the other member's background too.
    double minRatio = kDefaultMinimumContrast;
    bool hasOtherBackground = false;
    COLORREF otherBackground = 0;
    // The panel as the host would show it after applying the theme: one
    // preview, or a pair's two (light mode's, then dark mode's) under
    // captions naming member and mode. None when the theme cannot be
    // applied; previewNote then says so.
    std::vector<PanelPreview> previews;
    size_t shownPreview = 0;  // the preview of the member `loaded` holds
    bool colorBlindSafe = false;
    std::vector<std::wstring> previewCaptions;
    std::wstring previewNote;
    int dpi = kDefaultDpi;  // of the dialog's monitor; the page is scaled to it
    ScrolledPage scroll;    // where the page stands in the window (a page higher than the screen)
    // The preview section as laid out for the client width and DPI below
    // (again after a change of either); painting only reads it.
    PreviewSectionLayout previewLayout;
    int previewLayoutWidth = -1;
    int previewLayoutDpi = 0;
    // The page's texts and cards as laid out for the same width and DPI,
    // and its fonts at fontsDpi (made again after a DPI change, deleted
    // with the dialog).
    ThemeDetailsPageLayout page;
    PageFonts fonts;
    int fontsDpi = 0;
};

// Shows the dialog for a theme of the plug-in's pool and blocks until it is
// closed: 0 after a normal close, -1 when it could not be created.
INT_PTR ShowThemeDetailsDialog(HWND parent, const std::wstring& displayName);

// The same with the module holding resource 101, the plug-in folder and the
// plug-in settings file given explicitly; ShowThemeDetailsDialog passes the
// plug-in's own.
INT_PTR ShowThemeDetailsDialogFrom(HINSTANCE module, const std::wstring& pluginDir,
                                   const std::wstring& pluginIniPath, HWND parent,
                                   const std::wstring& displayName);

INT_PTR CALLBACK ThemeDetailsDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Paints the whole client area of hDlg into dc from the view's layout and
// fonts; changes nothing.
void PaintThemeDetails(HWND hDlg, HDC dc, const ThemeDetailsView& view);

// Loads the theme (with the side effects of loading it: its settings file is
// created when missing) and reads its steps and the colour-filter setting.
ThemeDetailsView BuildThemeDetailsView(const std::wstring& pluginDir, const std::wstring& pluginIniPath,
                                       const std::wstring& displayName);

// A file-type colour of the theme as the contrast repair writes it into the
// host; a colour the repair moves is marked on its card ("moved for
// contrast from #RRGGBB", the theme's own value).
COLORREF ThemeDetailsAppliedColor(const ThemeDetailsView& view, COLORREF own);
// A file-type colour the colour-blind step moved (ColorBlindSafe): true and
// `color` set to the colour written, from the shown member's preview.
bool ColorBlindMovedColor(const ThemeDetailsView& view, COLORREF TermColors::*member, COLORREF& color);

// Layout of the painted page, in client pixels (at 96 DPI; scaled to the
// dialog's DPI).
constexpr int kDetailsClientWidth = 760;
// The height of the view's panel preview section at `dpi` (0 for a broken
// pair, which shows none).
int ThemeDetailsPreviewHeight(const ThemeDetailsView& view, int dpi);
// The page with a preview section `previewHeight` high: 713 + 11 + that,
// 24 more with the warning line (at 96 DPI).
int ThemeDetailsClientHeight(bool hasWarningLine, int dpi, int previewHeight);
int ThemeDetailsClientWidth(int dpi);
// The height of a broken pair's page, which shows no colours.
int BrokenPairPageHeight(int dpi);

// The window's size for a page (client pixels) with the window's frame (the
// difference of window and client size) on a monitor's work area: the page
// and its frame, but never larger than the work area in either direction. A
// page higher than that gets a scroll bar, which takes its width from the
// page where the work area is too narrow for both. A work area of 0 x 0
// (unknown) limits nothing.
SIZE FitThemeDetailsWindow(SIZE page, SIZE frame, SIZE workArea, int scrollBarWidth);
// The card of row `index` of the field table: two columns, table order.
RECT ThemeDetailsCardRect(int clientWidth, size_t index, int dpi = kDefaultDpi);

// The texts painted on the page; `warning` counts the colour values that
// were replaced and tells when the brightness steps were left unused for
// too little contrast; it is empty when neither happened (and then no
// warning line is drawn).
struct ThemeDetailsTexts {
    bool brokenPair = false;  // the page holds no colours: `warning` says why
    std::wstring title;
    std::wstring subtitle;
    std::wstring settings;
    std::wstring warning;
};
ThemeDetailsTexts DescribeThemeDetails(const ThemeDetailsView& view);

ThemeDetailsPage LayoutThemeDetailsPage(const ThemeDetailsTexts& texts, int clientWidth, int dpi,
                                        int previewHeight);
// The view's preview section for a client width at the view's DPI.
PreviewSectionLayout LayoutThemeDetailsPreview(const ThemeDetailsView& view, int clientWidth);
