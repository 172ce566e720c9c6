#include "core/color_filters.h"
#include <cmath>
#include <cwchar>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <set>
#include "core/file_failures.h"
#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "core/theme_pairs.h"

namespace {

const wchar_t kFilterKeyPrefix[] = L"ColorFilter";
constexpr size_t kFilterKeyPrefixLength = 11;
const wchar_t kColorSuffix[] = L"Color";
constexpr size_t kColorSuffixLength = 5;
const wchar_t kSavedCopySection[] = L"ColorFilters";

// The host's base colours: written by the base colour code, never touched by
// a restore or the contrast repair.
const wchar_t* const kBaseColorKeys[] = {
    L"BackColor", L"ForeColor", L"MarkColor", L"CursorColor", L"CursorText", L"BackColor2",
};

const wchar_t* ColorSectionName(bool darkSection) { return darkSection ? L"ColorsDark" : L"Colors"; }

// The host reads its keys without regard to letter case, so every step here
// does too.
bool SameKeyText(const std::wstring& a, size_t pos, size_t count, const wchar_t* b) {
    return CompareStringOrdinal(a.c_str() + pos, static_cast<int>(count), b, -1, TRUE) == CSTR_EQUAL;
}

bool SameKey(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool IsBaseColorKey(const std::wstring& key) {
    for (const wchar_t* base : kBaseColorKeys) {
        if (SameKey(key, base)) return true;
    }
    return false;
}

bool EndsWithColor(const std::wstring& key) {
    return key.size() >= kColorSuffixLength &&
           SameKeyText(key, key.size() - kColorSuffixLength, kColorSuffixLength, kColorSuffix);
}

bool IsAsciiDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A plain decimal COLORREF: digits only, within 32 bits. Hex, signs, blanks
// and overlong numbers are not colours this code may rewrite.
bool ParseDecimalColor(const std::wstring& value, unsigned long& out) {
    if (value.empty()) return false;
    unsigned long long n = 0;
    for (wchar_t c : value) {
        if (!IsAsciiDigit(c)) return false;
        n = n * 10 + static_cast<unsigned>(c - L'0');
        if (n > 0xFFFFFFFFull) return false;
    }
    out = static_cast<unsigned long>(n);
    return true;
}

std::wstring ColorValueText(COLORREF c) { return std::to_wstring(static_cast<unsigned long>(c)); }

std::wstring JoinTokens(const std::vector<std::wstring>& tokens, const wchar_t* separator, bool trailing) {
    std::wstring out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) out += separator;
        out += tokens[i];
    }
    if (trailing && !tokens.empty()) out += separator;
    return out;
}

}  // namespace

bool ParseColorFilterKey(const std::wstring& key, std::wstring& number, bool& isColorEntry) {
    if (key.size() <= kFilterKeyPrefixLength || !SameKeyText(key, 0, kFilterKeyPrefixLength, kFilterKeyPrefix))
        return false;
    size_t pos = kFilterKeyPrefixLength;
    while (pos < key.size() && IsAsciiDigit(key[pos])) ++pos;
    if (pos == kFilterKeyPrefixLength) return false;
    const std::wstring rest = key.substr(pos);
    if (!rest.empty() && !SameKey(rest, kColorSuffix)) return false;
    size_t firstSignificant = kFilterKeyPrefixLength;
    while (firstSignificant + 1 < pos && key[firstSignificant] == L'0') ++firstSignificant;
    number = key.substr(firstSignificant, pos - firstSignificant);
    isColorEntry = !rest.empty();
    return true;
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

namespace {

// The filters of a section by number, in number order: masks and colours as
// the host reads them (the first entry of a key wins, letter case ignored).
struct SectionFilter {
    std::wstring number;
    std::wstring pattern;
    bool hasColor = false;
    std::wstring color;
};
std::vector<SectionFilter> ReadSectionFilters(const std::vector<std::wstring>& sectionEntries) {
    std::map<std::wstring, std::wstring, FilterNumberLess> patternByN;
    std::map<std::wstring, std::wstring, FilterNumberLess> colorByN;
    for (const std::wstring& entry : sectionEntries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (!e.hasEquals) continue;
        std::wstring n;
        bool isColor = false;
        if (!ParseColorFilterKey(e.key, n, isColor)) continue;
        (isColor ? colorByN : patternByN).emplace(n, e.value);
    }
    std::vector<SectionFilter> filters;
    for (const auto& [n, pattern] : patternByN) {
        SectionFilter f;
        f.number = n;
        f.pattern = pattern;
        auto color = colorByN.find(n);
        if (color != colorByN.end()) {
            f.hasColor = true;
            f.color = color->second;
        }
        filters.push_back(std::move(f));
    }
    return filters;
}

}  // namespace

FilterNumberSet FindGeneratedFilterNumbers(const std::vector<std::wstring>& sectionEntries,
                                           const GeneratedFilterRecord& record,
                                           const std::vector<std::wstring>* extraOwnPatterns) {
    FilterNumberSet generated;
    const std::vector<SectionFilter> filters = ReadSectionFilters(sectionEntries);
    if (!record.known) {
        for (const SectionFilter& f : filters) {
            if (IsKnownGeneratedPattern(f.pattern, extraOwnPatterns)) generated.insert(f.number);
        }
        return generated;
    }
    // Per mask: the section's filters in number order and the colours the
    // system wrote. Up to as many as were written are the system's; where
    // the section holds more, those with a written colour are taken first,
    // then the last ones (the generated filters stand behind the user's).
    std::map<std::wstring, std::vector<const SectionFilter*>> byPattern;
    for (const SectionFilter& f : filters) byPattern[f.pattern].push_back(&f);
    std::map<std::wstring, std::vector<std::wstring>> writtenByPattern;
    for (const WrittenFilter& w : record.filters) writtenByPattern[w.pattern].push_back(w.color);
    for (auto& [pattern, colors] : writtenByPattern) {
        auto found = byPattern.find(pattern);
        if (found == byPattern.end()) continue;
        std::vector<const SectionFilter*>& inSection = found->second;
        if (inSection.size() <= colors.size()) {
            for (const SectionFilter* f : inSection) generated.insert(f->number);
            continue;
        }
        std::vector<bool> taken(inSection.size(), false);
        size_t left = colors.size();
        for (const std::wstring& color : colors) {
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
            if (taken[i]) generated.insert(inSection[i]->number);
        }
    }
    return generated;
}

std::vector<ForeignColorFilter> CollectFiltersExcept(const std::vector<std::wstring>& sectionEntries,
                                                     const FilterNumberSet& generated) {
    std::vector<ForeignColorFilter> result;
    for (const SectionFilter& f : ReadSectionFilters(sectionEntries)) {
        if (generated.count(f.number) != 0) continue;
        result.push_back({f.number, f.pattern, f.hasColor, f.color});
    }
    return result;
}

std::vector<ForeignColorFilter> CollectForeignColorFilters(const std::vector<std::wstring>& sectionEntries,
                                                           const std::vector<std::wstring>* extraOwnPatterns) {
    return CollectFiltersExcept(sectionEntries, FindGeneratedFilterNumbers(sectionEntries, {}, extraOwnPatterns));
}

FilterNumberSet LastFilterNumbers(const std::vector<std::wstring>& sectionEntries, size_t count) {
    const std::vector<SectionFilter> filters = ReadSectionFilters(sectionEntries);
    FilterNumberSet last;
    for (size_t i = filters.size() > count ? filters.size() - count : 0; i < filters.size(); ++i)
        last.insert(filters[i].number);
    return last;
}

std::vector<WrittenFilter> LastFiltersOf(const std::vector<std::wstring>& sectionEntries, size_t count) {
    return FiltersNumbered(sectionEntries, LastFilterNumbers(sectionEntries, count));
}

std::vector<WrittenFilter> FiltersNumbered(const std::vector<std::wstring>& sectionEntries,
                                           const FilterNumberSet& numbers) {
    std::vector<WrittenFilter> out;
    for (const SectionFilter& f : ReadSectionFilters(sectionEntries)) {
        if (numbers.count(f.number) != 0) out.push_back({f.pattern, f.color});
    }
    return out;
}

std::vector<WrittenFilter> UnionWrittenFilters(const std::vector<WrittenFilter>& a,
                                               const std::vector<WrittenFilter>& b) {
    std::map<std::wstring, size_t> inA;
    for (const WrittenFilter& w : a) ++inA[w.pattern];
    std::vector<WrittenFilter> both = a;
    for (const WrittenFilter& w : b) {
        size_t& left = inA[w.pattern];
        if (left > 0) {
            --left;
            continue;
        }
        both.push_back(w);
    }
    return both;
}

EffectiveColorFilters BuildEffectiveColorFilters(const ExtCategoryOverrides& overrides) {
    EffectiveColorFilters effective;
    std::set<ExtCategory> done;
    for (const ExtPattern& row : GetExtPatternTable()) {
        auto ov = overrides.find(row.category);
        if (ov == overrides.end()) {
            effective.entries.push_back(row);
            continue;
        }
        // The override takes the place of the category's first row, so it
        // keeps that row's priority among the host's first-match filters.
        if (!done.insert(row.category).second) continue;
        if (ov->second.empty()) continue;
        std::wstring pattern = JoinTokens(ov->second, L";", true);
        effective.ownOverridePatterns.push_back(pattern);
        effective.entries.push_back(ExtPattern{std::move(pattern), row.category});
    }
    return effective;
}

std::wstring BuildExtensionOverrideDiagnostic(const ExtCategoryOverrides& overrides,
                                              const std::wstring& activeIniPath) {
    if (overrides.empty())
        return L"kein [ExtensionCategories]-Abschnitt gefunden (oder komplett leer) in " + activeIniPath;
    std::wstring text = std::to_wstring(overrides.size()) + L" Kategorie(n) ueberschrieben: ";
    for (const auto& [cat, tokens] : overrides) {
        text += ExtCategoryToKeyName(cat);
        text += L"=[";
        text += JoinTokens(tokens, L";", false);
        text += L"] ";
    }
    return text;
}

std::vector<InvalidEntry> FindSharedOverrideTokens(const ExtCategoryOverrides& overrides) {
    std::vector<InvalidEntry> warnings;
    if (overrides.size() < 2) return warnings;
    std::map<std::wstring, ExtCategory> seenIn;
    for (const auto& [cat, tokens] : overrides) {
        for (const std::wstring& token : tokens) {
            auto first = seenIn.emplace(token, cat).first;
            if (first->second == cat) continue;
            const std::wstring firstName = ExtCategoryToKeyName(first->second);
            InvalidEntry warning;
            warning.key = token;
            warning.rawValue = firstName;
            warning.reason = std::wstring(L"Endung auch in \"") + ExtCategoryToKeyName(cat) +
                             L"\" vergeben - TC verwendet vermutlich nur die zuerst genannte Kategorie (\"" +
                             firstName + L"\"), die zweite Zuordnung bleibt wirkungslos";
            warnings.push_back(std::move(warning));
        }
    }
    return warnings;
}

std::vector<std::wstring> BuildAutoColorFilterSection(const std::vector<std::wstring>& sectionEntries,
                                                      const EffectiveColorFilters& effective,
                                                      const TermColors& colors,
                                                      const GeneratedFilterRecord& record) {
    std::vector<std::wstring> section;
    for (const std::wstring& entry : sectionEntries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (e.hasEquals && !IsOwnColorFilterKey(e.key)) section.push_back(entry);
    }
    int running = 1;
    const FilterNumberSet generated = FindGeneratedFilterNumbers(sectionEntries, record, &effective.ownOverridePatterns);
    for (const ForeignColorFilter& filter : CollectFiltersExcept(sectionEntries, generated)) {
        const std::wstring key = kFilterKeyPrefix + std::to_wstring(running);
        section.push_back(key + L"=" + filter.pattern);
        if (filter.hasColor) section.push_back(key + kColorSuffix + L"=" + filter.color);
        ++running;
    }
    for (const ExtPattern& generated : effective.entries) {
        const std::wstring key = kFilterKeyPrefix + std::to_wstring(running);
        section.push_back(key + L"=" + generated.pattern);
        section.push_back(key + kColorSuffix + L"=" +
                          ColorValueText(ResolveExtCategoryColor(generated.category, colors)));
        ++running;
    }
    return section;
}

std::vector<InvalidEntry> WriteAutoColorFilters(const std::wstring& targetFile, bool darkSection,
                                                const TermColors& colors, const std::wstring& activeIniPath,
                                                const std::wstring& pluginIniPath) {
    const ExtCategoryOverrides overrides = LoadExtensionCategoryOverrides(activeIniPath);
    g_lastExtensionOverrideDiagnostic = BuildExtensionOverrideDiagnostic(overrides, activeIniPath);
    const EffectiveColorFilters effective = BuildEffectiveColorFilters(overrides);
    std::vector<InvalidEntry> warnings = FindSharedOverrideTokens(overrides);

    // The record speaks of "Colors" of the light colour file only, where
    // the host keeps its filters.
    GeneratedFilterRecord record;
    if (!darkSection) {
        record = ReadGeneratedFilters(pluginIniPath);
        if (LastProfileReadFailed()) {
            NoteFileFailure(L"Liste erzeugter Farbfilter nicht lesbar - Farbfilter nicht geschrieben", pluginIniPath,
                            GetLastError());
            return warnings;
        }
    }
    // The host may have rewritten its colour file since we last read it.
    // The section is read whole: every user filter must survive the rewrite.
    const wchar_t* section = ColorSectionName(darkSection);
    FlushProfileCache(targetFile);
    const std::vector<std::wstring> entries = ReadProfileSection(targetFile, section);
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"Farbabschnitt nicht lesbar - Farbfilter nicht geschrieben", targetFile, GetLastError());
        return warnings;
    }
    const std::vector<std::wstring> rebuilt = BuildAutoColorFilterSection(entries, effective, colors, record);
    const std::vector<WrittenFilter> written = LastFiltersOf(rebuilt, effective.entries.size());
    if (!darkSection && !RecordGeneratedFiltersBeforeWrite(pluginIniPath, record, written)) return warnings;
    if (!ReplaceProfileSection(targetFile, section, rebuilt)) {
        NoteFileFailure(L"Farbfilter nicht geschrieben", targetFile, GetLastError());
        return warnings;
    }
    if (!darkSection) RecordGeneratedFiltersAfterWrite(pluginIniPath, record, written);
    return warnings;
}

std::vector<std::wstring> SelectMirroredEntries(const std::vector<std::wstring>& sectionEntries) {
    std::vector<std::wstring> copied;
    for (const std::wstring& entry : sectionEntries) {
        // A redirect copied into the theme's file would send a later restore
        // to another file.
        std::wstring key = SplitProfileEntry(entry).key;
        for (wchar_t& c : key) c = static_cast<wchar_t>(std::towlower(c));
        if (key == L"redirectsection") continue;
        copied.push_back(entry);
    }
    return copied;
}

bool MirrorColorFilters(const std::wstring& tcColorsFile, bool darkSection, const std::wstring& activeIniPath) {
    FlushProfileCache(tcColorsFile);
    const std::vector<std::wstring> entries = ReadProfileSection(tcColorsFile, ColorSectionName(darkSection));
    if (LastProfileReadFailed()) {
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
        while (it != merged.end() && !SameKey(TrimWs(it->key), TrimWs(saved.key))) ++it;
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

bool RestoreSavedColorFiltersIfAny(const std::wstring& activeIniPath, const std::wstring& targetFile,
                                   bool darkSection) {
    const std::vector<std::wstring> saved = ReadSavedColorFilters(activeIniPath);
    if (saved.empty()) return true;
    const wchar_t* section = ColorSectionName(darkSection);
    const std::vector<std::wstring> target = ReadProfileSection(targetFile, section);
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"Farbabschnitt nicht lesbar - gesicherte Farbfilter nicht wiederhergestellt", targetFile,
                        GetLastError());
        return false;
    }
    std::optional<std::vector<std::wstring>> merged = MergeSavedColorEntries(saved, target);
    if (!merged) return true;
    if (ReplaceProfileSection(targetFile, section, *merged)) return true;
    NoteFileFailure(L"Gesicherte Farbfilter nicht wiederhergestellt", targetFile, GetLastError());
    return false;
}

namespace {

const wchar_t kMovedColorsSection[] = L"MovedColors";

// Filter number -> masks of a section, for naming a colour entry by the
// filter it colours (numbers change when filters are renumbered, masks do
// not).
std::map<std::wstring, std::wstring, FilterNumberLess> PatternsByNumber(const std::vector<std::wstring>& entries) {
    std::map<std::wstring, std::wstring, FilterNumberLess> patterns;
    for (const std::wstring& entry : entries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        std::wstring n;
        bool isColor = false;
        if (e.hasEquals && ParseColorFilterKey(e.key, n, isColor) && !isColor) patterns[n] = e.value;
    }
    return patterns;
}

const MovedColor* FindMoved(const std::vector<MovedColor>& records, const std::wstring& identity,
                            const std::wstring& written) {
    for (const MovedColor& r : records) {
        if (r.identity == identity && r.writtenValue == written) return &r;
    }
    return nullptr;
}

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

}  // namespace

std::vector<MovedColor> ReadMovedColors(const std::wstring& pluginIniPath) {
    std::vector<MovedColor> records;
    // No cache flush: only this plug-in writes the records, and the profile
    // service notices a file changed by hand by its modification time.
    for (const std::wstring& entry : ReadProfileSection(pluginIniPath, kMovedColorsSection)) {
        const std::wstring value = SplitProfileEntry(entry).value;
        const size_t first = value.find(L',');
        const size_t second = first == std::wstring::npos ? first : value.find(L',', first + 1);
        if (second == std::wstring::npos) continue;
        MovedColor r;
        r.writtenValue = value.substr(0, first);
        r.ownValue = value.substr(first + 1, second - first - 1);
        r.identity = UnescapeIdentity(value.substr(second + 1));
        unsigned long ignored = 0;
        if (r.identity.empty() || !ParseDecimalColor(r.writtenValue, ignored) || !ParseDecimalColor(r.ownValue, ignored))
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

ContrastRepair RepairLowContrastEntries(const std::vector<std::wstring>& entries, COLORREF background,
                                        const std::vector<MovedColor>& records,
                                        const std::vector<std::wstring>* generatedExtras,
                                        const COLORREF* otherBackground, const FilterNumberSet* generatedNumbers,
                                        double minRatio) {
    ContrastRepair repair;
    const auto patterns = PatternsByNumber(entries);
    // Records of entries this section does not hold stay: a restored copy
    // may bring such a filter back with the value once written for it.
    std::set<std::wstring> seen;
    std::vector<MovedColor> fresh;
    repair.entries.reserve(entries.size());
    for (const std::wstring& entry : entries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        unsigned long current = 0;
        if (!e.hasEquals || IsBaseColorKey(e.key) || !EndsWithColor(e.key) || !ParseDecimalColor(e.value, current)) {
            repair.entries.push_back(entry);
            continue;
        }
        std::wstring identity = L"key:" + e.key;
        bool generated = false;
        std::wstring n;
        bool isColor = false;
        if (ParseColorFilterKey(e.key, n, isColor) && isColor) {
            auto pattern = patterns.find(n);
            if (pattern != patterns.end()) {
                identity = L"filter:" + pattern->second;
                generated = generatedNumbers ? generatedNumbers->count(n) != 0
                                             : IsKnownGeneratedPattern(pattern->second, generatedExtras);
            }
        }

        unsigned long own = current;
        if (!generated) {
            if (const MovedColor* moved = FindMoved(records, identity, e.value)) ParseDecimalColor(moved->ownValue, own);
        }
        const unsigned long target =
            otherBackground
                ? ReadableOnBothBackgrounds(static_cast<COLORREF>(own), background, *otherBackground, minRatio)
                : ReadableColor(static_cast<COLORREF>(own), background, minRatio);
        // Counted only where the host's value changes now (or the user's
        // own value stands there, moved for the first time): a colour moved
        // the same way before is no news.
        const bool moved = target != own;
        if (moved && (target != current || own == current)) ++repair.movedCount;
        if (target != current) {
            repair.entries.push_back(e.key + L"=" + ColorValueText(static_cast<COLORREF>(target)));
            repair.changed = true;
        } else {
            repair.entries.push_back(entry);
        }
        if (generated) continue;
        seen.insert(identity);
        const std::wstring ownText = std::to_wstring(own);
        // Earlier moves of the same own value stay known (a saved copy may
        // bring any of them back); a different own value means the user set
        // a new colour, and the old records no longer speak for it.
        for (const MovedColor& r : records) {
            if (r.identity == identity && r.ownValue == ownText && !FindMoved(fresh, identity, r.writtenValue))
                fresh.push_back(r);
        }
        const std::wstring targetText = std::to_wstring(target);
        if (moved && !FindMoved(fresh, identity, targetText)) fresh.push_back({identity, ownText, targetText});
    }
    for (const MovedColor& r : records) {
        if (seen.count(r.identity) == 0) repair.records.push_back(r);
    }
    repair.records.insert(repair.records.end(), fresh.begin(), fresh.end());
    return repair;
}

std::wstring ContrastNoteReason(double minRatio, bool pair) {
    wchar_t text[200];
    std::swprintf(text, 200, L"Farbfilter mit zu wenig Kontrast (unter %g:1)%ls automatisch in der Helligkeit verschoben",
                  minRatio, pair ? L" zu einem der beiden Hintergruende des Paars" : L"");
    return text;
}

std::vector<std::wstring> FixLowContrastEntries(const std::vector<std::wstring>& entries, COLORREF background,
                                                int& changedCount, double minRatio) {
    ContrastRepair repair = RepairLowContrastEntries(entries, background, {}, nullptr, nullptr, nullptr, minRatio);
    changedCount = repair.movedCount;
    return std::move(repair.entries);
}

int FixLowContrastColorFilters(const std::wstring& targetFile, bool darkSection, COLORREF background,
                               double minRatio) {
    const wchar_t* section = ColorSectionName(darkSection);
    const std::vector<std::wstring> entries = ReadProfileSection(targetFile, section);
    if (entries.empty()) return 0;
    int changed = 0;
    std::vector<std::wstring> fixed = FixLowContrastEntries(entries, background, changed, minRatio);
    if (changed > 0) ReplaceProfileSection(targetFile, section, fixed);
    return changed;
}

namespace {

const wchar_t kGeneratedFiltersSection[] = L"GeneratedFilters";

bool SameWrittenFilters(const std::vector<WrittenFilter>& a, const std::vector<WrittenFilter>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].pattern != b[i].pattern || a[i].color != b[i].color) return false;
    }
    return true;
}

}  // namespace

GeneratedFilterRecord ReadGeneratedFilters(const std::wstring& pluginIniPath) {
    GeneratedFilterRecord record;
    // No cache flush, as for the moved-colour records: only this plug-in
    // writes the record, and a file changed by hand has a new time.
    // "Count" marks a record as kept at all.
    const std::vector<std::wstring> entries = ReadProfileSection(pluginIniPath, kGeneratedFiltersSection);
    if (LastProfileReadFailed()) return record;
    for (const std::wstring& entry : entries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (!e.hasEquals) continue;
        if (SameKey(TrimWs(e.key), L"Count")) {
            record.known = record.stored = true;
            continue;
        }
        const size_t comma = e.value.find(L',');
        if (comma == std::wstring::npos) continue;
        record.filters.push_back({UnescapeIdentity(e.value.substr(comma + 1)), e.value.substr(0, comma)});
    }
    if (record.known) return record;
    record.filters.clear();
    // No record and no active theme: no generated filter stands in the
    // host's section (none was written yet, or a reset took them out and
    // the record with them). No record but an active theme: a settings file
    // from before the record, whose generated filters are known by their
    // masks, as they were then.
    const std::wstring activeTheme = ReadProfileString(pluginIniPath, L"Kolorix", L"ActiveTheme");
    if (!LastProfileReadFailed() && TrimWs(activeTheme).empty()) record.known = true;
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

bool SameMovedColors(const std::vector<MovedColor>& a, const std::vector<MovedColor>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].identity != b[i].identity || a[i].ownValue != b[i].ownValue || a[i].writtenValue != b[i].writtenValue)
            return false;
    }
    return true;
}

int RepairColorFilterContrast(const std::wstring& targetFile, COLORREF background, const std::wstring& pluginIniPath,
                              const std::vector<std::wstring>* generatedExtras, const COLORREF* otherBackground,
                              double minRatio) {
    const std::vector<std::wstring> entries = ReadProfileSection(targetFile, L"Colors");
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"Farbabschnitt nicht lesbar - Kontrastkorrektur nicht geschrieben", targetFile,
                        GetLastError());
        return 0;
    }
    if (entries.empty()) return 0;
    const std::vector<MovedColor> records = ReadMovedColors(pluginIniPath);
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"Liste verschobener Farben nicht lesbar - Kontrastkorrektur nicht geschrieben", pluginIniPath,
                        GetLastError());
        return 0;
    }
    const GeneratedFilterRecord generated = ReadGeneratedFilters(pluginIniPath);
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"Liste erzeugter Farbfilter nicht lesbar - Kontrastkorrektur nicht geschrieben",
                        pluginIniPath, GetLastError());
        return 0;
    }
    const FilterNumberSet generatedNumbers = FindGeneratedFilterNumbers(entries, generated, generatedExtras);
    const ContrastRepair repair =
        RepairLowContrastEntries(entries, background, records, generatedExtras, otherBackground, &generatedNumbers,
                                 minRatio);
    // Records first (see ApplyThemeColors): a failed section write after
    // them loses nothing.
    if (!SameMovedColors(records, repair.records) && !WriteMovedColors(pluginIniPath, repair.records)) return 0;
    if (repair.changed && !ReplaceProfileSection(targetFile, L"Colors", repair.entries)) {
        NoteFileFailure(L"Kontrastkorrektur der Farbfilter nicht geschrieben", targetFile, GetLastError());
        return 0;
    }
    // The generated filters' colours as now written: they tell the
    // system's filters from a user's filter with the same masks.
    if (generated.known)
        RecordGeneratedFiltersAfterWrite(pluginIniPath, generated, FiltersNumbered(repair.entries, generatedNumbers));
    return repair.movedCount;
}

std::vector<std::wstring> CollectUserColorSettings(const std::vector<std::wstring>& sectionEntries,
                                                   const std::vector<MovedColor>& records) {
    std::vector<std::wstring> settings;
    std::set<std::wstring> keys;
    for (const std::wstring& entry : sectionEntries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (!e.hasEquals) continue;
        const std::wstring key = TrimWs(e.key);
        if (key.empty() || IsBaseColorKey(key) || IsOwnColorFilterKey(key) || SameKey(key, L"RedirectSection")) continue;
        // The host reads the first entry of a key, in any letter case.
        std::wstring folded = key;
        for (wchar_t& c : folded) c = static_cast<wchar_t>(std::towlower(c));
        if (!keys.insert(folded).second) continue;
        const MovedColor* moved = FindMoved(records, L"key:" + e.key, e.value);
        settings.push_back(moved ? e.key + L"=" + moved->ownValue : entry);
    }
    return settings;
}

std::vector<ForeignColorFilter> CollectUserColorFilters(const std::vector<std::wstring>& sectionEntries,
                                                        const std::vector<MovedColor>& records,
                                                        const GeneratedFilterRecord& generated) {
    std::vector<ForeignColorFilter> filters =
        CollectFiltersExcept(sectionEntries, FindGeneratedFilterNumbers(sectionEntries, generated, nullptr));
    for (ForeignColorFilter& f : filters) {
        if (!f.hasColor) continue;
        if (const MovedColor* moved = FindMoved(records, L"filter:" + f.pattern, f.color)) f.color = moved->ownValue;
    }
    return filters;
}
