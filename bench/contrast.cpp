// The contrast repair over the scheme corpus: the sixteen palette colours of
// every scheme (the file-type colours) against its background. For each
// least ratio: how many colours stay below it after the repair, how far the
// repair moves the colours it moves (Oklab distance), how much the hue of a
// colour that kept its chroma turns; the lightness mirror the repair
// replaced is measured beside it. Then what the repair costs per
// application: the repair of a whole generated colour section.
#include <windows.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>
#include "bench_util.h"
#include "corpus.h"
#include "core/filters/filter_generation.h"
#include "core/filters/filter_contrast.h"
#include "core/theme/ext_categories.h"
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"
#include "core/apply/theme_apply.h"
#include "core/color/readable_colors.h"
#include "core/theme/theme_colors.h"
#include "testhost.h"

namespace {

using Scheme = testhost::CorpusScheme;

std::vector<COLORREF> Palette(const TermColors& t) {
    std::vector<COLORREF> out;
    const auto& fields = GetTermColorFields();
    for (size_t i = 4; i < fields.size(); ++i) out.push_back(t.*fields[i].member);
    return out;
}

// The rule this repair replaced: HSL lightness mirrored (l -> 1 - l) when
// it lies less than 0.3 from the background's.
COLORREF LightnessMirror(COLORREF color, COLORREF background) {
    HSL hsl = RgbToHsl(color);
    if (std::fabs(hsl.l - RgbToHsl(background).l) >= 0.3 - 1e-9) return color;
    hsl.l = 1.0 - hsl.l;
    return HslToRgb(hsl);
}

double Chroma(const OklabColor& c) { return std::hypot(c.a, c.b); }

// Hue difference in degrees, 0..180.
double HueTurn(const OklabColor& x, const OklabColor& y) {
    double d = std::fabs(std::atan2(x.b, x.a) - std::atan2(y.b, y.a)) * 180.0 / 3.14159265358979;
    if (d > 180) d = 360 - d;
    return d;
}

struct Figures {
    int colors = 0, belowBefore = 0, below = 0, below2 = 0, below15 = 0, moved = 0, themesBelow = 0;
    double sumDistance = 0, maxDistance = 0;
    int keptChroma = 0;
    double sumHueTurn = 0, maxHueTurn = 0;
};

template <typename Repair>
Figures Measure(const std::vector<Scheme>& corpus, double ratio, Repair repair) {
    Figures f;
    for (const Scheme& s : corpus) {
        bool themeBelow = false;
        for (COLORREF own : Palette(s.colors)) {
            const COLORREF bg = s.colors.background;
            const COLORREF out = repair(own, bg);
            ++f.colors;
            if (ContrastRatio(own, bg) < ratio) ++f.belowBefore;
            const double after = ContrastRatio(out, bg);
            if (after < ratio) {
                ++f.below;
                themeBelow = true;
            }
            if (after < 2) ++f.below2;
            if (after < 1.5) ++f.below15;
            if (out == own) continue;
            ++f.moved;
            const double d = OklabDistance(own, out);
            f.sumDistance += d;
            f.maxDistance = std::max(f.maxDistance, d);
            const OklabColor a = ColorToOklab(own);
            const OklabColor b = ColorToOklab(out);
            // Hue means something only for a colour with some chroma; a
            // colour whose chroma sRGB cut is measured by its distance.
            if (Chroma(a) > 0.03 && std::fabs(Chroma(a) - Chroma(b)) < 0.01) {
                ++f.keptChroma;
                const double turn = HueTurn(a, b);
                f.sumHueTurn += turn;
                f.maxHueTurn = std::max(f.maxHueTurn, turn);
            }
        }
        if (themeBelow) ++f.themesBelow;
    }
    return f;
}

void Print(const char* what, double ratio, const Figures& f) {
    std::printf("%-22s at %.1f:1: %d of %d colours below before, %d after (%d below 2:1, %d below 1.5:1; %d themes); "
                "%d moved, Oklab distance mean %.3f, largest %.3f; hue turn of %d colours that kept their chroma: "
                "mean %.2f deg, largest %.2f deg\n",
                what, ratio, f.belowBefore, f.colors, f.below, f.below2, f.below15, f.themesBelow, f.moved,
                f.moved ? f.sumDistance / f.moved : 0.0, f.maxDistance, f.keptChroma,
                f.keptChroma ? f.sumHueTurn / f.keptChroma : 0.0, f.maxHueTurn);
}

// The colours both rules move: how far each moves them.
void CompareOnShared(const std::vector<Scheme>& corpus, double ratio) {
    int both = 0;
    double repairSum = 0, mirrorSum = 0;
    for (const Scheme& s : corpus) {
        for (COLORREF own : Palette(s.colors)) {
            const COLORREF repaired = ReadableColor(own, s.colors.background, ratio);
            const COLORREF mirrored = LightnessMirror(own, s.colors.background);
            if (repaired == own || mirrored == own) continue;
            ++both;
            repairSum += OklabDistance(own, repaired);
            mirrorSum += OklabDistance(own, mirrored);
        }
    }
    std::printf("  on the %d colours both rules move: repair %.3f, mirror %.3f mean Oklab distance\n", both,
                both ? repairSum / both : 0.0, both ? mirrorSum / both : 0.0);
}

// A colour section as an application writes it: a few filters of the
// user's, the generated filters in the theme's colours.
std::vector<std::wstring> GeneratedSection(const TermColors& colors) {
    std::vector<std::wstring> section = {L"BackColor=" + std::to_wstring(colors.background),
                                         L"ColorFilter1=*.psd;", L"ColorFilter1Color=4210752",
                                         L"ColorFilter2=*.bak;", L"ColorFilter2Color=8421504"};
    return BuildAutoColorFilterSection(section, BuildEffectiveColorFilters({}), colors);
}

}  // namespace

int wmain() {
    const std::vector<Scheme> corpus = testhost::LoadCorpusSchemes(HUE_CORPUS_DIR);
    std::printf("corpus: %zu schemes\n", corpus.size());
    if (corpus.empty()) return 1;

    for (double ratio : {3.0, 4.5}) {
        Print("lightness mirror", ratio, Measure(corpus, ratio, LightnessMirror));
        Print("contrast repair", ratio,
              Measure(corpus, ratio, [ratio](COLORREF c, COLORREF bg) { return ReadableColor(c, bg, ratio); }));
        CompareOnShared(corpus, ratio);
    }

    // The mark colour (selectionBackground) and the cursor bar (background
    // text on cursorColor) of every scheme, before and after their repair.
    for (double ratio : {3.0, 4.5}) {
        int marksBelow = 0, marksLikeText = 0, cursorsBelow = 0, marksMoved = 0, cursorsMoved = 0;
        int marksBelowAfter = 0, marksLikeTextAfter = 0, cursorsBelowAfter = 0;
        double markSum = 0, markMax = 0, cursorSum = 0, cursorMax = 0;
        std::vector<double> markRatios;
        for (const Scheme& s : corpus) {
            const TermColors& t = s.colors;
            markRatios.push_back(ContrastRatio(t.selectionBackground, t.background));
            marksBelow += markRatios.back() < ratio;
            marksLikeText += OklabDistance(t.selectionBackground, t.foreground) < kLeastMarkDistance;
            cursorsBelow += ContrastRatio(t.cursorColor, t.background) < ratio;
            const COLORREF mark = ReadableMarkColor(t.selectionBackground, t.background, t.foreground, ratio);
            const COLORREF cursor = ReadableColor(t.cursorColor, t.background, ratio);
            marksBelowAfter += ContrastRatio(mark, t.background) < ratio;
            marksLikeTextAfter += OklabDistance(mark, t.foreground) < kLeastMarkDistance;
            cursorsBelowAfter += ContrastRatio(cursor, t.background) < ratio;
            if (mark != t.selectionBackground) {
                const double d = OklabDistance(mark, t.selectionBackground);
                ++marksMoved;
                markSum += d;
                markMax = std::max(markMax, d);
            }
            if (cursor != t.cursorColor) {
                const double d = OklabDistance(cursor, t.cursorColor);
                ++cursorsMoved;
                cursorSum += d;
                cursorMax = std::max(cursorMax, d);
            }
        }
        std::printf("marks at %.1f:1: below %d (median ratio %.2f), like the text %d; after: below %d, like the text "
                    "%d; moved %d, Oklab mean %.3f, largest %.3f\n",
                    ratio, marksBelow, Median(markRatios), marksLikeText, marksBelowAfter, marksLikeTextAfter,
                    marksMoved, marksMoved ? markSum / marksMoved : 0.0, markMax);
        std::printf("cursor bar at %.1f:1: below %d; after: below %d; moved %d, Oklab mean %.3f, largest %.3f\n",
                    ratio, cursorsBelow, cursorsBelowAfter, cursorsMoved, cursorsMoved ? cursorSum / cursorsMoved : 0.0,
                    cursorMax);
    }

    // The mid-grey case the mirror left as it was.
    const COLORREF grey = RGB(0x80, 0x80, 0x80);
    for (COLORREF c : {RGB(0xFF, 0, 0), RGB(0x99, 0x66, 0x66)}) {
        const COLORREF out = ReadableColor(c, grey, 3.0);
        std::printf("on #808080: %ls %.2f:1 -> %ls %.2f:1 (mirror: %ls)\n", ColorToHex(c).c_str(),
                    ContrastRatio(c, grey), ColorToHex(out).c_str(), ContrastRatio(out, grey),
                    ColorToHex(LightnessMirror(c, grey)).c_str());
    }

    // The repair's own cost per application: the whole generated section of
    // each scheme (about a hundred colour entries) through the repair, the
    // same section with the repair off (least ratio 1) beside it.
    std::vector<std::vector<std::wstring>> sections;
    for (const Scheme& s : corpus) sections.push_back(GeneratedSection(s.colors));
    const std::vector<std::wstring> noExtras;
    for (double ratio : {1.0, 3.0, 4.5}) {
        std::vector<double> times;
        for (int round = 0; round < 3; ++round) {
            for (size_t i = 0; i < corpus.size(); ++i) {
                const double start = NowMs();
                const ContrastRepair r =
                    RepairLowContrastEntries(sections[i], corpus[i].colors.background, {}, &noExtras, nullptr,
                                             nullptr, ratio);
                times.push_back(NowMs() - start);
                if (r.entries.empty()) std::printf("?");
            }
        }
        std::printf("repair of a generated section (%zu entries) at %.1f:1, %zu runs: median %.3f ms, p90 %.3f ms, "
                    "max %.3f ms\n",
                    sections.front().size(), ratio, times.size(), Median(times), Percentile(times, 0.9),
                    *std::max_element(times.begin(), times.end()));
    }
    // The colour step alone, on the colours that need it.
    std::vector<double> perColor;
    for (const Scheme& s : corpus) {
        for (COLORREF own : Palette(s.colors)) {
            if (ContrastRatio(own, s.colors.background) >= 4.5) continue;
            const double start = NowMs();
            for (int k = 0; k < 20; ++k) ReadableColor(own, s.colors.background, 4.5);
            perColor.push_back((NowMs() - start) * 1000.0 / 20.0);
        }
    }
    std::printf("one colour moved (ReadableColor at 4.5:1), %zu colours: median %.1f us, max %.1f us\n",
                perColor.size(), Median(perColor), *std::max_element(perColor.begin(), perColor.end()));

    // Whole applications with the repair off (1), at 3 and at 4.5, taken in
    // turn so the machine's load falls on each alike: their difference is
    // what the repair costs an application; beside it, reading the setting.
    testhost::TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    const std::wstring pluginDir = dir / L"plugin";
    CreateDirectoryW(pluginDir.c_str(), nullptr);
    CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
    testhost::WriteUtf8(ini, L"[Configuration]\r\nDarkMode=0\r\n[Colors]\r\nBackColor=16777215\r\n"
                             L"ColorFilter1=*.psd;\r\nColorFilter1Color=4210752\r\n");
    std::vector<std::wstring> themes;
    for (const wchar_t* t : {L"Grass", L"Dracula", L"TokyoNight Day", L"Nord", L"Gruvbox Dark", L"One Half Light",
                             L"Catppuccin Mocha", L"GitHub Dark"}) {
        const std::wstring from = std::wstring(HUE_CORPUS_DIR) + L"\\" + t + L".json";
        if (CopyFileW(from.c_str(), (pluginDir + L"\\themes\\" + t + L".json").c_str(), FALSE)) themes.push_back(t);
    }
    const std::wstring light = ResolveLightColorsFile(ini, L"");
    const std::wstring pluginIni = PluginIniPathIn(pluginDir);
    for (const auto& t : themes) ApplyThemeColors(pluginDir, light, t, ini, true);
    const wchar_t* settings[] = {L"1", L"3", L"4.5"};
    std::vector<double> applyTimes[3];
    for (int round = 0; round < 8; ++round) {
        for (const auto& t : themes) {
            for (int k = 0; k < 3; ++k) {
                WriteProfileValue(pluginIni, L"Kolorix", L"MinimumContrast", settings[k]);
                const double start = NowMs();
                ApplyThemeColors(pluginDir, light, t, ini, true);
                applyTimes[k].push_back(NowMs() - start);
            }
        }
    }
    for (int k = 0; k < 3; ++k)
        std::printf("ApplyThemeColors with MinimumContrast=%ls, %zu runs: median %.2f ms\n", settings[k],
                    applyTimes[k].size(), Median(applyTimes[k]));
    std::vector<double> readTimes;
    for (int i = 0; i < 200; ++i) {
        const double start = NowMs();
        ReadMinimumContrast(pluginIni);
        readTimes.push_back(NowMs() - start);
    }
    std::printf("MinimumContrast read (cached settings file): median %.3f ms\n", Median(readTimes));
    return 0;
}
