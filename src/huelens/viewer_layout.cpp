#include "huelens/viewer_layout.h"

#include <algorithm>

#include "dashboard/palette.h"

namespace {

constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS;
// Between a section title's text and the text button at the right of its rule.
constexpr int kSectionToButton = 10;

// Dashboard (96 DPI pixels).
constexpr int kTitleTop = 12;
constexpr int kStatusTop = 38;
constexpr int kStatusBottom = 58;
constexpr int kSectionTop = 70;
constexpr int kToggleWidth = 220;
constexpr int kMemberLinkWidth = 140;
constexpr int kButtonHeight = 20;
constexpr int kCardsTop = 100;
// The compact header of a low window: the title's line, the status line,
// the cards (or the editor's rows). A first card of a 200 pixel window at
// 200 % shows whole with the margin the keyboard's scrolling keeps below it.
constexpr int kCompactTitleTop = 3;
constexpr int kCompactStatusTop = 24;
constexpr int kCompactStatusBottom = 42;
constexpr int kCompactCardsTop = 44;
// The page's margin at the sides when even one column of cards is narrow.
constexpr int kNarrowMargin = 8;
constexpr int kGridToWarning = 11;
constexpr int kWarningHeight = 24;
// Between the cards and a preview beside them; the preview's column is a
// third of what the margins leave.
constexpr int kCardsToPreview = 20;
constexpr int kGridToPreview = 11;

// Editor (96 DPI pixels).
constexpr int kEditorTitleTop = 13;
constexpr int kEditorTitleBottom = 43;
constexpr int kHintTop = 42;
constexpr int kHintBottom = 65;
constexpr int kEditorSectionTop = 77;
constexpr int kBackWidth = 160;
constexpr int kRowsTop = 107;
constexpr int kRowHeight = 34;
constexpr int kLabelWidth = 180;
constexpr int kLabelToEdit = 10;
constexpr int kEditHeight = 24;
constexpr int kMinEditWidth = 50;
// Narrower than this beside its label, a field goes under it.
constexpr int kMinSideBySideEdit = 160;
// A stacked row: the label, the field under it, a gap to the next label.
constexpr int kStackedLabelHeight = 22;
constexpr int kStackedRowGap = 10;

// Broken pair (96 DPI pixels): the reason in up to five lines.
constexpr int kReasonHeight = 80;

int S(int px96, int dpi) { return ScaleForDpi(px96, dpi); }

// A text button at the right end of a line (a section rule, a compact
// header's line) from `top` to `bottom` (0: a button's height): its own
// width, but never more than half the line, so the text at the left keeps
// room on narrow windows.
RECT ButtonBox(int left, int right, int top, int width96, int dpi, int bottom = 0) {
    const int width = std::min(S(width96, dpi), std::max(0, (right - left) / 2));
    return RECT{right - width, top, right, bottom ? bottom : top + S(kButtonHeight, dpi)};
}
RECT ButtonBox(int clientWidth, int top, int width96, int dpi) {
    const int margin = S(kPageMargin, dpi);
    return ButtonBox(margin, clientWidth - margin, top, width96, dpi);
}

PageText SectionTitle(const std::wstring& text, int top, int textRight, int dpi, int left = 0) {
    return PageText{FontRole::Section, SectionTitleBox(left ? left : S(kPageMargin, dpi), top, textRight, dpi), text,
                    kLine | DT_LEFT, kMutedText};
}

}  // namespace

DashboardLayout LayoutDashboard(int clientWidth, int dpi, const std::wstring& title, const std::wstring& status,
                                COLORREF statusColor, const std::wstring& warning, const std::wstring& memberLink,
                                int previewHeight, int minCardWidth, int clientHeight) {
    DashboardLayout page;
    // A wide window shows the preview beside the cards, so it stays in
    // view while colours are picked; the cards keep the rest.
    page.previewBeside = previewHeight > 0 && clientWidth >= S(kPreviewBesideMinWidth, dpi);
    const int gap = S(kCardGap, dpi);
    int left = S(kPageMargin, dpi);
    int right = clientWidth - left;
    int previewWidth = page.previewBeside ? (right - left - S(kCardsToPreview, dpi)) / 3 : 0;
    int cardsRight = page.previewBeside ? right - previewWidth - S(kCardsToPreview, dpi) : right;
    // Two columns that share the width, or one where two would leave no
    // card its name and hex code; rows keep their height at any width.
    page.columns = (cardsRight - left - gap) / 2 >= minCardWidth ? 2 : 1;
    // Too narrow even for one card of the usual form (a small quick-view
    // panel, a high DPI): the name goes over the swatch, and the margins
    // give the cards what they can.
    page.stackedCards = page.columns == 1 && cardsRight - left < minCardWidth;
    if (page.stackedCards) {
        left = S(kNarrowMargin, dpi);
        right = clientWidth - left;
        previewWidth = page.previewBeside ? (right - left - S(kCardsToPreview, dpi)) / 3 : 0;
        cardsRight = page.previewBeside ? right - previewWidth - S(kCardsToPreview, dpi) : right;
    }
    // A window lower than the whole header and a row of cards would show
    // no card without scrolling: the header gives way to the cards.
    page.compactHeader = clientHeight > 0 && clientHeight < S(kCardsTop + kCardHeight + kPageMargin, dpi);
    int statusTop = S(kStatusTop, dpi);
    int statusBottom = S(kStatusBottom, dpi);
    int cardsTop = S(kCardsTop, dpi);
    const int sectionTop = S(kSectionTop, dpi);
    // A pair's member link sits at the right end of a line (the title's
    // when compact, the status's otherwise); the line's text ends before it.
    auto placeMemberLink = [&](int top, int bottom) {
        if (memberLink.empty()) return right;
        const RECT link = ButtonBox(left, right, top, kMemberLinkWidth, dpi, bottom);
        page.memberLink = {FontRole::Small, link, memberLink, kLine | DT_RIGHT, kMutedText};
        return static_cast<int>(link.left) - S(kSectionToButton, dpi);
    };
    auto placeToggle = [&](int top, int bottom) {
        const RECT toggle = ButtonBox(left, cardsRight, top, kToggleWidth, dpi, bottom);
        page.toggle = {FontRole::Small, toggle, L"Edit file extensions \u00BB", kLine | DT_RIGHT, kMutedText};
        return static_cast<int>(toggle.left) - S(kSectionToButton, dpi);
    };
    if (page.compactHeader) {
        statusTop = S(kCompactStatusTop, dpi);
        statusBottom = S(kCompactStatusBottom, dpi);
        cardsTop = S(kCompactCardsTop, dpi);
        // The theme's name on the first line (a pair's member link at its
        // right), the status with the toggle at its right under it; the
        // status says what a click does, so the section title is left out.
        const int titleTop = S(kCompactTitleTop, dpi);
        const int titleRight = placeMemberLink(titleTop, statusTop);
        page.title = {FontRole::Regular, RECT{left, titleTop, titleRight, statusTop}, title, kLine, kTitleText};
        const int statusRight = placeToggle(statusTop, statusBottom);
        page.status = {FontRole::Small, RECT{left, statusTop, statusRight, statusBottom}, status, kLine, statusColor};
        page.sectionTitle = {FontRole::Section, RECT{left, statusTop, left, statusTop}, std::wstring(), kLine,
                             kMutedText};
        page.sectionRight = left;
    } else {
        page.title = {FontRole::Title, RECT{left, S(kTitleTop, dpi), right, statusTop}, title, kLine, kTitleText};
        // The button at the right end of the cards' rule.
        const int sectionTitleRight = placeToggle(sectionTop, 0);
        page.sectionTitle = SectionTitle(L"COLORS - CLICK TO EDIT", sectionTop, sectionTitleRight, dpi, left);
        page.sectionRight = cardsRight;
        const int statusRight = placeMemberLink(statusTop, statusBottom);
        page.status = {FontRole::Small, RECT{left, statusTop, statusRight, statusBottom}, status, kLine, statusColor};
    }

    const int columns = page.columns;
    const int cardWidth = (cardsRight - left - (columns - 1) * gap) / columns;
    const int pitch = S(kCardHeight, dpi) + gap;
    for (int i = 0; i < kDashboardCards; ++i) {
        const int cardLeft = left + (i % columns) * (cardWidth + gap);
        const int top = cardsTop + (i / columns) * pitch;
        page.cards[static_cast<size_t>(i)] = RECT{cardLeft, top, cardLeft + cardWidth, top + S(kCardHeight, dpi)};
    }
    const int rows = (kDashboardCards + columns - 1) / columns;
    const int warningTop = cardsTop + rows * pitch + S(kGridToWarning, dpi);
    int bottom = page.cards.back().bottom;
    if (!warning.empty()) {
        page.warning = {FontRole::Small, RECT{left, warningTop, cardsRight, warningTop + S(kWarningHeight, dpi)},
                        warning, kLine, kAttentionText};
        bottom = page.warning.box.bottom;
    }
    if (page.previewBeside) {
        // Its title on the level of the cards' title, its panel on the
        // level of the first card row.
        const int previewTop = page.compactHeader ? cardsTop : sectionTop;
        page.preview = RECT{right - previewWidth, previewTop, right, previewTop + previewHeight};
        bottom = std::max(bottom, static_cast<int>(page.preview.bottom));
    } else if (previewHeight > 0) {
        const int top = (warning.empty() ? cardsTop + rows * pitch : bottom) + S(kGridToPreview, dpi);
        page.preview = RECT{left, top, right, top + previewHeight};
        bottom = page.preview.bottom;
    }
    page.pageHeight = bottom + left;
    return page;
}

BrokenPairLayout LayoutBrokenPair(int clientWidth, int dpi, const std::wstring& title, const std::wstring& reason) {
    BrokenPairLayout page;
    const int left = S(kPageMargin, dpi);
    const int right = clientWidth - left;
    page.title = {FontRole::Title, RECT{left, S(kTitleTop, dpi), right, S(kStatusTop, dpi)}, title, kLine, kTitleText};
    page.status = {FontRole::Small, RECT{left, S(kStatusTop, dpi), right, S(kStatusBottom, dpi)},
                   L"This light/dark pair cannot be shown", kLine, kAttentionText};
    page.sectionTitle = SectionTitle(L"PAIR", S(kSectionTop, dpi), right, dpi);
    page.sectionRight = right;
    const int top = S(kCardsTop, dpi);
    page.reason = {FontRole::Regular, RECT{left, top, right, top + S(kReasonHeight, dpi)}, reason,
                   DT_WORDBREAK | DT_END_ELLIPSIS, RGB(0xD3, 0xDE, 0xEF)};
    page.pageHeight = page.reason.box.bottom + S(kPageMargin, dpi);
    return page;
}

EditorLayout LayoutEditor(int clientWidth, int dpi, const std::wstring& title, int clientHeight) {
    EditorLayout page;
    const int left = S(kPageMargin, dpi);
    const int right = clientWidth - left;
    const int labelRight = left + S(kLabelWidth, dpi);
    const int editLeft = labelRight + S(kLabelToEdit, dpi);
    page.stacked = right - editLeft < S(kMinSideBySideEdit, dpi);
    // As on the dashboard: a window too low for the whole header and the
    // first row would show no field without scrolling.
    const int firstRow = page.stacked ? kStackedLabelHeight + kEditHeight : kRowHeight;
    page.compactHeader = clientHeight > 0 && clientHeight < S(kRowsTop + firstRow + kPageMargin, dpi);
    std::wstring titleText = title.empty() ? std::wstring(L"Edit file extensions") : title;
    const std::wstring hint = L"Ctrl+S saves, Esc discards and returns to colors";
    int rowsTop = S(kRowsTop, dpi);
    if (page.compactHeader) {
        // Laid out as the dashboard's: the title alone on its line, the
        // button that goes back where the dashboard's toggle stood.
        const int hintTop = S(kCompactStatusTop, dpi);
        const int hintBottom = S(kCompactStatusBottom, dpi);
        page.title = {FontRole::Regular, RECT{left, S(kCompactTitleTop, dpi), right, hintTop}, std::move(titleText),
                      kLine, kTitleText};
        const RECT back = ButtonBox(left, right, hintTop, kBackWidth, dpi, hintBottom);
        page.back = {FontRole::Small, back, L"\u00AB Back to colors", kLine | DT_RIGHT, kMutedText};
        page.hint = {FontRole::Small, RECT{left, hintTop, back.left - S(kSectionToButton, dpi), hintBottom}, hint,
                     kLine, kMutedText};
        page.sectionTitle = {FontRole::Section, RECT{left, hintTop, left, hintTop}, std::wstring(), kLine, kMutedText};
        page.sectionRight = left;
        rowsTop = S(kCompactCardsTop, dpi);
    } else {
        page.title = {FontRole::Title, RECT{left, S(kEditorTitleTop, dpi), right, S(kEditorTitleBottom, dpi)},
                      std::move(titleText), kLine, kTitleText};
        page.hint = {FontRole::Small, RECT{left, S(kHintTop, dpi), right, S(kHintBottom, dpi)}, hint, kLine, kMutedText};
        const int sectionTop = S(kEditorSectionTop, dpi);
        const RECT back = ButtonBox(clientWidth, sectionTop, kBackWidth, dpi);
        page.back = {FontRole::Small, back, L"\u00AB Back to colors", kLine | DT_RIGHT, kMutedText};
        page.sectionTitle = SectionTitle(L"FILE CATEGORIES", sectionTop, back.left - S(kSectionToButton, dpi), dpi);
        page.sectionRight = right;
    }

    if (page.stacked) {
        const int labelHeight = S(kStackedLabelHeight, dpi);
        const int editHeight = S(kEditHeight, dpi);
        const int fieldRight = std::max(right, left + S(kMinEditWidth, dpi));
        int y = rowsTop;
        for (int i = 0; i < kEditorRows; ++i) {
            page.labels[static_cast<size_t>(i)] = {FontRole::Regular, RECT{left, y, fieldRight, y + labelHeight}, L"",
                                                   kLine, RGB(0xD3, 0xDE, 0xEF)};
            page.edits[static_cast<size_t>(i)] = RECT{left, y + labelHeight, fieldRight, y + labelHeight + editHeight};
            y += labelHeight + editHeight + S(kStackedRowGap, dpi);
        }
        page.pageHeight = y - S(kStackedRowGap, dpi) + S(kPageMargin, dpi);
        return page;
    }
    const int editWidth = std::max(S(kMinEditWidth, dpi), right - editLeft);
    const int rowHeight = S(kRowHeight, dpi);
    const int editHeight = S(kEditHeight, dpi);
    // Centred in the row as at 96 DPI (5 above, 5 below), whatever the
    // rounding of the scaled heights.
    const int editInset = std::max(0, (rowHeight - editHeight) / 2);
    int y = rowsTop;
    for (int i = 0; i < kEditorRows; ++i) {
        page.labels[static_cast<size_t>(i)] = {FontRole::Regular, RECT{left, y, labelRight, y + rowHeight}, L"", kLine,
                                               RGB(0xD3, 0xDE, 0xEF)};
        page.edits[static_cast<size_t>(i)] = RECT{editLeft, y + editInset, editLeft + editWidth, y + editInset + editHeight};
        y += rowHeight;
    }
    page.pageHeight = y + S(kPageMargin, dpi);
    return page;
}
