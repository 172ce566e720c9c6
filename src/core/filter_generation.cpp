/*
 * Turns the built-in pattern table and the user's category overrides into one ordered filter list,
 * then rebuilds a colour section around it. BuildEffectiveColorFilters runs first: its entries
 * become the new filters, and its override patterns help recognise filters generated earlier. A
 * separate check warns about a token placed in two categories.
 */
#include "core/filter_generation.h"

#include <map>
#include <set>
#include "core/filter_records.h"
#include "core/ini_helpers.h"
#include "core/text_rules.h"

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
        if (ov->second.empty()) continue;
        std::wstring pattern = JoinTokens(ov->second, L";", true);
        // Copied here before the next line moves the string away, so these two lines cannot be
        // swapped.
        effective.ownOverridePatterns.push_back(pattern);
        effective.entries.push_back(ExtPattern{std::move(pattern), row.category});
    }
    return effective;
}

std::vector<InvalidEntry> FindSharedOverrideTokens(const ExtCategoryOverrides& overrides) {
    std::vector<InvalidEntry> warnings;
    if (overrides.size() < 2) return warnings;
    std::map<std::wstring, ExtCategory> seenIn;
    for (const auto& [cat, tokens] : overrides) {
        for (const std::wstring& token : tokens) {
            // emplace leaves an existing entry alone, so a token stays tied to the first category
            // that listed it. A repeat within that category gives no warning.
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

std::vector<std::wstring> BuildAutoColorFilterSection(const std::vector<std::wstring>& sectionEntries,
                                                      const EffectiveColorFilters& effective,
                                                      const TermColors& colors,
                                                      const GeneratedFilterRecord& record) {
    std::vector<std::wstring> section;
    for (const std::wstring& entry : sectionEntries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (e.hasEquals && !IsOwnColorFilterKey(e.key)) section.push_back(entry);
    }
    int running = 1;
    // The numbers refer to the old section, so they must be looked up in sectionEntries and not in
    // the section being built.
    const FilterNumberSet generated = FindGeneratedFilterNumbers(sectionEntries, record, &effective.ownOverridePatterns);
    // Filters not recognised as generated go first, because the host takes the first match.
    // Numbering restarts without gaps: if 3 and 7 are kept they become 1 and 2, and the generated
    // ones start at 3.
    for (const ForeignColorFilter& filter : CollectFiltersExcept(sectionEntries, generated)) {
        section.push_back(ColorFilterKey(running, false) + L"=" + filter.pattern);
        if (filter.hasColor) section.push_back(ColorFilterKey(running, true) + L"=" + filter.color);
        ++running;
    }
    for (const ExtPattern& generated : effective.entries) {
        section.push_back(ColorFilterKey(running, false) + L"=" + generated.pattern);
        section.push_back(ColorFilterKey(running, true) + L"=" +
                          HostColorValueText(ResolveExtCategoryColor(generated.category, colors)));
        ++running;
    }
    return section;
}
