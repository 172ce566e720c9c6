// Alacritty and WezTerm schemes: both TOML, told apart by their content.
// Read with toml++ in its no-exception mode: a syntax error comes back as a
// value with its line, and no exception can leave this file.
#define TOML_EXCEPTIONS 0
#define TOML_ENABLE_FORMATTERS 0
// Numbers through <charconv> (this compiler has it for floats too): toml++
// would otherwise read them with string streams and pull the whole stream
// and locale machinery into both plug-ins.
#define TOML_FLOAT_CHARCONV 1
#include <toml++/toml.h>

#include "core/formats/scheme_formats.h"

namespace {

std::wstring TomlError(const toml::parse_error& err) {
    return L"Zeile " + std::to_wstring(err.source().begin.line) + L": TOML-Fehler: " +
           Utf8ToWideText(std::string(err.description()));
}

bool ParseToml(const std::string& bytes, toml::table& out, std::wstring& refusal) {
    // toml++ reports a syntax error with its line; deep nesting it refuses
    // itself (its nesting limit), so hostile files end as refusals.
    toml::parse_result parsed = toml::parse(std::string_view(bytes));
    if (!parsed) {
        refusal = TomlError(parsed.error());
        return false;
    }
    out = std::move(parsed).table();
    return true;
}

// A colour at a key: absent is fine (false, no refusal); a value that is no
// colour is a refusal naming the key.
bool TomlColor(toml::node_view<const toml::node> node, const std::string& key, const ColorSyntax& syntax,
               FoundColors& found, std::wstring& refusal) {
    if (!node) return true;
    const std::optional<std::string> text = node.value<std::string>();
    COLORREF c;
    if (!text || !ParseSchemeColor(*text, syntax, c)) {
        const auto& src = node.node()->source();
        refusal = L"Zeile " + std::to_wstring(src.begin.line) + L": ungueltige Farbe fuer '" + Utf8ToWideText(key) + L"'";
        return false;
    }
    found[key] = c;
    return true;
}

const char* const kAnsiNames[] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};

const std::vector<FormatKeyRow>& AlacrittyRows() {
    static const std::vector<FormatKeyRow> rows = {
        {"colors.primary.background", L"background"},   {"colors.primary.foreground", L"foreground"},
        {"colors.cursor.cursor", L"cursorColor"},       {"colors.selection.background", L"selectionBackground"},
        {"colors.normal.black", L"black"},              {"colors.normal.red", L"red"},
        {"colors.normal.green", L"green"},              {"colors.normal.yellow", L"yellow"},
        {"colors.normal.blue", L"blue"},                {"colors.normal.magenta", L"purple"},
        {"colors.normal.cyan", L"cyan"},                {"colors.normal.white", L"white"},
        {"colors.bright.black", L"brightBlack"},        {"colors.bright.red", L"brightRed"},
        {"colors.bright.green", L"brightGreen"},        {"colors.bright.yellow", L"brightYellow"},
        {"colors.bright.blue", L"brightBlue"},          {"colors.bright.magenta", L"brightPurple"},
        {"colors.bright.cyan", L"brightCyan"},          {"colors.bright.white", L"brightWhite"},
    };
    return rows;
}

const std::vector<FormatKeyRow>& WezTermRows() {
    static const std::vector<FormatKeyRow> rows = {
        {"colors.background", L"background"}, {"colors.foreground", L"foreground"},
        {"colors.cursor_bg", L"cursorColor"}, {"colors.selection_bg", L"selectionBackground"},
        {"colors.ansi[0]", L"black"},         {"colors.ansi[1]", L"red"},
        {"colors.ansi[2]", L"green"},         {"colors.ansi[3]", L"yellow"},
        {"colors.ansi[4]", L"blue"},          {"colors.ansi[5]", L"purple"},
        {"colors.ansi[6]", L"cyan"},          {"colors.ansi[7]", L"white"},
        {"colors.brights[0]", L"brightBlack"}, {"colors.brights[1]", L"brightRed"},
        {"colors.brights[2]", L"brightGreen"}, {"colors.brights[3]", L"brightYellow"},
        {"colors.brights[4]", L"brightBlue"},  {"colors.brights[5]", L"brightPurple"},
        {"colors.brights[6]", L"brightCyan"},  {"colors.brights[7]", L"brightWhite"},
    };
    return rows;
}

}  // namespace

bool LooksLikeWezTerm(const std::string& bytes) {
    // WezTerm lists the palette as arrays ("ansi = [...]"); Alacritty has
    // tables per group ("[colors.normal]").
    size_t at = 0;
    while ((at = bytes.find("ansi", at)) != std::string::npos) {
        const bool lineStart = at == 0 || bytes[at - 1] == '\n' || bytes[at - 1] == ' ' || bytes[at - 1] == '\t';
        size_t i = at + 4;
        while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t')) ++i;
        if (lineStart && i < bytes.size() && bytes[i] == '=') return true;
        at += 4;
    }
    return false;
}

FormatReadResult ReadAlacrittyToml(const std::string& bytes, const std::wstring& fileStem) {
    FormatReadResult result;
    toml::table root;
    if (!ParseToml(bytes, root, result.refusal)) return result;
    const toml::table& croot = root;
    const auto colors = croot["colors"];
    const ColorSyntax syntax{true, false, false, false};
    FoundColors found;
    for (const char* key : {"background", "foreground"}) {
        if (!TomlColor(colors["primary"][key], std::string("colors.primary.") + key, syntax, found, result.refusal))
            return result;
    }
    for (const char* group : {"normal", "bright"}) {
        for (const char* name : kAnsiNames) {
            if (!TomlColor(colors[group][name], std::string("colors.") + group + "." + name, syntax, found,
                           result.refusal))
                return result;
        }
    }
    // The cursor and the selection may name the cell's own colours instead
    // of a value: for a scheme, that is the foreground or the background.
    const struct {
        const char* table;
        const char* key;
    } cellKeys[] = {{"cursor", "cursor"}, {"selection", "background"}};
    for (const auto& ck : cellKeys) {
        const auto node = colors[ck.table][ck.key];
        const std::string full = std::string("colors.") + ck.table + "." + ck.key;
        const std::optional<std::string> text = node.value<std::string>();
        if (text && (*text == "CellForeground" || *text == "CellBackground")) {
            const char* from = *text == "CellForeground" ? "colors.primary.foreground" : "colors.primary.background";
            if (found.count(from)) found[full] = found[from];
            continue;
        }
        if (!TomlColor(node, full, syntax, found, result.refusal)) return result;
    }
    ForeignScheme s;
    s.name = fileStem;
    if (!CompleteScheme(found, AlacrittyRows(), s.colors, result.refusal)) return result;
    result.schemes.push_back(s);
    return result;
}

FormatReadResult ReadWezTermToml(const std::string& bytes, const std::wstring& fileStem) {
    FormatReadResult result;
    toml::table root;
    if (!ParseToml(bytes, root, result.refusal)) return result;
    const toml::table& croot = root;
    const auto colors = croot["colors"];
    const ColorSyntax syntax{false, false, true, true};
    FoundColors found;
    for (const char* key : {"background", "foreground", "cursor_bg", "selection_bg"}) {
        if (!TomlColor(colors[key], std::string("colors.") + key, syntax, found, result.refusal)) return result;
    }
    for (const char* list : {"ansi", "brights"}) {
        const toml::array* arr = colors[list].as_array();
        if (!arr) continue;
        for (size_t i = 0; i < arr->size() && i < 8; ++i) {
            const std::string key = std::string("colors.") + list + "[" + std::to_string(i) + "]";
            if (!TomlColor(toml::node_view<const toml::node>(arr->get(i)), key, syntax, found, result.refusal))
                return result;
        }
    }
    ForeignScheme s;
    const std::optional<std::string> name = croot["metadata"]["name"].value<std::string>();
    s.name = name && !name->empty() ? Utf8ToWideText(*name) : fileStem;
    if (!CompleteScheme(found, WezTermRows(), s.colors, result.refusal)) return result;
    result.schemes.push_back(s);
    return result;
}
