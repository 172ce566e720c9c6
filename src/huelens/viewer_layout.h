// Where the viewer's two pages put things, as plain numbers: the colour
// dashboard and the extension category editor at a client width and a DPI.
// Coordinates are those of the whole page (the top of the page is 0); the
// window shows a part of it when it is lower than the page and scrolls.
// The measures are pixels of a 96 DPI screen, scaled to the window's DPI.
#pragma once
#include <windows.h>
#include <array>
#include <string>
#include <vector>

#include "dashboard/draw_kit.h"

constexpr int kDashboardCards = 20;
constexpr int kEditorRows = 16;

struct DashboardLayout {
    PageText title;
    PageText status;
    PageText sectionTitle;  // its box ends left of the toggle button
    int sectionRight = 0;   // where the section's rule ends
    PageText toggle;        // "Edit file extensions »"
    PageText memberLink;    // a light/dark pair's "Dark member »" / "« Light member"; else empty
    std::array<RECT, kDashboardCards> cards{};
    // Two, or one where two cards side by side would be narrower than
    // minCardWidth.
    int columns = 2;
    // One column still narrower than minCardWidth: the cards take their
    // narrow form (name over the swatch) and the page a narrower margin.
    bool stackedCards = false;
    // A window too low for the whole header and a row of cards: the title
    // in the regular font on one line (a pair's member link at its right),
    // the status with the toggle at its right under it, no section title
    // (its text empty), the cards right under that.
    bool compactHeader = false;
    PageText warning;       // empty text when there is no warning line
    // The panel preview's section (its title at the top): beside the cards
    // on a window wide enough for both, else below them. Empty without one.
    RECT preview{};
    bool previewBeside = false;
    int pageHeight = 0;     // the bottom of the last thing drawn, plus the margin
};
// previewHeight: the height of the panel preview's section (0: none);
// minCardWidth: the least width of a card that holds a name and a hex code
// (0: two columns at any width); clientHeight: the window's (0: high enough
// for the whole header).
DashboardLayout LayoutDashboard(int clientWidth, int dpi, const std::wstring& title, const std::wstring& status,
                                COLORREF statusColor, const std::wstring& warning,
                                const std::wstring& memberLink = std::wstring(), int previewHeight = 0,
                                int minCardWidth = 0, int clientHeight = 0);
// From this client width on (at 96 DPI; scaled) the preview stands beside
// the cards.
constexpr int kPreviewBesideMinWidth = 1080;

// A light/dark pair whose members cannot be shown: its title, a status line,
// a section title and the reason, in as many lines as the width needs.
struct BrokenPairLayout {
    PageText title;
    PageText status;
    PageText sectionTitle;
    int sectionRight = 0;
    PageText reason;
    int pageHeight = 0;
};
BrokenPairLayout LayoutBrokenPair(int clientWidth, int dpi, const std::wstring& title, const std::wstring& reason);

struct EditorLayout {
    PageText title;
    PageText hint;
    PageText sectionTitle;
    int sectionRight = 0;
    PageText back;  // "« Back to colors"
    std::array<PageText, kEditorRows> labels;  // texts filled in by the caller
    std::array<RECT, kEditorRows> edits{};
    // On a window too narrow for label and field side by side each field
    // stands under its label, as wide as the page.
    bool stacked = false;
    // A window too low for the whole header and a row: the title in the
    // regular font on one line, the hint with the back button at its right
    // under it, no section title (its text empty), the rows right under that.
    bool compactHeader = false;
    int pageHeight = 0;
};
// `title` names what is edited; empty gives "Edit file extensions".
// clientHeight: the window's (0: high enough for the whole header).
EditorLayout LayoutEditor(int clientWidth, int dpi, const std::wstring& title = std::wstring(), int clientHeight = 0);
