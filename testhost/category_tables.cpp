/*
 * Builds Markdown tables from the extension pattern table, one per category. For each category
 * CategoryTablesMarkdown walks the whole table, sorts matching rows into long-standing and newer
 * ones by their position, and splits their patterns into masks. RowList and MaskCell then turn the
 * collected numbers and masks into cells. Because the split goes by position, inserting or
 * removing a row among the first ones shifts the boundary.
 */
#include "category_tables.h"

#include <vector>
#include "core/theme/ext_categories.h"
#include "core/theme/theme_colors.h"

namespace testhost {

namespace {

// How many of the table's first rows are the long-standing ones.
constexpr size_t kLongStandingRows = 95;

// Splits at semicolons and drops empty parts: "*.a;;*.b" gives two masks, an empty pattern none.
std::vector<std::wstring> Masks(const std::wstring& pattern) {
    std::vector<std::wstring> masks;
    size_t start = 0;
    while (start <= pattern.size()) {
        size_t end = pattern.find(L';', start);
        if (end == std::wstring::npos) end = pattern.size();
        if (end > start) masks.push_back(pattern.substr(start, end - start));
        start = end + 1;
    }
    return masks;
}

// Row numbers as ranges: "26, 33, 35-40".
std::wstring RowList(const std::vector<size_t>& rows) {
    std::wstring text;
    for (size_t i = 0; i < rows.size();) {
        // Extends j to the end of a run of consecutive numbers, which needs rows in ascending
        // order: 33, 35, 36, 37 becomes "33, 35-37".
        size_t j = i;
        while (j + 1 < rows.size() && rows[j + 1] == rows[j] + 1) ++j;
        if (!text.empty()) text += L", ";
        text += std::to_wstring(rows[i]);
        if (j > i) text += L"-" + std::to_wstring(rows[j]);
        i = j + 1;
    }
    return text;
}

// Each mask in code quotes; "|" would end the Markdown cell.
std::wstring MaskCell(const std::vector<std::wstring>& masks) {
    std::wstring cell;
    for (const std::wstring& mask : masks) {
        if (!cell.empty()) cell += L' ';
        std::wstring shown;
        for (wchar_t c : mask) shown += c == L'|' ? std::wstring(L"\\|") : std::wstring(1, c);
        // A backquote in the mask needs a double one around it.
        cell += shown.find(L'`') == std::wstring::npos ? L'`' + shown + L'`' : L"`` " + shown + L" ``";
    }
    return cell;
}

// Finds the JSON key of the colour field whose member pointer the category uses; empty when no
// field matches.
const wchar_t* ColorName(ExtCategory category) {
    for (const TermColorField& field : GetTermColorFields()) {
        if (field.member == ExtCategoryColorMember(category)) return field.jsonKey;
    }
    return L"";
}

}  // namespace

std::wstring CategoryTablesMarkdown() {
    const std::vector<ExtPattern>& table = GetExtPatternTable();
    std::wstring text;
    for (ExtCategory category : GetAllExtCategories()) {
        std::vector<size_t> oldRows, newRows;
        std::vector<std::wstring> oldMasks, newMasks;
        for (size_t i = 0; i < table.size(); ++i) {
            if (table[i].category != category) continue;
            // Indexes count from 0 but printed rows from 1: index 94 is row 95, the last old one.
            const bool old = i < kLongStandingRows;
            (old ? oldRows : newRows).push_back(i + 1);
            // Masks returns a fresh vector, so its strings can be moved out.
            for (std::wstring& mask : Masks(table[i].pattern)) (old ? oldMasks : newMasks).push_back(std::move(mask));
        }
        text += L"\n**`" + std::wstring(ExtCategoryToKeyName(category)) + L"`** (" + ColorName(category) + L"): " +
                ExtCategoryDescription(category) + L"\n\n";
        text += L"| filters | masks |\n|---|---|\n";
        text += L"| " + RowList(oldRows) + L" | " + MaskCell(oldMasks) + L" |\n";
        if (!newRows.empty()) {
            text += L"| " + RowList(newRows) + L" | " + MaskCell(newMasks) + L" |\n";
        }
    }
    return text;
}

}  // namespace testhost
