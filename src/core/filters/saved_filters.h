// A theme's own copy of the host's colour section ([ColorFilters] of its
// settings file): kept when the theme is left, laid back over the section
// when it is chosen again with filters by hand.
#pragma once
#include <windows.h>
#include <optional>
#include <string>
#include <vector>
#include "core/filters/filter_sections.h"

// The entries to copy into [ColorFilters]: all of them, in order, except
// those whose key is "RedirectSection" in any letter case (the key of an
// entry without "=" is the whole entry).
std::vector<std::wstring> SelectMirroredEntries(const std::vector<std::wstring>& sectionEntries);
std::vector<std::wstring> SelectMirroredEntries(const ColorSection& section);

// Copies the host's colour section of tcColorsFile into [ColorFilters] of
// activeIniPath. A missing or empty section leaves the old copy. False
// (failure noted) when the copy could not be written.
bool MirrorColorFilters(const std::wstring& tcColorsFile, bool darkSection, const std::wstring& activeIniPath);
// The same copy from a colour section already in hand. A copy that equals
// the one the file holds is not written again; savedNow, when given, is that
// copy as the caller read it ([ColorFilters]), else it is read here.
bool SaveColorFilterCopy(const std::vector<std::wstring>& sectionEntries, const std::wstring& activeIniPath);
bool SaveColorFilterCopy(const ColorSection& section, const std::wstring& activeIniPath,
                         const std::vector<std::wstring>* savedNow = nullptr);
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
std::optional<ColorSection> MergeSavedColorEntries(const std::vector<std::wstring>& savedEntries,
                                                   const ColorSection& targetEntries);
