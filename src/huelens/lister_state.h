// The state of one viewer window and the operations the viewer's source
// files share. A ListerState lives behind the window's user-data slot from
// ListLoadW until WM_DESTROY.
#pragma once
#include <windows.h>
#include <array>
#include <string>
#include <vector>

#include "core/apply/panel_preview.h"
#include "core/theme/theme_colors.h"
#include "core/plugin/theme_pairs.h"
#include "dashboard/draw_kit.h"
#include "dashboard/panel_preview_draw.h"
#include "dashboard/scroll_page.h"
#include "huelens/theme_text.h"
#include "huelens/viewer_layout.h"

constexpr int kExtensionEditCount = 16;
constexpr int kMaxCards = 20;
constexpr size_t kTipCount = 1 + kMaxCards;
constexpr UINT kToolCount = static_cast<UINT>(kTipCount);

struct ListerState {
    std::wstring filePath;    // the shown ".hpjson" copy, as the host passed it
    TermColors colors;        // shown and edited; no brightness steps applied
    // The rows picked since loading or the last save: only these go into the
    // theme file, so a save leaves the user's other values as they are and
    // another window's saved changes to other colours survive.
    ColorRowSet changedRows = 0;
    std::vector<InvalidEntry> invalidEntries;
    bool dirty = false;       // a colour changed since loading or the last save
    bool justSaved = false;   // the last action was a successful save
    // The colours the theme file held when this window last read or wrote
    // it: a picked row whose value in the file differs at the next save was
    // saved by someone else meanwhile.
    TermColors fileColors;
    // Picked rows whose newer value in the file the user has been told
    // about: the next Ctrl+S overwrites them.
    ColorRowSet overwriteAllowed = 0;
    // What the last action did not do as asked, or what changed under the
    // window (a save failed or refused, a member switch refused, the file
    // saved by another window): the status line says it until the next
    // pick, save, switch or file.
    std::wstring notice;
    // A light/dark pair whose members cannot be shown: which member and
    // why. The window then shows only this.
    std::wstring brokenPair;
    // The extension editor's last save failed: the editor stays open with
    // the typed text, and the status says so until a save succeeds.
    bool extensionSaveFailed = false;
    bool editingExtensions = false;  // the extension editor replaces the dashboard
    std::array<HWND, kExtensionEditCount> extensionEdits{};  // created on first use
    // Each field's text as the editor filled it: a list whose masks still
    // read the same was not touched, and a save leaves its category alone.
    std::array<std::wstring, kExtensionEditCount> extensionShownTexts{};
    HFONT extensionEditFont = nullptr;
    // A light/dark pair's copy shows one member at a time: its theme file in
    // the pool is what the dashboard and the editor work on, as for a theme.
    bool isPair = false;
    ThemePairMembers pair;
    bool showingDark = false;
    // The least contrast ratio of Hueport's settings: the file-type cards
    // show their colours as the contrast repair would apply them.
    double minRatio = kDefaultMinimumContrast;
    // Everything below is in pixels of the window's DPI; rectangles above
    // are page coordinates (the window shows the page from scroll.y down).
    int dpi = 96;             // of the window's monitor
    ScrolledPage scroll;      // the page shown: its height, as last laid out, and where it stands
    // The page shown, laid out for the window's width and DPI and for what
    // it shows (RelayoutPage: on a size or DPI change and whenever a text,
    // a colour or the page changes; scrolling needs none). The clicks, the
    // keys and the tooltips hit these boxes; painting only draws them.
    DashboardLayout dashboard;   // with the cards' names, colours and usages below
    std::array<std::wstring, kMaxCards> cardNames;
    std::array<std::wstring, kMaxCards> cardUsages;
    std::array<COLORREF, kMaxCards> cardColors{};  // as applied (the contrast repair's)
    BrokenPairLayout brokenPage;
    EditorLayout editor;         // its labels and hint filled in
    // The page's fonts at fontsDpi: made at the first layout and again after
    // a DPI change, deleted with the window.
    PageFonts fonts;
    int fontsDpi = 0;
    // The keyboard focus of the dashboard: a card (0 to 19), the text
    // button (kFocusToggle) or a pair's member link (kFocusMemberLink). In the editor the edit controls hold the focus;
    // the viewer window itself then stands for the "Back" button.
    int focusIndex = 0;
    HWND tooltip = nullptr;   // full texts of what is cut; created on first use
    // What the tooltip offers, as last laid out: tool 0 is the title, tool
    // 1 + i card i; an empty text where nothing is cut.
    std::array<RECT, kTipCount> tipRects{};
    std::array<std::wstring, kTipCount> tipTexts;

    // The panel preview: the shown colours as the host would show them once
    // the theme is applied. What an application reads besides the colours
    // is read when a file is shown and after this window's own saves; the
    // preview is made again from it whenever the colours change.
    ApplyReadings previewReadings;
    ThemeFilterSources previewSources;
    // A pair: the other member's lists (the filters written when the pair
    // is applied in the other mode), with the pair's saved set.
    ThemeFilterSources switchSources;
    int fontStep = 0;              // the theme's brightness steps, as an application uses them
    int bgStep = 0;
    bool hasOtherMember = false;   // a pair: the other member's colours, as applied
    TermColors otherColors;
    // A pair: what each panel shows (the member's mode once the pair is
    // opened or the host started in it, and after a switch into it while
    // the host runs).
    std::vector<std::wstring> previewCaptions;
    bool previewReady = false;
    TermColors previewColors;      // the colours `previews` were made from
    // The first is what applying the theme (a pair in the mode of the
    // member shown) leaves; the cards show its file-type colours. A pair
    // has a second: the host switched into that mode after the pair was
    // applied in the other one.
    std::vector<PanelPreview> previews;
    // Laid out for the place the page gives it (page coordinates) at a
    // DPI; again when either changes or the lines' names do.
    PreviewSectionLayout previewLayout;
    bool previewLayoutValid = false;
    RECT previewLayoutArea{};
    int previewLayoutDpi = 0;
};

constexpr int kFocusToggle = kMaxCards;
constexpr int kFocusMemberLink = kMaxCards + 1;

// "HuelensWindowClass"
extern const wchar_t WINDOW_CLASS_NAME[];

// The state of a viewer window; null during creation and after WM_DESTROY.
ListerState* StateOf(HWND hwnd);

// --- window and dashboard (lister_window.cpp) -------------------------------
LRESULT CALLBACK ListerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Draws the laid-out dashboard (or a broken pair's page); changes nothing.
void PaintListerDashboard(HWND hwnd, HDC dc, const ListerState& state);
// What a colour key is used for in the host ("UI: cursor", "Audio: ...").
std::wstring GetAffectedFilesLabel(const std::wstring& jsonKey);

// --- panel preview (lister_preview.cpp) --------------------------------------
// Reads what the preview needs besides the colours (the host's colour
// section, the plug-in's settings and records, the theme's lists, saved set
// and steps, a pair's other background) and makes the preview. Writes
// nothing.
void ReadPreviewInputs(ListerState& state);
// The previews for the colours shown now (made again only when they
// changed); empty for a broken pair.
const std::vector<PanelPreview>& CurrentPreview(ListerState& state);
// A file-type card's colour as the host will use it: the colour the
// section an application writes gives the card's category (the first
// preview's, from the same steps: brightness steps, the user's filters, a
// pair's other background), or where none of its filters is written the
// theme's colour as the contrast repair would move it.
struct FileTypeCardColor {
    COLORREF applied = 0;
    COLORREF theme = 0;   // the theme's colour before the repair (brightness steps taken)
    bool moved = false;   // the repair moved it: the card names `theme`
    bool colorBlind = false;  // ... the colour-blind step moved it (ColorBlindSafe)
};
FileTypeCardColor FileTypeCardColorOf(const ListerState& state, const TermColorField& field);
// The preview's section height at the state's DPI (0 for a broken pair).
int PreviewHeightFor(const ListerState& state);
// The section laid out at `area` (from LayoutDashboard); kept while the
// place and the DPI stay.
const PreviewSectionLayout& PreviewLayoutFor(ListerState& state, const RECT& area);

// --- pairs (lister_exports.cpp) ----------------------------------------------
// Shows the pair's other member. Refused (false, the colours unchanged, the
// reason in `notice`) while picked colours are unsaved, or when the member's
// file cannot be read.
bool SwitchPairMember(ListerState& state);

// Every viewer window of the process, for the news of a save.
void RegisterViewer(HWND hwnd);
void UnregisterViewer(HWND hwnd);
// After `saver` wrote its theme file: the other windows that show the same
// theme take what the file now holds.
void TellOtherViewersOfSave(HWND saver);

// --- the theme shown (shown_theme.cpp) --------------------------------------
// The theme the window shows and edits: the copy's theme, or for a pair the
// member shown.
std::wstring ShownThemeName(const ListerState& state);
// The shown theme's per-theme settings file; empty when the copy's name
// yields no usable theme name.
std::wstring ResolveActiveIniPathForCurrentTheme(const ListerState& state);

// --- saving into the pool (lister_save.cpp) ---------------------------------
// Writes the state's changed colours into the theme's file in the pool, as
// the file is on disk now; true only when the file now holds them. Sets
// dirty/justSaved/changedRows to match.
// On failure or refusal the reason is in `notice`; the changed colours stay
// pending. A picked colour that the file meanwhile holds differently (saved
// by another window) is not overwritten until the user, told so, saves
// again. After a save the window shows what the file holds.
bool SaveToRealThemeFile(ListerState& state);
// The picked rows that the theme file now holds differently (saved by
// another window since this one read it); 0 when the file cannot be read.
ColorRowSet PickedRowsSavedElsewhere(const ListerState& state);
// The names of the rows, for a status line or a question ("Foreground, Red").
std::wstring ColorRowNames(ColorRowSet rows);
// The file was saved elsewhere: rows not picked here take its values.
void AdoptSavedThemeFile(ListerState& state);

// --- extension category editor (extension_editor.cpp) -----------------------
void EnterExtensionEditMode(HWND hwnd, ListerState* state);
// With save: leaves the editor only when the lists were written; false
// (editor still open, the failure shown) when they were not.
bool ExitExtensionEditMode(HWND hwnd, ListerState* state, bool save);
void EnsureExtensionEditControls(HWND hwnd, ListerState* state);
void LoadExtensionEditValues(ListerState* state);
// True only when the theme's settings file now holds the lists.
bool SaveExtensionEditValues(ListerState* state);
// Text typed into the editor and not saved.
bool ExtensionEditsModified(const ListerState* state);
// A new file in the window while the editor is open: its lists, the focus
// on the first field, the page at its top.
void ReloadExtensionEditor(HWND hwnd, ListerState* state);
// The editor's title: it names the theme (and the pair member) it edits.
std::wstring ExtensionEditorTitle(const ListerState& state);
// The status text after the editor's save failed.
extern const wchar_t kExtensionSaveFailedText[];
// The edit controls where the laid-out editor puts them, scrolled.
void PositionExtensionEditControls(ListerState* state);
// The editor's page (its title, hint, labels and fields) for a client
// size at the state's DPI, into state.editor; the tooltips of what it cuts
// (the title as tool 0, label i as tool 1 + i).
void LayOutExtensionEditor(ListerState& state, int clientWidth, int clientHeight);
// Draws the laid-out editor; changes nothing.
void PaintExtensionEditor(HDC dc, const RECT& client, const ListerState& state);
// Sets the edit controls' font for the state's DPI (a new one after a DPI
// change; the old one is deleted).
void UpdateExtensionEditFont(ListerState* state);

// Gives the keyboard focus to edit control `index` (0 to 15).
void FocusExtensionEdit(ListerState* state, int index);

// --- tooltips (lister_tooltips.cpp) -----------------------------------------
// Tool 0 is the title, tool 1 + i card i; the last shows the keyboard
// focus's card.
constexpr UINT kTitleTool = 0;
constexpr UINT kFocusTool = kToolCount;
// Makes the tooltip window when the mouse first comes over a window that has
// something cut, with the laid-out tools.
void EnsureTooltip(HWND hwnd, ListerState* state);
// The laid-out tools to the tooltip window (after a layout or a scroll).
void SendTools(HWND hwnd, const ListerState& state);
// The full text of the card the keyboard is on, under it while the window
// has the focus and the card had something to cut; hidden otherwise (and
// with show false).
void ShowFocusTip(HWND hwnd, ListerState* state, bool show = true);

// --- scrolling (lister_window.cpp) ------------------------------------------
// Scrolls so that the page rectangle `r` is within the window.
void ScrollIntoView(HWND hwnd, ListerState* state, const RECT& r);
// Lays out the page shown now (after a switch of pages, a DPI or a size
// change, or a change of what it shows): the stored layout, the tooltips,
// the scroll range (the position kept within it), the edit controls, the
// window text; and asks for a repaint.
void RelayoutPage(HWND hwnd, ListerState* state);
// A frame in the focus colour around the right-aligned text of a button box.
void DrawButtonFocus(HDC dc, HFONT font, const PageText& button, int dpi);
LRESULT CALLBACK ExtensionEditSubclassProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
