// The sixteen file-type categories, the built-in table of host colour-filter
// patterns bound to them, and the per-theme overrides kept in the
// [ExtensionCategories] section of a theme's settings file. Shared by both
// plug-ins: the file-system plug-in generates filters from it, the viewer
// edits the overrides.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>
#include "core/theme/theme_colors.h"

// Numbered 0..15; the enumerator's name is the key name used in
// [ExtensionCategories] and in messages.
enum class ExtCategory {
    Folders = 0,
    BackupVersionMarkers = 1,
    AudioClean = 2,
    AudioBackupMarked = 3,
    SystemBinaries = 4,
    ConfigLogsProject = 5,
    VideoClean = 6,
    VideoBackupMarked = 7,
    Assets3DShaders = 8,
    FontsResources = 9,
    SourceCode = 10,
    TextDocuments = 11,
    PhotosClean = 12,
    ImagesBackupMarked = 13,
    ArchivesCommon = 14,
    ArchivesLegacy = 15,
};

// One row of the pattern table: the text of one host colour filter (masks
// each ended by ";", a few rows without the final ";") and its category.
struct ExtPattern {
    std::wstring pattern;
    ExtCategory category;
};

// Category -> its tokens in order, without duplicates. A category present
// with an empty list is an override too: no filter is written for it.
// std::map visits categories in numeric order, which fixes the order of the
// diagnostic text and of the shared-token warnings.
using ExtCategoryOverrides = std::map<ExtCategory, std::vector<std::wstring>>;

// Key name of cat; empty text for a value outside 0..15.
const wchar_t* ExtCategoryToKeyName(ExtCategory cat);
// The sixteen categories in numeric order.
const std::vector<ExtCategory>& GetAllExtCategories();
// The colour field of cat (white for a value outside 0..15).
COLORREF TermColors::*ExtCategoryColorMember(ExtCategory cat);
// What cat holds, for the user ("Audio: mp3, wav, flac, ogg"); empty text
// for a value outside 0..15.
const wchar_t* ExtCategoryDescription(ExtCategory cat);
// The theme colour of cat; the theme's white for a value outside 0..15.
COLORREF ResolveExtCategoryColor(ExtCategory cat, const TermColors& colors);
// The rows in their fixed order: the 95 long-standing rows first, then the
// rows that colour the many more types common colouring tools know. The
// host takes the first filter that matches a file, so a mask in two rows
// gets the colour of the earlier one.
const std::vector<ExtPattern>& GetExtPatternTable();

// The longest filter value the system writes, in characters. The profile
// functions take far longer values (a read returns what fits the caller's
// buffer and cuts the rest without an error), but the host's own reader
// and its buffer are not documented: long lists are cut into several
// filters of this length at most, well inside a read buffer of 1024.
constexpr size_t kMaxFilterValueLength = 700;

// What the table check finds in a list of rows.
enum class ExtTableProblemKind {
    MaskRepeated,     // an earlier mask of the same category already matches every file this one does
    ExtensionShared,  // an earlier mask of another category does: these files never get this row's colour
    RowNeverApplies,  // every mask of the row is matched earlier
    RowTooLong,       // the row's text is longer than kMaxFilterValueLength
};
struct ExtTableProblem {
    ExtTableProblemKind kind = ExtTableProblemKind::MaskRepeated;
    size_t row = 0;            // 1-based
    ExtCategory category = ExtCategory::Folders;
    std::wstring mask;         // empty for the problems of a whole row
    size_t earlierRow = 0;     // the row whose mask matches first; 0 for the problems of a whole row
    ExtCategory earlierCategory = ExtCategory::Folders;
    std::wstring earlierMask;
    // Why the built-in table keeps it; empty for an error.
    std::wstring knownReason;
};
// Every problem of rows, in row order. A mask counts as matched earlier when
// an earlier mask matches every name it matches (letter case ignored, as the
// host compares), as "*.pdf" does "*-.pdf" and "*." does "?-*.".
std::vector<ExtTableProblem> CheckExtPatternRows(const std::vector<ExtPattern>& rows);
// The problems of the built-in table, checked once per process: the
// long-standing repeats are kept on purpose (the rows are stored as they
// are in the host's files and in records) and carry their reason; any other
// is an error.
const std::vector<ExtTableProblem>& GetExtPatternTableProblems();
// One problem for the log, naming its mask and rows.
std::wstring ExtTableProblemText(const ExtTableProblem& problem);

// The token rule of the editor and of the settings file, from a token as
// typed to the mask it stands for. Spaces and tabs are trimmed from both
// ends; a token in double quotes is the name (or mask) between them, as it
// stands; a bare extension (none of * ? . > | ") becomes "*." + token; any
// other token is a mask and stays as it is. Empty when nothing is left.
std::wstring ValidateAndNormalizeExtensionToken(const std::wstring& rawToken);
// The form of mask that the token rule reads back as mask: a name without a
// dot ("src") is quoted, so is a mask the rule would change otherwise.
std::wstring ExtensionTokenText(const std::wstring& mask);
// Those forms joined by ";": the text of one list in the editor and in the
// settings file.
std::wstring ExtensionListText(const std::vector<std::wstring>& masks);
// The masks of a ";"-separated list by the token rule, empty and repeated
// masks (exact comparison) left out, first occurrences in place.
std::vector<std::wstring> SplitAndValidateExtensionList(const std::wstring& raw);

// The overrides held by the entries of an [ExtensionCategories] section
// ("key=value", as a section read returns them).
ExtCategoryOverrides ParseExtensionCategoryEntries(const std::vector<std::wstring>& entries);
// The entries that store overrides, in numeric order, one per category
// present (its masks in the form that reads back the same); a category
// absent writes no entry and keeps its built-in list.
std::vector<std::wstring> BuildExtensionCategoryEntries(const ExtCategoryOverrides& overrides);

// Reads [ExtensionCategories] of the per-theme settings file (the whole
// section, after dropping the cached copy); empty when there is nothing.
// unreadable (when given): the file is there but could not be read.
ExtCategoryOverrides LoadExtensionCategoryOverrides(const std::wstring& activeIniPath, bool* unreadable = nullptr);
// The same without dropping the cached copy first: for a caller that has
// just read the file fresh itself.
ExtCategoryOverrides ReadExtensionCategoryOverrides(const std::wstring& activeIniPath, bool* unreadable = nullptr);
// Replaces [ExtensionCategories] with the entries of overrides. False when
// the file was not written (held open by another program, a folder that
// takes no file).
bool SaveExtensionCategoryOverrides(const std::wstring& activeIniPath, const ExtCategoryOverrides& overrides);

// The built-in masks of cat as the table holds them, row by row, not
// de-duplicated across rows (the grown lists whole).
std::vector<std::wstring> GetDefaultExtensionsForCategory(ExtCategory cat);

// Which categories a theme's lists override ("n Kategorie(n) ueberschrieben:
// ..."), or that it has none, naming its settings file.
std::wstring BuildExtensionOverrideDiagnostic(const ExtCategoryOverrides& overrides,
                                              const std::wstring& activeIniPath);
