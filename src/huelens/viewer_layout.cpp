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

// A text button at the right end of a section rule: its own width, but never
// more than half the line, so the section title keeps room on narrow windows.
RECT ButtonBox(int clientWidth, int top, int width96, int dpi) {
    const int right = clientWidth - S(kPageMargin, dpi);
    const int width = std::min(S(width96, dpi), std::max(0, (clientWidth - 2 * S(kPageMargin, dpi)) / 2));
    return RECT{right - width, top, right, top + S(kButtonHeight, dpi)};
}

PageText SectionTitle(const std::wstring& text, int top, int textRight, int dpi) {
    return PageText{FontRole::Section, SectionTitleBox(S(kPageMargin, dpi), top, textRight, dpi), text, kLine | DT_LEFT,
                    kMutedText};
}

}  // namespace

DashboardLayout LayoutDashboard(int clientWidth, int dpi, const std::wstring& title, const std::wstring& status,
                                COLORREF statusColor, const std::wstring& warning, const std::wstring& memberLink,
                                int previewHeight, int minCardWidth) {
    DashboardLayout page;
    const int left = S(kPageMargin, dpi);
    const int right = clientWidth - left;
    // A wide window shows the preview beside the cards, so it stays in
    // view while colours are picked; the cards keep the rest.
    page.previewBeside = previewHeight > 0 && clientWidth >= S(kPreviewBesideMinWidth, dpi);
    const int previewWidth = page.previewBeside ? (right - left - S(kCardsToPreview, dpi)) / 3 : 0;
    const int cardsRight = page.previewBeside ? right - previewWidth - S(kCardsToPreview, dpi) : right;
    page.title = {FontRole::Title, RECT{left, S(kTitleTop, dpi), right, S(kStatusTop, dpi)}, title, kLine, kTitleText};
    int statusRight = right;
    if (!memberLink.empty()) {
        // At the right of the status line, which ends before it.
        const RECT link = ButtonBox(clientWidth, S(kStatusTop, dpi), kMemberLinkWidth, dpi);
        page.memberLink = {FontRole::Small, link, memberLink, kLine | DT_RIGHT, kMutedText};
        statusRight = link.left - S(kSectionToButton, dpi);
    }
    page.status = {FontRole::Small, RECT{left, S(kStatusTop, dpi), statusRight, S(kStatusBottom, dpi)}, status, kLine,
                   statusColor};
    const int sectionTop = S(kSectionTop, dpi);
    // The button at the right end of the cards' rule.
    const RECT toggle = ButtonBox(cardsRight + left, sectionTop, kToggleWidth, dpi);
    page.toggle = {FontRole::Small, toggle, L"Edit file extensions \u00BB", kLine | DT_RIGHT, kMutedText};
    page.sectionTitle = SectionTitle(L"COLORS - CLICK TO EDIT", sectionTop, toggle.left - S(kSectionToButton, dpi), dpi);
    page.sectionRight = cardsRight;

    // Two columns that share the width, or one where two would leave no
    // card its name and hex code; rows keep their height at any width.
    const int gap = S(kCardGap, dpi);
    page.columns = (cardsRight - left - gap) / 2 >= minCardWidth ? 2 : 1;
    const int columns = page.columns;
    const int cardWidth = (cardsRight - left - (columns - 1) * gap) / columns;
    const int pitch = S(kCardHeight, dpi) + gap;
    const int cardsTop = S(kCardsTop, dpi);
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
        page.preview = RECT{right - previewWidth, sectionTop, right, sectionTop + previewHeight};
        bottom = std::max(bottom, static_cast<int>(page.preview.bottom));
    } else if (previewHeight > 0) {
        const int top = (warning.empty() ? cardsTop + rows * pitch : bottom) + S(kGridToPreview, dpi);
        page.preview = RECT{left, top, right, top + previewHeight};
        bottom = page.preview.bottom;
    }
    page.pageHeight = bottom + S(kPageMargin, dpi);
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

EditorLayout LayoutEditor(int clientWidth, int dpi, const std::wstring& title) {
    EditorLayout page;
    const int left = S(kPageMargin, dpi);
    const int right = clientWidth - left;
    page.title = {FontRole::Title, RECT{left, S(kEditorTitleTop, dpi), right, S(kEditorTitleBottom, dpi)},
                  title.empty() ? std::wstring(L"Edit file extensions") : title, kLine, kTitleText};
    page.hint = {FontRole::Small, RECT{left, S(kHintTop, dpi), right, S(kHintBottom, dpi)},
                 L"Ctrl+S saves, Esc discards and returns to colors", kLine, kMutedText};
    const int sectionTop = S(kEditorSectionTop, dpi);
    const RECT back = ButtonBox(clientWidth, sectionTop, kBackWidth, dpi);
    page.back = {FontRole::Small, back, L"\u00AB Back to colors", kLine | DT_RIGHT, kMutedText};
    page.sectionTitle = SectionTitle(L"FILE CATEGORIES", sectionTop, back.left - S(kSectionToButton, dpi), dpi);
    page.sectionRight = right;

    const int labelRight = left + S(kLabelWidth, dpi);
    const int editLeft = labelRight + S(kLabelToEdit, dpi);
    if (right - editLeft < S(kMinSideBySideEdit, dpi)) {
        page.stacked = true;
        const int labelHeight = S(kStackedLabelHeight, dpi);
        const int editHeight = S(kEditHeight, dpi);
        const int fieldRight = std::max(right, left + S(kMinEditWidth, dpi));
        int y = S(kRowsTop, dpi);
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
    int y = S(kRowsTop, dpi);
    for (int i = 0; i < kEditorRows; ++i) {
        page.labels[static_cast<size_t>(i)] = {FontRole::Regular, RECT{left, y, labelRight, y + rowHeight}, L"", kLine,
                                               RGB(0xD3, 0xDE, 0xEF)};
        page.edits[static_cast<size_t>(i)] = RECT{editLeft, y + editInset, editLeft + editWidth, y + editInset + editHeight};
        y += rowHeight;
    }
    page.pageHeight = y + S(kPageMargin, dpi);
    return page;
}
