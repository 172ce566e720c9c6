// Saving edited colours back into the theme's file in the pool, and finding
// the theme's files from the name of the copy the host shows.
#include <windows.h>
#include <string>
#include <vector>

#include "core/text/file_io.h"
#include "core/text/text_files.h"
#include "core/plugin/plugin_paths.h"
#include "core/plugin/theme_pool.h"
#include "huelens/lister_state.h"
#include "huelens/theme_text.h"
#include "huelens/viewer_log.h"

namespace {

constexpr wchar_t kBackupSuffix[] = L".bak-huelens";

// The file's bytes as they are; false when it cannot be read.
bool ReadFileBytes(const std::wstring& path, std::string& out) {
    WholeFile file = ReadWholeFile(path);
    out = std::move(file.bytes);
    return file.ok;
}

// The colours of a theme text as the viewer reads them.
TermColors ColorsOfText(const std::wstring& text, std::vector<InvalidEntry>* invalid = nullptr) {
    std::vector<InvalidEntry> ignored;
    return ParseTermColors(text, invalid ? *invalid : ignored);
}

}  // namespace

std::wstring ColorRowNames(ColorRowSet rows) {
    std::wstring names;
    const auto& fields = GetTermColorFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if (!(rows & RowBit(i))) continue;
        if (!names.empty()) names += L", ";
        names += FormatColorFieldName(fields[i].jsonKey);
    }
    return names;
}

namespace {

bool Refuse(ListerState& state, const wchar_t* notice) {
    state.notice = notice;
    return false;
}

}  // namespace

namespace {

// The picked rows whose value in the file differs from what this window
// last read or wrote there.
ColorRowSet PickedRowsSavedSince(const ListerState& state, const TermColors& inFile) {
    ColorRowSet newer = 0;
    const auto& fields = GetTermColorFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        if ((state.changedRows & RowBit(i)) && inFile.*fields[i].member != state.fileColors.*fields[i].member) {
            newer |= RowBit(i);
        }
    }
    return newer;
}

}  // namespace

ColorRowSet PickedRowsSavedElsewhere(const ListerState& state) {
    if (!state.changedRows) return 0;
    const std::wstring realFile = GetThemeFilePath(GetPluginDir(), ShownThemeName(state));
    std::string bytes;
    EncodedText decoded;
    // A file that cannot be read is the save's to report.
    if (realFile.empty() || !ReadFileBytes(realFile, bytes) || bytes.empty() || !DecodeText(bytes, decoded)) return 0;
    return PickedRowsSavedSince(state, ColorsOfText(decoded.text));
}

bool SaveToRealThemeFile(ListerState& state) {
    // The name comes from a file name, and GetThemeFilePath accepts only a
    // plain file name: whatever the copy is called, the save stays in the pool.
    const std::wstring pluginDir = GetPluginDir();
    const std::wstring realFile = GetThemeFilePath(pluginDir, ShownThemeName(state));
    if (realFile.empty()) {
        DebugLog("%s", kLogThemeFileGone);
        return Refuse(state, L"Could not save: the theme's name is no file name of the themes folder");
    }
    const DWORD attributes = GetFileAttributesW(realFile.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DebugLog("%s", kLogThemeFileGone);
        return Refuse(state, L"Could not save: the theme file is gone");
    }
    // The user's protection of the file holds whatever the file system would
    // let a move over it do.
    if (attributes & FILE_ATTRIBUTE_READONLY) {
        DebugLog("SaveToRealThemeFile: Theme-Datei ist schreibgeschuetzt - nicht gespeichert.");
        return Refuse(state, L"Could not save: the theme file is read-only");
    }

    // The file as it is now, not as this window loaded it: another window,
    // or the user, may have changed other colours since. Its own encoding is
    // kept, so the rest of its bytes stay as they were.
    std::string original;
    EncodedText decoded;
    if (!ReadFileBytes(realFile, original) || original.empty()) {
        DebugLog("SaveToRealThemeFile: Theme-Datei leer oder nicht lesbar - abgebrochen.");
        return Refuse(state, L"Could not save: the theme file is empty or cannot be read");
    }
    if (!DecodeText(original, decoded)) {
        DebugLog("SaveToRealThemeFile: Kodierung der Theme-Datei nicht unveraendert schreibbar - abgebrochen.");
        return Refuse(state, L"Could not save: the theme file's encoding cannot be kept");
    }

    // A picked colour that someone else saved differently since this window
    // read the file: said once, overwritten by the next Ctrl+S.
    const ColorRowSet newer = PickedRowsSavedSince(state, ColorsOfText(decoded.text));
    if (newer & ~state.overwriteAllowed) {
        state.overwriteAllowed |= newer;
        DebugLog("SaveToRealThemeFile: Farbe inzwischen anderswo gespeichert - nicht ueberschrieben.");
        state.notice = L"Not saved: " + ColorRowNames(newer) +
                       L" was saved from another window since - Ctrl+S again overwrites it";
        return false;
    }

    std::wstring& output = decoded.text;
    if (!WriteChangedColors(output, state.colors, state.changedRows)) {
        DebugLog("SaveToRealThemeFile: geaenderte Farben lassen sich nicht in die Theme-Datei schreiben "
                 "(Wert ist Objekt/Liste oder Datei ohne aeusseres Objekt) - abgebrochen.");
        return Refuse(state, L"Could not save: a color value of the theme file is no text (an object or a list)");
    }

    // Made once, never replaced: it keeps the theme as it was before the
    // viewer first changed it.
    // Without it the theme file is not changed: the picked colours stay
    // pending and the save can be tried again.
    const std::wstring backup = realFile + kBackupSuffix;
    DWORD lookupError = 0;
    const PathKind backupKind = ProbePath(backup, &lookupError);
    if (backupKind == PathKind::Unknown) {
        DebugLog("SaveToRealThemeFile: Sicherung nicht pruefbar, GetLastError=%lu - nicht gespeichert.", lookupError);
        return Refuse(state, L"Could not save: the backup of the theme file cannot be checked");
    }
    if (backupKind == PathKind::Missing) {
        if (!CopyFileW(realFile.c_str(), backup.c_str(), TRUE)) {
            DebugLog("SaveToRealThemeFile: Sicherung fehlgeschlagen, GetLastError=%lu - nicht gespeichert.",
                     GetLastError());
            return Refuse(state, L"Could not save: no backup of the theme file could be made");
        }
    }

    std::string bytes;
    if (!EncodeText(output, decoded.encoding, decoded.byteOrderMark, bytes)) {
        DebugLog("SaveToRealThemeFile: Umwandlung in die Kodierung der Theme-Datei fehlgeschlagen.");
        return Refuse(state, L"Could not save: the theme file's encoding cannot hold the text");
    }
    // Written beside the theme and moved over it in one step, so the theme
    // file holds either the old or the new text, never a cut one.
    // A fresh temporary name ("hue*.tmp"): the pool's listing never takes
    // such a file for a theme or a scheme to import.
    const FileWriteResult written = ReplaceWholeFile(realFile, bytes, L"");
    switch (written.failed) {
    case FileWriteStep::None: break;
    case FileWriteStep::Temporary:
        DebugLog("SaveToRealThemeFile: CreateFileW fehlgeschlagen, GetLastError=%lu", written.error);
        return Refuse(state, L"Could not save: the themes folder cannot be written");
    case FileWriteStep::Write:
        DebugLog("SaveToRealThemeFile: Schreiben fehlgeschlagen, GetLastError=%lu", written.error);
        return Refuse(state, L"Could not save: the themes folder cannot be written");
    case FileWriteStep::Move:
        DebugLog("SaveToRealThemeFile: MoveFileExW fehlgeschlagen, GetLastError=%lu", written.error);
        return Refuse(state, L"Could not save: the theme file cannot be replaced (is it open elsewhere?)");
    }

    // What the file holds now, also the colours another window saved since.
    std::vector<InvalidEntry> invalid;
    state.colors = ColorsOfText(output, &invalid);
    state.fileColors = state.colors;
    state.invalidEntries = std::move(invalid);
    state.changedRows = 0;
    state.overwriteAllowed = 0;
    state.notice.clear();
    state.dirty = false;
    state.justSaved = true;
    DebugLog("%s", kLogThemeSaved);
    // What an application would read may have changed meanwhile too (the
    // host's colours, the settings): the preview reads it again.
    ReadPreviewInputs(state);
    return true;
}

void AdoptSavedThemeFile(ListerState& state) {
    const std::wstring realFile = GetThemeFilePath(GetPluginDir(), ShownThemeName(state));
    std::string bytes;
    EncodedText decoded;
    if (realFile.empty() || !ReadFileBytes(realFile, bytes) || bytes.empty() || !DecodeText(bytes, decoded)) return;
    std::vector<InvalidEntry> invalid;
    const TermColors saved = ColorsOfText(decoded.text, &invalid);
    bool shownChanged = false;
    const auto& fields = GetTermColorFields();
    for (size_t i = 0; i < fields.size(); ++i) {
        // A colour picked here stays, and keeps what this window read: its
        // save then tells the user of the other value.
        if (state.changedRows & RowBit(i)) continue;
        COLORREF& shown = state.colors.*fields[i].member;
        if (shown != saved.*fields[i].member) shownChanged = true;
        shown = saved.*fields[i].member;
        state.fileColors.*fields[i].member = saved.*fields[i].member;
    }
    if (!state.dirty) state.invalidEntries = std::move(invalid);
    if (!shownChanged) return;
    state.justSaved = false;
    // A window with colours of its own to save keeps saying so; its save
    // tells of any colour saved here meanwhile.
    if (!state.dirty) state.notice = L"Another window saved this theme - the colors show the file as it is now";
}
