// What the system wrote into the host's colour section, as the plug-in
// settings file records it: the generated filters ([GeneratedFilters]) and
// the colours the contrast repair moved ([MovedColors]); and so what of a
// section is the user's own.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "core/filters/filter_sections.h"

// The generated filters last written into "Colors" of the light colour file
// ([GeneratedFilters] of the plug-in settings file: "Count=<n>", then
// "<i>=<colour>,<masks>"). A filter is generated because the system wrote
// it, not because of its masks: a user may well choose a mask the system
// also writes. known is false for a settings file from before the record,
// or a record that does not hold the filters it counts (cut short); the
// masks of the pattern table then tell, as they did before it was kept
// (record_fallback.h proves more where it can).
struct GeneratedFilterRecord {
    bool known = false;
    bool stored = false;  // the settings file holds it (known without it: none written)
    std::vector<WrittenFilter> filters;
};
// unreadable (when given): the settings file could not be read.
GeneratedFilterRecord ReadGeneratedFilters(const std::wstring& pluginIniPath, bool* unreadable = nullptr);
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
FilterNumberSet FindGeneratedFilterNumbers(const ColorSection& section, const GeneratedFilterRecord& record,
                                           const std::vector<std::wstring>* extraOwnPatterns);
// The same from the section's filters (SectionFilters), for a step that
// needs those filters too.
FilterNumberSet FindGeneratedFilterNumbers(const std::vector<SectionFilterView>& filters,
                                           const GeneratedFilterRecord& record,
                                           const std::vector<std::wstring>* extraOwnPatterns);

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
std::vector<MovedColor> ReadMovedColors(const std::wstring& pluginIniPath, bool* unreadable = nullptr);
bool WriteMovedColors(const std::wstring& pluginIniPath, const std::vector<MovedColor>& records);
bool SameMovedColors(const std::vector<MovedColor>& a, const std::vector<MovedColor>& b);
// The record of an entry (identity) with that written value; null when none.
const MovedColor* FindMovedColor(const std::vector<MovedColor>& records, const std::wstring& identity,
                                 const std::wstring& written);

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
