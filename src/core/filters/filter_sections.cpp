/*
 * Recognises the colour-filter keys among section entries and pairs each filter's masks with its
 * colour. The key is parsed once, when ParseSectionEntry builds an entry; later steps work from
 * the stored number and flags. ReadSectionFilters sorts, drops duplicates and pairs, and the
 * functions that collect, number or select filters build on it, so they agree on which duplicate
 * counts. Filter numbers stay text throughout, and comparing them relies on the parser having
 * removed leading zeros. SectionFilters hands out views into the caller's section, while the other
 * results own their text.
 */
#include "core/filters/filter_sections.h"

#include <algorithm>
#include <map>
#include "core/theme/ext_categories.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_rules.h"

namespace {

const wchar_t kFilterKeyPrefix[] = L"ColorFilter";

// Must equal the length of the prefix without its terminator: the parser cuts the key and starts
// looking for digits here.
constexpr size_t kFilterKeyPrefixLength = 11;

const wchar_t kColorSuffix[] = L"Color";

// Used only to size the buffer in ColorFilterEntry; parsing compares with the suffix text itself.
constexpr size_t kColorSuffixLength = 5;

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Takes the key apart as prefix, digits and optional suffix. "ColorFilter007Color" gives number
// "7" and isColorEntry true. On false both outputs are left untouched, which is why
// ParseSectionEntry can pass an entry's fields directly.
bool ParseFilterKey(std::wstring_view key, std::wstring& number, bool& isColorEntry) {
    if (key.size() <= kFilterKeyPrefixLength || !SameTextIgnoringCase(key.substr(0, kFilterKeyPrefixLength), kFilterKeyPrefix))
        return false;
    size_t pos = kFilterKeyPrefixLength;
    while (pos < key.size() && IsAsciiDigit(key[pos])) ++pos;
    // The prefix alone, or followed directly by "Color", has no number and is no filter key.
    if (pos == kFilterKeyPrefixLength) return false;
    const std::wstring_view rest = key.substr(pos);
    if (!rest.empty() && !SameTextIgnoringCase(rest, kColorSuffix)) return false;
    // Stops one digit short of the end, so "000" becomes "0" and not an empty number.
    size_t firstSignificant = kFilterKeyPrefixLength;
    while (firstSignificant + 1 < pos && key[firstSignificant] == L'0') ++firstSignificant;
    number.assign(key.substr(firstSignificant, pos - firstSignificant));
    isColorEntry = !rest.empty();
    return true;
}

// A longer number is the larger one only because leading zeros are gone: "9" comes before "10" by
// length, "10" before "12" by digits.
bool NumberLess(std::wstring_view a, std::wstring_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// The filters of a section by number, in number order: masks and colours as
// the host reads them (the first entry of a key wins, letter case ignored).
using SectionFilter = SectionFilterView;

// The result views the section's own strings, so the section must outlive it and stay unchanged.
std::vector<SectionFilter> ReadSectionFilters(const ColorSection& section) {
    // Each kind's entries sorted by number, the first of a number kept.
    std::vector<const SectionEntry*> masks;
    std::vector<const SectionEntry*> colors;
    for (const SectionEntry& e : section) {
        if (e.isFilter) (e.isColorEntry ? colors : masks).push_back(&e);
    }
    const auto byNumber = [](const SectionEntry* a, const SectionEntry* b) { return NumberLess(a->number, b->number); };
    const auto sameNumber = [](const SectionEntry* a, const SectionEntry* b) { return a->number == b->number; };
    for (std::vector<const SectionEntry*>* kind : {&masks, &colors}) {
        // The sort has to be stable: it keeps entries of one number in file order, so that unique
        // leaves the first of them.
        std::stable_sort(kind->begin(), kind->end(), byNumber);
        kind->erase(std::unique(kind->begin(), kind->end(), sameNumber), kind->end());
    }
    std::vector<SectionFilter> filters;
    filters.reserve(masks.size());
    // Both lists ascend without duplicates, so one forward pass pairs them. With masks 2 and 10
    // and colours 1 and 10, colour 1 is skipped at mask 2, colour 10 waits there and is taken at
    // mask 10.
    auto color = colors.begin();
    for (const SectionEntry* m : masks) {
        while (color != colors.end() && NumberLess((*color)->number, m->number)) ++color;
        SectionFilter f;
        f.number = m->number;
        f.pattern = m->Value();
        if (color != colors.end() && (*color)->number == m->number) {
            f.hasColor = true;
            f.color = (*color)->Value();
        }
        filters.push_back(f);
    }
    return filters;
}

}  // namespace

std::vector<SectionFilterView> SectionFilters(const ColorSection& section) { return ReadSectionFilters(section); }

SectionEntry ParseSectionEntry(std::wstring text) {
    SectionEntry e;
    e.text = std::move(text);
    // The first "=" ends the key, so a value may contain more of them. It must be set before Key()
    // is used below.
    e.equals = e.text.find(L'=');
    if (e.HasEquals()) e.isFilter = ParseFilterKey(e.Key(), e.number, e.isColorEntry);
    return e;
}

ColorSection ParseColorSection(const std::vector<std::wstring>& entries) {
    ColorSection section;
    section.reserve(entries.size());
    for (const std::wstring& entry : entries) section.push_back(ParseSectionEntry(entry));
    return section;
}

std::vector<std::wstring> ColorSectionText(const ColorSection& section) {
    std::vector<std::wstring> entries;
    entries.reserve(section.size());
    // Only the text goes back, so a change made to an entry's other fields alone would be lost
    // here.
    for (const SectionEntry& e : section) entries.push_back(e.text);
    return entries;
}

bool ParseColorFilterKey(const std::wstring& key, std::wstring& number, bool& isColorEntry) {
    return ParseFilterKey(key, number, isColorEntry);
}

bool IsOwnColorFilterKey(const std::wstring& key) {
    std::wstring number;
    bool isColor = false;
    return ParseColorFilterKey(key, number, isColor);
}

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

std::vector<ForeignColorFilter> CollectFiltersExcept(const ColorSection& section, const FilterNumberSet& generated) {
    std::vector<ForeignColorFilter> result;
    for (const SectionFilter& f : ReadSectionFilters(section)) {
        // The set looks up std::wstring, not views, so the number is copied first and then moved
        // into the result.
        std::wstring number(f.number);
        if (generated.count(number) != 0) continue;
        result.push_back({std::move(number), std::wstring(f.pattern), f.hasColor, std::wstring(f.color)});
    }
    return result;
}

std::vector<ForeignColorFilter> CollectFiltersExcept(const std::vector<std::wstring>& sectionEntries,
                                                     const FilterNumberSet& generated) {
    // The parsed section is a temporary, which is enough because the result holds copies.
    return CollectFiltersExcept(ParseColorSection(sectionEntries), generated);
}

FilterNumberSet LastFilterNumbers(const ColorSection& section, size_t count) {
    const std::vector<SectionFilter> filters = ReadSectionFilters(section);
    FilterNumberSet last;
    // The comparison keeps the unsigned subtraction from wrapping. Of five filters, count 2 starts
    // at index 3, count 8 at 0, and count 0 at 5, giving an empty set.
    for (size_t i = filters.size() > count ? filters.size() - count : 0; i < filters.size(); ++i)
        last.emplace(filters[i].number);
    return last;
}

FilterNumberSet LastFilterNumbers(const std::vector<std::wstring>& sectionEntries, size_t count) {
    return LastFilterNumbers(ParseColorSection(sectionEntries), count);
}

std::vector<WrittenFilter> FiltersNumbered(const ColorSection& section, const FilterNumberSet& numbers) {
    std::vector<WrittenFilter> out;
    for (const SectionFilter& f : ReadSectionFilters(section)) {
        // A filter without a colour entry gets an empty colour here, the same as one whose colour
        // value is empty.
        if (numbers.count(std::wstring(f.number)) != 0) out.push_back({std::wstring(f.pattern), std::wstring(f.color)});
    }
    return out;
}

std::vector<WrittenFilter> FiltersNumbered(const std::vector<std::wstring>& sectionEntries,
                                           const FilterNumberSet& numbers) {
    return FiltersNumbered(ParseColorSection(sectionEntries), numbers);
}

// Matches by masks and count, not by colour; for a matched filter a's colour stays. With "*.a"
// twice in a, and "*.a" three times and "*.b" once in b, the result is a plus one "*.a" and the
// "*.b".
std::vector<WrittenFilter> UnionWrittenFilters(const std::vector<WrittenFilter>& a,
                                               const std::vector<WrittenFilter>& b) {
    std::map<std::wstring, size_t> inA;
    for (const WrittenFilter& w : a) ++inA[w.pattern];
    std::vector<WrittenFilter> both = a;
    for (const WrittenFilter& w : b) {
        // Masks that a lacks start at zero here, so such a filter is appended.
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
// not). The last entry of a number counts here.
std::map<std::wstring, std::wstring, FilterNumberLess> PatternsByNumber(const ColorSection& section) {
    std::map<std::wstring, std::wstring, FilterNumberLess> patterns;
    for (const SectionEntry& e : section) {
        // Copies the masks out of the entry, so the map stays valid after the section is gone, as
        // the overload below needs.
        if (e.isFilter && !e.isColorEntry) patterns[e.number] = e.Value();
    }
    return patterns;
}

std::map<std::wstring, std::wstring, FilterNumberLess> PatternsByNumber(const std::vector<std::wstring>& entries) {
    return PatternsByNumber(ParseColorSection(entries));
}

bool EndsWithColorSuffix(const std::wstring& key) {
    return EndsWithIgnoringCase(key, kColorSuffix);
}

std::wstring ColorFilterKey(const std::wstring& number, bool colorEntry) {
    return kFilterKeyPrefix + number + (colorEntry ? kColorSuffix : L"");
}

std::wstring ColorFilterKey(int number, bool colorEntry) { return ColorFilterKey(std::to_wstring(number), colorEntry); }

// Sets the fields directly instead of parsing the text again, so they must match what
// ParseFilterKey would find. The number must not be negative: a minus sign is not a digit, and the
// key would not parse as a filter's.
SectionEntry ColorFilterEntry(int number, bool colorEntry, std::wstring_view value) {
    SectionEntry e;
    e.number = std::to_wstring(number);
    e.text.reserve(kFilterKeyPrefixLength + e.number.size() + kColorSuffixLength + 1 + value.size());
    e.text += kFilterKeyPrefix;
    e.text += e.number;
    if (colorEntry) e.text += kColorSuffix;
    // Taken before the "=" is appended, so it is that character's index: 17 for
    // "ColorFilter3Color=255".
    e.equals = e.text.size();
    e.text += L'=';
    e.text += value;
    e.isFilter = true;
    e.isColorEntry = colorEntry;
    return e;
}
