#include "dashboard/pair_notice.h"

#include <windows.h>

#include "core/host_colors.h"
#include "core/theme_colors.h"
#include "core/theme_pool.h"

namespace {

bool SameFileName(const std::wstring& a, const std::wstring& b) {
    // The pool's file system ignores letter case.
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Why the member cannot be shown; empty when it can. The checks and their
// order are those the pair's loader makes.
std::wstring MemberFault(const std::wstring& pluginDir, const std::wstring& pairName, const std::wstring& member) {
    if (!IsPlainFileName(member)) return L"is no plain file name";
    if (SameFileName(member, pairName)) return L"is the pair itself";
    const std::wstring path = GetThemeFilePath(pluginDir, member);
    if (!KolorixFileExists(path)) return L"is missing from the themes folder (no file " + member + L".json)";
    ThemePairMembers nested;
    if (ParseThemePair(ReadJsonFileAsUtf8(path), nested)) return L"is a pair itself, not a theme";
    return std::wstring();
}

}  // namespace

std::wstring DescribeBrokenPair(const std::wstring& pluginDir, const std::wstring& pairName,
                                const ThemePairMembers& members) {
    const struct {
        const wchar_t* role;
        const std::wstring& name;
    } roles[] = {{L"light", members.light}, {L"dark", members.dark}};
    for (const auto& r : roles) {
        const std::wstring fault = MemberFault(pluginDir, pairName, r.name);
        if (!fault.empty()) {
            return L"Light/dark pair: the " + std::wstring(r.role) + L" member \"" + r.name + L"\" " + fault + L".";
        }
    }
    return std::wstring();
}
