// Applying a theme or a light/dark pair reads the host's colour section once
// and writes it once. Its files must come out byte for byte as the
// application in separate steps leaves them: base colours as six value
// writes (a pair's in both sets), then the filter section written, read back
// and repaired (on both backgrounds for a pair), then copied into the saved
// set of the theme or the pair. That sequence of reads and writes is
// replayed here, from the file primitives, beside the export.
#include <gtest/gtest.h>

#include "core/apply/applied_colors.h"
#include "core/apply/record_fallback.h"
#include "core/filters/base_colors.h"
#include "core/filters/filter_generation.h"
#include "core/filters/saved_filters.h"
#include "core/filters/filter_contrast.h"
#include "core/theme/ext_categories.h"
#include "core/host/host_colors.h"
#include "core/plugin/plugin_paths.h"
#include "core/apply/theme_apply.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"
#include "hostcolors_util.h"

namespace {

// The generated filters, rewritten from the section as it is on disk.
// record: what the system wrote last time, as read before anything is
// written (a lost record made good, record_fallback.h).
std::vector<InvalidEntry> WriteGeneratedFiltersInSteps(const std::wstring& light, const TermColors& colors,
                                                       const std::wstring& listsIni, const std::wstring& pluginIni,
                                                       const GeneratedFilterRecord& record) {
    const ExtCategoryOverrides overrides = LoadExtensionCategoryOverrides(listsIni);
    const EffectiveColorFilters effective = BuildEffectiveColorFilters(overrides);
    FlushProfileCache(light);
    const std::vector<std::wstring> rebuilt =
        BuildAutoColorFilterSection(ReadProfileSection(light, L"Colors"), effective, colors, record);
    const std::vector<WrittenFilter> written =
        FiltersNumbered(rebuilt, LastFilterNumbers(rebuilt, effective.entries.size()));
    RecordGeneratedFiltersBeforeWrite(pluginIni, record, written);
    ReplaceProfileSection(light, L"Colors", rebuilt);
    RecordGeneratedFiltersAfterWrite(pluginIni, record, written);
    return FindSharedOverrideTokens(overrides);
}

void RestoreSavedSetInSteps(const std::wstring& savedIni, const std::wstring& light) {
    const std::vector<std::wstring> saved = ReadSavedColorFilters(savedIni);
    if (saved.empty()) return;
    if (auto merged = MergeSavedColorEntries(saved, ReadProfileSection(light, L"Colors")))
        ReplaceProfileSection(light, L"Colors", *merged);
}

int RepairInSteps(const std::wstring& light, COLORREF background, const std::wstring& pluginIni,
                  const std::vector<std::wstring>& extras, const COLORREF* otherBackground) {
    const std::vector<std::wstring> entries = ReadProfileSection(light, L"Colors");
    if (entries.empty()) return 0;
    const std::vector<MovedColor> records = ReadMovedColors(pluginIni);
    const GeneratedFilterRecord generated = ReadGeneratedFilters(pluginIni);
    const FilterNumberSet numbers = FindGeneratedFilterNumbers(entries, generated, &extras);
    const ContrastRepair repair =
        RepairLowContrastEntries(entries, background, records, &extras, otherBackground, &numbers);
    if (!SameMovedColors(records, repair.records)) WriteMovedColors(pluginIni, repair.records);
    if (repair.changed) ReplaceProfileSection(light, L"Colors", repair.entries);
    if (generated.known) RecordGeneratedFiltersAfterWrite(pluginIni, generated, FiltersNumbered(repair.entries, numbers));
    return repair.movedCount;
}

std::vector<InvalidEntry> ApplyInSteps(const std::wstring& pluginDir, const std::wstring& light,
                                       const std::wstring& name, const std::wstring& wincmd, bool autoFilters) {
    const std::wstring pluginIni = PluginIniPathIn(pluginDir);
    const bool dark = ReadProfileInt(wincmd, L"Configuration", L"DarkMode", 0) != 0;
    FlushProfileCache(light);
    const GeneratedFilterRecord before = ReadGeneratedFiltersOrProve(
        pluginDir, wincmd, light, ReadProfileSection(light, L"Colors"), dark, ReadMinimumContrast(pluginIni));
    const ThemePairCheck pair = CheckThemePair(pluginDir, name);
    std::vector<InvalidEntry> warnings;
    TermColors shown;
    const COLORREF* otherBackground = nullptr;
    COLORREF otherBg = 0;
    std::wstring listsIni = GetActiveIniPath(pluginDir, name);
    int marksMoved = 0;  // the mark and cursor colours made readable
    const std::wstring savedIni = GetActiveIniPath(pluginDir, name);
    if (pair.isPair) {
        const LoadedTheme l = LoadTheme(pluginDir, pair.members.light);
        const LoadedTheme d = LoadTheme(pluginDir, pair.members.dark);
        for (const LoadedTheme* m : {&l, &d})
            for (const InvalidEntry& w : m->invalidEntries) warnings.push_back({m->displayName + L": " + w.key, w.rawValue, w.reason});
        EnsureActiveIniExists(pluginDir, name);
        const AppliedLook look = ReadableLook(PairLook(l.colors, d.colors), kDefaultMinimumContrast, &marksMoved);
        WriteThemeColorsToTcColorsFile(look.light, light, false);
        WriteThemeColorsToTcColorsFile(look.dark, ResolveTcColorsFile(wincmd, true), true);
        shown = dark ? d.colors : l.colors;
        otherBg = dark ? l.colors.background : d.colors.background;
        otherBackground = &otherBg;
        listsIni = GetActiveIniPath(pluginDir, dark ? d.displayName : l.displayName);
    } else {
        const LoadedTheme loaded = LoadTheme(pluginDir, name);
        warnings = loaded.invalidEntries;
        shown = loaded.colors;
        const AppliedLook look = ReadableLook(ThemeLook(loaded.colors), kDefaultMinimumContrast, &marksMoved);
        WriteThemeColorsToTcColorsFile(look.light, dark ? ResolveTcColorsFile(wincmd, true) : light, dark);
    }
    if (autoFilters) {
        const std::vector<InvalidEntry> shared = WriteGeneratedFiltersInSteps(light, shown, listsIni, pluginIni, before);
        warnings.insert(warnings.end(), shared.begin(), shared.end());
    } else {
        RestoreSavedSetInSteps(savedIni, light);
    }
    const std::vector<std::wstring> extras =
        BuildEffectiveColorFilters(LoadExtensionCategoryOverrides(listsIni)).ownOverridePatterns;
    const int fixed = RepairInSteps(light, shown.background, pluginIni, extras, otherBackground) + marksMoved;
    if (fixed > 0)
        warnings.push_back({L"ColorFilter-Kontrast", std::to_wstring(fixed),
                            ContrastNoteReason(kDefaultMinimumContrast, pair.isPair)});
    MirrorColorFilters(light, false, savedIni);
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
        testhost::WriteUtf8(pluginDir + L"\\themes\\Twilight.json", L"{\"light\": \"Dawn\", \"dark\": \"Dusk\"}");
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
            // A pair's extension lists are its members'.
            const bool pair = std::wstring(s.theme) == L"Twilight";
            ExtCategoryOverrides o;
            o[ExtCategory::ArchivesCommon] = {L"*.zip", L"*.7z"};
            o[ExtCategory::ArchivesLegacy] = {L"*.zip"};  // shared: a warning
            for (const wchar_t* owner : pair ? std::vector<const wchar_t*>{L"Dawn", L"Dusk"}
                                             : std::vector<const wchar_t*>{s.theme}) {
                EnsureActiveIniExists(pluginDir, owner);
                SaveExtensionCategoryOverrides(GetActiveIniPath(pluginDir, owner), o);
                FlushProfileCache(GetActiveIniPath(pluginDir, owner));
                if (!pair) break;
                o.erase(ExtCategory::ArchivesLegacy);  // the members' lists differ
            }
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

TEST(ApplyOnce, ThemesAndPairsLeaveTheBytesOfTheApplicationInSteps) {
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
        // A light/dark pair: both sets filled, the filters of the member shown.
        {false, true, false, false, false, false, L"Twilight"},
        {true, true, false, false, false, true, L"Twilight"},
        {false, true, false, false, false, true, L"Twilight"},
        {false, false, true, false, false, false, L"Twilight"},
        {true, false, true, false, false, false, L"Twilight"},
        {true, false, false, false, false, false, L"Twilight"},
        {false, true, false, true, false, false, L"Twilight"},
        {true, false, true, true, false, false, L"Twilight"},
        {false, false, false, false, true, false, L"Twilight"},
        {true, true, false, false, true, false, L"Twilight"},
    };
    int n = 0;
    for (const ApplyCase& s : cases) {
        SCOPED_TRACE("case " + std::to_string(n++));
        Folder once(s), steps(s);
        // Twice each: the second application starts from the first one's
        // files and contrast records.
        for (int round = 0; round < 2; ++round) {
            const std::vector<InvalidEntry> a =
                ApplyThemeColors(once.pluginDir, once.light, s.theme, once.wincmd, s.autoFilters).warnings;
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
