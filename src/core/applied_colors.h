// The colour section an application of a theme writes, computed from what it
// reads: the host's "Colors" section, the plug-in's records and settings,
// the theme's extension lists and saved filter set. One pure step serves
// the application and the panel preview, so the preview shows exactly what
// an application would write.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "core/filter_sections.h"
#include "core/filter_records.h"
#include "core/filter_generation.h"
#include "core/filter_contrast.h"
#include "core/theme_colors.h"

// What an application reads besides the theme itself.
struct ApplyReadings {
    std::vector<std::wstring> colorsSection;  // "Colors" of the light colour file, as read
    bool baseInLightSection = true;           // the host shows "Colors" (not dark mode)
    bool autoColorFilters = true;
    double minRatio = kDefaultMinimumContrast;
    GeneratedFilterRecord generatedBefore;    // what the system wrote last time
    std::vector<MovedColor> movedColors;      // the contrast repair's records
};

struct AppliedColorsSection {
    std::vector<std::wstring> entries;  // the section to write
    bool rewrite = false;               // anything beyond the six base values changed
    FilterNumberSet generatedNumbers;   // the generated filters among entries
    ContrastRepair repair;              // records after the repair, moved count
};

// The section as an application writes it: the base colours (where the host
// shows this section), the generated filters behind the user's own or the
// theme's saved set (filters by hand), the contrast repair on the theme's
// background (on both backgrounds with otherBackground, a pair's other
// member).
AppliedColorsSection BuildAppliedColorsSection(const ApplyReadings& readings, const TermColors& colors,
                                               const EffectiveColorFilters& effective,
                                               const std::vector<std::wstring>& savedSet,
                                               const COLORREF* otherBackground);
