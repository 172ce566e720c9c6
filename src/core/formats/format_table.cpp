/*
 * Picks the reader for a scheme file, first by its extension and then, where a row has a content
 * check, by its bytes. The rows are tried in table order and the first match wins, so a row with a
 * check has to stand before the unchecked row for the same extension: base24 before base16,
 * WezTerm before Alacritty.
 */
#include "core/text/text_rules.h"
#include "core/formats/scheme_formats.h"

namespace {

std::wstring FoldedExtension(const std::wstring& fileName) {
    const size_t dot = fileName.rfind(L'.');
    // A leading dot starts a name, not an extension: ".conf" has none.
    if (dot == std::wstring::npos || dot == 0) return std::wstring();
    return FoldCase(fileName.substr(dot));
}

bool ListHas(const wchar_t* list, const std::wstring& ext) {
    // The semicolons on both sides make only whole entries match: ".yml" is found in
    // ";.yaml;.yml;", ".y" is not.
    const std::wstring all = FoldCase(std::wstring(L";") + list + L";");
    return !ext.empty() && all.find(L";" + ext + L";") != std::wstring::npos;
}

}  // namespace

const std::vector<SchemeFormat>& GetSchemeFormats() {
    // "*": a file whose extension no other row claims, or that has none
    // (Ghostty names its files after the scheme, dots included, as in
    // "Hopscotch.256"), and only when its content says so.
    static const std::vector<SchemeFormat> formats = {
        {L"iTerm2", L".itermcolors", nullptr, ReadItermColors},
        {L"base24", L".yaml;.yml", LooksLikeBase24, ReadBase16Yaml},
        {L"base16", L".yaml;.yml", nullptr, ReadBase16Yaml},
        {L"WezTerm", L".toml", LooksLikeWezTerm, ReadWezTermToml},
        {L"Alacritty", L".toml", nullptr, ReadAlacrittyToml},
        {L"kitty", L".conf", nullptr, ReadKittyConf},
        {L"Windows Terminal", L".theme;.json", nullptr, ReadTerminalSettingsJson},
        {L"Ghostty", L"*", LooksLikeGhostty, ReadGhostty},
    };
    return formats;
}

const SchemeFormat* FindSchemeFormat(const std::wstring& fileName, const std::string& bytes) {
    const std::wstring ext = FoldedExtension(fileName);
    bool claimed = false;
    for (const SchemeFormat& f : GetSchemeFormats()) claimed = claimed || ListHas(f.extensions, ext);
    for (const SchemeFormat& f : GetSchemeFormats()) {
        const bool matches = claimed ? ListHas(f.extensions, ext) : std::wstring(f.extensions) == L"*";
        if (matches && (!f.recognise || f.recognise(bytes))) return &f;
    }
    return nullptr;
}
