// The viewer's panel preview: the colours the window shows (picked ones
// included, before they are saved) as the host would show them once the
// theme is applied. What an application reads besides the colours is read
// when a file is shown and after this window's saves; from it the preview
// is made again, without reading anything, whenever the colours change.
#include <windows.h>
#include <string>
#include <vector>

#include "core/theme/ext_categories.h"
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_files.h"
#include "core/plugin/plugin_paths.h"
#include "core/plugin/plugin_settings.h"
#include "core/color/readable_colors.h"
#include "core/plugin/theme_pool.h"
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

bool SameNames(const std::vector<PanelPreview>& a, const std::vector<PanelPreview>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (!SameNames(a[i], b[i])) return false;
    }
    return true;
}

}  // namespace

void ReadPreviewInputs(ListerState& state) {
    state.previewReady = false;
    state.previewLayoutValid = false;
    state.previews.clear();
    if (!state.brokenPair.empty()) return;
    const std::wstring pluginDir = GetPluginDir();
    state.previewReadings = ReadApplyReadings(pluginDir, GetWincmdIniPath());
    const std::wstring shown = ShownThemeName(state);
    // A pair keeps its saved filter set under its own name; its members keep
    // their extension lists.
    const std::wstring entry = ResolveThemeNameFromTempPath(state.filePath);
    state.hasOtherMember = false;
    state.previewCaptions.clear();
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
        state.previewCaptions = {PanelPreviewOpenedCaption(state.showingDark),
                                 PanelPreviewSwitchedCaption(state.showingDark)};
        state.switchSources = ReadThemeFilterSources(pluginDir, other, entry, state.previewReadings.autoColorFilters);
    }
    state.previewSources =
        ReadThemeFilterSources(pluginDir, shown, entry, state.previewReadings.autoColorFilters);
    ReadSteps(shown, state.fontStep, state.bgStep);
    CurrentPreview(state);
}

const std::vector<PanelPreview>& CurrentPreview(ListerState& state) {
    if (state.previewReady && SameColors(state.previewColors, state.colors)) return state.previews;
    const TermColors shown = WithSteps(state.colors, state.fontStep, state.bgStep);
    const AppliedLook look = !state.hasOtherMember ? ThemeLook(shown)
                             : state.showingDark   ? PairLook(state.otherColors, shown)
                                                   : PairLook(shown, state.otherColors);
    std::vector<PanelPreview> made;
    made.push_back(PreviewThemeColors(state.previewReadings, look, state.previewSources.overrides,
                                      state.previewSources.savedSet));
    if (state.hasOtherMember) {
        // The pair applied in the other member's mode, then the host
        // switched while running: this mode's panel with that member's
        // filters, until the next start.
        ApplyReadings appliedInOther = state.previewReadings;
        appliedInOther.hostDark = !state.showingDark;
        made.push_back(PreviewAfterLiveSwitch(appliedInOther, look, state.switchSources.overrides,
                                              state.switchSources.savedSet));
    }
    // A picked colour changes colours only; a colour that moves a sample to
    // another filter does not change its name: the layout stays.
    if (!SameNames(made, state.previews)) state.previewLayoutValid = false;
    state.previews = std::move(made);
    state.previewColors = state.colors;
    state.previewReady = true;
    return state.previews;
}

FileTypeCardColor FileTypeCardColorOf(const ListerState& state, const TermColorField& field) {
    const TermColors shown = WithSteps(state.colors, state.fontStep, state.bgStep);
    FileTypeCardColor out;
    out.theme = shown.*field.member;
    const COLORREF repaired =
        ReadableFilterColor(out.theme, shown.background,
                            state.hasOtherMember ? &state.otherColors.background : nullptr, state.minRatio);
    out.applied = repaired;
    if (state.previewReady && !state.previews.empty()) {
        const std::vector<COLORREF>& written = state.previews.front().categoryColors;
        for (ExtCategory category : GetAllExtCategories()) {
            const size_t index = static_cast<size_t>(category);
            if (ExtCategoryColorMember(category) != field.member || index >= written.size()) continue;
            if (written[index] != CLR_INVALID) out.applied = written[index];
            const std::vector<bool>& apart = state.previews.front().colorBlindMoved;
            out.colorBlind = index < apart.size() && apart[index] && written[index] != CLR_INVALID;
            break;
        }
    }
    // A colour of the user's saved set is not the theme's moved: only the
    // repair's own move (and the colour-blind step's) is marked.
    out.moved = out.colorBlind || (out.applied != out.theme && out.applied == repaired);
    return out;
}

int PreviewHeightFor(const ListerState& state) {
    if (!state.brokenPair.empty() || !state.previewReady) return 0;
    return PreviewSectionHeight(state.previews, !state.previewCaptions.empty(), state.dpi);
}

const PreviewSectionLayout& PreviewLayoutFor(ListerState& state, const RECT& area) {
    if (state.previewLayoutValid && EqualRect(&state.previewLayoutArea, &area) && state.previewLayoutDpi == state.dpi) {
        return state.previewLayout;
    }
    state.previewLayout = LayoutPreviewSection(state.previews, state.previewCaptions, std::wstring(), area.left,
                                               area.top, area.right, state.dpi);
    state.previewLayoutArea = area;
    state.previewLayoutDpi = state.dpi;
    state.previewLayoutValid = true;
    return state.previewLayout;
}
