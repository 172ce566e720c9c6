// The host's colour filters as a colour section holds them: the keys
// ("ColorFilterN" with its masks, "ColorFilterNColor" with its colour, in
// any letter case, as the host reads them), filter numbers, and the filters
// read from a section. Pure functions over section entries ("key=value", in
// file order, as a section read returns them).
#pragma once
#include <windows.h>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// One entry of a colour section, taken apart once when the section is read:
// an application runs several steps over the same section, and each of them
// splitting every entry again cost more than all the rest of their work.
// Always made by ParseSectionEntry, so the fields agree with the text.
struct SectionEntry {
    std::wstring text;                   // "key=value", or a line without "=" as read
    size_t equals = std::wstring::npos;  // where the key ends; npos without "="
    bool isFilter = false;               // the key (with "=") is a colour-filter key
    bool isColorEntry = false;           // ... naming the filter's colour
    std::wstring number;                 // the filter number, as ParseColorFilterKey gives it

    bool HasEquals() const { return equals != std::wstring::npos; }
    // The key: the whole text for an entry without "=".
    std::wstring_view Key() const { return std::wstring_view(text).substr(0, equals); }
    std::wstring_view Value() const {
        return HasEquals() ? std::wstring_view(text).substr(equals + 1) : std::wstring_view();
    }
};
using ColorSection = std::vector<SectionEntry>;
SectionEntry ParseSectionEntry(std::wstring text);
// Entries in file order, as a section read returns them, and back: the
// text comes back byte for byte.
ColorSection ParseColorSection(const std::vector<std::wstring>& entries);
std::vector<std::wstring> ColorSectionText(const ColorSection& section);

// "ColorFilter", one or more digits, then nothing or "Color", letter case
// ignored (the host reads its keys that way).
bool IsOwnColorFilterKey(const std::wstring& key);

// For a colour-filter key: the filter number as decimal digits without
// leading zeros ("0" for zero; any length, so no number overflows) and
// whether the key names the colour entry. False for any other key.
bool ParseColorFilterKey(const std::wstring& key, std::wstring& number, bool& isColorEntry);

// Filter numbers as ParseColorFilterKey gives them, in numeric order: by
// length first, then digit by digit.
struct FilterNumberLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};

// True when the pattern equals a row of the pattern table or one of the
// extra patterns (exact, letter case counting). extraOwnPatterns may be null.
bool IsKnownGeneratedPattern(const std::wstring& patternValue, const std::vector<std::wstring>* extraOwnPatterns);

// One of the user's own filters found in a colour section.
struct ForeignColorFilter {
    std::wstring number;  // as ParseColorFilterKey gives it
    std::wstring pattern;
    bool hasColor = false;
    std::wstring color;   // exactly as read
};

using FilterNumberSet = std::set<std::wstring, FilterNumberLess>;

// A filter as the section holds it: masks and colour (the system's
// generated filters are recorded in this form).
struct WrittenFilter {
    std::wstring pattern;
    std::wstring color;
};

// The filters of a colour section other than the numbers given, ascending
// by number. Entries without "=" are ignored; the first entry of a number
// and kind wins (as the host reads it); colour entries without a masks
// entry are left out.
std::vector<ForeignColorFilter> CollectFiltersExcept(const std::vector<std::wstring>& sectionEntries,
                                                     const FilterNumberSet& generated);
std::vector<ForeignColorFilter> CollectFiltersExcept(const ColorSection& section, const FilterNumberSet& generated);

// A filter of a parsed section: views into its entries, valid while the
// section is unchanged. SectionFilters gives them as CollectFiltersExcept
// does (by number, first entry of a number and kind, masks required),
// without copying the texts.
struct SectionFilterView {
    std::wstring_view number;
    std::wstring_view pattern;
    bool hasColor = false;
    std::wstring_view color;
};
std::vector<SectionFilterView> SectionFilters(const ColorSection& section);

// The last count filters of a section, by number, and those with these
// numbers.
FilterNumberSet LastFilterNumbers(const std::vector<std::wstring>& sectionEntries, size_t count);
FilterNumberSet LastFilterNumbers(const ColorSection& section, size_t count);
std::vector<WrittenFilter> FiltersNumbered(const std::vector<std::wstring>& sectionEntries,
                                           const FilterNumberSet& numbers);
std::vector<WrittenFilter> FiltersNumbered(const ColorSection& section, const FilterNumberSet& numbers);
// a, then the filters of b beyond a's count of their masks.
std::vector<WrittenFilter> UnionWrittenFilters(const std::vector<WrittenFilter>& a,
                                               const std::vector<WrittenFilter>& b);

// Filter number -> masks of a section, for naming a colour entry by the
// filter it colours (numbers change when filters are renumbered, masks do
// not).
std::map<std::wstring, std::wstring, FilterNumberLess> PatternsByNumber(const std::vector<std::wstring>& entries);
std::map<std::wstring, std::wstring, FilterNumberLess> PatternsByNumber(const ColorSection& section);

// The entry "ColorFilter<number>[Color]=<value>" as ParseSectionEntry
// would make it.
SectionEntry ColorFilterEntry(int number, bool colorEntry, std::wstring_view value);

// "ColorFilter<number>", with "Color" after it for the colour entry: the
// keys as the system writes them.
std::wstring ColorFilterKey(int number, bool colorEntry);
// The same for a number as ParseColorFilterKey gives it.
std::wstring ColorFilterKey(const std::wstring& number, bool colorEntry);

// Whether a key ends in "Color" (any letter case): the colour entries of a
// section.
bool EndsWithColorSuffix(const std::wstring& key);
