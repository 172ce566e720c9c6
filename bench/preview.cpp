// What the panel preview costs: the viewer builds it again for every colour
// picked, from readings it took once (PreviewThemeColors), and the details
// window builds it from the files (PreviewPoolTheme). A host section with the
// generated filters of an earlier theme and a few of the user's own, as after
// a first application.
#include <windows.h>
#include <cstdio>
#include <string>
#include <vector>
#include "bench_util.h"
#include "core/theme/ext_categories.h"
#include "core/filters/filter_generation.h"
#include "core/text/ini_helpers.h"
#include "core/apply/panel_preview.h"
#include "core/theme/theme_colors.h"
#include "testhost.h"

int wmain() {
    testhost::TempDir root;
    const std::wstring pluginDir = root / L"plugin";
    CreateDirectoryW(pluginDir.c_str(), nullptr);
    CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
    const std::wstring theme = HUE_CORPUS_DIR L"\\Dracula.json";
    CopyFileW(theme.c_str(), (pluginDir + L"\\themes\\Dracula.json").c_str(), FALSE);

    std::vector<InvalidEntry> invalid;
    const TermColors colors = ParseTermColors(ReadJsonFileAsUtf8(theme), invalid);
    std::vector<std::wstring> section = {L"BackColor=0", L"ForeColor=16777215", L"ColorFilter1=*.mine;",
                                         L"ColorFilter1Color=1001", L"ColorFilter2=*.txt",
                                         L"ColorFilter2Color=8388608"};
    section = BuildAutoColorFilterSection(section, BuildEffectiveColorFilters({}), colors);
    const std::wstring wincmd = root / L"wincmd.ini";
    ReplaceProfileSection(wincmd, L"Colors", section);
    WriteProfileValue(wincmd, L"Configuration", L"DarkMode", L"0");

    ApplyReadings readings;
    readings.colorsSection = section;
    std::vector<double> picked;
    TermColors shown = colors;
    for (int i = 0; i < 200; ++i) {
        shown.red = RGB(i, 40, 40);  // a colour picked in the viewer
        const double start = NowMs();
        const PanelPreview preview = PreviewThemeColors(readings, ThemeLook(shown), {}, {});
        picked.push_back(NowMs() - start);
        if (preview.rows.empty()) return 1;
    }
    std::vector<double> fromFiles;
    for (int i = 0; i < 50; ++i) {
        const double start = NowMs();
        const std::vector<PanelPreview> previews = PreviewPoolTheme(pluginDir, wincmd, L"Dracula");
        fromFiles.push_back(NowMs() - start);
        if (previews.size() != 1) return 1;
    }
    std::printf("preview of picked colours (PreviewThemeColors): median %.2f ms, 90th percentile %.2f ms\n",
                Median(picked), Percentile(picked, 0.9));
    std::printf("preview from the files (PreviewPoolTheme):     median %.2f ms, 90th percentile %.2f ms\n",
                Median(fromFiles), Percentile(fromFiles, 0.9));
    return 0;
}
