// Which theme the window shows and edits: the copy's theme, or for a pair the
// member shown. Saving, the preview and the editor all ask it.
#include <string>

#include "core/plugin/plugin_paths.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"
#include "huelens/lister_state.h"
#include "huelens/theme_text.h"

std::wstring ShownThemeName(const ListerState& state) {
    return state.isPair ? ShownPairMember(state.pair, state.showingDark) : ResolveThemeNameFromTempPath(state.filePath);
}

std::wstring ResolveActiveIniPathForCurrentTheme(const ListerState& state) {
    return GetActiveIniPath(GetPluginDir(), ShownThemeName(state));
}
