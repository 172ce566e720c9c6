// The small rules every module compares and parses by, each written once:
// names and profile keys without letter case (the rule the file system and
// the profile service follow), the one trim, how a key in a section's lines
// is matched, hex digits, the host's decimal colour values and lists of
// tokens.
#pragma once
#include <windows.h>
#include <string>
#include <string_view>
#include <vector>

// Equal without letter case, as the file system compares file names and the
// profile service compares section and key names: ordinal, character by
// character through the system's upper-case table, the same in every user
// language ("i" and "I" are equal everywhere, the dotted capital I of
// Turkish is no "i").
bool SameTextIgnoringCase(std::wstring_view a, std::wstring_view b);
bool StartsWithIgnoringCase(std::wstring_view text, std::wstring_view prefix);
bool EndsWithIgnoringCase(std::wstring_view text, std::wstring_view suffix);
// The text with every letter in upper case by that same rule: a key for
// maps and sets of names (two names are the same exactly when their folded
// texts are equal).
std::wstring FoldCase(std::wstring text);

// The one trim: s without leading and trailing characters of the set. Lines
// and keys lose white space (space, tab, CR, LF); values and masks lose
// blanks (space, tab) and keep a CR or LF that is part of them.
constexpr std::wstring_view kWhiteSpace = L" \t\r\n";
constexpr std::wstring_view kBlanks = L" \t";
std::wstring TrimWs(std::wstring_view s, std::wstring_view set = kWhiteSpace);

// A key as it stands in a section's line ("Key", " key ", from "key = v")
// names the key wanted when it does for the host: blanks around it and
// letter case do not count.
bool SameProfileKey(std::wstring_view keyInLine, std::wstring_view wanted);
// The form of a key under which SameProfileKey's equal keys are equal: for
// maps and sets of keys.
std::wstring ProfileKeyId(std::wstring_view keyInLine);

// Whether text fits mask: "*" takes any run of characters (dots and
// nothing too), "?" exactly one, any other character only itself; compared
// as given (fold both first where letter case does not count). With
// textIsMask the text is a mask itself and "?" does not take its "*" (one
// character never stands for a run), so a true answer means mask matches
// every name the text matches.
bool WildcardMatch(std::wstring_view mask, std::wstring_view text, bool textIsMask = false);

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
