// What the two windows say about a light/dark pair that cannot be shown:
// which member is wrong and why, in the words of the windows (the log says
// the same in its own language).
#pragma once
#include <string>

#include "core/theme_pairs.h"

// Empty when both members can be shown; else one sentence such as
// `Light/dark pair: the dark member "Night" is missing from the themes
// folder (no file Night.json).`
std::wstring DescribeBrokenPair(const std::wstring& pluginDir, const std::wstring& pairName,
                                const ThemePairMembers& members);
