#include "huelens/theme_text.h"

namespace {
constexpr wchar_t kJsonBlanks[] = L" \t\r\n";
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

std::wstring ReplaceJsonColorValue(const std::wstring& content, const std::wstring& key, COLORREF newColor) {
    const std::wstring needle = L"\"" + key + L"\"";
    const size_t at = content.find(needle);
    if (at == std::wstring::npos) return content;
    const size_t colon = content.find_first_not_of(kJsonBlanks, at + needle.size());
    if (colon == std::wstring::npos || content[colon] != L':') return content;
    const size_t open = content.find_first_not_of(kJsonBlanks, colon + 1);
    if (open == std::wstring::npos || content[open] != L'"') return content;
    const size_t close = content.find(L'"', open + 1);
    if (close == std::wstring::npos) return content;
    std::wstring output = content;
    output.replace(open + 1, close - open - 1, ColorToHex(newColor));
    return output;
}

std::wstring BuildSavedThemeText(const std::wstring& rawContent, const TermColors& colors) {
    std::wstring output = rawContent;
    for (const TermColorField& field : GetTermColorFields()) {
        output = ReplaceJsonColorValue(output, field.jsonKey, colors.*field.member);
    }
    return output;
}
