#include "core/apply/panel_preview.h"
#include "core/apply/record_fallback.h"

#include <algorithm>
#include <cwchar>
#include "core/filters/base_colors.h"
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"
#include "core/filters/saved_filters.h"
#include "core/text/text_rules.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"

namespace {

// mask and name folded (FoldCase).
bool OneMaskMatches(std::wstring mask, const std::wstring& name, bool folder) {
    if (mask.empty()) return false;
    // A saved search of the host: the one the generated filters name is
    // "every folder"; any other is the user's and unknown here.
    if (mask[0] == L'>') return folder && mask == L">DIRECTORIES";
    if (mask.back() == L'\\') {
        if (!folder) return false;
        mask.pop_back();
        if (mask.empty()) return true;
    }
    // The host reads "*.*" as every name, the ones without a dot too
    // ("Music", "draft~"), as "*" reads.
    if (mask == L"*.*") return true;
    // "name." is a name without extension.
    if (mask.size() > 1 && mask.back() == L'.') {
        if (name.find(L'.') != std::wstring::npos) return false;
        return WildcardMatch(std::wstring_view(mask).substr(0, mask.size() - 1), name);
    }
    return WildcardMatch(mask, name);
}

// The masks of a filter, split at ";" and blanks outside double quotes;
// those after "|" go to excluded.
void SplitMasks(const std::wstring& masks, std::vector<std::wstring>& included, std::vector<std::wstring>& excluded) {
    std::wstring current;
    bool quoted = false;
    bool excluding = false;
    auto flush = [&]() {
        if (!current.empty()) (excluding ? excluded : included).push_back(current);
        current.clear();
    };
    for (const wchar_t c : masks) {
        if (c == L'"') {
            quoted = !quoted;
        } else if (!quoted && (c == L';' || c == L' ' || c == L'\t')) {
            flush();
        } else if (!quoted && c == L'|') {
            flush();
            excluding = true;
        } else {
            current += c;
        }
    }
    flush();
}

// A filter's masks split and folded once: a preview matches nineteen names
// against a hundred filters.
struct MaskList {
    std::vector<std::wstring> included;
    std::vector<std::wstring> excluded;
};

MaskList CompileMasks(const std::wstring& masks) {
    MaskList list;
    SplitMasks(FoldCase(masks), list.included, list.excluded);
    // "| *.bak" alone: everything but those.
    if (list.included.empty() && !list.excluded.empty()) list.included.push_back(L"*");
    return list;
}

bool MaskListMatches(const MaskList& list, const std::wstring& foldedName, bool folder) {
    bool any = false;
    for (const std::wstring& mask : list.included) {
        if (OneMaskMatches(mask, foldedName, folder)) {
            any = true;
            break;
        }
    }
    if (!any) return false;
    for (const std::wstring& mask : list.excluded) {
        if (OneMaskMatches(mask, foldedName, folder)) return false;
    }
    return true;
}

// The generated filters in the host's order, compiled.
struct CompiledRow {
    MaskList masks;
    ExtCategory category;
};
std::vector<CompiledRow> CompileRows(const EffectiveColorFilters& effective) {
    std::vector<CompiledRow> rows;
    rows.reserve(effective.entries.size());
    for (const ExtPattern& row : effective.entries) rows.push_back({CompileMasks(row.pattern), row.category});
    return rows;
}

// A section's filters with a colour, in the host's order, compiled.
struct CompiledFilter {
    MaskList masks;
    COLORREF color;
};
std::vector<CompiledFilter> CompileFilters(const std::vector<std::wstring>& sectionEntries) {
    std::vector<CompiledFilter> filters;
    for (const ForeignColorFilter& filter : CollectFiltersExcept(sectionEntries, FilterNumberSet())) {
        unsigned long value = 0;
        // A colour that is no plain number: the host goes on to its next filter.
        if (!filter.hasColor || !ParseHostColorValue(filter.color, value)) continue;
        filters.push_back({CompileMasks(filter.pattern), static_cast<COLORREF>(value & 0xFFFFFF)});
    }
    return filters;
}

bool CompiledColorFor(const std::vector<CompiledFilter>& filters, const std::wstring& name, bool folder,
                      COLORREF& color) {
    const std::wstring folded = FoldCase(name);
    for (const CompiledFilter& filter : filters) {
        if (!MaskListMatches(filter.masks, folded, folder)) continue;
        color = filter.color;
        return true;
    }
    return false;
}

// The category whose generated filter the host would take for a name: the
// first row of the effective table that matches.
bool FirstGeneratedCategory(const std::vector<CompiledRow>& rows, const std::wstring& name, bool folder,
                            ExtCategory& category) {
    const std::wstring folded = FoldCase(name);
    for (const CompiledRow& row : rows) {
        if (MaskListMatches(row.masks, folded, folder)) {
            category = row.category;
            return true;
        }
    }
    return false;
}

// One plain file per category, as the pattern table knows them; the
// folder stands for Folders.
struct SampleRow {
    ExtCategory category;
    const wchar_t* name;
};
const SampleRow kSamples[] = {
    {ExtCategory::Folders, L"Music"},
    {ExtCategory::BackupVersionMarkers, L"draft~"},
    {ExtCategory::AudioClean, L"song.flac"},
    {ExtCategory::AudioBackupMarked, L"CMakeLists.txt"},
    {ExtCategory::SystemBinaries, L"setup.exe"},
    {ExtCategory::ConfigLogsProject, L"config.ini"},
    {ExtCategory::VideoClean, L"film.mkv"},
    {ExtCategory::VideoBackupMarked, L"film~1.mp4"},
    {ExtCategory::Assets3DShaders, L"water.glsl"},
    {ExtCategory::FontsResources, L"font.ttf"},
    {ExtCategory::SourceCode, L"main.cpp"},
    {ExtCategory::TextDocuments, L"notes.txt"},
    {ExtCategory::PhotosClean, L"holiday.jpg"},
    {ExtCategory::ImagesBackupMarked, L"holiday~1.jpg"},
    {ExtCategory::ArchivesCommon, L"backup.zip"},
    {ExtCategory::ArchivesLegacy, L"logs.tar.gz"},
};
// Two more files: one under the cursor bar, one marked, so that neither
// hides a category's colour.
const wchar_t kCursorFile[] = L"readme.md";
const wchar_t kMarkedFile[] = L"report.docx";
const wchar_t kPanelPath[] = L"c:\\work\\*.*";

// Names made from a category's own masks, with the sample's stem for "*".
std::vector<std::wstring> NamesFromMasks(const std::wstring& pattern, const std::wstring& stem) {
    std::vector<std::wstring> included;
    std::vector<std::wstring> excluded;
    SplitMasks(pattern, included, excluded);
    std::vector<std::wstring> names;
    for (const std::wstring& mask : included) {
        if (mask[0] == L'>' || mask.back() == L'\\') continue;
        std::wstring name;
        bool star = false;
        for (const wchar_t c : mask) {
            if (c == L'*') {
                if (!star) name += stem;  // "**" is one run
                star = true;
                continue;
            }
            star = false;
            name += c == L'?' ? L'x' : c;
        }
        if (name.size() > 1 && name.back() == L'.') name.pop_back();
        if (!name.empty()) names.push_back(name);
    }
    return names;
}

std::wstring StemOf(const std::wstring& name) {
    const size_t dot = name.find(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

// A size that looks like one and stays the same for a name.
std::wstring SizeTextFor(const std::wstring& name) {
    unsigned long hash = 2166136261u;
    for (const wchar_t c : name) hash = (hash ^ static_cast<unsigned long>(c)) * 16777619u;
    return std::to_wstring(1 + hash % 980) + L" k";
}

COLORREF BaseColor(const TermColors& colors, const wchar_t* hostKey) {
    size_t count = 0;
    const BaseColorKey* keys = GetBaseColorKeys(count);
    for (size_t i = 0; i < count; ++i) {
        if (std::wcscmp(keys[i].hostKey, hostKey) == 0) return colors.*keys[i].member;
    }
    return colors.foreground;
}

bool LessByName(const PanelPreviewRow& a, const PanelPreviewRow& b) {
    return FoldCase(a.name) < FoldCase(b.name);
}

}  // namespace

bool HostMasksMatch(const std::wstring& masks, const std::wstring& name, bool folder) {
    return MaskListMatches(CompileMasks(masks), FoldCase(name), folder);
}

bool FilterColorForName(const std::vector<std::wstring>& sectionEntries, const std::wstring& name, bool folder,
                        COLORREF& color) {
    return CompiledColorFor(CompileFilters(sectionEntries), name, folder, color);
}

std::vector<std::wstring> PanelPreviewSampleNames(const EffectiveColorFilters& effective) {
    const std::vector<CompiledRow> rows = CompileRows(effective);
    std::vector<std::wstring> names;
    for (const SampleRow& sample : kSamples) {
        const bool folder = sample.category == ExtCategory::Folders;
        std::wstring chosen = sample.name;
        ExtCategory found{};
        if (!FirstGeneratedCategory(rows, chosen, folder, found) || found != sample.category) {
            // The user moved this name to another category (or emptied its
            // list): a name from the category's own masks shows its colour.
            bool done = false;
            for (const ExtPattern& row : effective.entries) {
                if (row.category != sample.category || done) continue;
                // The sample's stem first; a plain one where that stem makes
                // the name another category's ("pack*." with "backup" ends
                // in "up").
                for (const std::wstring& stem : {StemOf(sample.name), std::wstring(L"file")}) {
                    for (const std::wstring& candidate : NamesFromMasks(row.pattern, stem)) {
                        if (done) break;
                        if (FirstGeneratedCategory(rows, candidate, folder, found) &&
                            found == sample.category) {
                            chosen = candidate;
                            done = true;
                        }
                    }
                }
            }
        }
        names.push_back(chosen);
    }
    return names;
}

PanelPreview BuildPanelPreview(const TermColors& colors, const std::vector<std::wstring>& appliedSection,
                               const EffectiveColorFilters& effective) {
    PanelPreview preview;
    preview.path = kPanelPath;
    preview.background = BaseColor(colors, L"BackColor");
    preview.foreground = BaseColor(colors, L"ForeColor");
    preview.markColor = BaseColor(colors, L"MarkColor");
    preview.cursorColor = BaseColor(colors, L"CursorColor");
    preview.cursorText = BaseColor(colors, L"CursorText");

    const std::vector<CompiledFilter> filters = CompileFilters(appliedSection);
    auto row = [&](const std::wstring& name, bool folder, int category) {
        PanelPreviewRow r;
        r.name = name;
        r.folder = folder;
        r.size = folder ? L"<DIR>" : SizeTextFor(name);
        r.category = category;
        if (!CompiledColorFor(filters, name, folder, r.text)) r.text = preview.foreground;
        return r;
    };

    const std::vector<std::wstring> samples = PanelPreviewSampleNames(effective);
    std::vector<PanelPreviewRow> folders;
    std::vector<PanelPreviewRow> files;
    for (size_t i = 0; i < samples.size(); ++i) {
        const ExtCategory category = kSamples[i].category;
        (category == ExtCategory::Folders ? folders : files)
            .push_back(row(samples[i], category == ExtCategory::Folders, static_cast<int>(category)));
    }
    PanelPreviewRow cursor = row(kCursorFile, false, -1);
    cursor.cursor = true;
    files.push_back(cursor);
    PanelPreviewRow marked = row(kMarkedFile, false, -1);
    marked.marked = true;
    files.push_back(marked);
    // As the panel sorts them: folders first, each group by name.
    std::sort(folders.begin(), folders.end(), LessByName);
    std::sort(files.begin(), files.end(), LessByName);

    preview.rows.push_back(row(L"..", true, -1));
    preview.rows.insert(preview.rows.end(), folders.begin(), folders.end());
    preview.rows.insert(preview.rows.end(), files.begin(), files.end());
    return preview;
}

std::vector<COLORREF> AppliedCategoryColors(const AppliedColorsSection& applied,
                                            const EffectiveColorFilters& effective) {
    std::vector<COLORREF> colors(GetAllExtCategories().size(), CLR_INVALID);
    const std::vector<WrittenFilter> generated = FiltersNumbered(applied.entries, applied.generatedNumbers);
    // Generated behind the user's filters, the table's rows are the last
    // filters in their order (two categories may hold the same masks);
    // filters by hand the record found are known by their masks.
    const bool inOrder = generated.size() == effective.entries.size();
    for (size_t i = 0; i < generated.size(); ++i) {
        const ExtPattern* row =
            inOrder && effective.entries[i].pattern == generated[i].pattern ? &effective.entries[i] : nullptr;
        for (size_t k = 0; !row && k < effective.entries.size(); ++k) {
            if (effective.entries[k].pattern == generated[i].pattern) row = &effective.entries[k];
        }
        unsigned long value = 0;
        if (!row || !ParseHostColorValue(generated[i].color, value)) continue;
        COLORREF& color = colors[static_cast<size_t>(row->category)];
        if (color == CLR_INVALID) color = static_cast<COLORREF>(value & 0xFFFFFF);
    }
    return colors;
}

namespace {
std::vector<bool> ColorBlindMovedCategories(const AppliedColorsSection& applied) {
    std::vector<bool> moved(GetAllExtCategories().size(), false);
    for (ExtCategory category : applied.colorBlind.moved) moved[static_cast<size_t>(category)] = true;
    return moved;
}
}  // namespace

PanelPreview PreviewThemeColors(const ApplyReadings& readings, const AppliedLook& look,
                                const ExtCategoryOverrides& overrides, const std::vector<std::wstring>& savedSet) {
    const EffectiveColorFilters effective = BuildEffectiveColorFilters(overrides);
    const AppliedColorsSection applied = BuildAppliedColorsSection(readings, look, effective, savedSet);
    PanelPreview preview = BuildPanelPreview(ShownColors(applied.look, readings.hostDark), applied.entries, effective);
    preview.categoryColors = AppliedCategoryColors(applied, effective);
    preview.colorBlindMoved = ColorBlindMovedCategories(applied);
    return preview;
}

PanelPreview PreviewAfterLiveSwitch(const ApplyReadings& readings, const AppliedLook& look,
                                    const ExtCategoryOverrides& overrides, const std::vector<std::wstring>& savedSet) {
    const EffectiveColorFilters effective = BuildEffectiveColorFilters(overrides);
    const AppliedColorsSection applied = BuildAppliedColorsSection(readings, look, effective, savedSet);
    PanelPreview preview = BuildPanelPreview(ShownColors(applied.look, !readings.hostDark), applied.entries, effective);
    preview.categoryColors = AppliedCategoryColors(applied, effective);
    preview.colorBlindMoved = ColorBlindMovedCategories(applied);
    return preview;
}

ApplyReadings ReadApplyReadings(const std::wstring& pluginDir, const std::wstring& wincmdIniPath) {
    ApplyReadings readings;
    const std::wstring pluginIniPath = PluginIniPathIn(pluginDir);
    // The user edits the settings file by hand while the host runs.
    const PluginSettings state = ReadPluginSettings(pluginIniPath);
    readings.autoColorFilters = state.autoColorFilters;
    readings.minRatio = state.minimumContrast;
    readings.colorBlindSafe = state.colorBlindSafe;
    readings.generatedBefore = ReadGeneratedFilters(pluginIniPath);
    readings.movedColors = ReadMovedColors(pluginIniPath);
    if (wincmdIniPath.empty()) return readings;
    readings.hostDark = HostShowsDarkColors(wincmdIniPath);
    // Where the colours are now; nothing is moved or backed up for a look.
    const std::wstring colorsFile = state.colorIniPathOverride.empty() ? LocateTcColorsFile(wincmdIniPath, false)
                                                                        : state.colorIniPathOverride;
    if (colorsFile.empty()) return readings;
    FlushProfileCache(colorsFile);
    readings.colorsSection = ReadProfileSection(colorsFile, L"Colors");
    // As the application finds them, a lost record made good.
    readings.generatedBefore = ReadGeneratedFiltersOrProve(pluginDir, wincmdIniPath, colorsFile,
                                                           readings.colorsSection, readings.hostDark,
                                                           readings.minRatio);
    return readings;
}

ThemeFilterSources ReadThemeFilterSources(const std::wstring& pluginDir, const std::wstring& overridesOf,
                                          const std::wstring& savedSetOf, bool autoColorFilters) {
    ThemeFilterSources sources;
    const std::wstring overridesIni = GetActiveIniPath(pluginDir, overridesOf);
    if (!overridesIni.empty()) sources.overrides = LoadExtensionCategoryOverrides(overridesIni);
    const std::wstring savedIni = GetActiveIniPath(pluginDir, savedSetOf);
    if (!autoColorFilters && !savedIni.empty()) sources.savedSet = ReadSavedColorFilters(savedIni);
    return sources;
}

std::vector<PanelPreview> PreviewPoolTheme(const std::wstring& pluginDir, const std::wstring& wincmdIniPath,
                                           const std::wstring& displayName) {
    ApplyReadings readings = ReadApplyReadings(pluginDir, wincmdIniPath);
    const ThemePairCheck pair = CheckThemePair(pluginDir, displayName);
    if (pair.isPair) {
        if (!pair.ok) return {};
        const LoadedTheme light = LoadTheme(pluginDir, pair.members.light);
        const LoadedTheme dark = LoadTheme(pluginDir, pair.members.dark);
        if (light.unreadable || dark.unreadable) return {};
        std::vector<PanelPreview> previews;
        // The filters are made from the member the host shows when the pair
        // is applied, readable on both backgrounds; the pair keeps the saved
        // set.
        const AppliedLook look = PairLook(light.colors, dark.colors);
        for (const bool darkMode : {false, true}) {
            readings.hostDark = darkMode;
            const ThemeFilterSources sources = ReadThemeFilterSources(
                pluginDir, darkMode ? dark.displayName : light.displayName, displayName, readings.autoColorFilters);
            previews.push_back(PreviewThemeColors(readings, look, sources.overrides, sources.savedSet));
        }
        return previews;
    }
    const LoadedTheme theme = LoadTheme(pluginDir, displayName);
    if (theme.unreadable) return {};
    const ThemeFilterSources sources =
        ReadThemeFilterSources(pluginDir, displayName, displayName, readings.autoColorFilters);
    return {PreviewThemeColors(readings, ThemeLook(theme.colors), sources.overrides, sources.savedSet)};
}
