#include "core/apply/applied_colors.h"

#include <cwchar>
#include <map>
#include <optional>
#include "core/color/colorblind_colors.h"
#include "core/color/readable_colors.h"
#include "core/text/text_rules.h"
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

namespace {

// The six categories the colour-blind step keeps apart, each with its
// colour's key and the backup-marked category that follows its move.
struct ColorBlindSlot {
    ExtCategory category;
    const wchar_t* key;
    bool hasFollower;
    ExtCategory follower;
};
const ColorBlindSlot kColorBlindSlots[6] = {
    {ExtCategory::VideoClean, L"red", true, ExtCategory::VideoBackupMarked},
    {ExtCategory::SourceCode, L"green", false, ExtCategory::SourceCode},
    {ExtCategory::ArchivesCommon, L"yellow", false, ExtCategory::ArchivesCommon},
    {ExtCategory::Assets3DShaders, L"blue", false, ExtCategory::Assets3DShaders},
    {ExtCategory::PhotosClean, L"purple", true, ExtCategory::ImagesBackupMarked},
    {ExtCategory::AudioClean, L"cyan", true, ExtCategory::AudioBackupMarked},
};

// The colour entry of each generated filter with the category it was made
// for. Generated behind the user's filters, the table's rows are the last
// filters in their order (two categories may hold the same masks); else a
// filter is known by its masks.
struct GeneratedColorEntry {
    SectionEntry* entry;
    ExtCategory category;
};
std::vector<GeneratedColorEntry> GeneratedColorEntries(ColorSection& section, const FilterNumberSet& generated,
                                                       const EffectiveColorFilters& effective) {
    const std::map<std::wstring, std::wstring, FilterNumberLess> patterns = PatternsByNumber(section);
    std::vector<std::pair<std::wstring, const ExtPattern*>> rows;
    const bool inOrder = generated.size() == effective.entries.size();
    size_t index = 0;
    for (const std::wstring& number : generated) {
        const auto found = patterns.find(number);
        const ExtPattern* row = nullptr;
        if (found != patterns.end()) {
            if (inOrder && effective.entries[index].pattern == found->second) row = &effective.entries[index];
            for (size_t k = 0; !row && k < effective.entries.size(); ++k) {
                if (effective.entries[k].pattern == found->second) row = &effective.entries[k];
            }
        }
        rows.push_back({number, row});
        ++index;
    }
    std::vector<GeneratedColorEntry> out;
    for (SectionEntry& entry : section) {
        if (!entry.isFilter || !entry.isColorEntry || !entry.HasEquals()) continue;
        for (const auto& [number, row] : rows) {
            if (row && number == entry.number) out.push_back({&entry, row->category});
        }
    }
    return out;
}

COLORREF EntryColor(const SectionEntry& entry, COLORREF otherwise) {
    unsigned long value = 0;
    return ParseHostColorValue(entry.Value(), value) ? static_cast<COLORREF>(value & 0xFFFFFF) : otherwise;
}

// The colour-blind step on the repaired section: the six category colours
// as written (the theme's, made readable, where a category has no filter),
// moved apart, written back into every generated filter of their category.
ColorBlindMoves KeepCategoriesApart(ColorSection& section, const FilterNumberSet& generated,
                                    const EffectiveColorFilters& effective, const TermColors& colors,
                                    const COLORREF* otherBackground, double minRatio) {
    std::vector<GeneratedColorEntry> entries = GeneratedColorEntries(section, generated, effective);
    auto writtenColor = [&](ExtCategory category) {
        for (const GeneratedColorEntry& e : entries) {
            if (e.category == category) return EntryColor(*e.entry, CLR_INVALID);
        }
        const COLORREF own = ResolveExtCategoryColor(category, colors);
        return ReadableFilterColor(own, colors.background, otherBackground, minRatio);
    };
    ColorBlindInput input;
    input.backgrounds = {colors.background};
    if (otherBackground) input.backgrounds.push_back(*otherBackground);
    input.minRatio = minRatio;
    for (size_t i = 0; i < 6; ++i) input.colors[i] = writtenColor(kColorBlindSlots[i].category);
    for (COLORREF c : input.colors) {
        if (c == CLR_INVALID) return {};  // a filter whose colour is no colour: left as it is
    }
    const ColorBlindResult result = ColorBlindSafeColors(input);

    ColorBlindMoves moves;
    std::map<ExtCategory, COLORREF> newColors;
    for (size_t i = 0; i < 6; ++i) {
        const ColorBlindSlot& slot = kColorBlindSlots[i];
        if (result.colors[i] == input.colors[i]) continue;
        newColors[slot.category] = result.colors[i];
        if (!slot.hasFollower) continue;
        const COLORREF follower = writtenColor(slot.follower);
        if (follower == CLR_INVALID) continue;
        const COLORREF moved =
            FollowColorBlindMove(follower, input.colors[i], result.colors[i], input.backgrounds, minRatio);
        if (moved != follower) newColors[slot.follower] = moved;
    }
    for (GeneratedColorEntry& e : entries) {
        const auto found = newColors.find(e.category);
        if (found == newColors.end()) continue;
        *e.entry = ParseSectionEntry(std::wstring(e.entry->Key()) + L"=" + std::to_wstring(found->second));
    }
    for (const auto& [category, color] : newColors) moves.moved.push_back(category);
    for (const ColorBlindPair& pair : result.shortPairs) {
        moves.shortPairs.push_back({kColorBlindSlots[pair.first].key, kColorBlindSlots[pair.second].key,
                                    pair.difference, pair.target});
    }
    return moves;
}

}  // namespace

std::wstring ColorBlindShortPairsText(const ColorBlindMoves& moves) {
    std::wstring text;
    for (const ColorBlindMoves::ShortPair& pair : moves.shortPairs) {
        wchar_t one[96];
        std::swprintf(one, 96, L"%ls/%ls %.1f<%.1f", pair.first, pair.second, pair.difference, pair.target);
        text += (text.empty() ? L"" : L", ") + std::wstring(one);
    }
    return text;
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
    // Only the generated filters are the theme's to move: filters by hand
    // are the user's.
    if (readings.colorBlindSafe && readings.autoColorFilters) {
        out.colorBlind = KeepCategoriesApart(section, out.generatedNumbers, effective, colors, otherBackground,
                                             readings.minRatio);
    }
    out.entries = ColorSectionText(section);
    out.section = std::move(section);
    return out;
}
