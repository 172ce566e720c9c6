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

bool AddMember(std::wstring& text, const std::wstring& member) {
    OuterObject object;
    if (!FindOuterObject(text, object)) return false;
    const std::wstring newline = text.find(L"\r\n") != std::wstring::npos ? L"\r\n" : L"\n";
    const size_t lastLineStart = [&] {
        const size_t lineBreak = text.find_last_of(L"\r\n", object.lastToken);
        return lineBreak == std::wstring::npos ? 0 : lineBreak + 1;
    }();
    const bool multiLine = text.find_first_of(L"\r\n", object.open) < object.lastToken;

    if (text[object.lastToken] == L'{') {
        text.insert(object.open + 1, multiLine || text.find(L'\n') != std::wstring::npos
                                         ? newline + L"  " + member
                                         : L" " + member + L" ");
        return true;
    }
    if (!multiLine) {
        text.insert(object.lastToken + 1, (text[object.lastToken] == L',' ? L" " : L", ") + member);
        return true;
    }
    // The new line takes the indent of the member before it, and comes after
    // a "//" note on that member's line, which stays with its member.
    const size_t indentEnd = text.find_first_not_of(L" \t", lastLineStart);
    const std::wstring indent = text.substr(lastLineStart, indentEnd - lastLineStart);
    size_t at = text.find_first_not_of(L" \t", object.lastToken + 1);
    if (at != std::wstring::npos && text.compare(at, 2, L"//") == 0) at = text.find_first_of(L"\r\n", at);
    if (at == std::wstring::npos || (text[at] != L'\r' && text[at] != L'\n')) at = object.lastToken + 1;
    text.insert(at, newline + indent + member);
    if (text[object.lastToken] != L',') text.insert(object.lastToken + 1, L",");
    return true;
}

}  // namespace

std::wstring FileNamePart(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring ResolveThemeNameFromTempPath(const std::wstring& tempPath) {
    const std::wstring fileName = FileNamePart(tempPath);
    const size_t dot = fileName.rfind(L'.');
    return dot == std::wstring::npos ? fileName : fileName.substr(0, dot);
}

bool WriteJsonColorValue(std::wstring& content, const std::wstring& key, COLORREF newColor) {
    const std::wstring hex = ColorToHex(newColor);
    JsonValueSpan span;
    if (!FindJsonMember(content, key, span)) return AddMember(content, L"\"" + key + L"\": \"" + hex + L"\"");
    switch (span.kind) {
    case JsonValueKind::String:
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
        if (!(rows & RowBit(row))) continue;
        std::wstring value;
        COLORREF read = 0;
        if (!ExtractJsonStringValue(text, fields[row].jsonKey, value) || !ParseHexColorStrict(value, read) ||
            read != colors.*fields[row].member)
            return false;
    }
    return true;
}
