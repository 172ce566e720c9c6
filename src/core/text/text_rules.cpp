/*
 * Compares, folds, matches, trims and converts short texts, keeping no state between calls. The
 * comparisons that ignore case end in one CompareStringOrdinal call, and the profile key functions
 * trim before they compare or fold, so a direct comparison and a lookup by folded key agree.
 */
#include "core/text/text_rules.h"

bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b) {
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix) {
    return text.size() >= prefix.size() && SameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoringCase(std::wstring_view text, std::wstring_view suffix) {
    // The length test must come first: with a longer suffix the subtraction would wrap around and
    // substr would throw.
    return text.size() >= suffix.size() && SameTextIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

std::wstring FoldCase(std::wstring text) {
    // Without LCMAP_LINGUISTIC_CASING the mapping takes the file system's
    // upper-case table, the one CompareStringOrdinal ignores case by; the
    // invariant locale keeps the user's language out of it.
    if (text.empty()) return text;
    const int size = static_cast<int>(text.size());
    std::wstring folded(text.size(), L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), size, folded.data(), size, nullptr, nullptr,
                      0) == size)
        return folded;
    // Never reached for a text of UTF-16 units; ASCII letters keep the rule
    // for the names the system itself compares.
    for (wchar_t& c : text) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return text;
}

// Walks both texts once and, on a mismatch, goes back to the latest star and lets it take one more
// character. Mask "*ab" on "aab": the star first takes nothing, "b" fails against the second "a",
// then the star takes one "a" and "ab" fits.
bool WildcardMatch(std::wstring_view mask, std::wstring_view text, bool textIsMask) {
    size_t m = 0;
    size_t t = 0;
    size_t starMask = std::wstring_view::npos;
    size_t starText = 0;
    while (t < text.size()) {
        // Tested before plain equality, since the text may hold a "*" too: taken as an ordinary
        // character, mask "*" would fail on "*a".
        if (m < mask.size() && mask[m] == L'*') {
            starMask = m++;
            starText = t;
        } else if (m < mask.size() &&
                   (mask[m] == text[t] || (mask[m] == L'?' && !(textIsMask && text[t] == L'*')))) {
            ++m;
            ++t;
        } else if (starMask != std::wstring_view::npos) {
            // Going back to the latest star is enough, because whatever an earlier one could take
            // in addition, this one can take as well.
            m = starMask + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == L'*') ++m;
    return m == mask.size();
}

bool SameProfileKey(std::wstring_view keyInLine, std::wstring_view wanted) {
    return SameTextIgnoringCase(TrimWs(keyInLine), TrimWs(wanted));
}

std::wstring ProfileKeyId(std::wstring_view keyInLine) { return FoldCase(TrimWs(keyInLine)); }

int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

bool ParseHostColorValue(std::wstring_view value, unsigned long& out) {
    if (value.empty()) return false;
    unsigned long long n = 0;
    for (const wchar_t c : value) {
        if (c < L'0' || c > L'9') return false;
        n = n * 10 + static_cast<unsigned>(c - L'0');
        // Checked after every digit, so n cannot overflow its 64 bits however long the value is.
        // 4294967295 passes, 4294967296 fails, and out is left untouched on failure.
        if (n > 0xFFFFFFFFull) return false;
    }
    out = static_cast<unsigned long>(n);
    return true;
}

std::wstring HostColorValueText(COLORREF color) { return std::to_wstring(static_cast<unsigned long>(color)); }

std::wstring JoinTokens(const std::vector<std::wstring>& tokens, const wchar_t* separator, bool trailing) {
    std::wstring out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (i > 0) out += separator;
        out += tokens[i];
    }
    if (trailing && !tokens.empty()) out += separator;
    return out;
}

std::wstring TrimWs(std::wstring_view s, std::wstring_view set) {
    const size_t b = s.find_first_not_of(set);
    // Nothing but set characters, or an empty s. Past this point find_last_not_of is sure to find
    // a character.
    if (b == std::wstring_view::npos) return std::wstring();
    return std::wstring(s.substr(b, s.find_last_not_of(set) - b + 1));
}
