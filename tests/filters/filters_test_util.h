// Small helpers shared by the filter tests.
#pragma once
#include <string>
#include <vector>
#include "core/text/ini_helpers.h"
#include "core/theme/theme_colors.h"

namespace filterstest {

// Twenty different colours, so a test sees which member a lookup used.
inline TermColors DistinctColors() {
    TermColors c;
    COLORREF next = 0x010203;
    for (const TermColorField& field : GetTermColorFields()) {
        c.*(field.member) = next;
        next += 0x000101;
    }
    return c;
}

// A section as the host would read it now (cache dropped first).
inline std::vector<std::wstring> SectionOf(const std::wstring& path, const std::wstring& section) {
    FlushProfileCache(path);
    return ReadProfileSection(path, section);
}

inline std::wstring Gray(int v) { return std::to_wstring(static_cast<unsigned long>(RGB(v, v, v))); }

}  // namespace filterstest
