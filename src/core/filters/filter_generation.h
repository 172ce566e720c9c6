// The filters a theme generates: the pattern table with the theme's own
// extension lists laid over it, each row in its category's colour, written
// behind the user's own filters.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/theme/ext_categories.h"
#include "core/filters/filter_records.h"
#include "core/theme/theme_colors.h"

// The filters a theme generates: the pattern table with each overridden
// category's rows replaced by its list at its first row (none for an empty
// override; a list longer than kMaxFilterValueLength in several filters in a
// row, cut between masks), and the texts of those override filters.
struct EffectiveColorFilters {
    std::vector<ExtPattern> entries;
    std::vector<std::wstring> ownOverridePatterns;
};
EffectiveColorFilters BuildEffectiveColorFilters(const ExtCategoryOverrides& overrides);

// One warning each time a token is met again in another overridden category.
std::vector<InvalidEntry> FindSharedOverrideTokens(const ExtCategoryOverrides& overrides);

// The new colour section: the entries that are not filters, in place; the
// user's own filters renumbered from 1 in the order of their old numbers;
// then the generated filters, each in its category's colour. Entries
// without "=" are dropped. The system's earlier filters are told from the
// user's by the record (FindGeneratedFilterNumbers).
std::vector<std::wstring> BuildAutoColorFilterSection(const std::vector<std::wstring>& sectionEntries,
                                                      const EffectiveColorFilters& effective,
                                                      const TermColors& colors,
                                                      const GeneratedFilterRecord& record = {});
ColorSection BuildAutoColorFilterSection(const ColorSection& sectionEntries, const EffectiveColorFilters& effective,
                                         const TermColors& colors, const GeneratedFilterRecord& record);
