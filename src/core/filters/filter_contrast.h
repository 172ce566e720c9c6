// The contrast repair of a colour section: filter colours too close to the
// panel background are moved, hue kept, to the WCAG 2 ratio; the moves are
// recorded so the user's own colours always come back.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/filters/filter_records.h"
#include "core/color/readable_colors.h"

// The repair of a colour section: every colour entry (key ending in
// "Color", not a base colour key, value a plain decimal number) is taken
// from the user's own value (through the records) and made readable on the
// background at minRatio (ReadableColor: the WCAG 2 contrast ratio, the
// colour's hue kept, its lightness moved least), else written as the user's
// own value. Colours of generated filters (generatedNumbers, or without
// them IsKnownGeneratedPattern with generatedExtras) are the theme's, never
// the user's: they are repaired but not recorded. Records written by any
// earlier rule keep their meaning: a written value gives its own value back.
struct ContrastRepair {
    std::vector<std::wstring> entries;
    // Entries moved for contrast whose value in the section changes now
    // (or stands as the user's own and is moved for the first time).
    int movedCount = 0;
    bool changed = false;   // any entry changed (moved or given back)
    std::vector<MovedColor> records;  // the records after this repair
};
// With otherBackground (a light/dark pair: the background of the set the
// host does not show now), a colour is instead made readable on both
// backgrounds (ReadableOnBothBackgrounds), recorded the same way.
ContrastRepair RepairLowContrastEntries(const std::vector<std::wstring>& entries, COLORREF background,
                                        const std::vector<MovedColor>& records,
                                        const std::vector<std::wstring>* generatedExtras,
                                        const COLORREF* otherBackground = nullptr,
                                        const FilterNumberSet* generatedNumbers = nullptr,
                                        double minRatio = kDefaultMinimumContrast);
// The same repair made in place on a parsed section (entries is left empty).
ContrastRepair RepairLowContrastEntries(ColorSection& section, COLORREF background,
                                        const std::vector<MovedColor>& records,
                                        const std::vector<std::wstring>* generatedExtras,
                                        const COLORREF* otherBackground, const FilterNumberSet* generatedNumbers,
                                        double minRatio);

// The reason of the contrast note in the log ("ColorFilter-Kontrast", the
// count of moved colours): the ratio they were moved to, and for a pair
// that it holds on both backgrounds where it can.
std::wstring ContrastNoteReason(double minRatio, bool pair);
