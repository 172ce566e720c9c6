// The theme's six base colours in the host's colour section, the theme name
// in the host's title text, and the check that the reset still has its
// backup.
#pragma once
#include <string>
#include <vector>
#include "core/filters/filter_sections.h"
#include "core/theme/theme_colors.h"

// BackColor, ForeColor, MarkColor, CursorColor, CursorText, BackColor2 as
// unsigned decimal COLORREFs into "ColorsDark" (darkSection) or "Colors" of
// tcColorsFile. All six writes are attempted; other keys stay untouched.
// False (the first failure noted) when at least one of them failed.
bool WriteThemeColorsToTcColorsFile(const TermColors& colors, const std::wstring& tcColorsFile, bool darkSection);

// The colour section as the six value writes of WriteThemeColorsToTcColorsFile
// leave it, for callers that rewrite the section anyway: each key set where
// it first occurs (letter case and blanks around it ignored, the entry's own
// spelling kept), the missing ones appended in table order.
std::vector<std::wstring> SetBaseColorEntries(const std::vector<std::wstring>& entries, const TermColors& colors);
void SetBaseColorEntries(ColorSection& section, const TermColors& colors);

// [Configuration] TitleExtraText = "$" + displayName in the configuration
// file, after its backup. False (failure noted) when the backup or the write
// failed.
bool SetTcTitleBarTheme(const std::wstring& wincmdIniPath, const std::wstring& displayName);

// [Configuration] TitleExtraText written by SetTcTitleBarTheme for a theme.
std::wstring TitleTextForTheme(const std::wstring& displayName);

// True when "Colors" of the configuration file is not redirected, or its
// ".bak-kolorix" backup exists (so the reset can restore the colours).
bool CheckBackupSafetyNetIntact(const std::wstring& wincmdIniPath);

// The six base colour keys in the order they are written.
struct BaseColorKey {
    const wchar_t* hostKey;
    COLORREF TermColors::*member;
};
const BaseColorKey* GetBaseColorKeys(size_t& count);
// Whether a key of a colour section is one of the six (any letter case):
// those the base colour code writes, never a restore or the contrast repair.
bool IsBaseColorKey(const std::wstring& key);
