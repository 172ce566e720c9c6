// What the two windows say about a light/dark pair that cannot be shown:
// which member is wrong and why, in the words of the windows (the log says
// the same in its own language, PairFaultLogText).
#pragma once
#include <string>

#include "core/plugin/theme_pairs.h"

// One sentence for the pair check's fault, such as `Light/dark pair: the
// dark member "Night" is missing from the themes folder (no file
// Night.json).`; empty for no fault.
std::wstring DescribeBrokenPair(const PairFault& fault);
