// The viewer's panel preview: the colours the window shows (picked ones
// included, before they are saved) as the host would show them once the
// theme is applied. What an application reads besides the colours is read
// when a file is shown and after this window's saves; from it the preview
// is made again, without reading anything, whenever the colours change.
#include <windows.h>
#include <string>
#include <vector>

#include "core/host_colors.h"
#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "core/plugin_paths.h"
#include "core/plugin_settings.h"
#include "core/theme_pool.h"
#include "huelens/lister_state.h"
#include "huelens/theme_text.h"

namespace {

// The theme's brightness steps as its settings file holds them (0 and 0
// when there is none: nothing is created for a look).
void ReadSteps(const std::wstring& theme, int& fontStep, int& bgStep) {
    const BrightnessSteps steps = ReadBrightnessSteps(GetActiveIniPath(GetPluginDir(), theme));
    fontStep = steps.font;
    bgStep = steps.background;
}

// The colours an application takes, as loading a theme makes them.
TermColors WithSteps(const TermColors& colors, int fontStep, int bgStep) {
    return ApplyBrightnessSteps(colors, fontStep, bgStep).colors;
}

bool SameColors(const TermColors& a, const TermColors& b) {
    for (const TermColorField& field : GetTermColorFields()) {
        if (a.*field.member != b.*field.member) return false;
    }
    return true;
}

bool SameNames(const PanelPreview& a, const PanelPreview& b) {
    if (a.path != b.path || a.rows.size() != b.rows.size()) return false;
    for (size_t i = 0; i < a.rows.size(); ++i) {
        if (a.rows[i].name != b.rows[i].name || a.rows[i].size != b.rows[i].size) return false;
    }
    return true;
}

}  // namespace

void ReadPreviewInputs(ListerState& state) {
    state.previewReady = false;
    state.previewLayoutValid = false;
    state.preview = PanelPreview();
    if (!state.brokenPair.empty()) return;
    const std::wstring pluginDir = GetPluginDir();
    state.previewReadings = ReadApplyReadings(pluginDir, GetWincmdIniPath());
    const std::wstring shown = ShownThemeName(state);
    // A pair keeps its saved filter set under its own name; its members keep
    // their extension lists.
    const std::wstring entry = ResolveThemeNameFromTempPath(state.filePath);
    state.hasOtherMember = false;
    state.previewCaption.clear();
    if (state.isPair) {
        // The pair as applied with the host in the mode of the member shown,
        // its filters readable on the other member's background too.
        state.previewReadings.hostDark = state.showingDark;
        const std::wstring other = ShownPairMember(state.pair, !state.showingDark);
        const std::wstring otherPath = GetThemeFilePath(pluginDir, other);
        std::vector<InvalidEntry> ignored;
        const TermColors otherColors =
            ParseTermColors(otherPath.empty() ? std::wstring() : ReadFileAsUtf8(otherPath), ignored);
        int otherFont = 0, otherBg = 0;
        ReadSteps(other, otherFont, otherBg);
        state.otherColors = WithSteps(otherColors, otherFont, otherBg);
        state.hasOtherMember = true;
        state.previewCaption = PanelPreviewCaption(shown, state.showingDark);
    }
    state.previewSources =
        ReadThemeFilterSources(pluginDir, shown, entry, state.previewReadings.autoColorFilters);
    ReadSteps(shown, state.fontStep, state.bgStep);
    CurrentPreview(state);
}

const PanelPreview& CurrentPreview(ListerState& state) {
    if (state.previewReady && SameColors(state.previewColors, state.colors)) return state.preview;
    const TermColors shown = WithSteps(state.colors, state.fontStep, state.bgStep);
    const AppliedLook look = !state.hasOtherMember ? ThemeLook(shown)
                             : state.showingDark   ? PairLook(state.otherColors, shown)
                                                   : PairLook(shown, state.otherColors);
    PanelPreview made = PreviewThemeColors(state.previewReadings, look, state.previewSources.overrides,
                                           state.previewSources.savedSet);
    // A picked colour changes colours only; a colour that moves a sample to
    // another filter does not change its name: the layout stays.
    if (!SameNames(made, state.preview)) state.previewLayoutValid = false;
    state.preview = std::move(made);
    state.previewColors = state.colors;
    state.previewReady = true;
    return state.preview;
}

int PreviewHeightFor(const ListerState& state) {
    if (!state.brokenPair.empty() || !state.previewReady) return 0;
    return PreviewSectionHeight({state.preview}, !state.previewCaption.empty(), state.dpi);
}

const PreviewSectionLayout& PreviewLayoutFor(ListerState& state, const RECT& area) {
    if (state.previewLayoutValid && EqualRect(&state.previewLayoutArea, &area) && state.previewLayoutDpi == state.dpi) {
        return state.previewLayout;
    }
    std::vector<std::wstring> captions;
    if (!state.previewCaption.empty()) captions.push_back(state.previewCaption);
    state.previewLayout =
        LayoutPreviewSection({state.preview}, captions, std::wstring(), area.left, area.top, area.right, state.dpi);
    state.previewLayoutArea = area;
    state.previewLayoutDpi = state.dpi;
    state.previewLayoutValid = true;
    return state.previewLayout;
}
