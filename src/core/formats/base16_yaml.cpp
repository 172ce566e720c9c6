// base16 / base24 scheme YAML (the tinted-theming family). No YAML library
// for the cross toolchain comes with the system's packages, and schemes use a
// tiny part of YAML: "key: value" lines, comments, quoted values and one
// nested map ("palette:"). This reader takes exactly that and refuses, with
// the line, anything else (lists, flow maps, block texts, anchors, tabs).
#include <cctype>
#include "core/formats/scheme_formats.h"

namespace {

// The tinted-theming terminal templates: which base colour plays which part.
// base16 has no own brights besides base03 and base07: the others fall back
// to their normal colours; base24 gives them as base12..base17.
const std::vector<FormatKeyRow>& Base16Rows() {
    static const std::vector<FormatKeyRow> rows = {
        {"base00", L"background"},  {"base05", L"foreground"},   {"base05", L"cursorColor"},
        {"base02", L"selectionBackground"},
        {"base00", L"black"},       {"base08", L"red"},          {"base0B", L"green"},
        {"base0A", L"yellow"},      {"base0D", L"blue"},         {"base0E", L"purple"},
        {"base0C", L"cyan"},        {"base05", L"white"},        {"base03", L"brightBlack"},
        {"base12", L"brightRed"},   {"base14", L"brightGreen"},  {"base13", L"brightYellow"},
        {"base16", L"brightBlue"},  {"base17", L"brightPurple"}, {"base15", L"brightCyan"},
        {"base07", L"brightWhite"},
    };
    return rows;
}

// "base0a" and "base0A" are the same key: hex digits upper-cased.
bool NormaliseBaseKey(const std::string& key, std::string& out) {
    if (key.size() != 6 || (key.compare(0, 4, "base") != 0 && key.compare(0, 4, "Base") != 0)) return false;
    out = "base";
    for (size_t i = 4; i < 6; ++i) {
        const char c = key[i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return true;
}

struct YamlLine {
    size_t number = 0;
    size_t indent = 0;
    std::string key;
    std::string value;  // quotes removed
    bool hasValue = false;
};

// Splits one line into key and value. False with a reason for what the
// subset does not hold.
bool ParseLine(const std::string& raw, size_t number, YamlLine& out, bool& skip, std::wstring& why) {
    skip = false;
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t indent = 0;
    while (indent < line.size() && line[indent] == ' ') ++indent;
    if (indent < line.size() && line[indent] == '\t') {
        why = L"Zeile " + std::to_wstring(number) + L": Tabulator als Einrueckung";
        return false;
    }
    const std::string body = TrimBlanks(line);
    if (body.empty() || body[0] == '#' || body == "---" || body == "...") {
        skip = true;
        return true;
    }
    const char first = body[0];
    if (first == '-' || first == '{' || first == '[' || first == '&' || first == '*' || first == '!' || first == '?' ||
        first == '|' || first == '>') {
        why = L"Zeile " + std::to_wstring(number) + L": nicht unterstuetzte YAML-Form";
        return false;
    }
    // The key ends at the first ": " (or a ":" at the end); a quoted key is
    // not part of the subset.
    size_t colon = std::string::npos;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == ':' && (i + 1 == body.size() || body[i + 1] == ' ')) {
            colon = i;
            break;
        }
    }
    if (colon == std::string::npos || colon == 0) {
        why = L"Zeile " + std::to_wstring(number) + L": kein 'Schluessel: Wert'";
        return false;
    }
    out.number = number;
    out.indent = indent;
    out.key = TrimBlanks(body.substr(0, colon));
    std::string value = TrimBlanks(body.substr(colon + 1));
    if (!value.empty() && (value[0] == '"' || value[0] == '\'')) {
        const char q = value[0];
        const size_t close = value.find(q, 1);
        if (close == std::string::npos) {
            why = L"Zeile " + std::to_wstring(number) + L": Anfuehrungszeichen nicht geschlossen";
            return false;
        }
        const std::string rest = TrimBlanks(value.substr(close + 1));
        if (!rest.empty() && rest[0] != '#') {
            why = L"Zeile " + std::to_wstring(number) + L": Text nach dem Wert";
            return false;
        }
        out.value = value.substr(1, close - 1);
        out.hasValue = true;
        return true;
    }
    // A plain value ends at a comment (" #").
    const size_t hash = value.find(" #");
    if (!value.empty() && value[0] == '#' && value.size() > 1 && std::isxdigit(static_cast<unsigned char>(value[1]))) {
        // "#rrggbb" unquoted would be a comment in YAML; schemes write it
        // anyway, and no one means an empty colour by it.
        out.value = TrimBlanks(value.substr(0, hash));
    } else if (!value.empty() && value[0] == '#') {
        out.value.clear();
    } else {
        out.value = TrimBlanks(value.substr(0, hash));
    }
    if (!out.value.empty() && (out.value[0] == '{' || out.value[0] == '[' || out.value[0] == '|' ||
                               out.value[0] == '>' || out.value[0] == '&' || out.value[0] == '*')) {
        why = L"Zeile " + std::to_wstring(number) + L": nicht unterstuetzte YAML-Form";
        return false;
    }
    out.hasValue = !out.value.empty();
    return true;
}

}  // namespace

bool LooksLikeBase24(const std::string& bytes) {
    return bytes.find("base10") != std::string::npos || bytes.find("base12") != std::string::npos;
}

FormatReadResult ReadBase16Yaml(const std::string& bytes, const std::wstring& fileStem) {
    FormatReadResult result;
    FoundColors found;
    std::string name;
    std::string scheme;
    std::string parent;     // the top-level key whose nested map we are in
    size_t childIndent = 0;  // indentation of that map's lines
    size_t start = 0, number = 0;
    while (start <= bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string raw = bytes.substr(start, end - start);
        start = end + 1;
        ++number;
        YamlLine line;
        bool skip = false;
        if (!ParseLine(raw, number, line, skip, result.refusal)) return result;
        if (skip) continue;

        if (line.indent == 0) {
            parent = line.hasValue ? std::string() : line.key;
            childIndent = 0;
        } else {
            if (parent.empty()) {
                result.refusal = L"Zeile " + std::to_wstring(number) + L": unerwartete Einrueckung";
                return result;
            }
            if (childIndent == 0) childIndent = line.indent;
            if (line.indent != childIndent || !line.hasValue) {
                result.refusal = L"Zeile " + std::to_wstring(number) + L": zu tief verschachtelt";
                return result;
            }
        }
        // Colours count at the top level (the legacy layout) and under
        // "palette:" (the current one); names only at the top level.
        const bool top = line.indent == 0;
        if (top && line.key == "scheme") scheme = line.value;
        if (top && line.key == "name") name = line.value;
        std::string baseKey;
        if ((top || parent == "palette") && NormaliseBaseKey(line.key, baseKey)) {
            COLORREF c;
            if (!ParseSchemeColor(line.value, ColorSyntax{false, true, false, false}, c)) {
                result.refusal = L"Zeile " + std::to_wstring(number) + L": ungueltige Farbe fuer '" +
                                 Utf8ToWideText(line.key) + L"'";
                return result;
            }
            found[baseKey] = c;
        }
        if (end == bytes.size()) break;
    }
    ForeignScheme s;
    const std::string own = !name.empty() ? name : scheme;
    s.name = own.empty() ? fileStem : Utf8ToWideText(own);
    if (!CompleteScheme(found, Base16Rows(), s.colors, result.refusal)) return result;
    result.schemes.push_back(s);
    return result;
}
