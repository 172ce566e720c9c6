#include "core/filters/saved_filters.h"

#include "core/text/file_failures.h"
#include "core/filters/filter_sections.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_files.h"
#include "core/text/text_rules.h"

namespace {

const wchar_t kSavedCopySection[] = L"ColorFilters";

const wchar_t* ColorSectionName(bool darkSection) { return darkSection ? L"ColorsDark" : L"Colors"; }

}  // namespace

std::vector<std::wstring> SelectMirroredEntries(const ColorSection& section) {
    std::vector<std::wstring> copied;
    copied.reserve(section.size());
    for (const SectionEntry& entry : section) {
        // A redirect copied into the theme's file would send a later restore
        // to another file.
        if (SameProfileKey(entry.Key(), L"RedirectSection")) continue;
        copied.push_back(entry.text);
    }
    return copied;
}

std::vector<std::wstring> SelectMirroredEntries(const std::vector<std::wstring>& sectionEntries) {
    return SelectMirroredEntries(ParseColorSection(sectionEntries));
}

bool MirrorColorFilters(const std::wstring& tcColorsFile, bool darkSection, const std::wstring& activeIniPath) {
    FlushProfileCache(tcColorsFile);
    bool unreadable = false;
    const std::vector<std::wstring> entries =
        ReadProfileSection(tcColorsFile, ColorSectionName(darkSection), &unreadable);
    if (unreadable) {
        NoteFileFailure(L"Farbabschnitt nicht lesbar - Filterstand nicht gesichert", tcColorsFile, GetLastError());
        return false;
    }
    return SaveColorFilterCopy(entries, activeIniPath);
}

bool SaveColorFilterCopy(const std::vector<std::wstring>& sectionEntries, const std::wstring& activeIniPath) {
    return SaveColorFilterCopy(ParseColorSection(sectionEntries), activeIniPath);
}

bool SaveColorFilterCopy(const ColorSection& section, const std::wstring& activeIniPath,
                         const std::vector<std::wstring>* savedNow) {
    const std::vector<std::wstring> copied = SelectMirroredEntries(section);
    if (copied.empty()) return true;
    // A theme applied again mostly saves what it saved last time: a profile
    // write rewrites the whole file, a read of it costs a fraction of that,
    // and a file left as it is keeps exactly the bytes the write would give.
    if ((savedNow ? *savedNow : ReadProfileSection(activeIniPath, kSavedCopySection)) == copied) return true;
    // The per-theme file is ours: Unicode, so masks outside the code page
    // survive (a file that held the copy exists already). One made by hand
    // in the ANSI code page becomes UTF-16 before such masks go in.
    if (!PrepareProfileFileFor(activeIniPath, copied)) {
        NoteFileFailure(L"Themedatei nicht nach Unicode umgestellt - Filterstand nicht gesichert", activeIniPath,
                        GetLastError());
        return false;
    }
    EnsureUnicodeProfileFile(activeIniPath);
    if (ReplaceProfileSection(activeIniPath, kSavedCopySection, copied)) return true;
    NoteFileFailure(L"Filterstand des Themes ([ColorFilters]) nicht gesichert", activeIniPath, GetLastError());
    return false;
}

std::optional<ColorSection> MergeSavedColorEntries(const std::vector<std::wstring>& savedEntries,
                                                   const ColorSection& targetEntries) {
    struct Restored {
        ProfileEntry entry;
        std::wstring key;  // trimmed, for the match
    };
    std::vector<Restored> toRestore;
    for (const std::wstring& entry : savedEntries) {
        ProfileEntry e = SplitProfileEntry(entry);
        // Only the filters are the saved set's: the section's other keys
        // (cursor and selection settings, the base colours) are the user's
        // or the theme's now.
        if (!e.hasEquals) continue;
        std::wstring key = TrimWs(e.key);
        if (IsOwnColorFilterKey(key)) toRestore.push_back({std::move(e), std::move(key)});
    }
    if (toRestore.empty()) return std::nullopt;

    ColorSection merged;
    std::vector<std::wstring> mergedKeys;
    merged.reserve(targetEntries.size() + toRestore.size());
    for (const SectionEntry& e : targetEntries) {
        if (!e.HasEquals()) continue;
        merged.push_back(e);
        mergedKeys.push_back(TrimWs(std::wstring(e.Key())));
    }
    for (const Restored& saved : toRestore) {
        // Keys of another length never match without letter case (the
        // ordinal rule folds one character into one).
        size_t i = 0;
        while (i < merged.size() && (mergedKeys[i].size() != saved.key.size() ||
                                     !SameTextIgnoringCase(mergedKeys[i], saved.key)))
            ++i;
        if (i < merged.size()) {
            merged[i] = ParseSectionEntry(std::wstring(merged[i].Key()) + L"=" + saved.entry.value);
        } else {
            merged.push_back(ParseSectionEntry(saved.entry.key + L"=" + saved.entry.value));
            mergedKeys.push_back(saved.key);
        }
    }
    return merged;
}

std::optional<std::vector<std::wstring>> MergeSavedColorEntries(const std::vector<std::wstring>& savedEntries,
                                                                const std::vector<std::wstring>& targetEntries) {
    std::optional<ColorSection> merged = MergeSavedColorEntries(savedEntries, ParseColorSection(targetEntries));
    if (!merged) return std::nullopt;
    return ColorSectionText(*merged);
}

std::vector<std::wstring> ReadSavedColorFilters(const std::wstring& activeIniPath) {
    return ReadProfileSection(activeIniPath, kSavedCopySection);
}
