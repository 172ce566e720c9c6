// Text work of the viewer, kept free of files and windows: finding the theme
// name in a copy's path and writing colour values into a theme's text.
#pragma once
#include <windows.h>
#include <cstdint>
#include <string>

#include "core/theme/theme_colors.h"

// The text after the last "\" or "/" (the whole path when there is neither).
std::wstring FileNamePart(const std::wstring& path);

// The theme name of a hand-off copy: its file name before the last ".".
// The result is only a name; callers turn it into a path through the pool
// helpers, which refuse anything that is not a plain file name.
std::wstring ResolveThemeNameFromTempPath(const std::wstring& tempPath);

// Sets key's value in content to "#RRGGBB" of newColor, where the theme
// reader (FindJsonMember) finds it, so the reader reads what was written: a
// string's text is replaced inside its quotation marks, a null, number or
// other bare value as a whole. A key the text lacks is added as the last
// member of the outermost object, laid out like the member before it. Every
// other character stays as it was. False, content unchanged, when the value
// is an object or an array (it may hold the user's data) or the text has no
// outermost object to add to.
bool WriteJsonColorValue(std::wstring& content, const std::wstring& key, COLORREF newColor);

// How a theme file's bytes are written. The viewer saves a theme in the
// encoding it found, so that the rest of the file (a name with accents, the
// comments) stays byte for byte as it was.
enum class TextEncoding {
    Utf8,      // no byte-order mark
    Utf8Bom,
    Utf16Le,   // with its byte-order mark, or without one (told by the zero bytes)
    Utf16Be,
    Ansi,      // the system's ANSI code page: bytes that are no valid UTF-8
};
struct EncodedText {
    TextEncoding encoding = TextEncoding::Utf8;
    bool byteOrderMark = false;
    std::wstring text;  // without the byte-order mark
};
// Finds the encoding and decodes. False when the bytes would not come back
// unchanged from EncodeText (nothing can then be written without changing
// them).
bool DecodeText(const std::string& bytes, EncodedText& out);
// The text in that encoding, with the byte-order mark the file had. False
// when a character has no place in it.
bool EncodeText(const std::wstring& text, TextEncoding encoding, bool byteOrderMark, std::string& out);

// Bit i stands for row i of the field table.
using ColorRowSet = std::uint32_t;
constexpr ColorRowSet RowBit(size_t row) { return ColorRowSet{1} << row; }

// Writes the colours of the rows in `rows` into text, and no other: a theme
// file holds the user's own spelling of every value ("#abc", lower case) and
// values the viewer only shows a fallback for. False when one of them could
// not be written or would not read back as written; text is then undefined.
bool WriteChangedColors(std::wstring& text, const TermColors& colors, ColorRowSet rows);
