#include "core/filters/filter_contrast.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include "core/filters/base_colors.h"
#include "core/filters/filter_records.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_rules.h"

ContrastRepair RepairLowContrastEntries(ColorSection& section, COLORREF background,
                                        const std::vector<MovedColor>& records,
                                        const std::vector<std::wstring>* generatedExtras,
                                        const COLORREF* otherBackground, const FilterNumberSet* generatedNumbers,
                                        double minRatio) {
    ContrastRepair repair;
    // Filter number -> masks, the last entry of a number counting: sorted
    // by number (stable), a number's last entry is the end of its run.
    std::vector<std::pair<std::wstring_view, std::wstring_view>> patterns;
    for (const SectionEntry& e : section) {
        if (e.isFilter && !e.isColorEntry) patterns.emplace_back(e.number, e.Value());
    }
    const auto byNumber = [](const std::pair<std::wstring_view, std::wstring_view>& a,
                             const std::pair<std::wstring_view, std::wstring_view>& b) { return a.first < b.first; };
    std::stable_sort(patterns.begin(), patterns.end(), byNumber);
    // Records of entries this section does not hold stay: a restored copy
    // may bring such a filter back with the value once written for it.
    std::set<std::wstring> seen;
    std::vector<MovedColor> fresh;
    std::unordered_map<unsigned long, unsigned long> readable;
    for (SectionEntry& e : section) {
        // A filter's masks key ends in its number, a filter's colour key in
        // "Color" and is none of the six: only other keys are looked at.
        if (!e.HasEquals() || (e.isFilter && !e.isColorEntry)) continue;
        std::wstring key;
        if (!e.isFilter) {
            key.assign(e.Key());
            if (!EndsWithColorSuffix(key) || IsBaseColorKey(key)) continue;
        }
        unsigned long current = 0;
        if (!ParseHostColorValue(e.Value(), current)) continue;
        bool generated = false;
        bool ofFilter = false;
        std::wstring_view pattern;
        if (e.isFilter) {
            const std::pair<std::wstring_view, std::wstring_view> probe(e.number, std::wstring_view());
            auto end = std::upper_bound(patterns.begin(), patterns.end(), probe, byNumber);
            if (end != patterns.begin() && (end - 1)->first == e.number) {
                ofFilter = true;
                pattern = (end - 1)->second;
                generated = generatedNumbers ? generatedNumbers->count(e.number) != 0
                                             : IsKnownGeneratedPattern(std::wstring(pattern), generatedExtras);
            }
        }
        // The generated filters are the theme's: no identity, no record.
        std::wstring identity;
        if (!generated) {
            if (ofFilter) {
                identity = L"filter:";
                identity += pattern;
            } else {
                identity = L"key:" + (e.isFilter ? std::wstring(e.Key()) : key);
            }
        }
        unsigned long own = current;
        if (!generated) {
            if (const MovedColor* moved = FindMovedColor(records, identity, std::wstring(e.Value())))
                ParseHostColorValue(moved->ownValue, own);
        }
        // The generated filters share a few category colours: each colour
        // is made readable once.
        auto known = readable.find(own);
        if (known == readable.end()) {
            const unsigned long made =
                ReadableFilterColor(static_cast<COLORREF>(own), background, otherBackground, minRatio);
            known = readable.emplace(own, made).first;
        }
        const unsigned long target = known->second;
        // Counted only where the host's value changes now (or the user's
        // own value stands there, moved for the first time): a colour moved
        // the same way before is no news.
        const bool moved = target != own;
        if (moved && (target != current || own == current)) ++repair.movedCount;
        if (target != current) {
            // The key stays as it is: only the value is new.
            e.text.replace(e.equals + 1, std::wstring::npos, HostColorValueText(static_cast<COLORREF>(target)));
            repair.changed = true;
        }
        if (generated) continue;
        seen.insert(identity);
        const std::wstring ownText = std::to_wstring(own);
        // Earlier moves of the same own value stay known (a saved copy may
        // bring any of them back); a different own value means the user set
        // a new colour, and the old records no longer speak for it.
        for (const MovedColor& r : records) {
            if (r.identity == identity && r.ownValue == ownText && !FindMovedColor(fresh, identity, r.writtenValue))
                fresh.push_back(r);
        }
        const std::wstring targetText = std::to_wstring(target);
        if (moved && !FindMovedColor(fresh, identity, targetText)) fresh.push_back({identity, ownText, targetText});
    }
    for (const MovedColor& r : records) {
        if (seen.count(r.identity) == 0) repair.records.push_back(r);
    }
    repair.records.insert(repair.records.end(), fresh.begin(), fresh.end());
    return repair;
}

ContrastRepair RepairLowContrastEntries(const std::vector<std::wstring>& entries, COLORREF background,
                                        const std::vector<MovedColor>& records,
                                        const std::vector<std::wstring>* generatedExtras,
                                        const COLORREF* otherBackground, const FilterNumberSet* generatedNumbers,
                                        double minRatio) {
    ColorSection section = ParseColorSection(entries);
    ContrastRepair repair = RepairLowContrastEntries(section, background, records, generatedExtras, otherBackground,
                                                     generatedNumbers, minRatio);
    repair.entries = ColorSectionText(section);
    return repair;
}

std::wstring ContrastNoteReason(double minRatio, bool pair) {
    wchar_t text[200];
    std::swprintf(text, 200, L"Farbfilter mit zu wenig Kontrast (unter %g:1)%ls automatisch in der Helligkeit verschoben",
                  minRatio, pair ? L" zu einem der beiden Hintergruende des Paars" : L"");
    return text;
}
