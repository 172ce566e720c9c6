// The colour-blind step over the scheme corpus: the six category colours of
// every scheme (red, green, yellow, blue, purple, cyan) after the contrast
// repair at 3:1 on its background. How many schemes hold two of them closer
// than CIEDE2000 10 (normal vision, deuteranopia, protanopia), how many meet
// every pair's target after the step, how far it moves colours (Oklab; per
// scheme its largest move), and what it costs per application.
#include <windows.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>
#include "core/color/colorblind_colors.h"
#include "core/color/readable_colors.h"
#include "core/theme/theme_colors.h"
#include "corpus.h"

namespace {

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : 0.5 * (v[v.size() / 2 - 1] + v[v.size() / 2]);
}

bool AnyPairCloser(const std::array<COLORREF, 6>& c, ColorVision vision, double limit) {
    for (size_t i = 0; i < 6; ++i)
        for (size_t j = i + 1; j < 6; ++j)
            if (Ciede2000(SeenAsCielab(c[i], vision), SeenAsCielab(c[j], vision)) < limit) return true;
    return false;
}

}  // namespace

int wmain() {
    const std::vector<testhost::CorpusScheme> schemes = testhost::LoadCorpusSchemes(HUE_CORPUS_DIR);
    if (schemes.empty()) {
        std::printf("no corpus at %ls\n", HUE_CORPUS_DIR);
        return 1;
    }
    int closeNormal = 0, closeDeut = 0, closeProt = 0, metBefore = 0, met = 0, moved = 0;
    std::vector<double> largest;
    double largestOfAll = 0;
    std::wstring showcase;  // the scheme whose move that met every target is largest
    double showcaseMove = 0;
    double seconds = 0;
    for (const testhost::CorpusScheme& scheme : schemes) {
        const TermColors& t = scheme.colors;
        ColorBlindInput in;
        const COLORREF own[6] = {t.red, t.green, t.yellow, t.blue, t.purple, t.cyan};
        for (size_t i = 0; i < 6; ++i) in.colors[i] = ReadableColor(own[i], t.background, kDefaultMinimumContrast);
        in.backgrounds = {t.background};
        in.minRatio = kDefaultMinimumContrast;
        closeNormal += AnyPairCloser(in.colors, ColorVision::Normal, 10);
        closeDeut += AnyPairCloser(in.colors, ColorVision::Deuteranopia, 10);
        closeProt += AnyPairCloser(in.colors, ColorVision::Protanopia, 10);
        const auto start = std::chrono::steady_clock::now();
        const ColorBlindResult r = ColorBlindSafeColors(in);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (r.moves == 0 && r.shortPairs.empty()) ++metBefore;
        if (r.shortPairs.empty()) ++met;
        double most = 0;
        for (size_t i = 0; i < 6; ++i) most = std::max(most, OklabDistance(r.colors[i], in.colors[i]));
        if (r.shortPairs.empty() && most > showcaseMove) {
            showcaseMove = most;
            showcase = scheme.file;
        }
        if (most > 0) {
            ++moved;
            largest.push_back(most);
            largestOfAll = std::max(largestOfAll, most);
        }
    }
    const int n = static_cast<int>(schemes.size());
    std::printf("schemes: %d\n", n);
    std::printf("two of the six closer than dE00 10: normal %d, deuteranopia %d, protanopia %d\n", closeNormal,
                closeDeut, closeProt);
    std::printf("every pair at its target: %d before, %d after the step\n", metBefore, met);
    std::printf("schemes moved: %d; largest move per scheme: median %.3f, largest %.3f (Oklab)\n", moved,
                Median(largest), largestOfAll);
    std::printf("largest move that met every target: %ls (%.3f)\n", showcase.c_str(), showcaseMove);
    std::printf("cost: %.3f ms per application (mean over the corpus)\n", 1000.0 * seconds / n);
    return 0;
}
