#include "core/plugin/theme_pairs.h"

#include "core/text/file_io.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_files.h"
#include "core/text/text_rules.h"
#include "core/plugin/theme_pool.h"

namespace {

// A JSON string's raw text with its escapes undone: the member names must
// be the names the user meant ("..\\x" is the name ..\x, which is refused).
std::wstring UnescapeJsonString(const std::wstring& raw) {
    std::wstring out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != L'\\' || i + 1 >= raw.size()) {
            out += raw[i];
            continue;
        }
        const wchar_t e = raw[++i];
        switch (e) {
        case L'n': out += L'\n'; break;
        case L't': out += L'\t'; break;
        case L'r': out += L'\r'; break;
        case L'b': out += L'\b'; break;
        case L'f': out += L'\f'; break;
        case L'u': {
            unsigned code = 0;
            size_t digits = 0;
            while (digits < 4 && i + 1 + digits < raw.size() && HexDigitValue(raw[i + 1 + digits]) >= 0) {
                code = code * 16 + static_cast<unsigned>(HexDigitValue(raw[i + 1 + digits]));
                ++digits;
            }
            if (digits == 4) {
                out += static_cast<wchar_t>(code);
                i += 4;
            } else {
                out += L"\\u";
            }
            break;
        }
        default: out += e; break;  // \" \\ \/ and anything unknown: the character itself
        }
    }
    return out;
}

// The first member check that fails, in the order the checks are made.
PairFaultKind MemberFault(const std::wstring& pluginDir, const std::wstring& pairName, const std::wstring& member) {
    if (!IsPlainFileName(member)) return PairFaultKind::NotPlainName;
    // File names: the pool's file system ignores letter case.
    if (SameTextIgnoringCase(member, pairName)) return PairFaultKind::IsThePair;
    const std::wstring path = GetThemeFilePath(pluginDir, member);
    if (!IsExistingFile(path)) return PairFaultKind::Missing;
    ThemePairMembers nested;
    if (ParseThemePair(ReadJsonFileAsUtf8(path), nested)) return PairFaultKind::IsAPair;
    return PairFaultKind::None;
}

// The log's words for each fault; "%s" stands for the member's name.
const struct {
    PairFaultKind kind;
    const wchar_t* text;
} kPairFaultLogTexts[] = {
    {PairFaultKind::NotPlainName, L"ist kein einfacher Dateiname (leer, \\, /, :, ?, *, \", <, >, | oder Steuerzeichen)"},
    {PairFaultKind::IsThePair, L"ist das Paar selbst"},
    {PairFaultKind::Missing, L"fehlt im Theme-Ordner (keine Datei %s.json)"},
    {PairFaultKind::IsAPair, L"ist selbst ein Theme-Paar"},
};

}  // namespace

bool ParseThemePair(const std::wstring& content, ThemePairMembers& out) {
    JsonValueSpan light;
    JsonValueSpan dark;
    if (!FindJsonMember(content, L"light", light) || light.kind != JsonValueKind::String) return false;
    if (!FindJsonMember(content, L"dark", dark) || dark.kind != JsonValueKind::String) return false;
    for (const TermColorField& field : GetTermColorFields()) {
        JsonValueSpan ignored;
        if (FindJsonMember(content, field.jsonKey, ignored)) return false;
        if (field.alias && FindJsonMember(content, field.alias, ignored)) return false;
    }
    out.light = UnescapeJsonString(content.substr(light.begin, light.end - light.begin));
    out.dark = UnescapeJsonString(content.substr(dark.begin, dark.end - dark.begin));
    return true;
}

ThemePairCheck CheckThemePairText(const std::wstring& pluginDir, const std::wstring& pairName,
                                  const std::wstring& content) {
    ThemePairCheck check;
    check.isPair = ParseThemePair(content, check.members);
    if (!check.isPair) return check;
    for (const PairRole role : {PairRole::Light, PairRole::Dark}) {
        const std::wstring& member = role == PairRole::Light ? check.members.light : check.members.dark;
        const PairFaultKind kind = MemberFault(pluginDir, pairName, member);
        if (kind != PairFaultKind::None) {
            check.fault = PairFault{kind, role, member};
            return check;
        }
    }
    check.ok = true;
    return check;
}

std::wstring PairFaultLogText(const std::wstring& pairName, const PairFault& fault) {
    for (const auto& row : kPairFaultLogTexts) {
        if (row.kind != fault.kind) continue;
        std::wstring problem = row.text;
        const size_t name = problem.find(L"%s");
        if (name != std::wstring::npos) problem.replace(name, 2, fault.member);
        return L"Theme-Paar \"" + pairName + L"\" abgelehnt: " +
               (fault.role == PairRole::Light ? L"helles" : L"dunkles") + L" Mitglied \"" + fault.member + L"\" " +
               problem + L" - es wird nichts geschrieben.";
    }
    return std::wstring();
}

ThemePairCheck CheckThemePair(const std::wstring& pluginDir, const std::wstring& displayName) {
    const std::wstring path = GetThemeFilePath(pluginDir, displayName);
    if (path.empty()) return ThemePairCheck();
    return CheckThemePairText(pluginDir, displayName, ReadJsonFileAsUtf8(path));
}

bool HostShowsDarkColors(const std::wstring& wincmdIniPath, bool* unreadable) {
    // The host (or the user) switches the mode while we are loaded: the
    // profile service reads the file again once its write time changed. No
    // cache flush: it would parse the whole configuration file again (tens
    // of kilobytes) for this one value.
    return ReadProfileInt(wincmdIniPath, L"Configuration", L"DarkMode", 0, unreadable) != 0;
}

const std::wstring& ShownPairMember(const ThemePairMembers& members, bool hostDark) {
    return hostDark ? members.dark : members.light;
}
