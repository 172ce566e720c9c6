// Windows Terminal schemes as other tools write them: a settings file (or a
// fragment) with a "schemes" array, and single schemes with "//" comments
// and trailing commas. Read with nlohmann-json after the comments and
// trailing commas are blanked out (its own comment switch knows no trailing
// commas), so byte offsets, and with them line numbers, stay as in the file.
#include <nlohmann/json.hpp>

#include "core/formats/scheme_formats.h"

namespace {

// The field table's keys and aliases as the JSON reader spells them (plain
// ASCII; empty where a colour has no alias), made once.
struct NarrowFieldKeys {
    std::vector<std::string> keys;
    std::vector<std::string> aliases;
};
const NarrowFieldKeys& FieldKeys() {
    static const NarrowFieldKeys narrow = [] {
        auto ascii = [](const wchar_t* w) {
            std::string out;
            for (const wchar_t* c = w; c && *c; ++c) out += static_cast<char>(*c);
            return out;
        };
        NarrowFieldKeys n;
        for (const TermColorField& f : GetTermColorFields()) {
            n.keys.push_back(ascii(f.jsonKey));
            n.aliases.push_back(ascii(f.alias));
        }
        return n;
    }();
    return narrow;
}

// Schemes sit two levels deep; hostile nesting is refused before a parser
// sees it.
constexpr int kMaxNesting = 64;

// Comments and trailing commas become blanks (newlines stay). False when
// the text nests deeper than kMaxNesting, with offset at the culprit.
bool BlankOutExtras(std::string& t, size_t& offset) {
    if (t.compare(0, 3, "\xEF\xBB\xBF") == 0) t.replace(0, 3, "   ");
    int depth = 0;
    size_t lastComma = std::string::npos;  // a comma not yet followed by a value
    for (size_t i = 0; i < t.size(); ++i) {
        const char c = t[i];
        if (c == '"') {
            lastComma = std::string::npos;
            for (++i; i < t.size() && t[i] != '"'; ++i) {
                if (t[i] == '\\') ++i;
            }
            continue;
        }
        if (c == '/' && i + 1 < t.size() && t[i + 1] == '/') {
            for (; i < t.size() && t[i] != '\n'; ++i) t[i] = ' ';
            continue;
        }
        if (c == '/' && i + 1 < t.size() && t[i + 1] == '*') {
            const size_t close = t.find("*/", i + 2);
            const size_t stop = close == std::string::npos ? t.size() : close + 2;
            for (size_t j = i; j < stop; ++j) {
                if (t[j] != '\n') t[j] = ' ';
            }
            i = stop - 1;
            continue;
        }
        if (c == '{' || c == '[') {
            if (++depth > kMaxNesting) {
                offset = i;
                return false;
            }
        } else if (c == '}' || c == ']') {
            --depth;
            if (lastComma != std::string::npos) t[lastComma] = ' ';
        }
        if (c == ',') {
            lastComma = i;
        } else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') {
            lastComma = std::string::npos;
        }
    }
    return true;
}

bool SchemeFromObject(const nlohmann::json& obj, const std::wstring& fallbackName, ForeignScheme& out,
                      std::wstring& refusal) {
    if (!obj.is_object()) {
        refusal = L"kein Objekt";
        return false;
    }
    FoundColors found;
    std::vector<FormatKeyRow> rows;
    const NarrowFieldKeys& narrow = FieldKeys();
    for (size_t i = 0; i < narrow.keys.size(); ++i) {
        const std::string& key = narrow.keys[i];
        rows.push_back(FormatKeyRow{key.c_str(), GetTermColorFields()[i].jsonKey});
        auto it = obj.find(key);
        // Windows Terminal reads "magenta" where "purple" is missing.
        if (it == obj.end() && !narrow.aliases[i].empty()) it = obj.find(narrow.aliases[i]);
        if (it == obj.end()) continue;
        COLORREF c;
        if (!it->is_string() || !ParseHexColorStrict(Utf8ToWideText(it->get<std::string>()), c)) {
            refusal = L"ungueltige Farbe fuer '" + Utf8ToWideText(key) + L"'";
            return false;
        }
        found[key] = c;
    }
    const auto name = obj.find("name");
    out.name = name != obj.end() && name->is_string() && !name->get<std::string>().empty()
                   ? Utf8ToWideText(name->get<std::string>())
                   : fallbackName;
    return CompleteScheme(found, rows, out.colors, refusal);
}

}  // namespace

bool HasSchemesArray(const std::string& bytes) {
    // Most theme files never mention the word: no parse for them.
    if (bytes.find("\"schemes\"") == std::string::npos) return false;
    std::string text = bytes;
    size_t at = 0;
    // A text that names a "schemes" list and cannot be parsed (a comma
    // missing, a file cut short) is a settings file with a fault: the reader
    // refuses it with the place, and every listing tries it again. Taken for
    // a theme, it would get colours from its first scheme and keep them.
    if (!BlankOutExtras(text, at)) return true;
    const nlohmann::json root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded()) return true;
    if (!root.is_object()) return false;
    const auto schemes = root.find("schemes");
    if (schemes == root.end() || !schemes->is_array()) return false;
    // A theme that carries a list of further schemes is still a theme: its
    // own colours at the top level say so, as far as a scheme needs them
    // (the pool lists a theme that lacks only colours with a stand-in).
    const NarrowFieldKeys& narrow = FieldKeys();
    const auto& fields = GetTermColorFields();
    for (size_t i = 0; i < narrow.keys.size(); ++i) {
        if (!IsRequiredSchemeColor(fields[i].jsonKey)) continue;
        if (root.find(narrow.keys[i]) == root.end() &&
            (narrow.aliases[i].empty() || root.find(narrow.aliases[i]) == root.end()))
            return true;
    }
    return false;
}

FormatReadResult ReadTerminalSettingsJson(const std::string& bytes, const std::wstring& fileStem) {
    FormatReadResult result;
    std::string text = bytes;
    size_t at = 0;
    if (!BlankOutExtras(text, at)) {
        result.refusal = LineOf(bytes, at) + L": zu tief verschachtelt";
        return result;
    }
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        result.refusal = LineOf(bytes, e.byte > 0 ? e.byte - 1 : 0) + L": JSON-Fehler";
        return result;
    }
    if (!root.is_object()) {
        result.refusal = L"kein JSON-Objekt";
        return result;
    }
    const auto schemes = root.find("schemes");
    if (schemes == root.end()) {
        ForeignScheme s;
        if (SchemeFromObject(root, fileStem, s, result.refusal)) result.schemes.push_back(s);
        return result;
    }
    if (!schemes->is_array()) {
        result.refusal = L"\"schemes\" ist keine Liste";
        return result;
    }
    // One bad scheme does not cost the others: it is named, the rest import.
    size_t index = 0;
    for (const nlohmann::json& entry : *schemes) {
        ++index;
        ForeignScheme s;
        std::wstring why;
        if (SchemeFromObject(entry, fileStem + L" " + std::to_wstring(index), s, why)) {
            result.schemes.push_back(s);
        } else {
            result.skipped.push_back(L"Schema " + std::to_wstring(index) + L": " + why);
        }
    }
    if (result.schemes.empty()) {
        result.refusal = result.skipped.empty() ? L"\"schemes\" ist leer" : result.skipped.front();
        result.skipped.clear();
    }
    return result;
}
