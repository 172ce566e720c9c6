// Applying a theme reads the host's colour section once and writes it once.
// Its files must come out byte for byte as the application in separate steps
// leaves them (base colours as six value writes, then the filter section
// written, read back and repaired, then copied into the theme's set) — the
// steps themselves stay public, so that sequence is replayed here beside it.
#include <gtest/gtest.h>

#include "core/base_colors.h"
#include "core/filter_generation.h"
#include "core/saved_filters.h"
#include "core/filter_contrast.h"
#include "core/ext_categories.h"
#include "core/host_colors.h"
#include "core/plugin_paths.h"
#include "core/theme_apply.h"
#include "core/theme_pool.h"
#include "hostcolors_util.h"

namespace {

std::vector<InvalidEntry> ApplyInSteps(const std::wstring& pluginDir, const std::wstring& light,
                                       const std::wstring& name, const std::wstring& wincmd, bool autoFilters) {
    LoadedTheme loaded = LoadTheme(pluginDir, name, L"", L"deu");
    std::vector<InvalidEntry> warnings = loaded.invalidEntries;
    const std::wstring activeIni = GetActiveIniPath(pluginDir, name);
    const bool dark = ReadProfileInt(wincmd, L"Configuration", L"DarkMode", 0) != 0;
    std::wstring baseTarget = light;
    if (dark) baseTarget = ResolveTcColorsFile(wincmd, true);
    WriteThemeColorsToTcColorsFile(loaded.colors, baseTarget, dark);
    if (autoFilters) {
        const std::vector<InvalidEntry> shared = WriteAutoColorFilters(light, false, loaded.colors, activeIni, PluginIniPathIn(pluginDir));
        warnings.insert(warnings.end(), shared.begin(), shared.end());
    } else {
        RestoreSavedColorFiltersIfAny(activeIni, light, false);
    }
    const std::vector<std::wstring> extras =
        BuildEffectiveColorFilters(LoadExtensionCategoryOverrides(activeIni)).ownOverridePatterns;
    const int fixed = RepairColorFilterContrast(light, loaded.colors.background, PluginIniPathIn(pluginDir), &extras);
    if (fixed > 0)
        warnings.push_back({L"ColorFilter-Kontrast", std::to_wstring(fixed),
                            ContrastNoteReason(kDefaultMinimumContrast, false)});
    MirrorColorFilters(light, false, activeIni);
    return warnings;
}

// A host whose colours already live in colour files of their own (or, with
// inWincmd, still in its configuration file), with what a hand-kept file
// holds: a key in other letter case, blanks around "=", a line without "=",
// a duplicate key, a missing base key, user filters of which one is too close
// to a dark background and one to a light one.
struct ApplyCase {
    bool darkMode;
    bool autoFilters;
    bool savedSet;       // the theme has a saved filter set
    bool inWincmd;       // no colour files: the configuration file is the target
    bool noColors;       // no [Colors] section at all
    bool overrides;      // the theme has its own extension categories
    const wchar_t* theme;
};

struct Folder {
    testhost::TempDir dir;
    std::wstring wincmd = dir / L"wincmd.ini";
    std::wstring light = dir / L"color.ini";
    std::wstring darkFile = dir / L"color_dark.ini";
    std::wstring pluginDir = dir / L"plugin";

    explicit Folder(const ApplyCase& s) {
        CreateDirectoryW(pluginDir.c_str(), nullptr);
        hc::WriteTheme(pluginDir, L"Dusk", L"#1E1E2E");
        hc::WriteTheme(pluginDir, L"Dawn", L"#FAF4ED", L"#575279");
        const std::wstring colors = s.noColors ? L"" :
            L"[Colors]\n"
            L"InverseCursor=1\n"
            L"backcolor=16777215\n"
            L"ForeColor = 0\n"
            L"JustALine\n"
            L"CursorColor=8421376\n"
            L"CursorColor=255\n"
            L"BackColor2=16777215\n"
            L"ColorFilter1=*.txt;\n"
            L"ColorFilter1Color=2105376\n"
            L"ColorFilter2=*.log;\n"
            L"ColorFilter2Color=15790320\n"
            L"ColorFilter3=*.md;\n"
            L"ColorFilter3Color=8421504\n";
        const std::wstring darkColors = L"[ColorsDark]\nBackColor=2105376\nForeColor=14737632\n";
        std::wstring config = L"[Configuration]\nDarkMode=" + std::wstring(s.darkMode ? L"1" : L"0") +
                              L"\nShowHiddenSystem=1\n\n[Layout]\nButtonBar=1\n\n";
        if (s.inWincmd) {
            hc::WriteIni(wincmd, config + colors + L"\n" + darkColors + L"\n[left]\npath=C:\\\n");
            light = wincmd;
        } else {
            hc::WriteIni(wincmd, config + L"[Colors]\nRedirectSection=color.ini\n\n[ColorsDark]\n"
                                          L"RedirectSection=color_dark.ini\n\n[left]\npath=C:\\\n");
            hc::WriteIni(light, colors);
            hc::WriteIni(darkFile, darkColors);
        }
        const std::wstring activeIni = GetActiveIniPath(pluginDir, s.theme);
        EnsureActiveIniExists(pluginDir, s.theme);
        if (s.savedSet) {
            ReplaceProfileSection(activeIni, L"ColorFilters",
                                  {L"ForeColor=1", L"ColorFilter1=*.saved;", L"ColorFilter1Color=12345",
                                   L"ColorFilter7=*.old;", L"ColorFilter7Color=2105376"});
        }
        if (s.overrides) {
            ExtCategoryOverrides o;
            o[ExtCategory::ArchivesCommon] = {L"*.zip", L"*.7z"};
            o[ExtCategory::ArchivesLegacy] = {L"*.zip"};  // shared: a warning
            SaveExtensionCategoryOverrides(activeIni, o);
        }
        FlushProfileCache(activeIni);
    }

    std::vector<std::pair<std::wstring, std::string>> Files() const {
        std::vector<std::pair<std::wstring, std::string>> out;
        for (const std::wstring& name : {std::wstring(L"wincmd.ini"), std::wstring(L"color.ini"),
                                         std::wstring(L"color_dark.ini"), std::wstring(L"plugin\\Hueport.ini")})
            out.push_back({name, testhost::ReadBytes(dir / name)});
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((pluginDir + L"\\themes\\active\\*.ini").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do out.push_back({fd.cFileName, testhost::ReadBytes(pluginDir + L"\\themes\\active\\" + fd.cFileName)});
            while (FindNextFileW(h, &fd));
            FindClose(h);
        }
        return out;
    }
};

}  // namespace

TEST(ApplyOnce, LeavesTheBytesOfTheApplicationInSteps) {
    const ApplyCase cases[] = {
        // dark  auto   saved  wincmd noColors overrides theme
        {false, true, false, false, false, false, L"Dusk"},
        {false, true, false, false, false, true, L"Dawn"},
        {true, true, false, false, false, false, L"Dusk"},
        {true, true, true, false, false, true, L"Dawn"},
        {false, false, true, false, false, false, L"Dusk"},
        {false, false, false, false, false, false, L"Dawn"},
        {true, false, true, false, false, false, L"Dawn"},
        {true, false, false, false, false, false, L"Dusk"},
        {false, true, false, true, false, false, L"Dawn"},
        {true, false, true, true, false, false, L"Dusk"},
        {false, false, false, false, true, false, L"Dusk"},
        {true, true, false, false, true, false, L"Dawn"},
    };
    int n = 0;
    for (const ApplyCase& s : cases) {
        SCOPED_TRACE("case " + std::to_string(n++));
        Folder once(s), steps(s);
        // Twice each: the second application starts from the first one's
        // files and contrast records.
        for (int round = 0; round < 2; ++round) {
            const std::vector<InvalidEntry> a =
                ApplyThemeColors(once.pluginDir, once.light, s.theme, once.wincmd, s.autoFilters, L"", L"deu");
            const std::vector<InvalidEntry> b = ApplyInSteps(steps.pluginDir, steps.light, s.theme, steps.wincmd,
                                                             s.autoFilters);
            ASSERT_EQ(a.size(), b.size());
            for (size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].key, b[i].key);
                EXPECT_EQ(a[i].rawValue, b[i].rawValue);
            }
            const auto filesOnce = once.Files();
            const auto filesSteps = steps.Files();
            ASSERT_EQ(filesOnce.size(), filesSteps.size());
            for (size_t i = 0; i < filesOnce.size(); ++i) {
                EXPECT_EQ(filesOnce[i].first, filesSteps[i].first);
                EXPECT_TRUE(filesOnce[i].second == filesSteps[i].second)
                    << testhost::WideToUtf8(filesOnce[i].first) << " differs:\n"
                    << filesOnce[i].second << "\n--- in steps:\n"
                    << filesSteps[i].second;
            }
        }
    }
}
