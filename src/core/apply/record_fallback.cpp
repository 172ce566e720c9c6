#include "core/apply/record_fallback.h"

#include <map>
#include <utility>
#include "core/apply/applied_colors.h"
#include "core/filters/filter_generation.h"
#include "core/host/host_colors.h"
#include "core/plugin/plugin_paths.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"
#include "core/text/file_io.h"
#include "core/text/folder_search.h"
#include "core/text/ini_helpers.h"

namespace {

constexpr wchar_t kActiveIniSuffix[] = L".active.ini";

// The rows a theme (or a pair) writes, as its application would write them
// now: the same pure step on a section without filters of the user's, so
// the contrast repair of the generated colours is the same too. Empty for a
// name whose theme file is gone or cannot be read.
std::vector<WrittenFilter> GeneratedRowsOf(const std::wstring& pluginDir, const std::wstring& name, bool hostDark,
                                           double minRatio, const std::wstring* themeText) {
    AppliedLook look;
    std::wstring listsOf = name;
    const ThemePairCheck pair =
        themeText ? CheckThemePairText(pluginDir, name, *themeText) : CheckThemePair(pluginDir, name);
    if (pair.isPair) {
        if (!pair.ok) return {};
        const LoadedTheme light = LoadTheme(pluginDir, pair.members.light);
        const LoadedTheme dark = LoadTheme(pluginDir, pair.members.dark);
        if (light.unreadable || dark.unreadable) return {};
        look = PairLook(light.colors, dark.colors);
        listsOf = hostDark ? dark.displayName : light.displayName;
    } else {
        // A missing theme file would load as the fallback palette.
        const std::wstring path = GetThemeFilePath(pluginDir, name);
        bool exists = themeText != nullptr;
        if (path.empty() || (!exists && (!ProbeFileExists(path, exists) || !exists))) return {};
        const LoadedTheme theme = themeText ? LoadThemeFromText(pluginDir, name, *themeText, false)
                                            : LoadTheme(pluginDir, name);
        if (theme.unreadable) return {};
        look = ThemeLook(theme.colors);
    }
    const std::wstring listsIni = GetActiveIniPath(pluginDir, listsOf);
    if (listsIni.empty()) return {};
    const EffectiveColorFilters effective = BuildEffectiveColorFilters(ReadExtensionCategoryOverrides(listsIni));
    ApplyReadings readings;
    readings.hostDark = hostDark;
    readings.minRatio = minRatio;
    readings.generatedBefore.known = true;
    const AppliedColorsSection applied = BuildAppliedColorsSection(readings, look, effective, {});
    return FiltersNumbered(applied.section, applied.generatedNumbers);
}

// Every theme the plug-in has loaded keeps a settings file in the active
// folder; an applied one always has.
std::vector<std::wstring> ThemesWithSettingsFiles(const std::wstring& pluginDir) {
    std::vector<std::wstring> names;
    const size_t suffix = std::wstring(kActiveIniSuffix).size();
    for (const FolderEntry& e : SearchFolder(GetActiveDir(pluginDir), L"*.active.ini")) {
        if (e.IsFolder() || e.name.size() <= suffix) continue;
        if (_wcsicmp(e.name.c_str() + e.name.size() - suffix, kActiveIniSuffix) != 0) continue;
        names.push_back(e.name.substr(0, e.name.size() - suffix));
    }
    return names;
}

}  // namespace

bool HostShowsAppliedTheme(const std::wstring& wincmdIniPath, const std::wstring& lightColorsFile) {
    // A backup made by this very command (the first application, or the
    // first after a reset) is recorded as it is made, and shows nothing yet:
    // only one the record does not know, made before the settings file was
    // lost, does.
    const std::vector<std::wstring> recorded = GetRecordedHostBackups();
    auto isRecorded = [&](const std::wstring& file) {
        for (const std::wstring& r : recorded) {
            if (IsSameFilePath(r, file)) return true;
        }
        return false;
    };
    for (const std::wstring& file : {wincmdIniPath, lightColorsFile}) {
        if (file.empty() || isRecorded(file)) continue;
        bool exists = false;
        // A backup that cannot be looked up may well be there.
        if (!ProbeFileExists(file + kKolorixBackupSuffix, exists) || exists) return true;
    }
    // The backups deleted too: the section moved into the colour file the
    // first application makes, with no backup recorded at all.
    if (wincmdIniPath.empty() || !recorded.empty()) return false;
    const std::wstring colorsFile = LocateTcColorsFile(wincmdIniPath, false);
    return !IsSameFilePath(colorsFile, wincmdIniPath) &&
           IsSameFilePath(colorsFile, GetWincmdIniDir(wincmdIniPath) + L"\\color.ini");
}

GeneratedFilterRecord ProveGeneratedFilters(const std::vector<SectionFilterView>& sectionFilters,
                                            const std::vector<std::vector<WrittenFilter>>& candidates) {
    std::map<std::pair<std::wstring, std::wstring>, size_t> inSection;
    for (const SectionFilterView& f : sectionFilters) {
        if (f.hasColor) ++inSection[{std::wstring(f.pattern), std::wstring(f.color)}];
    }
    GeneratedFilterRecord best;
    for (const std::vector<WrittenFilter>& rows : candidates) {
        std::map<std::pair<std::wstring, std::wstring>, size_t> left = inSection;
        std::vector<WrittenFilter> found;
        for (const WrittenFilter& row : rows) {
            auto at = left.find({row.pattern, row.color});
            if (at == left.end() || at->second == 0) continue;
            --at->second;
            found.push_back(row);
        }
        if (found.size() > best.filters.size()) {
            best.known = true;
            best.filters = std::move(found);
        }
    }
    return best;
}

GeneratedFilterRecord ReadGeneratedFiltersOrProve(const std::wstring& pluginDir, const std::wstring& wincmdIniPath,
                                                  const std::wstring& lightColorsFile,
                                                  const std::vector<std::wstring>& colorsSection, bool hostDark,
                                                  double minRatio, bool* unreadable,
                                                  const std::wstring& readName, const std::wstring* readText) {
    const std::wstring pluginIniPath = PluginIniPathIn(pluginDir);
    bool failed = false;
    GeneratedFilterRecord record = ReadGeneratedFilters(pluginIniPath, &failed);
    if (unreadable) *unreadable = failed;
    if (failed || (record.stored && record.known)) return record;
    std::wstring active;
    if (record.known) {
        // Neither a record nor an active theme: trusted only where nothing
        // shows that a theme was applied.
        if (!HostShowsAppliedTheme(wincmdIniPath, lightColorsFile)) return record;
    } else {
        active = ReadActiveTheme(pluginIniPath);
    }
    const std::vector<std::wstring> names = active.empty() ? ThemesWithSettingsFiles(pluginDir)
                                                           : std::vector<std::wstring>{active};
    std::vector<std::vector<WrittenFilter>> candidates;
    for (const std::wstring& name : names) {
        const std::wstring* text = readText && name == readName ? readText : nullptr;
        candidates.push_back(GeneratedRowsOf(pluginDir, name, hostDark, minRatio, text));
    }
    const ColorSection section = ParseColorSection(colorsSection);
    const GeneratedFilterRecord proved = ProveGeneratedFilters(SectionFilters(section), candidates);
    // Nothing proved (no theme's rows in the section): what the reader found
    // stands, so a section without generated filters is read as before.
    return proved.known ? proved : record;
}
