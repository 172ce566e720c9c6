// How readable one colour is on another, as WCAG 2 measures it (relative
// luminance and the contrast ratio), and the repair that makes a file-type
// colour readable on the panel background while changing it least. Pure
// functions on COLORREF.
#pragma once
#include <windows.h>

// Linear value (0..1) of one sRGB channel.
double SrgbChannelToLinear(BYTE channel);
// WCAG relative luminance, 0 (black) .. 1 (white).
double RelativeLuminance(COLORREF color);
// WCAG contrast ratio, 1 .. 21; symmetric in its arguments.
double ContrastRatio(COLORREF a, COLORREF b);

// The least ratio a file-type colour keeps to the panel background unless
// the settings say otherwise: WCAG's least for large text and interface
// parts. 1 turns the repair off; 21 is the most any two colours reach.
constexpr double kDefaultMinimumContrast = 3.0;
constexpr double kLeastContrastSetting = 1.0;
constexpr double kMostContrastSetting = 21.0;

// Oklab (Ottosson) of a colour: L 0..1, a and b around 0. Its distances
// are the "how much did the colour change" of the repair.
struct OklabColor {
    double L = 0;
    double a = 0;
    double b = 0;
};
OklabColor ColorToOklab(COLORREF color);
double OklabDistance(COLORREF x, COLORREF y);

// OkLCh, the polar form of Oklab: lightness, chroma, hue in degrees
// [0, 360) (0 for a grey).
struct OklchColor {
    double L = 0;
    double C = 0;
    double hue = 0;
};
OklchColor ColorToOklch(COLORREF color);
// The 8-bit colour of an OkLCh value, its chroma lowered (hue and lightness
// kept) as far as sRGB needs.
COLORREF OklchToColor(const OklchColor& lch);

// The colour readable on `background` at minRatio that is nearest to
// `color`: the colour itself when it reaches the ratio (or minRatio <= 1);
// else its hue in OkLCh kept, its Oklab lightness moved until the relative
// luminance gives the ratio, its chroma lowered only where the colour would
// leave sRGB, the result reaching the ratio after rounding to 8-bit
// channels. The side of the background the colour is on (lighter or
// darker) comes first; the other only where that side cannot reach the
// ratio. One side always reaches 4.58:1; above that, where neither reaches
// minRatio, the result is white or black, whichever has more contrast.
COLORREF ReadableColor(COLORREF color, COLORREF background, double minRatio);

// The same for two backgrounds at once (a light/dark pair): the nearest
// colour in the direction away from `shown` (then the other way) that
// reaches minRatio on both. False, `out` untouched, when no colour of the
// colour's hue reaches it on both (backgrounds too close to each other).
bool ReadableColorOnBoth(COLORREF color, COLORREF shown, COLORREF other, double minRatio, COLORREF& out);

// The colour a filter colour takes on a light/dark pair: readable at
// minRatio on both backgrounds where a colour of its hue can be
// (ReadableColorOnBoth), else readable on the shown background alone
// (ReadableColor): the host's shown look comes first.
COLORREF ReadableOnBothBackgrounds(COLORREF color, COLORREF shownBackground, COLORREF otherBackground,
                                   double minRatio = kDefaultMinimumContrast);

// The colour a filter colour is written in: readable on `background`, and
// for a light/dark pair (otherBackground not null) on the other member's
// background too where its hue allows (ReadableOnBothBackgrounds). The one
// rule the apply, its preview, the details window and the viewer share.
COLORREF ReadableFilterColor(COLORREF color, COLORREF background, const COLORREF* otherBackground, double minRatio);

// How far (Oklab) the mark colour stays from the panel's text colour: the
// host draws marked names in the mark colour and the others in the text
// colour, so a mark that close to the text is no mark at all.
constexpr double kLeastMarkDistance = 0.08;

// The mark colour the host gets: readable on the panel background at
// minRatio (as ReadableColor: hue kept, least change) and at least
// kLeastMarkDistance from the text colour. A mark that does both already is
// kept exactly; where the nearest readable colour of its hue comes too close
// to the text, the nearest readable colour of that hue that keeps the
// distance (chroma lowered where need be); where no colour of the hue does
// both, readable comes first. minRatio <= 1 keeps the mark as it is.
COLORREF ReadableMarkColor(COLORREF mark, COLORREF background, COLORREF text, double minRatio);
