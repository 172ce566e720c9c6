// What the system wrote into "Colors" when its own record of it is gone:
// the plug-in settings file deleted (default settings wanted, a new plug-in
// folder) or cut short by a crash. The record is evidence, not truth; where
// it is missing or damaged the system falls back to what it can prove, and
// never takes the filters it generated itself for the user's.
#pragma once
#include <string>
#include <vector>
#include "core/filters/filter_records.h"

// The host's files show that a theme was applied and not reset since,
// though the plug-in's records do not: a live backup of the configuration
// file or of the file that holds "Colors" that the backup record
// ([HostBackups]) does not list (the reset retires them), or, with no backup
// recorded at all, "Colors" moved into the colour file the first
// application makes beside the configuration file. Reads only.
bool HostShowsAppliedTheme(const std::wstring& wincmdIniPath, const std::wstring& lightColorsFile);

// The generated rows each candidate theme would write (as its application
// writes them into a section without filters of the user's), and the
// section's filters: the candidate most of whose rows stand in the section,
// masks and colour alike, is the theme that was applied; its rows found
// there are the record (known, not stored). No candidate with a row in the
// section: unknown (the masks of the pattern table tell, as before the
// record was kept).
GeneratedFilterRecord ProveGeneratedFilters(const std::vector<SectionFilterView>& sectionFilters,
                                            const std::vector<std::vector<WrittenFilter>>& candidates);

// What ReadGeneratedFilters finds, completed where it cannot be trusted: a
// damaged or missing record, or none at all with no active theme although
// the host's files show an applied theme (HostShowsAppliedTheme). The
// candidates are then the active theme, or without one every theme that has
// a settings file (each applied theme has one); where none of their rows
// stands in the section, what ReadGeneratedFilters found is the answer.
// colorsSection is "Colors"
// of lightColorsFile as read; unreadable as for ReadGeneratedFilters. A
// theme file the caller has read already (readName, readText) is not read
// again.
GeneratedFilterRecord ReadGeneratedFiltersOrProve(const std::wstring& pluginDir, const std::wstring& wincmdIniPath,
                                                  const std::wstring& lightColorsFile,
                                                  const std::vector<std::wstring>& colorsSection, bool hostDark,
                                                  double minRatio, bool* unreadable = nullptr,
                                                  const std::wstring& readName = std::wstring(),
                                                  const std::wstring* readText = nullptr);
