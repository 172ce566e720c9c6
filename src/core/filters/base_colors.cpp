#include "core/filters/base_colors.h"

#include <cwchar>
#include "core/text/file_failures.h"
#include "core/text/file_io.h"
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_rules.h"

namespace {

// CursorText and BackColor2 take the background too, so the cursor's text and
// the host's second background match the panel.
const BaseColorKey kBaseColorKeys[] = {
    {L"BackColor", &TermColors::background},
    {L"ForeColor", &TermColors::foreground},
    {L"MarkColor", &TermColors::selectionBackground},
    {L"CursorColor", &TermColors::cursorColor},
    {L"CursorText", &TermColors::background},
    {L"BackColor2", &TermColors::background},
};

}  // namespace

const BaseColorKey* GetBaseColorKeys(size_t& count) {
    count = sizeof(kBaseColorKeys) / sizeof(kBaseColorKeys[0]);
    return kBaseColorKeys;
}

bool IsBaseColorKey(const std::wstring& key) {
    for (const BaseColorKey& row : kBaseColorKeys) {
        if (SameTextIgnoringCase(key, row.hostKey)) return true;
    }
    return false;
}

bool WriteThemeColorsToTcColorsFile(const TermColors& colors, const std::wstring& tcColorsFile, bool darkSection) {
    const wchar_t* section = darkSection ? L"ColorsDark" : L"Colors";
    bool allWritten = true;
    for (const BaseColorKey& row : kBaseColorKeys) {
        if (!WriteProfileValue(tcColorsFile, section, row.hostKey, HostColorValueText(colors.*row.member))) {
            if (allWritten)
                NoteFileFailure(L"Basisfarbe nicht geschrieben ([" + std::wstring(section) + L"] " + row.hostKey + L")",
                                tcColorsFile, GetLastError());
            allWritten = false;
        }
    }
    return allWritten;
}

void SetBaseColorEntries(ColorSection& section, const TermColors& colors) {
    // Each entry's key without blanks, once (a filter key is never one of
    // the six, blanks or not). A key set here stays the same key, and the
    // six differ from each other: what a row appends no later row matches.
    std::vector<std::pair<size_t, std::wstring>> keys;
    for (size_t i = 0; i < section.size(); ++i) {
        if (!section[i].isFilter) keys.emplace_back(i, TrimWs(section[i].Key(), kBlanks));
    }
    for (const BaseColorKey& row : kBaseColorKeys) {
        const std::wstring value = HostColorValueText(colors.*row.member);
        const size_t rowLength = std::wcslen(row.hostKey);
        bool found = false;
        for (const auto& [index, key] : keys) {
            if (key.size() != rowLength || !SameTextIgnoringCase(key, row.hostKey)) continue;
            section[index] = ParseSectionEntry(key + L"=" + value);
            found = true;
            break;
        }
        if (!found) section.push_back(ParseSectionEntry(std::wstring(row.hostKey) + L"=" + value));
    }
}

std::vector<std::wstring> SetBaseColorEntries(const std::vector<std::wstring>& entries, const TermColors& colors) {
    ColorSection section = ParseColorSection(entries);
    SetBaseColorEntries(section, colors);
    return ColorSectionText(section);
}

std::wstring TitleTextForTheme(const std::wstring& displayName) { return L"$" + displayName; }

bool SetTcTitleBarTheme(const std::wstring& wincmdIniPath, const std::wstring& displayName) {
    // The configuration file is changed here even when its colours live
    // elsewhere (a redirect the user made): it is kept before its first change
    // like every other host file, so the reset can give the user's own title
    // text and settings back. Without that copy it is not changed at all.
    const DWORD earlierError = GetLastBackupError();
    if (!BackupHostFileOnce(wincmdIniPath)) return false;
    // A copy that succeeds here must not hide from the start-up report a
    // backup of this same run that failed before it.
    KeepEarlierBackupError(earlierError);
    // A name outside the code page would stand in the host's title as
    // look-alikes ("$Tokyo ??"): an ANSI configuration file becomes UTF-16
    // first, as a colour file does for such masks.
    const std::wstring title = TitleTextForTheme(displayName);
    if (!PrepareProfileFileFor(wincmdIniPath, {title})) {
        NoteFileFailure(L"Titel (TitleExtraText) nicht geschrieben - Datei nicht nach Unicode umgestellt",
                        wincmdIniPath, GetLastError());
        return false;
    }
    if (WriteProfileValue(wincmdIniPath, L"Configuration", L"TitleExtraText", title)) return true;
    NoteFileFailure(L"Titel (TitleExtraText) nicht geschrieben", wincmdIniPath, GetLastError());
    return false;
}

bool CheckBackupSafetyNetIntact(const std::wstring& wincmdIniPath) {
    // Taken as stored: even a value that is only a comment counts as a
    // redirect here, and then asks for the backup.
    const std::wstring redirect = ReadProfileString(wincmdIniPath, L"Colors", L"RedirectSection", L"", 260);
    if (redirect.empty()) return true;
    return IsExistingFile(wincmdIniPath + kKolorixBackupSuffix);
}
