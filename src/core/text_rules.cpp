/*
 * Stateless helpers for wide strings: case-blind comparison and folding go through Windows calls,
 * while trimming, joining and number parsing are plain character loops.
 */
#include "core/text_rules.h"

bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::wstring FoldCase(std::wstring text) {
    if (!text.empty()) CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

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
        // The n carried over from the last digit is at most 4294967295, so n * 10 + 9 cannot
        // overflow 64 bits and the check below sees the true value: 4294967296 is refused at its
        // last digit. Since out is set after the loop, a refused text leaves it untouched.
        n = n * 10 + static_cast<unsigned>(c - L'0');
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

std::wstring TrimWs(const std::wstring& s) {
    const auto isWs = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
    size_t b = 0, e = s.size();
    while (b < e && isWs(s[b])) ++b;
    while (e > b && isWs(s[e - 1])) --e;
    // For blank-only text b and e meet at the end, and substr gives an empty string.
    return s.substr(b, e - b);
}
