#include "core/theme_pairs.h"
#include "core/theme_apply.h"
#include "core/file_failures.h"

#include <cmath>
#include <cwchar>
#include "core/base_colors.h"
#include "core/color_filters.h"
#include "core/ext_categories.h"
#include "core/host_colors.h"
#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "core/plugin_paths.h"
#include "core/theme_icons.h"
#include "core/theme_pool.h"

namespace {

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}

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
            while (digits < 4 && i + 1 + digits < raw.size() && HexDigit(raw[i + 1 + digits]) >= 0) {
                code = code * 16 + static_cast<unsigned>(HexDigit(raw[i + 1 + digits]));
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
    if (!IsPlainFileName(member))
        return who + L" ist kein einfacher Dateiname (leer, \\, /, :, ?, *, \", <, >, | oder Steuerzeichen)";
    if (SameName(member, pairName)) return who + L" ist das Paar selbst";
    const std::wstring path = GetThemeFilePath(pluginDir, member);
    if (!KolorixFileExists(path)) return who + L" fehlt im Theme-Ordner (keine Datei " + member + L".json)";
    ThemePairMembers nested;
    if (ParseThemePair(ReadJsonFileAsUtf8(path), nested)) return who + L" ist selbst ein Theme-Paar";
    return std::wstring();
}

void AppendMemberWarnings(const LoadedTheme& member, std::vector<InvalidEntry>& warnings) {
    for (const InvalidEntry& w : member.invalidEntries) {
        warnings.push_back({member.displayName + L": " + w.key, w.rawValue, w.reason});
    }
}

}  // namespace

bool ParseThemePair(const std::wstring& content, ThemePairMembers& out) {
    JsonValueSpan light;
    JsonValueSpan dark;
    if (!FindJsonMember(content, L"light", light) || light.kind != JsonValueKind::String) return false;
    if (!FindJsonMember(content, L"dark", dark) || dark.kind != JsonValueKind::String) return false;
    for (const TermColorField& field : GetTermColorFields()) {
        JsonValueSpan ignored;
        if (FindJsonMember(content, field.jsonKey, ignored)) return false;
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
    if (path.empty()) return ThemePairCheck();
    return CheckThemePairText(pluginDir, displayName, ReadJsonFileAsUtf8(path));
}

bool HostShowsDarkColors(const std::wstring& wincmdIniPath) {
    // The host (or the user) switches the mode while we are loaded.
    FlushProfileCache(wincmdIniPath);
    return ReadProfileInt(wincmdIniPath, L"Configuration", L"DarkMode", 0) != 0;
}

const std::wstring& ShownPairMember(const ThemePairMembers& members, bool hostDark) {
    return hostDark ? members.dark : members.light;
}

COLORREF ReadableOnBothBackgrounds(COLORREF color, COLORREF shownBackground, COLORREF otherBackground,
                                   double minRatio) {
    COLORREF onBoth = color;
    if (ReadableColorOnBoth(color, shownBackground, otherBackground, minRatio, onBoth)) return onBoth;
    // Backgrounds too close for any colour of its hue to be readable on
    // both: the host's shown look comes first.
    return ReadableColor(color, shownBackground, minRatio);
}

bool TryApplyThemePair(const std::wstring& pluginDir, const std::wstring& lightColorsFile,
                       const std::wstring& displayName, const std::wstring& wincmdIniPath, bool autoColorFilters,
                       const std::wstring& langFilePath, const std::wstring& languageSection,
                       std::vector<InvalidEntry>& warnings) {
    const std::wstring pairPath = GetThemeFilePath(pluginDir, displayName);
    if (pairPath.empty()) return false;
    const std::wstring pairText = ReadJsonFileAsUtf8(pairPath);
    if (g_lastFileReadFailed) {
        // Read a moment ago, unreadable now: neither a pair nor a theme can
        // be told, and nothing is written.
        NoteFileFailure(L"Theme-Datei nicht lesbar - nicht angewendet", pairPath, 0);
        return true;
    }
    const ThemePairCheck check = CheckThemePairText(pluginDir, displayName, pairText);
    if (!check.isPair) return false;
    if (!check.ok) {
        warnings.push_back({L"Theme-Paar", displayName, check.problem});
        return true;
    }

    const LoadedTheme light = LoadTheme(pluginDir, check.members.light, langFilePath, languageSection);
    const LoadedTheme dark = LoadTheme(pluginDir, check.members.dark, langFilePath, languageSection);
    AppendMemberWarnings(light, warnings);
    AppendMemberWarnings(dark, warnings);
    if (lightColorsFile.empty()) return true;
    for (const LoadedTheme* member : {&light, &dark}) {
        if (member->unreadable) {
            NoteFileFailure(L"Theme-Datei eines Paar-Mitglieds nicht lesbar - Paar nicht angewendet",
                            GetThemeFilePath(pluginDir, member->displayName), 0);
            return true;
        }
    }

    // The pair's own settings file keeps the pair's saved filter set, as a
    // theme's does.
    EnsureActiveIniExists(pluginDir, displayName);
    const std::wstring pairIni = GetActiveIniPath(pluginDir, displayName);

    // Both looks at once, whatever the host shows now: that is the point of
    // a pair. The dark section is resolved (and moved on first use, after
    // its backup) like the light one. Each step stops the pair at its first
    // failed write (noted); nothing is written without its backup.
    const std::wstring darkColorsFile = ResolveTcColorsFile(wincmdIniPath, true);
    if (darkColorsFile.empty()) return true;
    WriteThemeColorsToTcColorsFile(light.colors, lightColorsFile, false);
    if (DidLastColorWriteFail()) return true;
    WriteThemeColorsToTcColorsFile(dark.colors, darkColorsFile, true);
    if (DidLastColorWriteFail()) return true;

    // The filters exist once, in "Colors" of the light colour file: made from
    // the member shown now (with that member's extension lists), readable on
    // both backgrounds where the lightness scale allows.
    const bool hostDark = HostShowsDarkColors(wincmdIniPath);
    if (LastProfileReadFailed()) {
        NoteFileFailure(L"TC-Konfigurationsdatei nicht lesbar (DarkMode)", wincmdIniPath, GetLastError());
        return true;
    }
    const LoadedTheme& shown = hostDark ? dark : light;
    const LoadedTheme& other = hostDark ? light : dark;
    const std::wstring shownIni = GetActiveIniPath(pluginDir, shown.displayName);
    const size_t failuresBefore = GetFileFailures().size();
    if (autoColorFilters) {
        const std::vector<InvalidEntry> dupWarnings =
            WriteAutoColorFilters(lightColorsFile, false, shown.colors, shownIni, PluginIniPathIn(pluginDir));
        warnings.insert(warnings.end(), dupWarnings.begin(), dupWarnings.end());
    } else {
        RestoreSavedColorFiltersIfAny(pairIni, lightColorsFile, false);
    }
    if (GetFileFailures().size() != failuresBefore) return true;
    const std::vector<std::wstring> generatedExtras =
        BuildEffectiveColorFilters(LoadExtensionCategoryOverrides(shownIni)).ownOverridePatterns;
    InvalidEntry contrastSetting;
    const double minRatio = ReadMinimumContrast(PluginIniPathIn(pluginDir), &contrastSetting);
    if (!contrastSetting.key.empty()) warnings.push_back(contrastSetting);
    const int fixedCount = RepairColorFilterContrast(lightColorsFile, shown.colors.background,
                                                     PluginIniPathIn(pluginDir), &generatedExtras,
                                                     &other.colors.background, minRatio);
    if (GetFileFailures().size() != failuresBefore) return true;
    g_lastThemeApplied = true;
    if (fixedCount > 0)
        warnings.push_back({L"ColorFilter-Kontrast", std::to_wstring(fixedCount), ContrastNoteReason(minRatio, true)});
    MirrorColorFilters(lightColorsFile, false, pairIni);
    return true;
}

bool DrawThemePairIcon(IconCanvas& canvas, const std::wstring& pluginDir, const std::wstring& displayName,
                       IconWrite mode, const FILETIME* pairFileTime) {
    const std::wstring pairPath = GetThemeFilePath(pluginDir, displayName);
    if (pairPath.empty()) return false;
    const ThemePairCheck check = CheckThemePairText(pluginDir, displayName, ReadJsonFileAsUtf8(pairPath));
    if (!check.isPair) return false;
    // A refused pair gets no icon of its own (the host shows its default
    // one): drawn now, it would keep showing the broken state after the
    // pair is mended.
    if (!check.ok) return true;
    // Nor does a pair whose member is held open by another program (or still
    // being copied): its fallback colours would stand in the icon until the
    // pair's file changes. The listing that can read both draws it. The
    // members' colours as they are applied (with their brightness steps).
    const LoadedTheme light = LoadTheme(pluginDir, check.members.light, L"", L"deu");
    const LoadedTheme dark = LoadTheme(pluginDir, check.members.dark, L"", L"deu");
    if (light.unreadable || dark.unreadable) return true;
    WritePairThumbnailIcon(canvas, pluginDir, displayName, light.colors, dark.colors, mode, pairFileTime);
    return true;
}
