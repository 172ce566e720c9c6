#include "dashboard/draw_kit.h"

#include <algorithm>

HFONT CreateUiFontForDpi(int pointSize, int weight, int dpi) {
    // A negative height asks for the character height, so pointSize means what
    // it means in any other program.
    const int height = -MulDiv(pointSize, dpi, 72);
    return CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Cascadia Code");
}

HFONT PageFonts::Of(FontRole role) const {
    switch (role) {
    case FontRole::Title: return title;
    case FontRole::Section: return section;
    case FontRole::Small: return small;
    case FontRole::Regular: break;
    }
    return regular;
}

PageFonts CreatePageFontsForDpi(int titlePointSize, int dpi) {
    return PageFonts{CreateUiFontForDpi(titlePointSize, FW_SEMIBOLD, dpi), CreateUiFontForDpi(9, FW_SEMIBOLD, dpi),
                     CreateUiFontForDpi(10, FW_SEMIBOLD, dpi), CreateUiFontForDpi(9, FW_NORMAL, dpi)};
}

void DrawPageText(HDC dc, const PageFonts& fonts, const PageText& text) {
    DrawLabel(dc, fonts.Of(text.role), text.color, text.text, text.box, text.format);
}

namespace {

// Glyphs of a face standing in for the chosen one (any machine without it)
// are drawn a pixel or two past the width the font reports, more at larger
// sizes: that room is kept at the end of every text, so a text ends whole or
// in an ellipsis, never in a clipped letter.
int TextSlackOfSelectedFont(HDC dc) {
    TEXTMETRICW metrics{};
    if (!GetTextMetricsW(dc, &metrics)) return 2;
    return 1 + metrics.tmHeight / 10 + std::max<LONG>(0, metrics.tmOverhang);
}

}  // namespace

int TextSlack(HDC dc, HFONT font) {
    HGDIOBJ oldFont = SelectObject(dc, font);
    const int slack = TextSlackOfSelectedFont(dc);
    SelectObject(dc, oldFont);
    return slack;
}

SIZE MeasureText(HDC dc, HFONT font, const std::wstring& text) {
    HGDIOBJ oldFont = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    const int slack = text.empty() ? 0 : TextSlackOfSelectedFont(dc);
    SelectObject(dc, oldFont);
    return SIZE{r.right - r.left + slack, r.bottom - r.top};
}

int MeasureCardName(HDC dc, HFONT font, const std::wstring& label) {
    const CardLabelLines lines = SplitCardLabel(label);
    const int upper = MeasureText(dc, font, lines.upper).cx;
    return lines.twoLines ? std::max(upper, static_cast<int>(MeasureText(dc, font, lines.lower).cx)) : upper;
}

void DeletePageFonts(const PageFonts& fonts) {
    DeleteObject(fonts.small);
    DeleteObject(fonts.regular);
    DeleteObject(fonts.section);
    DeleteObject(fonts.title);
}

void FillPage(HDC dc, const RECT& client) {
    HBRUSH background = CreateSolidBrush(kPageBackground);
    FillRect(dc, &client, background);
    DeleteObject(background);
}

void FillRoundedRect(HDC dc, const RECT& rect, COLORREF fill, COLORREF border, int radius, int penWidth) {
    HBRUSH brush = CreateSolidBrush(fill);
    // An inside frame keeps a wide outline within the rectangle.
    HPEN pen = CreatePen(penWidth > 1 ? PS_INSIDEFRAME : PS_SOLID, penWidth, border);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, radius, radius);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void DrawLabel(HDC dc, HFONT font, COLORREF color, const std::wstring& text, RECT rect, UINT format) {
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetTextColor(dc, color);
    SetBkMode(dc, TRANSPARENT);
    if ((format & DT_SINGLELINE) && !(format & DT_CALCRECT)) {
        // The text is laid out in the box less the slack at its end (the
        // ellipsis comes where the slack begins), and drawn clipped to the
        // whole box, so the letters may use the slack.
        RECT inner = rect;
        inner.right = std::max(inner.left, inner.right - TextSlackOfSelectedFont(dc));
        const int saved = SaveDC(dc);
        IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &inner, format | DT_NOPREFIX | DT_NOCLIP);
        RestoreDC(dc, saved);
    } else {
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_NOPREFIX);
    }
    SelectObject(dc, oldFont);
}

RECT SectionTitleBox(int left, int top, int right, int dpi) {
    return RECT{left, top, right, top + ScaleForDpi(22, dpi)};
}

int SectionRuleOffset(int dpi) { return ScaleForDpi(21, dpi); }

void DrawSectionTitle(HDC dc, HFONT font, const std::wstring& title, int left, int top, int right, int textRight,
                      int dpi) {
    DrawLabel(dc, font, kMutedText, title, SectionTitleBox(left, top, textRight, dpi),
              DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_END_ELLIPSIS);
    const int width = ScaleForDpi(1, dpi);
    HPEN pen = CreatePen(PS_SOLID, 1, kCardBorder);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // A rule of `width` lines, growing downwards from where it is at 96 DPI.
    for (int i = 0; i < width; ++i) {
        MoveToEx(dc, left, top + SectionRuleOffset(dpi) + i, nullptr);
        LineTo(dc, right, top + SectionRuleOffset(dpi) + i);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void DrawColorCard(HDC dc, HFONT regularFont, HFONT smallFont, const RECT& rect, const std::wstring& label,
                   COLORREF color, COLORREF background, bool showContrast, bool isSelected,
                   const std::wstring* subtitleOverride, int dpi, bool stacked) {
    const int line = ScaleForDpi(1, dpi);
    // The selected (keyboard focus) outline is twice as wide: a colour
    // change alone of a one-pixel line is easy to miss.
    FillRoundedRect(dc, rect, kCardFill, isSelected ? kCardBorderSelected : kCardBorder, CardCornerRadius(dpi),
                    isSelected ? 2 * line : line);

    const ColorCardLayout layout = LayoutColorCard(rect, subtitleOverride != nullptr, showContrast, dpi,
                                                   MeasureCardName(dc, regularFont, label), stacked);
    FillRoundedRect(dc, layout.swatch, color, kSwatchOutline, SwatchCornerRadius(dpi), line);
    DrawLabel(dc, smallFont, HexTextColorFor(color), ColorToHex(color), layout.swatch,
              DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS);

    const UINT nameFormat = DT_SINGLELINE | DT_LEFT | DT_END_ELLIPSIS;
    if (layout.stacked) {
        // One line across the card; what it leaves out is the tooltip's.
        DrawLabel(dc, regularFont, kCardText, label, layout.nameRect, nameFormat | DT_VCENTER);
        return;
    }
    const CardLabelLines lines = SplitCardLabel(label);
    if (lines.twoLines) {
        DrawLabel(dc, regularFont, kCardText, lines.upper, layout.nameUpperRect, nameFormat | DT_BOTTOM);
        DrawLabel(dc, regularFont, kCardText, lines.lower, layout.nameLowerRect, nameFormat | DT_TOP);
    } else {
        DrawLabel(dc, regularFont, kCardText, lines.upper, layout.nameRect, nameFormat | DT_VCENTER);
    }

    const UINT rightFormat = DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_END_ELLIPSIS;
    if (subtitleOverride) {
        DrawLabel(dc, smallFont, kMutedText, *subtitleOverride, layout.rightTextRect, rightFormat);
    } else if (showContrast) {
        const double ratio = ContrastRatio(color, background);
        DrawLabel(dc, smallFont, ContrastBadgeColor(RateContrast(ratio)), FormatContrastText(ratio),
                  layout.rightTextRect, rightFormat);
    }
}
