// Wall time of ApplyThemeColors on a realistic host configuration: a
// wincmd.ini of about 30 KB with a few filters of the user's own, its colours
// already moved into color.ini, themes from the corpus in the pool; beside
// it, in the same run, the I/O floor of an application (the reads and writes
// any program needs for it), the ratio of the two medians, and the pure
// steps of one application together.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "core/apply/applied_colors.h"
#include "core/filters/base_colors.h"
#include "core/text/text_files.h"
#include "core/theme/theme_colors.h"
#include "core/filters/filter_records.h"
#include "core/filters/filter_generation.h"
#include "core/filters/filter_sections.h"
#include "core/filters/saved_filters.h"
#include "core/filters/filter_contrast.h"
#include "core/theme/ext_categories.h"
#include "core/plugin/plugin_paths.h"
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/apply/theme_apply.h"
#include "core/plugin/theme_pool.h"
#include "testhost.h"

namespace {

std::wstring RealisticWincmdIni() {
    std::wstring s = L"[Configuration]\r\nInstallDir=C:\\Tools\\FileManager\r\nDarkMode=0\r\n";
    for (int i = 0; i < 160; ++i) s += L"Option" + std::to_wstring(i) + L"=" + std::to_wstring(i % 7) + L"\r\n";
    s += L"[Layout]\r\nButtonBar=1\r\nDriveBar1=1\r\nDriveBar2=1\r\nStatusBar=1\r\n";
    s += L"[Colors]\r\nInverseCursor=1\r\nBackColor=16777215\r\nForeColor=0\r\nMarkColor=255\r\n"
         L"CursorColor=8421376\r\nCursorText=16777215\r\nBackColor2=16777215\r\n";
    const wchar_t* mine[] = {L"*.psd;*.kra;", L"Projekte*.;", L"*.bak;*.old;*.orig;", L"notes*.txt;"};
    for (int i = 0; i < 4; ++i) {
        s += L"ColorFilter" + std::to_wstring(i + 1) + L"=" + mine[i] + L"\r\n";
        s += L"ColorFilter" + std::to_wstring(i + 1) + L"Color=" + std::to_wstring(4210752 + i * 1000) + L"\r\n";
    }
    for (const wchar_t* side : {L"left", L"right"}) {
        s += L"[" + std::wstring(side) + L"]\r\npath=C:\\Users\\someone\\Documents\\\r\nShowAllDetails=1\r\n";
        s += L"[" + std::wstring(side) + L"history]\r\n";
        for (int i = 0; i < 60; ++i)
            s += std::to_wstring(i) + L"=D:\\work\\projects\\client-" + std::to_wstring(i) +
                 L"\\src\\modules\\feature\\\r\n";
    }
    s += L"[Shortcuts]\r\n";
    for (int i = 1; i <= 12; ++i) s += L"C+F" + std::to_wstring(i) + L"=cm_SrcThumbs" + std::to_wstring(i) + L"\r\n";
    s += L"[Command line history]\r\n";
    for (int i = 0; i < 80; ++i) s += std::to_wstring(i) + L"=git log --oneline --graph -n " + std::to_wstring(i) + L"\r\n";
    s += L"[Searches]\r\n";
    for (int i = 0; s.size() < 30000; ++i)
        s += L"Search" + std::to_wstring(i) + L"_SearchFor=*.cpp *.h *.hpp | build\\ .git\\\r\n";
    return s;
}

double Ms(LARGE_INTEGER a, LARGE_INTEGER b, LARGE_INTEGER f) {
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

}  // namespace

int wmain() {
    testhost::TempDir dir;
    const std::wstring ini = dir / L"wincmd.ini";
    const std::wstring pluginDir = dir / L"plugin";
    CreateDirectoryW(pluginDir.c_str(), nullptr);
    testhost::WriteUtf8(ini, RealisticWincmdIni());
    std::printf("wincmd.ini: %u bytes\n", static_cast<unsigned>(testhost::ReadBytes(ini).size()));

    std::vector<std::wstring> themes = {L"Dracula", L"TokyoNight Day", L"Nord", L"Gruvbox Dark", L"One Half Light",
                                        L"TokyoNight Storm", L"Catppuccin Mocha", L"GitHub Dark"};
    const std::wstring corpus = HUE_CORPUS_DIR;
    CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
    std::vector<std::wstring> found;
    for (const auto& t : themes)
        if (CopyFileW((corpus + L"\\" + t + L".json").c_str(), (pluginDir + L"\\themes\\" + t + L".json").c_str(),
                      FALSE))
            found.push_back(t);
    if (found.empty()) {
        std::printf("corpus not found at %ls: themes fall back to the default palette\n", corpus.c_str());
        found = {L"Missing"};
    }

    const std::wstring light = ResolveLightColorsFile(ini, L"");  // the one-time move
    // Warm-up: every theme once (creates the per-theme files).
    for (const auto& t : found) ApplyThemeColors(pluginDir, light, t, ini, true);
    std::printf("color.ini after one application: %u bytes\n",
                static_cast<unsigned>(testhost::ReadBytes(light).size()));

    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    const std::wstring pluginIni = PluginIniPathIn(pluginDir);

    // The I/O floor of an application: the file reads and writes a minimal
    // program must make for it, through the same profile service. Read the
    // theme; flush and read the colour section; write it; read and write the
    // plug-in's records once (both of them: the generated filters and the
    // colours the contrast repair moved, without which a moved colour would
    // pass for the user's own; the generated ones written); write the
    // theme's saved copy. Each theme's
    // section and records as its application leaves them, so the floor
    // writes what the application writes. The saved copy goes into a
    // byte-equal twin of the theme's settings file: an application that finds
    // its copy unchanged does not write it, and the floor writing the real
    // file would make the next application read a file just written (under
    // Wine a file written in the last two seconds is parsed again at every
    // call), a cost that the floor, not the application, caused.
    struct FloorInput {
        std::wstring themePath;
        std::wstring savedCopyIni;
        std::vector<std::wstring> section;
        std::vector<std::wstring> records;
    };
    std::vector<FloorInput> floorInputs;
    CreateDirectoryW((pluginDir + L"\\floor").c_str(), nullptr);
    for (const auto& t : found) {
        ApplyThemeColors(pluginDir, light, t, ini, true);
        FlushProfileCache(light);
        FlushProfileCache(pluginIni);
        const std::wstring twin = pluginDir + L"\\floor\\" + t + L".ini";
        CopyFileW(GetActiveIniPath(pluginDir, t).c_str(), twin.c_str(), FALSE);
        floorInputs.push_back({GetThemeFilePath(pluginDir, t), twin, ReadProfileSection(light, L"Colors"),
                               ReadProfileSection(pluginIni, L"GeneratedFilters")});
    }
    auto floorRun = [&](const FloorInput& in) {
        ReadFileAsUtf8(in.themePath);
        FlushProfileCache(light);
        ReadProfileSection(light, L"Colors");
        ReplaceProfileSection(light, L"Colors", in.section);
        ReadProfileSection(pluginIni, L"GeneratedFilters");
        ReadProfileSection(pluginIni, L"MovedColors");
        ReplaceProfileSection(pluginIni, L"GeneratedFilters", in.records);
        ReplaceProfileSection(in.savedCopyIni, L"ColorFilters", in.section);
    };

    for (bool autoFilters : {true, false}) {
        std::vector<double> times;
        std::vector<double> floorTimes;
        for (int round = 0; round < 10; ++round) {
            for (size_t k = 0; k < found.size(); ++k) {
                QueryPerformanceCounter(&a);
                ApplyThemeColors(pluginDir, light, found[k], ini, autoFilters);
                QueryPerformanceCounter(&b);
                times.push_back(Ms(a, b, f));
                if (!autoFilters) continue;
                // The floor beside each application, so both meet the same
                // state of the machine.
                QueryPerformanceCounter(&a);
                floorRun(floorInputs[k]);
                QueryPerformanceCounter(&b);
                floorTimes.push_back(Ms(a, b, f));
                // The floor's writes are the application's: put back the
                // state the next application starts from.
                ApplyThemeColors(pluginDir, light, found[k], ini, autoFilters);
            }
        }
        std::sort(times.begin(), times.end());
        double sum = 0;
        for (double t : times) sum += t;
        std::printf("ApplyThemeColors (%s filters), %zu runs: min %.2f ms, median %.2f ms, mean %.2f ms, "
                    "p90 %.2f ms, max %.2f ms\n",
                    autoFilters ? "generated" : "restored", times.size(), times.front(), times[times.size() / 2],
                    sum / static_cast<double>(times.size()), times[times.size() * 9 / 10], times.back());
        if (autoFilters) {
            std::sort(floorTimes.begin(), floorTimes.end());
            const double floorMedian = floorTimes[floorTimes.size() / 2];
            std::printf("I/O floor of an application, %zu runs: min %.2f ms, median %.2f ms\n", floorTimes.size(),
                        floorTimes.front(), floorMedian);
            std::printf("apply / I/O floor = %.2f\n", times[times.size() / 2] / floorMedian);
            std::printf("  target: at most 1.3 -> %s\n", times[times.size() / 2] / floorMedian <= 1.3 ? "met" : "MISSED");
        }
    }

    // A light/dark pair of two themes of the pool, applied again and again
    // (both colour sets, the filters of the member shown).
    {
        testhost::WriteUtf8(pluginDir + L"\\themes\\Day and Storm.json",
                            L"{\"light\": \"TokyoNight Day\", \"dark\": \"TokyoNight Storm\"}");
        std::vector<double> pairTimes;
        for (int round = 0; round < 40; ++round) {
            QueryPerformanceCounter(&a);
            ApplyThemeColors(pluginDir, light, L"Day and Storm", ini, true);
            QueryPerformanceCounter(&b);
            pairTimes.push_back(Ms(a, b, f));
        }
        std::sort(pairTimes.begin(), pairTimes.end());
        std::printf("ApplyThemeColors (light/dark pair), %zu runs: median %.2f ms\n", pairTimes.size(),
                    pairTimes[pairTimes.size() / 2]);
    }

    // The pure steps of one application, all together: the theme parsed
    // and stepped, the filters made, the section built, the records and the
    // saved copy taken from it.
    {
        std::vector<double> pure;
        FlushProfileCache(light);
        ApplyReadings readings;
        readings.colorsSection = ReadProfileSection(light, L"Colors");
        readings.generatedBefore = ReadGeneratedFilters(pluginIni);
        readings.movedColors = ReadMovedColors(pluginIni);
        std::vector<std::wstring> texts;
        for (const FloorInput& in : floorInputs) texts.push_back(ReadFileAsUtf8(in.themePath));
        for (int round = 0; round < 10; ++round) {
            for (const std::wstring& text : texts) {
                QueryPerformanceCounter(&a);
                std::vector<InvalidEntry> invalid;
                const TermColors colors = ApplyBrightness(ParseTermColors(text, invalid), 0, 0);
                const EffectiveColorFilters effective = BuildEffectiveColorFilters({});
                const AppliedColorsSection applied =
                    BuildAppliedColorsSection(readings, ThemeLook(colors), effective, {});
                const std::vector<WrittenFilter> generated = FiltersNumbered(applied.section, applied.generatedNumbers);
                const std::vector<std::wstring> copy = SelectMirroredEntries(applied.section);
                QueryPerformanceCounter(&b);
                if (copy.empty() || generated.empty()) return 1;
                pure.push_back(Ms(a, b, f));
            }
        }
        std::sort(pure.begin(), pure.end());
        std::printf("pure steps of one application: median %.3f ms (target at most 0.3 ms -> %s)\n",
                    pure[pure.size() / 2], pure[pure.size() / 2] <= 0.3 ? "met" : "MISSED");

        // Each pure step on its own (first theme), on the parsed section
        // as the application passes it from step to step.
        std::vector<InvalidEntry> invalid;
        const TermColors colors = ApplyBrightness(ParseTermColors(texts.front(), invalid), 0, 0);
        const EffectiveColorFilters effective = BuildEffectiveColorFilters({});
        const ColorSection parsed = ParseColorSection(readings.colorsSection);
        ColorSection based = parsed;
        SetBaseColorEntries(based, colors);
        const ColorSection built = BuildAutoColorFilterSection(based, effective, colors, readings.generatedBefore);
        const FilterNumberSet numbers = LastFilterNumbers(built, effective.entries.size());
        auto pureStep = [&](const char* what, auto fn) {
            std::vector<double> t;
            for (int i = 0; i < 40; ++i) {
                QueryPerformanceCounter(&a);
                fn();
                QueryPerformanceCounter(&b);
                t.push_back(Ms(a, b, f));
            }
            std::sort(t.begin(), t.end());
            std::printf("    %-34s median %.3f ms\n", what, t[t.size() / 2]);
        };
        pureStep("theme parsed", [&] {
            std::vector<InvalidEntry> ignored;
            ParseTermColors(texts.front(), ignored);
        });
        pureStep("filters made", [&] { BuildEffectiveColorFilters({}); });
        pureStep("section parsed", [&] { ParseColorSection(readings.colorsSection); });
        pureStep("base colours set", [&] {
            ColorSection section = parsed;
            SetBaseColorEntries(section, colors);
        });
        pureStep("generated filters placed", [&] {
            BuildAutoColorFilterSection(based, effective, colors, readings.generatedBefore);
        });
        pureStep("generated filters numbered", [&] { LastFilterNumbers(built, effective.entries.size()); });
        pureStep("contrast repair", [&] {
            ColorSection section = built;
            RepairLowContrastEntries(section, colors.background, readings.movedColors, &effective.ownOverridePatterns,
                                     nullptr, &numbers, readings.minRatio);
        });
        pureStep("records and copy taken", [&] {
            FiltersNumbered(built, numbers);
            SelectMirroredEntries(built);
        });
        pureStep("section as text", [&] { ColorSectionText(built); });
    }

    // Where the time goes: each step of an application on its own.
    const std::wstring theme = found.front();
    const std::wstring activeIni = GetActiveIniPath(pluginDir, theme);
    const LoadedTheme loaded = LoadTheme(pluginDir, theme);
    auto step = [&](const char* what, auto fn) {
        std::vector<double> t;
        for (int i = 0; i < 30; ++i) {
            QueryPerformanceCounter(&a);
            fn();
            QueryPerformanceCounter(&b);
            t.push_back(Ms(a, b, f));
        }
        std::sort(t.begin(), t.end());
        std::printf("  %-34s min %.2f ms, median %.2f ms\n", what, t.front(), t[t.size() / 2]);
    };
    std::printf("steps of one application (%ls), each on its own:\n", theme.c_str());
    std::vector<std::wstring> section;
    step("LoadTheme (theme file, its steps)", [&] { LoadTheme(pluginDir, theme); });
    step("DarkMode read (wincmd.ini)", [&] { ReadProfileInt(ini, L"Configuration", L"DarkMode", 0); });
    step("colour section read (after a flush)", [&] {
        FlushProfileCache(light);
        section = ReadProfileSection(light, L"Colors");
    });
    step("extension categories read", [&] { LoadExtensionCategoryOverrides(activeIni); });
    step("contrast records read", [&] { ReadMovedColors(pluginIni); });
    step("colour section written", [&] { ReplaceProfileSection(light, L"Colors", section); });
    step("theme's copy written", [&] { SaveColorFilterCopy(section, activeIni); });
    return 0;
}
