// The colour section an application of a theme writes, computed from what it
// reads: the host's "Colors" section, the plug-in's records and settings,
// the theme's extension lists and saved filter set. One pure step serves
// the application and the panel preview, so the preview shows exactly what
// an application would write.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "core/filters/filter_sections.h"
#include "core/filters/filter_records.h"
#include "core/filters/filter_generation.h"
#include "core/filters/filter_contrast.h"
#include "core/theme/ext_categories.h"
#include "core/theme/theme_colors.h"

// What an application reads besides the theme itself.
struct ApplyReadings {
    std::vector<std::wstring> colorsSection;  // "Colors" of the light colour file, as read
    bool hostDark = false;                    // the host shows "ColorsDark" (its dark mode)
    bool autoColorFilters = true;
    double minRatio = kDefaultMinimumContrast;
    bool colorBlindSafe = false;              // the category colours kept apart for red-green blind eyes
    GeneratedFilterRecord generatedBefore;    // what the system wrote last time
    std::vector<MovedColor> movedColors;      // the contrast repair's records
};

// What an application puts into the host's colours: a theme (both members
// the theme's colours), or a light/dark pair. A theme's base colours go
// where the host shows them; a pair fills both colour sets whatever the host
// shows, its filters made from the member shown and readable on the other
// member's background too.
struct AppliedLook {
    TermColors light;
    TermColors dark;
    bool pair = false;
};
AppliedLook ThemeLook(const TermColors& colors);
AppliedLook PairLook(const TermColors& light, const TermColors& dark);
// The colours the filters, the contrast repair and the preview follow.
const TermColors& ShownColors(const AppliedLook& look, bool hostDark);
// The six base colours of "Colors" (darkSection false) or "ColorsDark"; null
// where the application leaves them as they are.
const TermColors* BaseColorsOfSection(const AppliedLook& look, bool hostDark, bool darkSection);
// A pair's other member's background; null for a theme.
const COLORREF* OtherBackground(const AppliedLook& look, bool hostDark);
// The look as the host gets it. The host draws marked names in the mark
// colour (the theme's selectionBackground, a colour made to sit behind text)
// and the cursor bar's text in the background colour on the cursor colour:
// each member's mark is made readable on its own background and kept apart
// from its text (ReadableMarkColor), its cursor colour readable against its
// background (ReadableColor), hue kept. `moved` (when given) counts the
// colours changed. minRatio 1 leaves the look as it is.
AppliedLook ReadableLook(const AppliedLook& look, double minRatio, int* moved = nullptr);

// What the colour-blind step did to the generated filters: the categories
// whose colour it moved, and the pairs of the six category colours (by
// their colour's key: "red", "green", …) it could not bring to their target.
struct ColorBlindMoves {
    std::vector<ExtCategory> moved;
    struct ShortPair {
        const wchar_t* first;
        const wchar_t* second;
        double difference;
        double target;
    };
    std::vector<ShortPair> shortPairs;
};

// The log's note of the pairs left short: "red/green 7.3<10, …" (CIEDE2000
// as a red-green blind eye sees them, and the pair's target).
constexpr wchar_t kColorBlindShortReason[] =
    L"Farbpaare fuer Rot-Gruen-Farbenblinde weiter zu aehnlich (CIEDE2000 unter dem Ziel)";
std::wstring ColorBlindShortPairsText(const ColorBlindMoves& moves);

struct AppliedColorsSection {
    AppliedLook look;                   // as written: marks and cursor readable (ReadableLook)
    int baseColorsMoved = 0;            // mark and cursor colours ReadableLook changed
    std::vector<std::wstring> entries;  // the section to write
    ColorSection section;               // the same, parsed (for the records and the saved copy)
    bool rewrite = false;               // anything beyond the six base values changed
    FilterNumberSet generatedNumbers;   // the generated filters among entries
    ContrastRepair repair;              // records after the repair, moved count (no entries)
    ColorBlindMoves colorBlind;         // with ColorBlindSafe and generated filters
};

// The section as an application writes it: the base colours (where the look
// puts them into this section), the generated filters behind the user's own
// or the saved set (filters by hand), the contrast repair on the shown
// background (on both backgrounds for a pair), then with ColorBlindSafe the
// generated filters' six category colours kept apart for red-green blind
// eyes (ColorBlindSafeColors; each backup-marked category follows its
// base colour's move).
AppliedColorsSection BuildAppliedColorsSection(const ApplyReadings& readings, const AppliedLook& look,
                                               const EffectiveColorFilters& effective,
                                               const std::vector<std::wstring>& savedSet);
