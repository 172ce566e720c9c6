#include "core/saved_filters.h"

#include "core/file_failures.h"
#include "core/filter_sections.h"
#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "core/text_rules.h"

namespace {

const wchar_t kSavedCopySection[] = L"ColorFilters";

const wchar_t* ColorSectionName(bool darkSection) { return darkSection ? L"ColorsDark" : L"Colors"; }

}  // namespace

std::vector<std::wstring> SelectMirroredEntries(const std::vector<std::wstring>& sectionEntries) {
    std::vector<std::wstring> copied;
    for (const std::wstring& entry : sectionEntries) {
        // A redirect copied into the theme's file would send a later restore
        // to another file.
        if (SameProfileKey(SplitProfileEntry(entry).key, L"RedirectSection")) continue;
        copied.push_back(entry);
    }
    return copied;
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
    const std::vector<std::wstring> copied = SelectMirroredEntries(sectionEntries);
    if (copied.empty()) return true;
    // The per-theme file is ours: Unicode, so masks outside the code page survive.
    EnsureUnicodeProfileFile(activeIniPath);
    // A theme applied again mostly saves what it saved last time: a profile
    // write rewrites the whole file, a read of it costs a fraction of that,
    // and a file left as it is keeps exactly the bytes the write would give.
    if (ReadProfileSection(activeIniPath, kSavedCopySection) == copied) return true;
    if (ReplaceProfileSection(activeIniPath, kSavedCopySection, copied)) return true;
    NoteFileFailure(L"Filterstand des Themes ([ColorFilters]) nicht gesichert", activeIniPath, GetLastError());
    return false;
}

std::optional<std::vector<std::wstring>> MergeSavedColorEntries(const std::vector<std::wstring>& savedEntries,
                                                                const std::vector<std::wstring>& targetEntries) {
    std::vector<ProfileEntry> toRestore;
    for (const std::wstring& entry : savedEntries) {
        ProfileEntry e = SplitProfileEntry(entry);
        // Only the filters are the saved set's: the section's other keys
        // (cursor and selection settings, the base colours) are the user's
        // or the theme's now.
        if (e.hasEquals && IsOwnColorFilterKey(TrimWs(e.key))) toRestore.push_back(std::move(e));
    }
    if (toRestore.empty()) return std::nullopt;

    std::vector<ProfileEntry> merged;
    for (const std::wstring& entry : targetEntries) {
        ProfileEntry e = SplitProfileEntry(entry);
        if (e.hasEquals) merged.push_back(std::move(e));
    }
    for (const ProfileEntry& saved : toRestore) {
        auto it = merged.begin();
        while (it != merged.end() && !SameProfileKey(it->key, saved.key)) ++it;
        if (it != merged.end())
            it->value = saved.value;
        else
            merged.push_back(saved);
    }
    std::vector<std::wstring> section;
    section.reserve(merged.size());
    for (const ProfileEntry& e : merged) section.push_back(e.key + L"=" + e.value);
    return section;
}

std::vector<std::wstring> ReadSavedColorFilters(const std::wstring& activeIniPath) {
    return ReadProfileSection(activeIniPath, kSavedCopySection);
}
