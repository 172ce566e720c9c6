#include "core/color/readable_colors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace {

// The 256 channel values linearised once: the repair measures every colour
// of a section, most of which need nothing.
const std::array<double, 256>& LinearChannels() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double x = i / 255.0;
            t[static_cast<size_t>(i)] = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

struct LinearRgb {
    double r = 0;
    double g = 0;
    double b = 0;
};

LinearRgb ToLinear(COLORREF c) {
    const auto& t = LinearChannels();
    return {t[GetRValue(c)], t[GetGValue(c)], t[GetBValue(c)]};
}

// WCAG 2 weights (Rec. 709 primaries).
double LuminanceOf(const LinearRgb& c) { return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b; }

OklabColor LinearToOklab(const LinearRgb& c) {
    const double l = std::cbrt(0.4122214708 * c.r + 0.5363325363 * c.g + 0.0514459929 * c.b);
    const double m = std::cbrt(0.2119034982 * c.r + 0.6806995451 * c.g + 0.1073969566 * c.b);
    const double s = std::cbrt(0.0883024619 * c.r + 0.2817188376 * c.g + 0.6299787005 * c.b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

LinearRgb OklabToLinear(double L, double a, double b) {
    const double l = L + 0.3963377774 * a + 0.2158037573 * b;
    const double m = L - 0.1055613458 * a - 0.0638541728 * b;
    const double s = L - 0.0894841775 * a - 1.2914855480 * b;
    const double l3 = l * l * l;
    const double m3 = m * m * m;
    const double s3 = s * s * s;
    return {4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3,
            -1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3,
            -0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3};
}

bool InGamut(const LinearRgb& c) {
    constexpr double kSlack = 1e-9;
    return c.r >= -kSlack && c.r <= 1 + kSlack && c.g >= -kSlack && c.g <= 1 + kSlack && c.b >= -kSlack &&
           c.b <= 1 + kSlack;
}

BYTE EncodeChannel(double linear) {
    if (linear <= 0) return 0;
    if (linear >= 1) return 255;
    const double x = linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
    return static_cast<BYTE>(std::lround(x * 255.0));
}

COLORREF ToColor(const LinearRgb& c) { return RGB(EncodeChannel(c.r), EncodeChannel(c.g), EncodeChannel(c.b)); }

// One hue of OkLCh with the colour's chroma: a lightness gives the colour
// of that hue, its chroma lowered (never raised) as far as sRGB needs.
struct HueLine {
    double chroma = 0;
    double cosHue = 1;
    double sinHue = 0;
};

LinearRgb AtLightness(const HueLine& hue, double L) {
    LinearRgb c = OklabToLinear(L, hue.chroma * hue.cosHue, hue.chroma * hue.sinHue);
    if (InGamut(c)) return c;
    double lo = 0;  // grey of that lightness is in sRGB for every L in [0, 1]
    double hi = hue.chroma;
    for (int i = 0; i < 24; ++i) {
        const double mid = 0.5 * (lo + hi);
        const LinearRgb probe = OklabToLinear(L, mid * hue.cosHue, mid * hue.sinHue);
        if (InGamut(probe)) lo = mid;
        else hi = mid;
    }
    return OklabToLinear(L, lo * hue.cosHue, lo * hue.sinHue);
}

// The backgrounds a colour must be readable on, and the ratio.
struct Surroundings {
    COLORREF backgrounds[2] = {0, 0};
    double luminances[2] = {0, 0};
    int count = 0;
    double minRatio = 1;

    bool Reads(COLORREF c) const {
        for (int i = 0; i < count; ++i) {
            if (ContrastRatio(c, backgrounds[i]) < minRatio) return false;
        }
        return true;
    }
    // The luminance at and above which a colour reaches the ratio on
    // background i (above 1: nothing lighter reaches it), and at and below
    // which (below 0: nothing darker does).
    double LighterFrom(int i) const { return (luminances[i] + 0.05) * minRatio - 0.05; }
    double DarkerTo(int i) const { return (luminances[i] + 0.05) / minRatio - 0.05; }
    bool Allows(double y) const {
        constexpr double kEdge = 1e-12;
        for (int i = 0; i < count; ++i) {
            if (y > DarkerTo(i) + kEdge && y < LighterFrom(i) - kEdge) return false;
        }
        return true;
    }
};

// The colour of the hue line moved from `start` towards lighter (or darker)
// colours until its luminance reaches targetY, then on in the same
// direction until the 8-bit colour reads on every background.
bool MoveToLuminance(const OklabColor& start, const HueLine& hue, bool lighter, double targetY,
                     const Surroundings& where, COLORREF& out) {
    double lo = lighter ? start.L : 0.0;
    double hi = lighter ? 1.0 : start.L;
    for (int i = 0; i < 30; ++i) {
        const double mid = 0.5 * (lo + hi);
        const double y = LuminanceOf(AtLightness(hue, mid));
        if (lighter ? y < targetY : y <= targetY) lo = mid;
        else hi = mid;
    }
    double L = lighter ? hi : lo;
    // Rounding to whole channel values can land just short of the ratio.
    constexpr double kStep = 0.002;
    for (int step = 0; step < 40; ++step) {
        const COLORREF candidate = ToColor(AtLightness(hue, L));
        if (where.Reads(candidate)) {
            out = candidate;
            return true;
        }
        L += lighter ? kStep : -kStep;
        if (L <= 0.0 || L >= 1.0) break;
    }
    const COLORREF end = lighter ? RGB(255, 255, 255) : RGB(0, 0, 0);
    if (!where.Reads(end)) return false;
    out = end;
    return true;
}

HueLine HueOf(const OklabColor& lab);

bool Repair(COLORREF color, const Surroundings& where, COLORREF& out) {
    const LinearRgb linear = ToLinear(color);
    const double y = LuminanceOf(linear);
    // The nearest luminance above and below the colour's own at which it
    // reads on every background: the lower end of a readable range above,
    // the upper end of one below.
    double up = 2;
    double down = -1;
    for (int i = 0; i < where.count; ++i) {
        const double lighter = where.LighterFrom(i);
        if (lighter >= y && lighter <= 1 && lighter < up && where.Allows(lighter)) up = lighter;
        const double darker = where.DarkerTo(i);
        if (darker <= y && darker >= 0 && darker > down && where.Allows(darker)) down = darker;
    }
    const bool canLighten = up <= 1;
    const bool canDarken = down >= 0;
    // The side of the (shown) background the colour is on first; a colour
    // as light as the background takes the side it needs to move less to,
    // in a lightness the eye judges (the cube root of luminance).
    const double shownY = where.luminances[0];
    bool lighterFirst = y > shownY;
    if (y == shownY && canLighten && canDarken)
        lighterFirst = std::cbrt(up) - std::cbrt(y) <= std::cbrt(y) - std::cbrt(down);

    const OklabColor lab = LinearToOklab(linear);
    const HueLine hue = HueOf(lab);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool lighter = attempt == 0 ? lighterFirst : !lighterFirst;
        if (lighter ? !canLighten : !canDarken) continue;
        if (MoveToLuminance(lab, hue, lighter, lighter ? up : down, where, out)) return true;
    }
    return false;
}

// The unit hue of an Oklab colour (grey: any).
HueLine HueOf(const OklabColor& lab) {
    HueLine hue;
    hue.chroma = std::hypot(lab.a, lab.b);
    if (hue.chroma > 0) {
        hue.cosHue = lab.a / hue.chroma;
        hue.sinHue = lab.b / hue.chroma;
    }
    return hue;
}

}  // namespace

double SrgbChannelToLinear(BYTE channel) { return LinearChannels()[channel]; }

double RelativeLuminance(COLORREF color) { return LuminanceOf(ToLinear(color)); }

namespace {
// WCAG 2 contrast ratio (L1 + 0.05) / (L2 + 0.05), L1 the lighter
// luminance. The searches below keep the background's luminance at hand.
double LuminanceRatio(double la, double lb) {
    if (la < lb) std::swap(la, lb);
    return (la + 0.05) / (lb + 0.05);
}
}  // namespace

double ContrastRatio(COLORREF a, COLORREF b) { return LuminanceRatio(RelativeLuminance(a), RelativeLuminance(b)); }

OklabColor ColorToOklab(COLORREF color) { return LinearToOklab(ToLinear(color)); }

double OklabDistance(COLORREF x, COLORREF y) {
    const OklabColor a = ColorToOklab(x);
    const OklabColor b = ColorToOklab(y);
    return std::sqrt((a.L - b.L) * (a.L - b.L) + (a.a - b.a) * (a.a - b.a) + (a.b - b.b) * (a.b - b.b));
}

COLORREF ReadableColor(COLORREF color, COLORREF background, double minRatio) {
    // "Not more than 1" also catches a ratio that is not a number.
    if (!(minRatio > 1.0) || ContrastRatio(color, background) >= minRatio) return color;
    Surroundings where;
    where.backgrounds[0] = background;
    where.luminances[0] = RelativeLuminance(background);
    where.count = 1;
    where.minRatio = minRatio;
    COLORREF out = color;
    if (Repair(color, where, out)) return out;
    const COLORREF white = RGB(255, 255, 255);
    const COLORREF black = RGB(0, 0, 0);
    return ContrastRatio(white, background) >= ContrastRatio(black, background) ? white : black;
}

bool ReadableColorOnBoth(COLORREF color, COLORREF shown, COLORREF other, double minRatio, COLORREF& out) {
    Surroundings where;
    where.backgrounds[0] = shown;
    where.backgrounds[1] = other;
    where.luminances[0] = RelativeLuminance(shown);
    where.luminances[1] = RelativeLuminance(other);
    where.count = 2;
    where.minRatio = minRatio;
    if (!(minRatio > 1.0) || where.Reads(color)) {
        out = color;
        return true;
    }
    return Repair(color, where, out);
}

COLORREF ReadableOnBothBackgrounds(COLORREF color, COLORREF shownBackground, COLORREF otherBackground,
                                   double minRatio) {
    COLORREF onBoth = color;
    if (ReadableColorOnBoth(color, shownBackground, otherBackground, minRatio, onBoth)) return onBoth;
    return ReadableColor(color, shownBackground, minRatio);
}

COLORREF ReadableFilterColor(COLORREF color, COLORREF background, const COLORREF* otherBackground, double minRatio) {
    return otherBackground ? ReadableOnBothBackgrounds(color, background, *otherBackground, minRatio)
                           : ReadableColor(color, background, minRatio);
}

COLORREF ReadableMarkColor(COLORREF mark, COLORREF background, COLORREF text, double minRatio) {
    if (!(minRatio > 1.0)) return mark;
    const COLORREF readable = ReadableColor(mark, background, minRatio);
    if (OklabDistance(readable, text) >= kLeastMarkDistance) return readable;
    // The readable colour nearest to the mark lies too close to the text:
    // walk the mark's hue over lightness and (lowered) chroma for the
    // nearest colour that reads and keeps the distance. A grid of 400
    // lightness steps by 8 chroma steps is finer than 8-bit channels
    // resolve for the distances that matter here.
    const OklabColor lab = ColorToOklab(mark);
    const HueLine full = HueOf(lab);
    const double backgroundY = RelativeLuminance(background);
    bool found = false;
    COLORREF best = readable;
    double bestDistance = 0;
    constexpr int kLightnessSteps = 400;
    constexpr int kChromaSteps = 8;
    for (int c = kChromaSteps; c >= 0; --c) {
        HueLine hue = full;
        hue.chroma = full.chroma * c / kChromaSteps;
        for (int i = 0; i <= kLightnessSteps; ++i) {
            const double L = static_cast<double>(i) / kLightnessSteps;
            const COLORREF candidate = ToColor(AtLightness(hue, L));
            if (LuminanceRatio(RelativeLuminance(candidate), backgroundY) < minRatio || OklabDistance(candidate, text) < kLeastMarkDistance) continue;
            const double distance = OklabDistance(candidate, mark);
            if (!found || distance < bestDistance) {
                found = true;
                best = candidate;
                bestDistance = distance;
            }
        }
    }
    return best;
}

OklchColor ColorToOklch(COLORREF color) {
    const OklabColor lab = ColorToOklab(color);
    OklchColor lch;
    lch.L = lab.L;
    lch.C = std::hypot(lab.a, lab.b);
    if (lch.C > 0) {
        lch.hue = std::atan2(lab.b, lab.a) * 180.0 / 3.14159265358979323846;
        if (lch.hue < 0) lch.hue += 360.0;
    }
    return lch;
}

COLORREF OklchToColor(const OklchColor& lch) {
    const double radians = lch.hue * 3.14159265358979323846 / 180.0;
    HueLine hue;
    hue.chroma = std::max(0.0, lch.C);
    hue.cosHue = std::cos(radians);
    hue.sinHue = std::sin(radians);
    return ToColor(AtLightness(hue, std::clamp(lch.L, 0.0, 1.0)));
}

