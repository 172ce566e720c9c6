// The host's colour filters: generating them from the pattern table and a
// theme's colours behind the user's own filters, keeping a per-theme copy of
// the host's colour section ([ColorFilters] of the per-theme settings file)
// and bringing it back, and turning filter colours that are too close to the
// panel background to the other side of the lightness scale.
//
// The transformations are pure functions over section entries ("key=value",
// in file order, as a section read returns them); the functions that touch
// files read a section whole, transform it and write it back in one section
// write.
#pragma once
#include <windows.h>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "core/ext_categories.h"
#include "core/readable_colors.h"
#include "core/theme_colors.h"

// ---- Keys and patterns ------------------------------------------------------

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

// ---- What the system wrote ---------------------------------------------------

// A filter the system generated, as written: masks and colour.
struct WrittenFilter {
    std::wstring pattern;
    std::wstring color;
};
// The generated filters last written into "Colors" of the light colour file
// ([GeneratedFilters] of the plug-in settings file: "Count=<n>", then
// "<i>=<colour>,<masks>"). A filter is generated because the system wrote
// it, not because of its masks: a user may well choose a mask the system
// also writes. known is false for a settings file from before the record;
// the masks of the pattern table then tell, as they did when it was kept.
struct GeneratedFilterRecord {
    bool known = false;
    bool stored = false;  // the settings file holds it (known without it: none written)
    std::vector<WrittenFilter> filters;
};
GeneratedFilterRecord ReadGeneratedFilters(const std::wstring& pluginIniPath);
bool WriteGeneratedFilters(const std::wstring& pluginIniPath, const std::vector<WrittenFilter>& filters);
// Around the section write that replaces the generated filters: before it,
// old and new together (per mask the larger count); after it, the new ones. False (noted) when the record could not be
// written.
bool RecordGeneratedFiltersBeforeWrite(const std::wstring& pluginIniPath, const GeneratedFilterRecord& old,
                                       const std::vector<WrittenFilter>& next);
bool RecordGeneratedFiltersAfterWrite(const std::wstring& pluginIniPath, const GeneratedFilterRecord& old,
                                      const std::vector<WrittenFilter>& written);

// The numbers of the section's filters the system wrote. With a known
// record it is counted per mask: where the section holds no more filters of
// a mask than were written, all are generated; where it holds more, the
// others are the user's (those with a written colour count as generated
// first, then the last ones). Without a record: the masks of the pattern
// table and extraOwnPatterns.
FilterNumberSet FindGeneratedFilterNumbers(const std::vector<std::wstring>& sectionEntries,
                                           const GeneratedFilterRecord& record,
                                           const std::vector<std::wstring>* extraOwnPatterns);
// The last count filters of a section, by number, and those with these
// numbers.
FilterNumberSet LastFilterNumbers(const std::vector<std::wstring>& sectionEntries, size_t count);
std::vector<WrittenFilter> LastFiltersOf(const std::vector<std::wstring>& sectionEntries, size_t count);
std::vector<WrittenFilter> FiltersNumbered(const std::vector<std::wstring>& sectionEntries,
                                           const FilterNumberSet& numbers);
// a, then the filters of b beyond a's count of their masks.
std::vector<WrittenFilter> UnionWrittenFilters(const std::vector<WrittenFilter>& a,
                                               const std::vector<WrittenFilter>& b);

// The filters of a colour section other than the numbers given, ascending
// by number. Entries without "=" are ignored; the first entry of a number
// and kind wins (as the host reads it); colour entries without a masks
// entry are left out.
std::vector<ForeignColorFilter> CollectFiltersExcept(const std::vector<std::wstring>& sectionEntries,
                                                     const FilterNumberSet& generated);
// The same without a record: every generated mask (IsKnownGeneratedPattern
// with extraOwnPatterns) left out.
std::vector<ForeignColorFilter> CollectForeignColorFilters(const std::vector<std::wstring>& sectionEntries,
                                                           const std::vector<std::wstring>* extraOwnPatterns);

// ---- Generated filters ------------------------------------------------------

// The filters a theme generates: the pattern table with each overridden
// category's rows replaced by one filter at its first row (none for an empty
// override), and the texts of those override filters.
struct EffectiveColorFilters {
    std::vector<ExtPattern> entries;
    std::vector<std::wstring> ownOverridePatterns;
};
EffectiveColorFilters BuildEffectiveColorFilters(const ExtCategoryOverrides& overrides);

// The text WriteAutoColorFilters leaves in g_lastExtensionOverrideDiagnostic.
std::wstring BuildExtensionOverrideDiagnostic(const ExtCategoryOverrides& overrides,
                                              const std::wstring& activeIniPath);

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

// Writes the generated filters of the theme (overrides from activeIniPath)
// into "Colors" (or "ColorsDark") of targetFile behind the user's own
// filters, keeping the record of pluginIniPath (a failed write is noted).
// Returns the shared-token warnings; sets g_lastExtensionOverrideDiagnostic.
std::vector<InvalidEntry> WriteAutoColorFilters(const std::wstring& targetFile, bool darkSection,
                                                const TermColors& colors, const std::wstring& activeIniPath,
                                                const std::wstring& pluginIniPath);

// ---- Per-theme copy and restore --------------------------------------------

// The entries to copy into [ColorFilters]: all of them, in order, except
// those whose key is "RedirectSection" in any letter case (the key of an
// entry without "=" is the whole entry).
std::vector<std::wstring> SelectMirroredEntries(const std::vector<std::wstring>& sectionEntries);

// Copies the host's colour section of tcColorsFile into [ColorFilters] of
// activeIniPath. A missing or empty section leaves the old copy. False
// (failure noted) when the copy could not be written.
bool MirrorColorFilters(const std::wstring& tcColorsFile, bool darkSection, const std::wstring& activeIniPath);
// The same copy from a colour section already in hand.
bool SaveColorFilterCopy(const std::vector<std::wstring>& sectionEntries, const std::wstring& activeIniPath);
// [ColorFilters] of activeIniPath: the theme's saved copy.
std::vector<std::wstring> ReadSavedColorFilters(const std::wstring& activeIniPath);

// The target section with the saved filters laid over it: a saved filter key
// takes the place of the first target entry with that key (letter case
// ignored), others are appended; no other key of the saved copy is
// restored (the section's other settings are not the filter set's), entries
// without "=" of the target are dropped. nullopt when the
// saved copy holds nothing to restore.
std::optional<std::vector<std::wstring>> MergeSavedColorEntries(const std::vector<std::wstring>& savedEntries,
                                                                const std::vector<std::wstring>& targetEntries);

// Lays [ColorFilters] of activeIniPath over the colour section of targetFile.
bool RestoreSavedColorFiltersIfAny(const std::wstring& activeIniPath, const std::wstring& targetFile,
                                   bool darkSection);

// ---- Contrast repair ---------------------------------------------------------

// A colour the contrast repair moved: which entry (identity), the user's own
// value it started from and the value written instead. The repair always
// starts again from the user's own value, so a colour moved for one theme
// comes back for a theme that does not need to move it, and the reset gives
// the user's value back instead of the moved one. A value found in the host
// that matches no record's written value is the user's (new) own value.
struct MovedColor {
    std::wstring identity;  // "filter:" + the filter's masks, or "key:" + the key
    std::wstring ownValue;
    std::wstring writtenValue;
};

// The records as kept in the plug-in settings file ([MovedColors], one entry
// "<n>=<written>,<own>,<identity>" each) and back.
std::vector<MovedColor> ReadMovedColors(const std::wstring& pluginIniPath);
bool WriteMovedColors(const std::wstring& pluginIniPath, const std::vector<MovedColor>& records);
bool SameMovedColors(const std::vector<MovedColor>& a, const std::vector<MovedColor>& b);

// The repair of a colour section: every colour entry (key ending in
// "Color", not a base colour key, value a plain decimal number) is taken
// from the user's own value (through the records) and made readable on the
// background at minRatio (ReadableColor: the WCAG 2 contrast ratio, the
// colour's hue kept, its lightness moved least), else written as the user's
// own value. Colours of generated filters (generatedNumbers, or without
// them IsKnownGeneratedPattern with generatedExtras) are the theme's, never
// the user's: they are repaired but not recorded. Records written by any
// earlier rule keep their meaning: a written value gives its own value back.
struct ContrastRepair {
    std::vector<std::wstring> entries;
    // Entries moved for contrast whose value in the section changes now
    // (or stands as the user's own and is moved for the first time).
    int movedCount = 0;
    bool changed = false;   // any entry changed (moved or given back)
    std::vector<MovedColor> records;  // the records after this repair
};
// With otherBackground (a light/dark pair: the background of the set the
// host does not show now), a colour is instead made readable on both
// backgrounds (ReadableOnBothBackgrounds), recorded the same way.
ContrastRepair RepairLowContrastEntries(const std::vector<std::wstring>& entries, COLORREF background,
                                        const std::vector<MovedColor>& records,
                                        const std::vector<std::wstring>* generatedExtras,
                                        const COLORREF* otherBackground = nullptr,
                                        const FilterNumberSet* generatedNumbers = nullptr,
                                        double minRatio = kDefaultMinimumContrast);

// The reason of the contrast note in the log ("ColorFilter-Kontrast", the
// count of moved colours): the ratio they were moved to, and for a pair
// that it holds on both backgrounds where it can.
std::wstring ContrastNoteReason(double minRatio, bool pair);

// The repair without records: every colour is taken as the user's own.
// changedCount receives the number of entries moved.
std::vector<std::wstring> FixLowContrastEntries(const std::vector<std::wstring>& entries, COLORREF background,
                                                int& changedCount, double minRatio = kDefaultMinimumContrast);

// FixLowContrastEntries on the colour section of targetFile, written back
// when anything changed. Returns the number of colours changed.
int FixLowContrastColorFilters(const std::wstring& targetFile, bool darkSection, COLORREF background,
                               double minRatio = kDefaultMinimumContrast);

// The repair of "Colors" in targetFile with the records of pluginIniPath:
// the section and the records are written back when they changed. Returns
// the number of colours moved.
int RepairColorFilterContrast(const std::wstring& targetFile, COLORREF background, const std::wstring& pluginIniPath,
                              const std::vector<std::wstring>* generatedExtras,
                              const COLORREF* otherBackground = nullptr,
                              double minRatio = kDefaultMinimumContrast);

// The user's own filters of a colour section (all but the generated ones),
// each colour that the repair moved given back as the user's own value.
std::vector<ForeignColorFilter> CollectUserColorFilters(const std::vector<std::wstring>& sectionEntries,
                                                        const std::vector<MovedColor>& records,
                                                        const GeneratedFilterRecord& generated);

// The settings of a colour section that the system never writes (every key
// but the base colours, the filters and the redirect), first entry of a key
// only, each colour that the repair moved given back as the user's own value.
std::vector<std::wstring> CollectUserColorSettings(const std::vector<std::wstring>& sectionEntries,
                                                   const std::vector<MovedColor>& records);
