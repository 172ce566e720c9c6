// The small rules every module compares and parses by, each written once:
// names and profile keys without letter case (the rule the file system and
// the profile service follow), hex digits, the host's decimal colour values
// and lists of tokens.
#pragma once
#include <windows.h>
#include <string>
#include <string_view>
#include <vector>

// Equal without letter case, as the file system compares file names and the
// profile service compares section and key names.
bool SameTextIgnoringCase(const std::wstring& a, const std::wstring& b);
// The text with every letter in upper case by that same rule: a key for
// maps and sets of names.
std::wstring FoldCase(std::wstring text);

// Without leading/trailing space, tab, CR and LF.
std::wstring TrimWs(const std::wstring& s);

// The value of a hex digit ("0"-"9", "a"-"f", "A"-"F"); -1 for anything else.
int HexDigitValue(wchar_t c);

// A colour as the host's colour files hold it: a plain decimal COLORREF,
// digits only, within 32 bits. Hex, signs, blanks and overlong numbers are
// not colours the system may rewrite.
bool ParseHostColorValue(std::wstring_view value, unsigned long& out);
std::wstring HostColorValueText(COLORREF color);

// The tokens joined by separator, with one more after the last when
// trailing is set (and there is a token).
std::wstring JoinTokens(const std::vector<std::wstring>& tokens, const wchar_t* separator, bool trailing);
