// File-type colours a red-green colour-blind eye can tell apart. The
// generated filters tell the file types apart by six chromatic colours of
// the theme; under deuteranopia or protanopia most schemes hold two of them
// that look alike. The step here moves those colours a little in lightness
// and hue (OkLCh) until each pair is as far apart as its target, keeping
// each colour near its own value and readable on the background. Pure
// functions on COLORREF.
#pragma once
#include <windows.h>

#include <array>
#include <vector>

enum class ColorVision { Normal, Deuteranopia, Protanopia };

// CIELAB (D65) of a colour as an eye of the given vision sees it: the
// dichromat simulation of Machado, Oliveira & Fernandes (2009) at
// severity 1, on linear sRGB.
struct CielabColor {
    double L = 0;
    double a = 0;
    double b = 0;
};
CielabColor SeenAsCielab(COLORREF color, ColorVision vision);
// CIEDE2000 colour difference (kL = kC = kH = 1).
double Ciede2000(const CielabColor& x, const CielabColor& y);
// How far apart two colours look to a red-green colour-blind eye: the
// smaller CIEDE2000 difference under deuteranopia and under protanopia.
double RedGreenBlindDifference(COLORREF x, COLORREF y);

// The most each pair of category colours is asked to be apart (CIEDE2000),
// and how far each colour may go for it.
constexpr double kColorBlindTarget = 10.0;
constexpr double kColorBlindMostHueShift = 20.0;  // degrees of OkLCh hue
constexpr double kColorBlindMostMove = 0.10;      // Oklab distance

// What the step is given: the six category colours as the contrast repair
// left them, and what each must stay readable on.
struct ColorBlindInput {
    std::array<COLORREF, 6> colors{};
    // The panel background(s): one for a theme, two for a light/dark pair
    // (each colour keeps the ratio it has on each).
    std::vector<COLORREF> backgrounds;
    double minRatio = 3.0;
};

struct ColorBlindPair {
    int first = 0;
    int second = 0;
    double difference = 0;  // red-green blind CIEDE2000, after the moves
    double target = 0;
};

struct ColorBlindResult {
    std::array<COLORREF, 6> colors{};
    std::vector<ColorBlindPair> shortPairs;  // pairs still below their target
    int moves = 0;                       // steps taken
};

// Each pair of the six must reach min(kColorBlindTarget, its normal-vision
// CIEDE2000 difference - 1) under red-green blindness: deliberate
// near-twins and monochrome schemes are left as they are. Colours move by
// small steps of OkLCh lightness and hue, each step the one that removes the
// most shortfall per change, under these rules: a colour stays within
// kColorBlindMostHueShift of its hue and kColorBlindMostMove of its given
// value, the hues keep their order around the circle, each colour keeps its
// contrast on each background (minRatio, or what it had where it had
// less), and no pair is left further below its target than it was. Stops at
// the targets or when no step helps. Deterministic: the same input gives
// the same colours.
ColorBlindResult ColorBlindSafeColors(const ColorBlindInput& input);

// A colour that goes with one of the six (a category's backup-marked
// copy in the bright variant of its colour): moved by the same lightness and
// hue as its base colour `from` -> `to`, then kept readable on the
// backgrounds as the contrast repair does; its own value where it cannot be.
COLORREF FollowColorBlindMove(COLORREF follower, COLORREF from, COLORREF to, const std::vector<COLORREF>& backgrounds,
                              double minRatio);
