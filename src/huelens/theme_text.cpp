/*
 * Turns the raw bytes of a theme into wide text, replaces or adds single colour values in that
 * text, and turns it back into bytes, so that layout, comments and unrelated members stay as they
 * were. DecodeText finds the encoding and accepts only bytes that EncodeText can reproduce
 * exactly; the encoding and mark it stores are what a later EncodeText call needs.
 * WriteChangedColors sends each marked row through WriteJsonColorValue, which edits an existing
 * value or has a new member added at the end of the outermost object, then reads the results back.
 * Two small helpers derive a theme's name from a path. Nothing here keeps state between calls.
 */
#include "huelens/theme_text.h"

namespace {

// The outermost object of a theme text: its opening and closing braces and
// the last character before the closing one that is neither blank nor
// comment (the opening brace itself for an empty object).
struct OuterObject {
    size_t open = 0;
    size_t close = 0;
    size_t lastToken = 0;
};

// Walks token by token, so braces inside strings or comments do not count. Returns false, with out
// untouched, when the text does not start with an object, a string has no end, or the outer object
// is never closed.
bool FindOuterObject(const std::wstring& text, OuterObject& out) {
    const size_t open = SkipJsonBlanks(text, 0);
    if (open >= text.size() || text[open] != L'{') return false;
    int depth = 1;
    size_t last = open;
    size_t i = SkipJsonBlanks(text, open + 1);
    while (i < text.size()) {
        const wchar_t c = text[i];
        if (c == L'"') {
            const size_t end = JsonStringEnd(text, i);
            if (end == std::wstring::npos) return false;
            last = end - 1;
            i = SkipJsonBlanks(text, end);
            continue;
        }
        if (c == L'{' || c == L'[') ++depth;
        if (c == L'}' || c == L']') {
            // The test comes before last is updated, so the outer closing brace never becomes the
            // last token. For {"a":1} this gives open 0, close 6 and lastToken 5.
            if (--depth == 0) {
                out = {open, i, last};
                return true;
            }
        }
        last = i;
        i = SkipJsonBlanks(text, i + 1);
    }
    return false;
}

// Expects member as finished "key": "value" text and does not look for an existing key. If no
// outer object is found, the text stays unchanged.
bool AddMember(std::wstring& text, const std::wstring& member) {
    OuterObject object;
    if (!FindOuterObject(text, object)) return false;
    const std::wstring newline = text.find(L"\r\n") != std::wstring::npos ? L"\r\n" : L"\n";
    const size_t lastLineStart = [&] {
        const size_t lineBreak = text.find_last_of(L"\r\n", object.lastToken);
        return lineBreak == std::wstring::npos ? 0 : lineBreak + 1;
    }();
    // Without any line break the search gives npos, which is greater than every index, so the
    // object counts as single-line. A break that comes only after the last token does not count
    // either.
    const bool multiLine = text.find_first_of(L"\r\n", object.open) < object.lastToken;

    // Only an empty object has an opening brace as its last token; a nested one would end in its
    // closing brace. No comma is needed here: {} becomes { member }.
    if (text[object.lastToken] == L'{') {
        text.insert(object.open + 1, multiLine || text.find(L'\n') != std::wstring::npos
                                         ? newline + L"  " + member
                                         : L" " + member + L" ");
        return true;
    }
    if (!multiLine) {
        // A trailing comma is reused rather than doubled: both {"a": 1} and {"a": 1,} end up with
        // exactly one comma before the new member.
        text.insert(object.lastToken + 1, (text[object.lastToken] == L',' ? L" " : L", ") + member);
        return true;
    }
    // The new line takes the indent of the member before it, and comes after
    // a "//" note on that member's line, which stays with its member.
    const size_t indentEnd = text.find_first_not_of(L" \t", lastLineStart);
    const std::wstring indent = text.substr(lastLineStart, indentEnd - lastLineStart);
    size_t at = text.find_first_not_of(L" \t", object.lastToken + 1);
    if (at != std::wstring::npos && text.compare(at, 2, L"//") == 0) at = text.find_first_of(L"\r\n", at);
    // If something else follows on the same line, such as the closing brace or a block comment,
    // the member goes directly behind the last token.
    if (at == std::wstring::npos || (text[at] != L'\r' && text[at] != L'\n')) at = object.lastToken + 1;
    // The member goes in before the comma because its position lies behind lastToken; inserting
    // the comma first would shift it. With a note, "a": 1 // x becomes "a": 1, // x and the member
    // follows on the next line.
    text.insert(at, newline + indent + member);
    if (text[object.lastToken] != L',') text.insert(object.lastToken + 1, L",");
    return true;
}

}  // namespace

// For UTF-8 the encoding value alone decides about the mark; byteOrderMark matters only for
// UTF-16. After a false return, out is not usable text.
bool EncodeText(const std::wstring& text, TextEncoding encoding, bool byteOrderMark, std::string& out) {
    out.clear();
    switch (encoding) {
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        const bool le = encoding == TextEncoding::Utf16Le;
        if (byteOrderMark) out = le ? "\xFF\xFE" : "\xFE\xFF";
        for (const wchar_t c : text) {
            const char lo = static_cast<char>(c & 0xFF);
            const char hi = static_cast<char>((c >> 8) & 0xFF);
            out += le ? lo : hi;
            out += le ? hi : lo;
        }
        return true;
    }
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
    case TextEncoding::Ansi:
        break;
    }
    if (encoding == TextEncoding::Utf8Bom) out = "\xEF\xBB\xBF";
    // WideCharToMultiByte reports a length of zero as an error, so empty text has to succeed
    // before the call.
    if (text.empty()) return true;
    const UINT codePage = encoding == TextEncoding::Ansi ? CP_ACP : CP_UTF8;
    // Strict both ways: no look-alike for a character the code page lacks,
    // no U+FFFD for a lone surrogate.
    const DWORD flags = encoding == TextEncoding::Ansi ? WC_NO_BEST_FIT_CHARS : WC_ERR_INVALID_CHARS;
    BOOL usedDefault = FALSE;
    // The API rejects this pointer for CP_UTF8, so it is passed for the ANSI code page only.
    BOOL* usedDefaultArg = encoding == TextEncoding::Ansi ? &usedDefault : nullptr;
    const int n = WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, usedDefaultArg);
    if (n <= 0 || usedDefault) return false;
    const size_t start = out.size();
    out.resize(start + static_cast<size_t>(n));
    WideCharToMultiByte(codePage, flags, text.data(), static_cast<int>(text.size()), &out[start], n, nullptr,
                        usedDefaultArg);
    return !usedDefault;
}

bool DecodeText(const std::string& bytes, EncodedText& out) {
    // Past the end it yields 0x100, a value no byte can have, so short input fails the mark
    // comparisons without separate length checks.
    const auto byteAt = [&](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
    out = EncodedText();
    size_t start = 0;
    if (byteAt(0) == 0xEF && byteAt(1) == 0xBB && byteAt(2) == 0xBF) {
        out.encoding = TextEncoding::Utf8Bom;
        out.byteOrderMark = true;
        start = 3;
    } else if (byteAt(0) == 0xFF && byteAt(1) == 0xFE) {
        out.encoding = TextEncoding::Utf16Le;
        out.byteOrderMark = true;
    } else if (byteAt(0) == 0xFE && byteAt(1) == 0xFF) {
        out.encoding = TextEncoding::Utf16Be;
        out.byteOrderMark = true;
    } else if (bytes.size() >= 2 && bytes.size() % 2 == 0 && (byteAt(0) == 0) != (byteAt(1) == 0)) {
        // A theme text starts with "{", a blank or a comment: in UTF-16
        // one of its first two bytes is zero, never so in the others.
        out.encoding = byteAt(1) == 0 ? TextEncoding::Utf16Le : TextEncoding::Utf16Be;
    } else {
        // Strict decoding serves as the test: plain ASCII counts as UTF-8, and only invalid
        // sequences lead to the ANSI code page. Empty input also returns 0 here, hence the extra
        // check below.
        const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                                          nullptr, 0);
        out.encoding = n > 0 || bytes.empty() ? TextEncoding::Utf8 : TextEncoding::Ansi;
    }
    switch (out.encoding) {
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        const bool le = out.encoding == TextEncoding::Utf16Le;
        const size_t from = out.byteOrderMark ? 2 : 0;
        if ((bytes.size() - from) % 2 != 0) return false;
        for (size_t i = from; i + 1 < bytes.size(); i += 2) {
            const unsigned lo = byteAt(le ? i : i + 1);
            const unsigned hi = byteAt(le ? i + 1 : i);
            out.text += static_cast<wchar_t>(lo | (hi << 8));
        }
        break;
    }
    case TextEncoding::Utf8:
    case TextEncoding::Utf8Bom:
    case TextEncoding::Ansi: {
        const UINT codePage = out.encoding == TextEncoding::Ansi ? CP_ACP : CP_UTF8;
        const int count = static_cast<int>(bytes.size() - start);
        if (count > 0) {
            // Decoding is lenient here, also for marked UTF-8 that was not tested above. Replaced
            // invalid bytes show up in the comparison at the end.
            const int n = MultiByteToWideChar(codePage, 0, bytes.data() + start, count, nullptr, 0);
            if (n <= 0) return false;
            out.text.resize(static_cast<size_t>(n));
            MultiByteToWideChar(codePage, 0, bytes.data() + start, count, out.text.data(), n);
        }
        break;
    }
    }
    // Only what writes back as the same bytes can be edited in place.
    std::string again;
    return EncodeText(out.text, out.encoding, out.byteOrderMark, again) && again == bytes;
}

std::wstring FileNamePart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Cutting off the folders first keeps a dot in a folder name from counting. Only the last
// extension goes: My.Theme.json gives My.Theme.
std::wstring ResolveThemeNameFromTempPath(const std::wstring& tempPath) {
    const std::wstring fileName = FileNamePart(tempPath);
    const size_t dot = fileName.rfind(L'.');
    return dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
}

// The key is inserted unescaped when the member is missing, so it must not contain quotes or
// backslashes.
bool WriteJsonColorValue(std::wstring& content, const std::wstring& key, COLORREF newColor) {
    const std::wstring hex = ColorToHex(newColor);
    JsonValueSpan span;
    if (!FindJsonMember(content, key, span)) return AddMember(content, L"\"" + key + L"\": \"" + hex + L"\"");
    switch (span.kind) {
    case JsonValueKind::String:
        // The span of a string lies inside its quotes, so the bare code replaces it; a scalar has
        // none and gets them below. An object or array is left alone and reported as false.
        content.replace(span.begin, span.end - span.begin, hex);
        return true;
    case JsonValueKind::Scalar:
        content.replace(span.begin, span.end - span.begin, L"\"" + hex + L"\"");
        return true;
    case JsonValueKind::Container:
        break;
    }
    return false;
}

// Each write looks its key up afresh, since earlier replacements may have shifted the text. On
// false some rows may already be changed, so the caller must discard the text. With no rows set it
// returns true and changes nothing.
bool WriteChangedColors(std::wstring& text, const TermColors& colors, ColorRowSet rows) {
    const auto& fields = GetTermColorFields();
    for (size_t row = 0; row < fields.size(); ++row) {
        if (!(rows & RowBit(row))) continue;
        const COLORREF color = colors.*fields[row].member;
        if (!WriteJsonColorValue(text, fields[row].jsonKey, color)) return false;
    }
    // Read back the way every reader of the theme will: a save that the
    // readers would not see is no save.
    for (size_t row = 0; row < fields.size(); ++row) {
        // Checking starts only after all writes, so it covers the final text, including any effect
        // of a later row on an earlier one.
        if (!(rows & RowBit(row))) continue;
        std::wstring value;
        COLORREF read = 0;
        if (!ExtractJsonStringValue(text, fields[row].jsonKey, value) || !ParseHexColorStrict(value, read) ||
            read != colors.*fields[row].member)
            return false;
    }
    return true;
}
