// Light/dark theme pairs: a small file in the pool, shaped like the colour
// scheme setting of Windows Terminal,
//
//   {"name": "Day and Night", "light": "Paper Day", "dark": "Harbor Night"}
//
// that names two themes of the pool. Opening a pair fills both colour sets of
// the host at once (the light member's base colours into "Colors", the dark
// member's into "ColorsDark"), so the host matches whichever look its
// DarkMode setting makes it show. The colour filters exist only once, in
// "Colors": they come from the member shown now and are kept readable on
// both backgrounds where one colour can be.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/readable_colors.h"
#include "core/theme_colors.h"
#include "core/theme_icons.h"

// The two member names as the pair file writes them (JSON escapes undone).
struct ThemePairMembers {
    std::wstring light;
    std::wstring dark;
};

// True when the text is a pair: string members "light" and "dark" and none
// of the twenty colour keys (a theme that happens to carry "light"/"dark"
// keys stays a theme).
bool ParseThemePair(const std::wstring& content, ThemePairMembers& out);

// A pair entry of the pool, checked against the pool. A member must be a
// plain file name, have a theme file, not be the pair itself and not be a
// pair; a pair failing any of that is refused as a whole and changes nothing.
struct ThemePairCheck {
    bool isPair = false;        // the entry's file is a pair
    bool ok = false;            // ... and both members are usable themes
    ThemePairMembers members;
    std::wstring problem;       // German log text when !ok
};
ThemePairCheck CheckThemePair(const std::wstring& pluginDir, const std::wstring& displayName);

// The same check on a pair text already read (the viewer reads the host's
// hand-off copy, whose name need not be the pair's): pairName is the entry's
// display name, used to refuse a pair naming itself.
ThemePairCheck CheckThemePairText(const std::wstring& pluginDir, const std::wstring& pairName,
                                  const std::wstring& content);

// Whether the host shows its dark colour set: DarkMode of [Configuration] in
// its configuration file is not 0 (default 0), read afresh.
bool HostShowsDarkColors(const std::wstring& wincmdIniPath);

// ---- The filter rule on two backgrounds -------------------------------------

// The colour a filter colour takes on a pair: readable at minRatio on both
// backgrounds where a colour of its hue can be (ReadableColorOnBoth), else
// readable on the shown background alone (ReadableColor).
COLORREF ReadableOnBothBackgrounds(COLORREF color, COLORREF shownBackground, COLORREF otherBackground,
                                   double minRatio = kDefaultMinimumContrast);

// ---- Opening, start-up, listing ---------------------------------------------

// When displayName is a pair: applies it and returns true, with its warnings
// in `warnings` (members' own warnings first, keys prefixed with the member's
// name, then the filter warnings and the contrast note). A refused pair
// writes nothing and gives one warning naming the problem. False (nothing
// done) when displayName is not a pair. The arguments are those of
// ApplyThemeColors; the pair's own settings file keeps its saved filters.
bool TryApplyThemePair(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                       const std::wstring& displayName, const std::wstring& wincmdIniPath, bool autoColorFilters,
                       const std::wstring& langFilePath, const std::wstring& languageSection,
                       std::vector<InvalidEntry>& warnings);

// The member the host shows now, or the light one when hostDark is false.
const std::wstring& ShownPairMember(const ThemePairMembers& members, bool hostDark);

// For the listing: when displayName is a pair, draws its icon (both members,
// split in halves) as mode says, carrying pairFileTime, and returns true;
// false for a theme. A pair that is refused, or whose member cannot be read
// now, gets no icon (the host shows its default one).
bool DrawThemePairIcon(IconCanvas& canvas, const std::wstring& pluginDir, const std::wstring& displayName,
                       IconWrite mode, const FILETIME* pairFileTime = nullptr);
