/*
 * Recognises a pool entry that names a light and a dark theme and decides whether both names can
 * be used. Control runs from the entry's file text through the pair parser, which undoes the JSON
 * escapes, to a check of each member against the pool. Refusals come back as text in the result,
 * and nothing here writes to disk. Two small helpers read the host's dark mode and pick the
 * matching member.
 */
#include "core/theme_pairs.h"

#include "core/host_colors.h"
#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "core/text_rules.h"
#include "core/theme_pool.h"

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
                // With fewer than four hex digits i stays on the u, so the digits that follow are
                // copied as ordinary text. The backslash kept here makes IsPlainFileName refuse
                // the name later.
                out += L"\\u";
            }
            break;
        }
        default: out += e; break;  // \" \\ \/ and anything unknown: the character itself
        }
    }
    return out;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    // File names: the pool's file system ignores letter case.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Empty when the member can be applied, else why not (German, for the log).
std::wstring MemberProblem(const std::wstring& pluginDir, const std::wstring& pairName, const std::wstring& member,
                           const wchar_t* role) {
    const std::wstring quoted = L"\"" + member + L"\"";
    const std::wstring who = std::wstring(role) + L" Mitglied " + quoted;
    // This test must come first: GetThemeFilePath returns an empty path for such a name.
    if (!IsPlainFileName(member))
        return who + L" ist kein einfacher Dateiname (leer, \\, /, :, ?, *, \", <, >, | oder Steuerzeichen)";
    if (SameName(member, pairName)) return who + L" ist das Paar selbst";
    const std::wstring path = GetThemeFilePath(pluginDir, member);
    if (!KolorixFileExists(path)) return who + L" fehlt im Theme-Ordner (keine Datei " + member + L".json)";
    ThemePairMembers nested;
    // Looks one level deep only, so two pairs naming each other are refused without any recursion.
    if (ParseThemePair(ReadJsonFileAsUtf8(path), nested)) return who + L" ist selbst ein Theme-Paar";
    return std::wstring();
}

}  // namespace

bool ParseThemePair(const std::wstring& content, ThemePairMembers& out) {
    JsonValueSpan light;
    JsonValueSpan dark;
    if (!FindJsonMember(content, L"light", light) || light.kind != JsonValueKind::String) return false;
    if (!FindJsonMember(content, L"dark", dark) || dark.kind != JsonValueKind::String) return false;
    // The mere presence of a colour key makes the file a theme, whatever kind of value it holds.
    for (const TermColorField& field : GetTermColorFields()) {
        JsonValueSpan ignored;
        if (FindJsonMember(content, field.jsonKey, ignored)) return false;
        if (field.alias && FindJsonMember(content, field.alias, ignored)) return false;
    }
    // Written only after every test has passed, so a false result leaves out as it was.
    out.light = UnescapeJsonString(content.substr(light.begin, light.end - light.begin));
    out.dark = UnescapeJsonString(content.substr(dark.begin, dark.end - dark.begin));
    return true;
}

ThemePairCheck CheckThemePairText(const std::wstring& pluginDir, const std::wstring& pairName,
                                  const std::wstring& content) {
    ThemePairCheck check;
    check.isPair = ParseThemePair(content, check.members);
    if (!check.isPair) return check;
    // The dark member is examined only when the light one passes, so a refusal names one problem
    // even if both are bad. The members stay filled in either way.
    std::wstring problem = MemberProblem(pluginDir, pairName, check.members.light, L"helles");
    if (problem.empty()) problem = MemberProblem(pluginDir, pairName, check.members.dark, L"dunkles");
    if (!problem.empty()) {
        check.problem = L"Theme-Paar \"" + pairName + L"\" abgelehnt: " + problem +
                        L" - es wird nichts geschrieben.";
        return check;
    }
    check.ok = true;
    return check;
}

ThemePairCheck CheckThemePair(const std::wstring& pluginDir, const std::wstring& displayName) {
    const std::wstring path = GetThemeFilePath(pluginDir, displayName);
    // A name that is no plain file name counts as not a pair, with isPair false and no problem
    // text.
    if (path.empty()) return ThemePairCheck();
    return CheckThemePairText(pluginDir, displayName, ReadJsonFileAsUtf8(path));
}

bool HostShowsDarkColors(const std::wstring& wincmdIniPath, bool* unreadable) {
    // The host (or the user) switches the mode while we are loaded.
    FlushProfileCache(wincmdIniPath);
    return ReadProfileInt(wincmdIniPath, L"Configuration", L"DarkMode", 0, unreadable) != 0;
}

// The result refers into members, so that object must outlive its use.
const std::wstring& ShownPairMember(const ThemePairMembers& members, bool hostDark) {
    return hostDark ? members.dark : members.light;
}
