// What a file panel of the host will look like once a theme is applied: the
// panel's colours and a short list of files, each in the colour the host's
// colour filters give it. The colours come from the very steps an
// application runs (applied_colors.h), on the colour section the host has
// now, and nothing is written: the windows that show a preview stay
// read-only.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "core/apply/applied_colors.h"
#include "core/theme/ext_categories.h"
#include "core/theme/theme_colors.h"

// One line of the panel.
struct PanelPreviewRow {
    std::wstring name;       // as the panel lists it ("..", "Music", "setup.exe")
    bool folder = false;     // listed as a folder ("<DIR>" in the size column)
    std::wstring size;       // the size column's text
    COLORREF text = 0;       // the colour the filters give it; ForeColor where none matches
    bool cursor = false;     // drawn on the cursor bar: CursorColor behind, CursorText as text
    bool marked = false;     // a marked file: its name in MarkColor
    int category = -1;       // the ExtCategory it stands for; -1 for "..", the cursor's and the marked file
};

struct PanelPreview {
    std::wstring path;             // the header line ("c:\work\*.*")
    COLORREF background = 0;       // BackColor (BackColor2 is written the same)
    COLORREF foreground = 0;       // ForeColor
    COLORREF markColor = 0;        // MarkColor
    COLORREF cursorColor = 0;      // CursorColor
    COLORREF cursorText = 0;       // CursorText
    std::vector<PanelPreviewRow> rows;
    // The colour each category's files take in this panel (index =
    // ExtCategory): that of the category's first generated filter in the
    // section written; CLR_INVALID where none of its filters is written (an
    // emptied list, filters by hand the record does not know). Filled by
    // PreviewThemeColors and PreviewAfterLiveSwitch.
    std::vector<COLORREF> categoryColors;
    // The categories (index = ExtCategory) whose colour the colour-blind
    // step moved (ColorBlindSafe): their cards say so.
    std::vector<bool> colorBlindMoved;
};

// ---- Host masks ---------------------------------------------------------------

// Whether a host mask list matches a file or folder name: masks separated by
// ";" or blanks (a mask in double quotes may hold blanks), "*" any run of
// characters, "?" exactly one, letter case ignored; "*.*" every name, with
// or without a dot; a mask ending in "." matches a name without extension; a mask ending in "\" only folders;
// masks after "|" exclude; ">Directories" (the host's saved search of that
// name) every folder.
bool HostMasksMatch(const std::wstring& masks, const std::wstring& name, bool folder);

// The colour the host gives a name under the filters of a colour section
// ("key=value" entries): the first filter by number whose masks match and
// whose colour entry holds a plain number. False when none does.
bool FilterColorForName(const std::vector<std::wstring>& sectionEntries, const std::wstring& name, bool folder,
                        COLORREF& color);

// ---- The preview -------------------------------------------------------------

// The sample file of each category under the theme's generated filters
// (overrides applied): a plain name the pattern table gives that category,
// else one made from the category's first own mask. Index = category.
std::vector<std::wstring> PanelPreviewSampleNames(const EffectiveColorFilters& effective);

// The preview of a theme's colours on the section an application would
// write (BuildAppliedColorsSection).
PanelPreview BuildPanelPreview(const TermColors& colors, const std::vector<std::wstring>& appliedSection,
                               const EffectiveColorFilters& effective);

// The whole way for a theme's or a pair's colours: the application's steps
// on what was read, then the preview of the colours the host shows
// (readings.hostDark).
PanelPreview PreviewThemeColors(const ApplyReadings& readings, const AppliedLook& look,
                                const ExtCategoryOverrides& overrides, const std::vector<std::wstring>& savedSet);

// A pair applied with the host in one mode (readings.hostDark; overrides
// and savedSet those that application takes) and the host switched to the
// other mode while it runs (the system follows Windows at sunset): the host
// draws the other mode's base colours with the filters written for the
// member it showed, since the filters exist once, in "Colors". A start in
// the new mode applies the pair again (PreviewThemeColors of that mode).
PanelPreview PreviewAfterLiveSwitch(const ApplyReadings& readings, const AppliedLook& look,
                                    const ExtCategoryOverrides& overrides, const std::vector<std::wstring>& savedSet);

// The colour of each category's files under an applied section (see
// PanelPreview::categoryColors).
std::vector<COLORREF> AppliedCategoryColors(const AppliedColorsSection& applied,
                                            const EffectiveColorFilters& effective);

// What an application would read besides the theme, read now without
// writing or moving anything: the host's "Colors" section where the host
// has it (a colour file override of the plug-in's settings taken), whether
// the host shows its dark colours, AutoColorFilters, MinimumContrast and the
// plug-in's records. A file that cannot be read reads as empty.
ApplyReadings ReadApplyReadings(const std::wstring& pluginDir, const std::wstring& wincmdIniPath);

// A theme's extension lists (the settings file of overridesOf) and, with
// filters by hand, the saved filter set an application restores (the
// settings file of savedSetOf: a pair keeps its own set, its members their
// lists).
struct ThemeFilterSources {
    ExtCategoryOverrides overrides;
    std::vector<std::wstring> savedSet;
};
ThemeFilterSources ReadThemeFilterSources(const std::wstring& pluginDir, const std::wstring& overridesOf,
                                          const std::wstring& savedSetOf, bool autoColorFilters);

// A theme of the pool as the host would show it after applying it (one
// preview), or a light/dark pair (two: the light mode's, then the dark
// mode's, each as applying the pair with the host in that mode would leave
// it). Reads the theme, its settings file, the plug-in's settings and the
// host's colour section; writes nothing (a theme the listing has not seen
// yet gets its settings file, as every load of a theme does). Empty for a
// theme that cannot be read or a pair that cannot be applied.
std::vector<PanelPreview> PreviewPoolTheme(const std::wstring& pluginDir, const std::wstring& wincmdIniPath,
                                           const std::wstring& displayName);
