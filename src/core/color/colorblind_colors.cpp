/*
 * Moves six colours in lightness and hue until their pairs can be told apart under simulated
 * red-green blindness, and lets a related colour follow such a move. The fixed terms of the search
 * (contrast floors, pair targets, hue order) are worked out once from the input; the search then
 * changes one colour at a time, taking the step that gains most for the distance moved. Colours
 * are judged as they come out in 8 bits: seen through both deficiency matrices, turned into CIELAB
 * and compared by CIEDE2000. Pairs still short of their target when no step helps are reported
 * with the result.
 */
#include "core/color/colorblind_colors.h"

#include <algorithm>
#include <cmath>

#include "core/color/readable_colors.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
double Radians(double degrees) { return degrees * kPi / 180.0; }
double Degrees(double radians) { return radians * 180.0 / kPi; }

// Machado, Oliveira & Fernandes (2009), severity 1, rows acting on linear
// sRGB.
const double kDeuteranopia[3][3] = {{0.367322, 0.860646, -0.227968},
                                    {0.280085, 0.672501, 0.047413},
                                    {-0.011820, 0.042940, 0.968881}};
const double kProtanopia[3][3] = {{0.152286, 1.052583, -0.204868},
                                  {0.114503, 0.786281, 0.099216},
                                  {-0.003882, -0.048116, 1.051998}};

double Pow7(double x) {
    const double x2 = x * x;
    return x2 * x2 * x2 * x;
}
constexpr double kPow25To7 = 6103515625.0;  // 25^7

// The cube root has an endless slope at zero, so dark values take a straight line instead. The two
// meet at t = (6/29)^3, about 0.0089, where both give 6/29.
double LabF(double t) {
    constexpr double kDelta = 6.0 / 29.0;
    return t > kDelta * kDelta * kDelta ? std::cbrt(t) : t / (3 * kDelta * kDelta) + 4.0 / 29.0;
}

// The six colours' places and their pairs, in a fixed order.
constexpr int kColors = 6;
// Unordered pairs of different colours: 6 * 5 / 2 = 15.
constexpr int kPairs = kColors * (kColors - 1) / 2;

// One colour under both deficiencies. Kept with the arrangement, so a trial step converts only the
// colour it moves.
struct Seen {
    CielabColor deuteranopia;
    CielabColor protanopia;
};

Seen SeenBoth(COLORREF c) { return {SeenAsCielab(c, ColorVision::Deuteranopia), SeenAsCielab(c, ColorVision::Protanopia)}; }

// The smaller of the two differences counts: a pair is told apart only as well as the worse-off of
// the two kinds of vision can manage.
double Difference(const Seen& x, const Seen& y) {
    return std::min(Ciede2000(x.deuteranopia, y.deuteranopia), Ciede2000(x.protanopia, y.protanopia));
}

// Brings an angle into (-180, 180], so that a hue difference across the 0/360 seam comes out
// small: 10 - 350 = -340 becomes 20.
double Wrap180(double degrees) {
    double d = std::fmod(degrees, 360.0);
    if (d > 180.0) d -= 360.0;
    if (d <= -180.0) d += 360.0;
    return d;
}

// Colours of less chroma than this have no hue worth keeping in order or
// moving along: only their lightness moves.
constexpr double kLeastChroma = 0.02;

// One candidate arrangement of the six and what it costs.
struct Arrangement {
    // Offsets from the starting colour, not from the last step, so 8-bit rounding does not add up
    // over many moves.
    std::array<double, kColors> dL{};
    std::array<double, kColors> dHue{};
    std::array<COLORREF, kColors> colors{};
    std::array<double, kColors> hues{};  // of the 8-bit colours
    std::array<Seen, kColors> seen{};
};

// What stays fixed during the search. The starting colours meet its floors and hue limits by
// construction, so the search begins from an allowed place and checks only the colour being moved.
struct Problem {
    ColorBlindInput input;
    std::array<OklchColor, kColors> start{};
    std::array<bool, kColors> chromatic{};
    // Per colour and background: the least ratio it keeps.
    std::vector<std::array<double, kColors>> floors;
    std::array<double, kPairs> targets{};
    std::array<std::pair<int, int>, kPairs> pairs{};
    std::vector<int> hueOrder;  // chromatic colours by their starting hue

    // Zero once the target is met, however far it is passed, so a surplus in one pair cannot hide
    // a lack in another when the shortfalls are summed.
    double Shortfall(const Arrangement& a, int pair) const {
        const auto [i, j] = pairs[static_cast<size_t>(pair)];
        return std::max(0.0, targets[static_cast<size_t>(pair)] -
                                 Difference(a.seen[static_cast<size_t>(i)], a.seen[static_cast<size_t>(j)]));
    }
    // Hues as the 8-bit colours have them (rounding and the gamut turn a
    // colour's hue a little from the one asked for): that is what the eye
    // gets, so the rules hold on them.
    bool KeepsHueOrder(const std::array<double, kColors>& hues) const {
        // One or two points on a circle have no order to lose, and the sum below would wrongly
        // refuse a single hue, whose gap to itself is 0.
        if (hueOrder.size() < 3) return true;
        // Adds the forward gaps from each hue to the next in the starting order. Hues 10, 120, 250
        // give 110 + 130 + 120 = 360, one turn; if the last two swap places, 240 + 230 + 250 = 720
        // shows the order broken.
        double around = 0;
        for (size_t k = 0; k < hueOrder.size(); ++k) {
            const size_t i = static_cast<size_t>(hueOrder[k]);
            const size_t j = static_cast<size_t>(hueOrder[(k + 1) % hueOrder.size()]);
            around += std::fmod(hues[j] - hues[i] + 720.0, 360.0);
        }
        return std::fabs(around - 360.0) < 1e-6;
    }
    // Whether colour i may become c while the others stay as in a. The arrangement may still hold
    // the old colour and hue at i; c stands in for them here.
    bool Allows(const Arrangement& a, int i, COLORREF c) const {
        const size_t k = static_cast<size_t>(i);
        // Measured from the input colour, not the current one, so many small steps cannot add up
        // to a large move.
        if (OklabDistance(c, input.colors[k]) > kColorBlindMostMove) return false;
        for (size_t b = 0; b < input.backgrounds.size(); ++b) {
            if (ContrastRatio(c, input.backgrounds[b]) < floors[b][k]) return false;
        }
        if (!chromatic[k]) return true;
        std::array<double, kColors> hues{};
        for (size_t j = 0; j < kColors; ++j) hues[j] = j == k ? ColorToOklch(c).hue : a.hues[j];
        if (std::fabs(Wrap180(hues[k] - start[k].hue)) > kColorBlindMostHueShift) return false;
        return KeepsHueOrder(hues);
    }
};

Problem MakeProblem(const ColorBlindInput& input) {
    Problem p;
    p.input = input;
    for (size_t i = 0; i < kColors; ++i) {
        p.start[i] = ColorToOklch(input.colors[i]);
        p.chromatic[i] = p.start[i].C >= kLeastChroma;
        if (p.chromatic[i]) p.hueOrder.push_back(static_cast<int>(i));
    }
    std::stable_sort(p.hueOrder.begin(), p.hueOrder.end(),
                     [&](int a, int b) { return p.start[static_cast<size_t>(a)].hue < p.start[static_cast<size_t>(b)].hue; });
    for (COLORREF background : input.backgrounds) {
        // A colour that starts below minRatio is held to its own ratio instead: with minRatio 4.5,
        // one starting at 3.0 keeps 3.0 and one at 7.0 may fall to 4.5.
        std::array<double, kColors> floor{};
        for (size_t i = 0; i < kColors; ++i)
            floor[i] = std::min(input.minRatio, ContrastRatio(input.colors[i], background));
        p.floors.push_back(floor);
    }
    size_t n = 0;
    for (int i = 0; i < kColors; ++i) {
        for (int j = i + 1; j < kColors; ++j, ++n) {
            p.pairs[n] = {i, j};
            const double normal = Ciede2000(SeenAsCielab(input.colors[static_cast<size_t>(i)], ColorVision::Normal),
                                            SeenAsCielab(input.colors[static_cast<size_t>(j)], ColorVision::Normal));
            // A pair is not asked to look further apart than normal vision sees it, less 1:
            // colours 6 apart get a target of at most 5. Equal colours get -1, which is met from
            // the start.
            p.targets[n] = std::min(kColorBlindTarget, normal - 1.0);
        }
    }
    return p;
}

// Built from the start and the offsets; a.colors is not read, so it may be stale for this index.
// Adding 360 keeps the hue from going negative: 10 turned by -20 gives 350.
COLORREF ColorOf(const Problem& p, const Arrangement& a, size_t i) {
    OklchColor lch = p.start[i];
    lch.L += a.dL[i];
    lch.hue = std::fmod(lch.hue + a.dHue[i] + 360.0, 360.0);
    return OklchToColor(lch);
}

}  // namespace

// The deficiency matrices apply to linear light, so the channels are linearised first and the
// result goes on to XYZ and Lab without being rounded to 8 bits.
CielabColor SeenAsCielab(COLORREF color, ColorVision vision) {
    double rgb[3] = {SrgbChannelToLinear(GetRValue(color)), SrgbChannelToLinear(GetGValue(color)),
                     SrgbChannelToLinear(GetBValue(color))};
    if (vision != ColorVision::Normal) {
        const double(&m)[3][3] = vision == ColorVision::Deuteranopia ? kDeuteranopia : kProtanopia;
        // A separate array, because each row needs all three original channels. The clamp matters
        // for strong colours: pure green under protanopia gives 1.05 for red and -0.05 for blue.
        double seen[3];
        for (int r = 0; r < 3; ++r)
            seen[r] = std::clamp(m[r][0] * rgb[0] + m[r][1] * rgb[1] + m[r][2] * rgb[2], 0.0, 1.0);
        std::copy(seen, seen + 3, rgb);
    }
    // Linear sRGB to XYZ, D65 white.
    const double x = (0.4124564 * rgb[0] + 0.3575761 * rgb[1] + 0.1804375 * rgb[2]) / 0.95047;
    // Y needs no division by the white point: its three weights already sum to 1.
    const double y = 0.2126729 * rgb[0] + 0.7151522 * rgb[1] + 0.0721750 * rgb[2];
    const double z = (0.0193339 * rgb[0] + 0.1191920 * rgb[1] + 0.9503041 * rgb[2]) / 1.08883;
    return {116.0 * LabF(y) - 16.0, 500.0 * (LabF(x) - LabF(y)), 200.0 * (LabF(y) - LabF(z))};
}

// CIEDE2000 with its three parametric weights at 1. Lightness, chroma and hue differences are each
// scaled by how coarsely the eye judges them at the pair's mean.
double Ciede2000(const CielabColor& x, const CielabColor& y) {
    const double c1 = std::hypot(x.a, x.b);
    const double c2 = std::hypot(y.a, y.b);
    const double cMean7 = Pow7((c1 + c2) / 2.0);
    // Stretches the a axis for weak colours: 0.5 at zero chroma, about 0.15 at a mean chroma of
    // 25, close to 0 for vivid ones.
    const double g = 0.5 * (1.0 - std::sqrt(cMean7 / (cMean7 + kPow25To7)));
    const double a1 = (1.0 + g) * x.a;
    const double a2 = (1.0 + g) * y.a;
    const double c1p = std::hypot(a1, x.b);
    const double c2p = std::hypot(a2, y.b);
    auto hueOf = [](double b, double a) {
        if (a == 0 && b == 0) return 0.0;
        const double h = Degrees(std::atan2(b, a));
        return h < 0 ? h + 360.0 : h;
    };
    const double h1 = hueOf(x.b, a1);
    const double h2 = hueOf(y.b, a2);

    const double dL = y.L - x.L;
    const double dC = c2p - c1p;
    double dh = 0;
    // A grey has no hue, so the hue difference stays 0 if either colour is grey. Otherwise the
    // shorter way round is taken: from 350 to 10 is 20, not -340.
    if (c1p * c2p != 0) {
        dh = h2 - h1;
        if (dh > 180.0) dh -= 360.0;
        else if (dh < -180.0) dh += 360.0;
    }
    const double dH = 2.0 * std::sqrt(c1p * c2p) * std::sin(Radians(dh / 2.0));

    const double lMean = (x.L + y.L) / 2.0;
    const double cMean = (c1p + c2p) / 2.0;
    // With a grey in the pair its hue is 0, so the sum is simply the other's hue. Otherwise the
    // mean lies on the shorter arc: 350 and 10 give 0, not 180.
    double hMean = h1 + h2;
    if (c1p * c2p != 0) {
        if (std::fabs(h1 - h2) <= 180.0) hMean = (h1 + h2) / 2.0;
        else if (h1 + h2 < 360.0) hMean = (h1 + h2 + 360.0) / 2.0;
        else hMean = (h1 + h2 - 360.0) / 2.0;
    }
    const double t = 1.0 - 0.17 * std::cos(Radians(hMean - 30.0)) + 0.24 * std::cos(Radians(2.0 * hMean)) +
                     0.32 * std::cos(Radians(3.0 * hMean + 6.0)) - 0.20 * std::cos(Radians(4.0 * hMean - 63.0));
    const double hueOff = (hMean - 275.0) / 25.0;
    const double dTheta = 30.0 * std::exp(-hueOff * hueOff);
    const double cMeanP7 = Pow7(cMean);
    const double rc = 2.0 * std::sqrt(cMeanP7 / (cMeanP7 + kPow25To7));
    // Lightness weighs most around L = 50, where this is 1; at a mean of 100 it is about 1.75, so
    // the same step counts for less.
    const double sl = 1.0 + 0.015 * (lMean - 50.0) * (lMean - 50.0) / std::sqrt(20.0 + (lMean - 50.0) * (lMean - 50.0));
    const double sc = 1.0 + 0.045 * cMean;
    const double sh = 1.0 + 0.015 * cMean * t;
    // Couples chroma and hue differences in the blues, strongest at a mean hue of 275, and fades
    // out for weak colours through rc.
    const double rt = -std::sin(Radians(2.0 * dTheta)) * rc;
    const double l = dL / sl;
    const double c = dC / sc;
    const double h = dH / sh;
    return std::sqrt(std::max(0.0, l * l + c * c + h * h + rt * c * h));
}

double RedGreenBlindDifference(COLORREF x, COLORREF y) { return Difference(SeenBoth(x), SeenBoth(y)); }

// Greedy search: each round tries eight steps for each colour and keeps the best one. It can end
// in a place no single step improves, so callers must look at shortPairs and not assume success.
ColorBlindResult ColorBlindSafeColors(const ColorBlindInput& input) {
    const Problem p = MakeProblem(input);
    Arrangement now;
    for (size_t i = 0; i < kColors; ++i) {
        now.colors[i] = input.colors[i];
        now.hues[i] = p.start[i].hue;
        now.seen[i] = SeenBoth(input.colors[i]);
    }
    std::array<double, kPairs> shortfall{};
    double total = 0;
    for (int k = 0; k < kPairs; ++k) total += shortfall[static_cast<size_t>(k)] = p.Shortfall(now, k);
    // No pair may end further below its target than it started: pairs may
    // trade shortfall on the way, never beyond where they began.
    const std::array<double, kPairs> startShortfall = shortfall;

    // Small steps: a hundredth of lightness, two degrees of hue, each about
    // 0.01 in Oklab for the chroma of a terminal's colours.
    constexpr double kLightnessStep = 0.01;
    constexpr double kHueStep = 2.0;
    constexpr int kMostMoves = 400;
    ColorBlindResult result;
    while (total > 1e-9 && result.moves < kMostMoves) {
        double bestScore = 0;
        Arrangement best;
        std::array<double, kPairs> bestShortfall{};
        double bestTotal = total;
        for (size_t i = 0; i < kColors; ++i) {
            // Single steps, and triple ones that get over a ridge a single
            // step cannot.
            const double steps[8][2] = {{kLightnessStep, 0},     {-kLightnessStep, 0},     {0, kHueStep},
                                        {0, -kHueStep},          {3 * kLightnessStep, 0},  {-3 * kLightnessStep, 0},
                                        {0, 3 * kHueStep},       {0, -3 * kHueStep}};
            for (const auto& step : steps) {
                if (step[1] != 0 && !p.chromatic[i]) continue;
                Arrangement next = now;
                next.dL[i] += step[0];
                next.dHue[i] += step[1];
                const COLORREF c = ColorOf(p, next, i);
                // Rounding to 8 bits can swallow a step. Such a step is skipped, which also keeps
                // the distance divided by below from being zero.
                if (c == now.colors[i] || !p.Allows(next, static_cast<int>(i), c)) continue;
                next.colors[i] = c;
                next.hues[i] = ColorToOklch(c).hue;
                next.seen[i] = SeenBoth(c);
                // Only the five pairs that contain colour i change; the other ten keep their known
                // shortfall.
                std::array<double, kPairs> after = shortfall;
                double afterTotal = 0;
                bool worse = false;
                for (int k = 0; k < kPairs; ++k) {
                    const auto [a, b] = p.pairs[static_cast<size_t>(k)];
                    if (a == static_cast<int>(i) || b == static_cast<int>(i)) {
                        after[static_cast<size_t>(k)] = p.Shortfall(next, k);
                        // Compared with the start, not with the last round: a pair that began 4
                        // short and now lacks 1 may slip back to 3, but not to 4.5.
                        worse = worse || after[static_cast<size_t>(k)] > startShortfall[static_cast<size_t>(k)] + 1e-9;
                    }
                    afterTotal += after[static_cast<size_t>(k)];
                }
                // The sum must really fall with each move, so the search cannot run in circles.
                if (worse || afterTotal >= total - 1e-9) continue;
                // Gain per distance in Oklab, which favours small moves: a gain of 2 for 0.01
                // scores 200 and beats a gain of 5 for 0.03, about 167.
                const double score = (total - afterTotal) / OklabDistance(c, now.colors[i]);
                if (score > bestScore) {
                    bestScore = score;
                    best = next;
                    bestShortfall = after;
                    bestTotal = afterTotal;
                }
            }
        }
        if (bestScore <= 0) break;
        now = best;
        shortfall = bestShortfall;
        total = bestTotal;
        ++result.moves;
    }
    result.colors = now.colors;
    for (int k = 0; k < kPairs; ++k) {
        if (shortfall[static_cast<size_t>(k)] <= 1e-9) continue;
        const auto [a, b] = p.pairs[static_cast<size_t>(k)];
        result.shortPairs.push_back({a, b, Difference(now.seen[static_cast<size_t>(a)], now.seen[static_cast<size_t>(b)]),
                                     p.targets[static_cast<size_t>(k)]});
    }
    return result;
}

// Gives follower the lightness and hue change that took from to to, keeping its own chroma. If
// contrast suffers, a readable variant is tried, and failing that follower comes back unchanged.
COLORREF FollowColorBlindMove(COLORREF follower, COLORREF from, COLORREF to, const std::vector<COLORREF>& backgrounds,
                              double minRatio) {
    if (from == to) return follower;
    const OklchColor a = ColorToOklch(from);
    const OklchColor b = ColorToOklch(to);
    OklchColor moved = ColorToOklch(follower);
    moved.L += b.L - a.L;
    // The hue of a near-grey is noise, so it is turned only when both ends of the move have one.
    // From 350 to 10 is +20, which takes a follower at 345 to 5.
    if (a.C >= kLeastChroma && b.C >= kLeastChroma) moved.hue = std::fmod(moved.hue + Wrap180(b.hue - a.hue) + 360.0, 360.0);
    const COLORREF candidate = OklchToColor(moved);
    auto keepsRatios = [&](COLORREF c) {
        for (COLORREF background : backgrounds) {
            // A follower already below minRatio on some background need only keep the ratio it had
            // there.
            if (ContrastRatio(c, background) < std::min(minRatio, ContrastRatio(follower, background))) return false;
        }
        return true;
    };
    if (keepsRatios(candidate)) return candidate;
    const COLORREF readable =
        backgrounds.empty()
            ? candidate
            : ReadableFilterColor(candidate, backgrounds[0], backgrounds.size() >= 2 ? &backgrounds[1] : nullptr,
                                  minRatio);
    // The readable variant is made for the first two backgrounds at most, so it is checked again
    // here against the whole list.
    return keepsRatios(readable) ? readable : follower;
}
