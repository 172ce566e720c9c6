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
#include "core/theme/theme_colors.h"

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
// plain file name, not be the pair itself, have a theme file and not be a
// pair (checked in that order, the light member first); a pair failing any
// of that is refused as a whole and changes nothing.
enum class PairFaultKind { None, NotPlainName, IsThePair, Missing, IsAPair };
enum class PairRole { Light, Dark };
// The first check that failed, and for which member: the log and the
// windows each say it in their own words (PairFaultLogText here,
// DescribeBrokenPair in the dashboard).
struct PairFault {
    PairFaultKind kind = PairFaultKind::None;
    PairRole role = PairRole::Light;
    std::wstring member;  // its name as the pair file writes it
};
struct ThemePairCheck {
    bool isPair = false;        // the entry's file is a pair
    bool ok = false;            // ... and both members are usable themes
    ThemePairMembers members;
    PairFault fault;            // why not, when !ok
};

// The log's sentence for a refused pair (German), e.g. `Theme-Paar "Day and
// Night" abgelehnt: dunkles Mitglied "Night" ist das Paar selbst - es wird
// nichts geschrieben.`; empty for no fault.
std::wstring PairFaultLogText(const std::wstring& pairName, const PairFault& fault);
ThemePairCheck CheckThemePair(const std::wstring& pluginDir, const std::wstring& displayName);

// The same check on a pair text already read (the viewer reads the host's
// hand-off copy, whose name need not be the pair's): pairName is the entry's
// display name, used to refuse a pair naming itself.
ThemePairCheck CheckThemePairText(const std::wstring& pluginDir, const std::wstring& pairName,
                                  const std::wstring& content);

// Whether the host shows its dark colour set: DarkMode of [Configuration] in
// its configuration file is not 0 (default 0), as the file stands now (the
// profile service reads a file again once its write time changed). unreadable (when
// given): the file is there but could not be read.
bool HostShowsDarkColors(const std::wstring& wincmdIniPath, bool* unreadable = nullptr);

// The member the host shows now, or the light one when hostDark is false.
const std::wstring& ShownPairMember(const ThemePairMembers& members, bool hostDark);
