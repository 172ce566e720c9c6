/*
 * Reads and writes the numbered filter entries of a colour section, where one key holds the masks
 * and a second key with the same number holds the colour. ParseColorFilterKey decides what counts
 * as such a key, and ReadSectionFilters pairs the two halves for the functions that select filters
 * by number. The functions keep no state between calls and return new lists, leaving the section
 * passed in unchanged.
 */
#include "core/filter_sections.h"

#include <map>
#include "core/ext_categories.h"
#include "core/ini_helpers.h"
#include "core/text_rules.h"

namespace {

const wchar_t kFilterKeyPrefix[] = L"ColorFilter";

// Must equal the number of letters in kFilterKeyPrefix, since the parser starts looking for digits
// at this index.
constexpr size_t kFilterKeyPrefixLength = 11;

const wchar_t kColorSuffix[] = L"Color";

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The filters of a section by number, in number order: masks and colours as
// the host reads them (the first entry of a key wins, letter case ignored).
struct SectionFilter {
    // Digits without leading zeros, as ParseColorFilterKey returns them, so it may differ from the
    // spelling in the section.
    std::wstring number;
    std::wstring pattern;
    // Tells a filter without a colour entry from one whose colour entry has an empty value.
    bool hasColor = false;
    std::wstring color;
};

std::vector<SectionFilter> ReadSectionFilters(const std::vector<std::wstring>& sectionEntries) {
    std::map<std::wstring, std::wstring, FilterNumberLess> patternByN;
    std::map<std::wstring, std::wstring, FilterNumberLess> colorByN;
    for (const std::wstring& entry : sectionEntries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (!e.hasEquals) continue;
        std::wstring n;
        bool isColor = false;
        if (!ParseColorFilterKey(e.key, n, isColor)) continue;
        (isColor ? colorByN : patternByN).emplace(n, e.value);
    }
    std::vector<SectionFilter> filters;
    // Only numbers with a mask entry yield a filter; a colour entry whose number has no masks is
    // dropped here.
    for (const auto& [n, pattern] : patternByN) {
        SectionFilter f;
        f.number = n;
        f.pattern = pattern;
        auto color = colorByN.find(n);
        if (color != colorByN.end()) {
            f.hasColor = true;
            f.color = color->second;
        }
        filters.push_back(std::move(f));
    }
    return filters;
}

}  // namespace

// Accepts the prefix, at least one digit and then either nothing or the colour suffix.
// "ColorFilter12Color" gives "12" and true, while "ColorFilter12x" and "ColorFilterColor" are
// refused. On false, both output arguments keep their old values. The number stays text, so a long
// run of digits cannot overflow.
bool ParseColorFilterKey(const std::wstring& key, std::wstring& number, bool& isColorEntry) {
    // The host reads its keys without regard to letter case, so every step
    // here does too.
    if (key.size() <= kFilterKeyPrefixLength || !StartsWithIgnoringCase(key, kFilterKeyPrefix))
        return false;
    size_t pos = kFilterKeyPrefixLength;
    while (pos < key.size() && IsAsciiDigit(key[pos])) ++pos;
    if (pos == kFilterKeyPrefixLength) return false;
    const std::wstring rest = key.substr(pos);
    if (!rest.empty() && !SameTextIgnoringCase(rest, kColorSuffix)) return false;
    // Leading zeros are skipped but the last digit is always kept: "007" becomes "7" and "0" stays
    // "0". Differently padded mask and colour keys therefore still meet under one number.
    size_t firstSignificant = kFilterKeyPrefixLength;
    while (firstSignificant + 1 < pos && key[firstSignificant] == L'0') ++firstSignificant;
    number = key.substr(firstSignificant, pos - firstSignificant);
    isColorEntry = !rest.empty();
    return true;
}

bool IsOwnColorFilterKey(const std::wstring& key) {
    std::wstring number;
    bool isColor = false;
    return ParseColorFilterKey(key, number, isColor);
}

// Compares the whole mask text exactly, including letter case and token order, so an edited
// pattern no longer counts as known. A null extraOwnPatterns limits the check to the table.
bool IsKnownGeneratedPattern(const std::wstring& patternValue, const std::vector<std::wstring>* extraOwnPatterns) {
    for (const ExtPattern& row : GetExtPatternTable()) {
        if (row.pattern == patternValue) return true;
    }
    if (extraOwnPatterns) {
        for (const std::wstring& extra : *extraOwnPatterns) {
            if (extra == patternValue) return true;
        }
    }
    return false;
}

// Returns the remaining filters in number order with their old numbers; renumbering is left to the
// caller.
std::vector<ForeignColorFilter> CollectFiltersExcept(const std::vector<std::wstring>& sectionEntries,
                                                     const FilterNumberSet& generated) {
    std::vector<ForeignColorFilter> result;
    for (const SectionFilter& f : ReadSectionFilters(sectionEntries)) {
        if (generated.count(f.number) != 0) continue;
        result.push_back({f.number, f.pattern, f.hasColor, f.color});
    }
    return result;
}

FilterNumberSet LastFilterNumbers(const std::vector<std::wstring>& sectionEntries, size_t count) {
    const std::vector<SectionFilter> filters = ReadSectionFilters(sectionEntries);
    FilterNumberSet last;
    // The size is compared first because the unsigned subtraction would wrap when count is larger.
    // With 5 filters and count 2 the loop starts at index 3; with count 8 it starts at 0 and takes
    // them all.
    for (size_t i = filters.size() > count ? filters.size() - count : 0; i < filters.size(); ++i)
        last.insert(filters[i].number);
    return last;
}

std::vector<WrittenFilter> FiltersNumbered(const std::vector<std::wstring>& sectionEntries,
                                           const FilterNumberSet& numbers) {
    std::vector<WrittenFilter> out;
    for (const SectionFilter& f : ReadSectionFilters(sectionEntries)) {
        // A filter without a colour entry is returned with an empty colour.
        if (numbers.count(f.number) != 0) out.push_back({f.pattern, f.color});
    }
    return out;
}

// Merges by mask text and respects duplicates: each mask appears as often as in the list that has
// it more often. If a holds "*.zip" once and b holds it twice, the result has it twice. Colours
// are not compared, so for a matched pair the entry from a stays.
std::vector<WrittenFilter> UnionWrittenFilters(const std::vector<WrittenFilter>& a,
                                               const std::vector<WrittenFilter>& b) {
    std::map<std::wstring, size_t> inA;
    for (const WrittenFilter& w : a) ++inA[w.pattern];
    std::vector<WrittenFilter> both = a;
    for (const WrittenFilter& w : b) {
        // A mask missing from a gets a count of 0 here and so falls through to be appended.
        size_t& left = inA[w.pattern];
        if (left > 0) {
            --left;
            continue;
        }
        both.push_back(w);
    }
    return both;
}

// Filter number -> masks of a section, for naming a colour entry by the
// filter it colours (numbers change when filters are renumbered, masks do
// not).
std::map<std::wstring, std::wstring, FilterNumberLess> PatternsByNumber(const std::vector<std::wstring>& entries) {
    std::map<std::wstring, std::wstring, FilterNumberLess> patterns;
    for (const std::wstring& entry : entries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        std::wstring n;
        bool isColor = false;
        if (e.hasEquals && ParseColorFilterKey(e.key, n, isColor) && !isColor) patterns[n] = e.value;
    }
    return patterns;
}

// Looks only at the end of the key, so it is also true for keys that are not filter entries;
// ParseColorFilterKey makes the stricter test.
bool EndsWithColorSuffix(const std::wstring& key) {
    return EndsWithIgnoringCase(key, kColorSuffix);
}

// Uses the number text as given and does not strip leading zeros.
std::wstring ColorFilterKey(const std::wstring& number, bool colorEntry) {
    return kFilterKeyPrefix + number + (colorEntry ? kColorSuffix : L"");
}

std::wstring ColorFilterKey(int number, bool colorEntry) { return ColorFilterKey(std::to_wstring(number), colorEntry); }
