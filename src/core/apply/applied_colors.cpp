#include "core/apply/applied_colors.h"

#include <optional>
#include "core/color/readable_colors.h"
#include "core/filters/base_colors.h"
#include "core/filters/saved_filters.h"

AppliedLook ThemeLook(const TermColors& colors) { return AppliedLook{colors, colors, false}; }

AppliedLook PairLook(const TermColors& light, const TermColors& dark) { return AppliedLook{light, dark, true}; }

const TermColors& ShownColors(const AppliedLook& look, bool hostDark) { return hostDark ? look.dark : look.light; }

const TermColors* BaseColorsOfSection(const AppliedLook& look, bool hostDark, bool darkSection) {
    if (!look.pair && hostDark != darkSection) return nullptr;
    return darkSection ? &look.dark : &look.light;
}

const COLORREF* OtherBackground(const AppliedLook& look, bool hostDark) {
    if (!look.pair) return nullptr;
    return hostDark ? &look.light.background : &look.dark.background;
}

AppliedLook ReadableLook(const AppliedLook& look, double minRatio, int* moved) {
    AppliedLook out = look;
    int count = 0;
    // A theme's two members are one colour set: counted once.
    for (TermColors* member : {&out.light, &out.dark}) {
        const COLORREF mark = ReadableMarkColor(member->selectionBackground, member->background, member->foreground,
                                                minRatio);
        const COLORREF cursor = ReadableColor(member->cursorColor, member->background, minRatio);
        if (member == &out.light || look.pair)
            count += (mark != member->selectionBackground) + (cursor != member->cursorColor);
        member->selectionBackground = mark;
        member->cursorColor = cursor;
    }
    if (moved) *moved = count;
    return out;
}

AppliedColorsSection BuildAppliedColorsSection(const ApplyReadings& readings, const AppliedLook& givenLook,
                                               const EffectiveColorFilters& effective,
                                               const std::vector<std::wstring>& savedSet) {
    AppliedColorsSection out;
    out.look = ReadableLook(givenLook, readings.minRatio, &out.baseColorsMoved);
    const AppliedLook& look = out.look;
    const TermColors& colors = ShownColors(look, readings.hostDark);
    const COLORREF* otherBackground = OtherBackground(look, readings.hostDark);
    const TermColors* base = BaseColorsOfSection(look, readings.hostDark, false);
    // The section is taken apart once here, goes through every step in that
    // form and is turned back into text once at the end.
    ColorSection section = ParseColorSection(readings.colorsSection);
    if (base) SetBaseColorEntries(section, *base);
    if (readings.autoColorFilters) {
        section = BuildAutoColorFilterSection(section, effective, colors, readings.generatedBefore);
        out.rewrite = true;
    } else if (!savedSet.empty()) {
        // A theme being chosen gets its own saved filters back.
        if (std::optional<ColorSection> merged = MergeSavedColorEntries(savedSet, section)) {
            section = std::move(*merged);
            out.rewrite = true;
        }
    }
    // The generated filters of the section about to be written: the new ones
    // behind the user's, or (filters by hand) those the record knows.
    out.generatedNumbers = readings.autoColorFilters
                               ? LastFilterNumbers(section, effective.entries.size())
                               : FindGeneratedFilterNumbers(section, readings.generatedBefore,
                                                            &effective.ownOverridePatterns);
    out.repair.records = readings.movedColors;
    if (!section.empty()) {
        // The repair starts from the user's own filter colours (a colour it
        // moved for an earlier theme comes back where the new one does not
        // need it moved); the theme's generated filters, override filters
        // included, are the theme's and not remembered.
        out.repair = RepairLowContrastEntries(section, colors.background, readings.movedColors,
                                              &effective.ownOverridePatterns, otherBackground,
                                              &out.generatedNumbers, readings.minRatio);
        if (out.repair.changed) out.rewrite = true;
    }
    out.entries = ColorSectionText(section);
    out.section = std::move(section);
    return out;
}
