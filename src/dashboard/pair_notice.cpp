/*
 * Turns a pair fault into one sentence: its kind picks a phrase from a table, and the member's
 * role and name are put around it.
 */
#include "dashboard/pair_notice.h"

namespace {

// The windows' words for each fault; "%s" stands for the member's name.
const struct {
    PairFaultKind kind;
    const wchar_t* text;
} kPairFaultWindowTexts[] = {
    {PairFaultKind::NotPlainName, L"is no plain file name"},
    {PairFaultKind::IsThePair, L"is the pair itself"},
    {PairFaultKind::Missing, L"is missing from the themes folder (no file %s.json)"},
    {PairFaultKind::IsAPair, L"is a pair itself, not a theme"},
};

}  // namespace

std::wstring DescribeBrokenPair(const PairFault& fault) {
    for (const auto& row : kPairFaultWindowTexts) {
        if (row.kind != fault.kind) continue;
        std::wstring problem = row.text;
        const size_t name = problem.find(L"%s");
        // Of the phrases above only the one for a missing file holds "%s"; with the member "Night"
        // its two characters become "no file Night.json".
        if (name != std::wstring::npos) problem.replace(name, 2, fault.member);
        return std::wstring(L"Light/dark pair: the ") + (fault.role == PairRole::Light ? L"light" : L"dark") +
               L" member \"" + fault.member + L"\" " + problem + L".";
    }
    // A kind without a row in the table gives the empty text.
    return std::wstring();
}
