// Checks of a page laid out for a DPI: every text, measured with its font at
// that DPI, fits its box or is drawn with an ellipsis, and no two texts
// overlap where they are drawn. Shared by the details page and the viewer's
// pages.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "dashboard/draw_kit.h"
#include "testhost.h"

namespace fitcheck {

constexpr int kDpis[] = {96, 120, 144, 192};

// The page's four fonts at a DPI, selected into a memory device context for
// measuring.
class DpiFonts {
public:
    DpiFonts(int titlePointSize, int dpi)
        : dc_(CreateCompatibleDC(nullptr)), fonts_(CreatePageFontsForDpi(titlePointSize, dpi)) {}
    ~DpiFonts() {
        DeletePageFonts(fonts_);
        DeleteDC(dc_);
    }
    DpiFonts(const DpiFonts&) = delete;
    DpiFonts& operator=(const DpiFonts&) = delete;
    HDC dc() const { return dc_; }
    const PageFonts& fonts() const { return fonts_; }
    SIZE Measure(FontRole role, const std::wstring& text) const { return MeasureText(dc_, fonts_.Of(role), text); }

private:
    HDC dc_;
    PageFonts fonts_;
};

inline std::string Describe(const PageText& t) {
    return "\"" + testhost::WideToUtf8(t.text) + "\" in (" + std::to_string(t.box.left) + "," +
           std::to_string(t.box.top) + "," + std::to_string(t.box.right) + "," + std::to_string(t.box.bottom) + ")";
}

// Where the text's letters go in its box, as DrawTextW places one line by the
// format: a text wider than the box takes the box's width (it is cut there).
inline RECT InkRect(const DpiFonts& fonts, const PageText& t) {
    const SIZE size = fonts.Measure(t.role, t.text);
    const int width = std::min<int>(size.cx, t.box.right - t.box.left);
    RECT ink{t.box.left, t.box.top, t.box.left + width, t.box.top + size.cy};
    if (t.format & DT_RIGHT) OffsetRect(&ink, (t.box.right - t.box.left) - width, 0);
    if (t.format & DT_CENTER) OffsetRect(&ink, ((t.box.right - t.box.left) - width) / 2, 0);
    if (t.format & DT_VCENTER) OffsetRect(&ink, 0, ((t.box.bottom - t.box.top) - size.cy) / 2);
    if (t.format & DT_BOTTOM) OffsetRect(&ink, 0, (t.box.bottom - t.box.top) - size.cy);
    return ink;
}

// True when the text is shown whole.
inline bool ExpectFits(const DpiFonts& fonts, const PageText& t, const std::string& where) {
    const SIZE size = fonts.Measure(t.role, t.text);
    EXPECT_LE(size.cy, t.box.bottom - t.box.top) << where << ": the letters are cut at the bottom: " << Describe(t);
    const bool whole = size.cx <= t.box.right - t.box.left;
    if (!whole) {
        EXPECT_TRUE(t.format & DT_END_ELLIPSIS) << where << ": too wide and cut without an ellipsis: " << Describe(t);
    }
    return whole;
}

inline bool Intersect(const RECT& a, const RECT& b) {
    RECT both;
    return IntersectRect(&both, &a, &b) != FALSE;
}

// Every text fits, and the letters of no two texts touch each other.
inline void ExpectPageFits(const DpiFonts& fonts, const std::vector<PageText>& texts, const std::string& where) {
    std::vector<RECT> inks;
    for (const PageText& t : texts) {
        ExpectFits(fonts, t, where);
        inks.push_back(InkRect(fonts, t));
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            EXPECT_FALSE(Intersect(inks[i], inks[j]))
                << where << ": " << Describe(texts[i]) << " runs into " << Describe(texts[j]);
        }
    }
}

// A colour card's own texts: the name (one line, or two split at the last
// blank), the hex code in the swatch, and the text at the right.
inline void ExpectCardFits(const DpiFonts& fonts, const RECT& card, const std::wstring& name,
                           const std::wstring& rightText, bool hasSubtitle, int dpi, const std::string& where,
                           bool roomy) {
    const int nameWidth = MeasureCardName(fonts.dc(), fonts.fonts().regular, name);
    const ColorCardLayout layout = LayoutColorCard(card, hasSubtitle, !hasSubtitle, dpi, nameWidth);
    const std::string at = where + " card \"" + testhost::WideToUtf8(name) + "\"";
    constexpr UINT kName = DT_SINGLELINE | DT_LEFT | DT_END_ELLIPSIS;
    std::vector<PageText> texts;
    const CardLabelLines lines = SplitCardLabel(name);
    if (lines.twoLines) {
        texts.push_back({FontRole::Regular, layout.nameUpperRect, lines.upper, kName | DT_BOTTOM});
        texts.push_back({FontRole::Regular, layout.nameLowerRect, lines.lower, kName | DT_TOP});
    } else {
        texts.push_back({FontRole::Regular, layout.nameRect, lines.upper, kName | DT_VCENTER});
    }
    texts.push_back({FontRole::Small, layout.rightTextRect, rightText,
                     DT_SINGLELINE | DT_RIGHT | DT_VCENTER | DT_END_ELLIPSIS});
    bool nameWhole = true;
    for (const PageText& t : texts) {
        const bool whole = ExpectFits(fonts, t, at);
        if (t.role == FontRole::Regular) nameWhole = nameWhole && whole;
        EXPECT_GE(t.box.left, card.left) << at;
        EXPECT_LE(t.box.right, card.right) << at;
    }
    // On a card of the page's default width nothing needs cutting.
    if (roomy) {
        EXPECT_TRUE(nameWhole) << at << ": the name is cut";
    }
    for (size_t i = 0; i < texts.size(); ++i) {
        for (size_t j = i + 1; j < texts.size(); ++j) {
            EXPECT_FALSE(Intersect(InkRect(fonts, texts[i]), InkRect(fonts, texts[j])))
                << at << ": " << Describe(texts[i]) << " runs into " << Describe(texts[j]);
        }
    }
    // The hex code in its swatch (cut with an ellipsis where the swatch is
    // narrow): its height must fit.
    const PageText hex{FontRole::Small, layout.swatch, L"#CDA8EC", DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_END_ELLIPSIS};
    const bool hexWhole = ExpectFits(fonts, hex, at);
    if (roomy) {
        EXPECT_TRUE(hexWhole) << at << ": the hex code is cut";
    }
}

}  // namespace fitcheck
