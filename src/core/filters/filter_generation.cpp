/*
 * Turns a theme's extension lists into numbered host filters in three steps. The pattern table and
 * the overrides are first merged into one ordered list of masks, with the override masks also kept
 * apart. The section builder then takes the parsed colour section, leaves out the filters found to
 * be generated earlier, and appends the merged list in the theme's colours. The check for shared
 * tokens stands beside this path: it only reports and changes no filter.
 */
#include "core/filters/filter_generation.h"

#include <map>
#include <set>
#include "core/filters/filter_records.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_rules.h"

EffectiveColorFilters BuildEffectiveColorFilters(const ExtCategoryOverrides& overrides) {
    EffectiveColorFilters effective;
    std::set<ExtCategory> done;
    for (const ExtPattern& row : GetExtPatternTable()) {
        auto ov = overrides.find(row.category);
        if (ov == overrides.end()) {
            effective.entries.push_back(row);
            continue;
        }
        // The override takes the place of the category's first row, so it
        // keeps that row's priority among the host's first-match filters.
        if (!done.insert(row.category).second) continue;
        // A list longer than one filter should hold (the built-in lists of
        // the large categories are) goes into several filters in a row, cut
        // between masks.
        std::wstring pattern;
        // The text is copied to ownOverridePatterns before it is moved into the entry; the other
        // way round an empty mask would be recorded. The clear makes the moved-from string usable
        // for the next filter.
        auto flush = [&]() {
            if (pattern.empty()) return;
            effective.ownOverridePatterns.push_back(pattern);
            effective.entries.push_back(ExtPattern{std::move(pattern), row.category});
            pattern.clear();
        };
        for (const std::wstring& token : ov->second) {
            // The size already counts the trailing semicolon, and the 1 is the new token's own:
            // "*.c;*.h;" (8) plus "*.cpp" (5) needs 14. A single token over the limit is not cut
            // but gets a filter to itself.
            if (!pattern.empty() && pattern.size() + token.size() + 1 > kMaxFilterValueLength) flush();
            pattern += token;
            pattern += L';';
        }
        flush();
    }
    return effective;
}

std::vector<InvalidEntry> FindSharedOverrideTokens(const ExtCategoryOverrides& overrides) {
    std::vector<InvalidEntry> warnings;
    if (overrides.size() < 2) return warnings;
    std::map<std::wstring, ExtCategory> seenIn;
    for (const auto& [cat, tokens] : overrides) {
        for (const std::wstring& token : tokens) {
            // emplace leaves an existing token's category alone, so each later warning names the
            // first one met. A token repeated within that same category gives no warning.
            auto first = seenIn.emplace(token, cat).first;
            if (first->second == cat) continue;
            const std::wstring firstName = ExtCategoryToKeyName(first->second);
            InvalidEntry warning;
            warning.key = token;
            warning.rawValue = firstName;
            warning.reason = std::wstring(L"Endung auch in \"") + ExtCategoryToKeyName(cat) +
                             L"\" vergeben - TC verwendet vermutlich nur die zuerst genannte Kategorie (\"" +
                             firstName + L"\"), die zweite Zuordnung bleibt wirkungslos";
            warnings.push_back(std::move(warning));
        }
    }
    return warnings;
}

ColorSection BuildAutoColorFilterSection(const ColorSection& sectionEntries, const EffectiveColorFilters& effective,
                                         const TermColors& colors, const GeneratedFilterRecord& record) {
    ColorSection section;
    section.reserve(sectionEntries.size() + 2 * effective.entries.size());
    for (const SectionEntry& e : sectionEntries) {
        if (e.HasEquals() && !e.isFilter) section.push_back(e);
    }
    int running = 1;
    const std::vector<SectionFilterView> filters = SectionFilters(sectionEntries);
    // The override masks matter only when the record is not known; a known record decides by its
    // own masks and colours.
    const FilterNumberSet generated = FindGeneratedFilterNumbers(filters, record, &effective.ownOverridePatterns);
    std::wstring number;
    for (const SectionFilterView& filter : filters) {
        number.assign(filter.number);
        if (generated.count(number) != 0) continue;
        section.push_back(ColorFilterEntry(running, false, filter.pattern));
        if (filter.hasColor) section.push_back(ColorFilterEntry(running, true, filter.color));
        ++running;
    }
    // The numbering runs on without a gap: user filters 3 and 7 become 1 and 2, and the first
    // generated filter gets 3. Mask and colour entry share one number.
    for (const ExtPattern& row : effective.entries) {
        section.push_back(ColorFilterEntry(running, false, row.pattern));
        section.push_back(
            ColorFilterEntry(running, true, HostColorValueText(ResolveExtCategoryColor(row.category, colors))));
        ++running;
    }
    return section;
}

std::vector<std::wstring> BuildAutoColorFilterSection(const std::vector<std::wstring>& sectionEntries,
                                                      const EffectiveColorFilters& effective,
                                                      const TermColors& colors,
                                                      const GeneratedFilterRecord& record) {
    return ColorSectionText(BuildAutoColorFilterSection(ParseColorSection(sectionEntries), effective, colors, record));
}
