#include "core/filters/filter_records.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <map>
#include <set>
#include "core/filters/base_colors.h"
#include "core/text/file_failures.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_settings.h"
#include "core/text/text_rules.h"

namespace {

const wchar_t kMovedColorsSection[] = L"MovedColors";

// The identity as the settings file keeps it. That file may be ANSI (made by
// hand, or by a profile write), where masks outside the code page would come
// back as stand-ins and never match again: everything beyond printable ASCII,
// and the backslash itself, is written as \uXXXX.
std::wstring EscapeIdentity(const std::wstring& text) {
    std::wstring out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F && c != L'\\') {
            out += c;
            continue;
        }
        wchar_t code[8];
        swprintf(code, 8, L"\\u%04X", static_cast<unsigned>(c));
        out += code;
    }
    return out;
}

std::wstring UnescapeIdentity(const std::wstring& text) {
    std::wstring out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\\' && i + 5 < text.size() && text[i + 1] == L'u') {
            const std::wstring hex = text.substr(i + 2, 4);
            if (hex.size() == 4 && hex.find_first_not_of(L"0123456789ABCDEFabcdef") == std::wstring::npos) {
                out += static_cast<wchar_t>(std::wcstoul(hex.c_str(), nullptr, 16));
                i += 5;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

const wchar_t kGeneratedFiltersSection[] = L"GeneratedFilters";

bool SameWrittenFilters(const std::vector<WrittenFilter>& a, const std::vector<WrittenFilter>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].pattern != b[i].pattern || a[i].color != b[i].color) return false;
    }
    return true;
}

}  // namespace

GeneratedFilterRecord ReadGeneratedFilters(const std::wstring& pluginIniPath, bool* unreadable) {
    GeneratedFilterRecord record;
    // No cache flush, as for the moved-colour records: only this plug-in
    // writes the record, and a file changed by hand has a new time.
    // "Count" marks a record as kept at all.
    bool failed = false;
    const std::vector<std::wstring> entries = ReadProfileSection(pluginIniPath, kGeneratedFiltersSection, &failed);
    if (unreadable) *unreadable = failed;
    if (failed) return record;
    std::wstring count;
    bool damaged = false;
    for (const std::wstring& entry : entries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (!e.hasEquals) continue;
        if (SameProfileKey(e.key, L"Count")) {
            record.known = record.stored = true;
            count = TrimWs(e.value);
            continue;
        }
        const size_t comma = e.value.find(L',');
        if (comma == std::wstring::npos) {
            damaged = true;
            continue;
        }
        record.filters.push_back({UnescapeIdentity(e.value.substr(comma + 1)), e.value.substr(0, comma)});
    }
    // A record that does not hold the filters it counts (a file cut short by
    // a crash, edited by hand) is no record: the generated filters it lost
    // would pass for the user's.
    if (record.known && (damaged || count != std::to_wstring(record.filters.size()))) {
        record.known = false;
        record.filters.clear();
        return record;
    }
    if (record.known) return record;
    record.filters.clear();
    // No record and no active theme: no generated filter stands in the
    // host's section (none was written yet, or a reset took them out and
    // the record with them). No record but an active theme: a settings file
    // from before the record, whose generated filters are known by their
    // masks, as they were then.
    const std::wstring activeTheme = ReadSettingText(pluginIniPath, Setting::ActiveTheme, &failed);
    if (unreadable) *unreadable = failed;
    if (!failed && TrimWs(activeTheme).empty()) record.known = true;
    return record;
}

bool WriteGeneratedFilters(const std::wstring& pluginIniPath, const std::vector<WrittenFilter>& filters) {
    std::vector<std::wstring> entries{L"Count=" + std::to_wstring(filters.size())};
    for (size_t i = 0; i < filters.size(); ++i)
        entries.push_back(std::to_wstring(i + 1) + L"=" + filters[i].color + L"," + EscapeIdentity(filters[i].pattern));
    EnsureUnicodeProfileFile(pluginIniPath);
    if (ReplaceProfileSection(pluginIniPath, kGeneratedFiltersSection, entries)) return true;
    NoteFileFailure(L"Liste erzeugter Farbfilter ([GeneratedFilters]) nicht geschrieben", pluginIniPath,
                    GetLastError());
    return false;
}

bool RecordGeneratedFiltersBeforeWrite(const std::wstring& pluginIniPath, const GeneratedFilterRecord& old,
                                       const std::vector<WrittenFilter>& next) {
    // While the section write is pending the section holds either set: the
    // record counts, per mask, as many as the larger of the two. Fewer would
    // leave generated filters looking like the user's, kept again by every
    // later application; more than both never happens. The two sets differ
    // only where themes override categories, so a user's filter can be
    // taken for the system's only if its masks equal such an override and
    // a write fails in between.
    if (!old.known) return true;
    const std::vector<WrittenFilter> both = UnionWrittenFilters(old.filters, next);
    if (old.stored && SameWrittenFilters(both, old.filters)) return true;
    return WriteGeneratedFilters(pluginIniPath, both);
}

bool RecordGeneratedFiltersAfterWrite(const std::wstring& pluginIniPath, const GeneratedFilterRecord& old,
                                      const std::vector<WrittenFilter>& written) {
    if (old.stored && SameWrittenFilters(old.filters, written)) return true;
    return WriteGeneratedFilters(pluginIniPath, written);
}

FilterNumberSet FindGeneratedFilterNumbers(const std::vector<std::wstring>& sectionEntries,
                                           const GeneratedFilterRecord& record,
                                           const std::vector<std::wstring>* extraOwnPatterns) {
    return FindGeneratedFilterNumbers(ParseColorSection(sectionEntries), record, extraOwnPatterns);
}

FilterNumberSet FindGeneratedFilterNumbers(const ColorSection& section, const GeneratedFilterRecord& record,
                                           const std::vector<std::wstring>* extraOwnPatterns) {
    return FindGeneratedFilterNumbers(SectionFilters(section), record, extraOwnPatterns);
}

FilterNumberSet FindGeneratedFilterNumbers(const std::vector<SectionFilterView>& filters,
                                           const GeneratedFilterRecord& record,
                                           const std::vector<std::wstring>* extraOwnPatterns) {
    FilterNumberSet generated;
    if (!record.known) {
        for (const SectionFilterView& f : filters) {
            if (IsKnownGeneratedPattern(std::wstring(f.pattern), extraOwnPatterns)) generated.emplace(f.number);
        }
        return generated;
    }
    // Per mask: the section's filters in number order and the colours the
    // system wrote. Up to as many as were written are the system's; where
    // the section holds more, those with a written colour are taken first,
    // then the last ones (the generated filters stand behind the user's).
    // Both lists sorted by mask (stable: number order and record order kept
    // within a mask), then walked side by side.
    std::vector<const SectionFilterView*> byPattern;
    byPattern.reserve(filters.size());
    for (const SectionFilterView& f : filters) byPattern.push_back(&f);
    std::stable_sort(byPattern.begin(), byPattern.end(),
                     [](const SectionFilterView* a, const SectionFilterView* b) { return a->pattern < b->pattern; });
    std::vector<const WrittenFilter*> written;
    written.reserve(record.filters.size());
    for (const WrittenFilter& w : record.filters) written.push_back(&w);
    std::stable_sort(written.begin(), written.end(), [](const WrittenFilter* a, const WrittenFilter* b) {
        return std::wstring_view(a->pattern) < std::wstring_view(b->pattern);
    });
    std::vector<const SectionFilterView*> inSection;
    std::vector<bool> taken;
    size_t s = 0;
    for (size_t w = 0; w < written.size();) {
        const std::wstring_view pattern = written[w]->pattern;
        size_t wEnd = w;
        while (wEnd < written.size() && written[wEnd]->pattern == pattern) ++wEnd;
        while (s < byPattern.size() && byPattern[s]->pattern < pattern) ++s;
        inSection.clear();
        while (s < byPattern.size() && byPattern[s]->pattern == pattern) inSection.push_back(byPattern[s++]);
        const size_t colors = wEnd - w;
        if (inSection.size() <= colors) {
            for (const SectionFilterView* f : inSection) generated.emplace(f->number);
            w = wEnd;
            continue;
        }
        taken.assign(inSection.size(), false);
        size_t left = colors;
        for (; w < wEnd; ++w) {
            const std::wstring_view color = written[w]->color;
            for (size_t i = inSection.size(); i-- > 0;) {
                if (!taken[i] && inSection[i]->hasColor && inSection[i]->color == color) {
                    taken[i] = true;
                    --left;
                    break;
                }
            }
        }
        for (size_t i = inSection.size(); i-- > 0 && left > 0;) {
            if (taken[i]) continue;
            taken[i] = true;
            --left;
        }
        for (size_t i = 0; i < inSection.size(); ++i) {
            if (taken[i]) generated.emplace(inSection[i]->number);
        }
    }
    return generated;
}

std::vector<MovedColor> ReadMovedColors(const std::wstring& pluginIniPath, bool* unreadable) {
    std::vector<MovedColor> records;
    // No cache flush: only this plug-in writes the records, and the profile
    // service notices a file changed by hand by its modification time.
    for (const std::wstring& entry : ReadProfileSection(pluginIniPath, kMovedColorsSection, unreadable)) {
        const std::wstring value = SplitProfileEntry(entry).value;
        const size_t first = value.find(L',');
        const size_t second = first == std::wstring::npos ? first : value.find(L',', first + 1);
        if (second == std::wstring::npos) continue;
        MovedColor r;
        r.writtenValue = value.substr(0, first);
        r.ownValue = value.substr(first + 1, second - first - 1);
        r.identity = UnescapeIdentity(value.substr(second + 1));
        unsigned long ignored = 0;
        if (r.identity.empty() || !ParseHostColorValue(r.writtenValue, ignored) || !ParseHostColorValue(r.ownValue, ignored))
            continue;
        records.push_back(std::move(r));
    }
    return records;
}

bool WriteMovedColors(const std::wstring& pluginIniPath, const std::vector<MovedColor>& records) {
    if (records.empty()) {
        if (DeleteProfileSection(pluginIniPath, kMovedColorsSection)) return true;
        NoteFileFailure(L"Liste verschobener Farben ([MovedColors]) nicht geschrieben", pluginIniPath, GetLastError());
        return false;
    }
    std::vector<std::wstring> entries;
    for (size_t i = 0; i < records.size(); ++i) {
        const MovedColor& r = records[i];
        entries.push_back(std::to_wstring(i + 1) + L"=" + r.writtenValue + L"," + r.ownValue + L"," +
                          EscapeIdentity(r.identity));
    }
    EnsureUnicodeProfileFile(pluginIniPath);
    if (ReplaceProfileSection(pluginIniPath, kMovedColorsSection, entries)) return true;
    NoteFileFailure(L"Liste verschobener Farben ([MovedColors]) nicht geschrieben", pluginIniPath, GetLastError());
    return false;
}

bool SameMovedColors(const std::vector<MovedColor>& a, const std::vector<MovedColor>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].identity != b[i].identity || a[i].ownValue != b[i].ownValue || a[i].writtenValue != b[i].writtenValue)
            return false;
    }
    return true;
}

const MovedColor* FindMovedColor(const std::vector<MovedColor>& records, const std::wstring& identity,
                            const std::wstring& written) {
    for (const MovedColor& r : records) {
        if (r.identity == identity && r.writtenValue == written) return &r;
    }
    return nullptr;
}

std::vector<ForeignColorFilter> CollectUserColorFilters(const std::vector<std::wstring>& sectionEntries,
                                                        const std::vector<MovedColor>& records,
                                                        const GeneratedFilterRecord& generated) {
    std::vector<ForeignColorFilter> filters =
        CollectFiltersExcept(sectionEntries, FindGeneratedFilterNumbers(sectionEntries, generated, nullptr));
    for (ForeignColorFilter& f : filters) {
        if (!f.hasColor) continue;
        if (const MovedColor* moved = FindMovedColor(records, L"filter:" + f.pattern, f.color)) f.color = moved->ownValue;
    }
    return filters;
}

std::vector<std::wstring> CollectUserColorSettings(const std::vector<std::wstring>& sectionEntries,
                                                   const std::vector<MovedColor>& records) {
    std::vector<std::wstring> settings;
    std::set<std::wstring> keys;
    for (const std::wstring& entry : sectionEntries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (!e.hasEquals) continue;
        const std::wstring key = TrimWs(e.key);
        if (key.empty() || IsBaseColorKey(key) || IsOwnColorFilterKey(key) ||
            SameProfileKey(key, L"RedirectSection"))
            continue;
        // The host reads the first entry of a key, in any letter case.
        if (!keys.insert(ProfileKeyId(key)).second) continue;
        const MovedColor* moved = FindMovedColor(records, L"key:" + e.key, e.value);
        settings.push_back(moved ? e.key + L"=" + moved->ownValue : entry);
    }
    return settings;
}
