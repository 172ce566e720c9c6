#include "core/host/host_colors.h"

#include <vector>
#include "core/text/file_failures.h"
#include "core/text/file_io.h"
#include "core/text/ini_helpers.h"
#include "core/text/text_rules.h"

DWORD g_lastBackupError = 0;
std::wstring g_hostBackupRecordFile;

namespace {

constexpr DWORD kPathChars = 260;

// ExpandEnvironmentStringsW with a buffer as large as the result needs (paths
// may be longer than 260 characters); false when the result is empty or
// still holds a %NAME% that names no variable.
bool ExpandInto(const std::wstring& text, std::wstring& out) {
    std::wstring buf(kPathChars, L'\0');
    for (int attempt = 0; attempt < 3; ++attempt) {
        const DWORD n = ExpandEnvironmentStringsW(text.c_str(), buf.data(), static_cast<DWORD>(buf.size()));
        if (n == 0) return false;
        if (n <= buf.size()) {
            buf.resize(n - 1);
            if (buf.empty()) return false;
            out = buf;
            return true;
        }
        buf.assign(n, L'\0');
    }
    return false;
}

// A %NAME% left in an expanded text: the variable does not exist.
bool HasUnexpandedVariable(const std::wstring& text) {
    const size_t open = text.find(L'%');
    return open != std::wstring::npos && text.find(L'%', open + 1) != std::wstring::npos;
}

// "C:" for a drive path, "\\server\share" for a UNC path, empty otherwise.
std::wstring RootOf(const std::wstring& path) {
    if (path.size() >= 2 && path[1] == L':') return path.substr(0, 2);
    if (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\') {
        const size_t server = path.find(L'\\', 2);
        if (server == std::wstring::npos) return path;
        const size_t share = path.find(L'\\', server + 1);
        return share == std::wstring::npos ? path : path.substr(0, share);
    }
    return std::wstring();
}

const wchar_t* SectionName(bool darkSection) { return darkSection ? L"ColorsDark" : L"Colors"; }

bool IsExistingButUnreadable(const std::wstring& path) {
    if (!IsPathTaken(path)) return false;
    // The sharing the profile service itself asks for.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;
    CloseHandle(h);
    return false;
}

// The record of host files this system has kept a backup of (and so changed
// since): [HostBackups] of the plug-in settings file, one full path per entry.
// It tells a file whose backup the user deleted (its content is the system's
// own by now, no "before" state) from a file never touched.
const wchar_t kBackupRecordSection[] = L"HostBackups";

std::vector<std::wstring> RecordedPaths(const std::wstring& recordFile) {
    std::vector<std::wstring> paths;
    if (recordFile.empty()) return paths;
    for (const std::wstring& entry : ReadProfileSection(recordFile, kBackupRecordSection)) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (e.hasEquals && !e.value.empty()) paths.push_back(e.value);
    }
    return paths;
}

bool IsRecorded(const std::vector<std::wstring>& paths, const std::wstring& path) {
    for (const std::wstring& p : paths) {
        if (IsSameFilePath(p, path)) return true;
    }
    return false;
}

bool RecordBackup(const std::wstring& path) {
    if (g_hostBackupRecordFile.empty()) return true;
    std::vector<std::wstring> paths = RecordedPaths(g_hostBackupRecordFile);
    if (IsRecorded(paths, path)) return true;
    paths.push_back(path);
    std::vector<std::wstring> entries;
    for (size_t i = 0; i < paths.size(); ++i) entries.push_back(std::to_wstring(i + 1) + L"=" + paths[i]);
    EnsureUnicodeProfileFile(g_hostBackupRecordFile);
    if (ReplaceProfileSection(g_hostBackupRecordFile, kBackupRecordSection, entries)) return true;
    NoteFileFailure(L"Sicherungsliste nicht geschrieben", g_hostBackupRecordFile, GetLastError());
    return false;
}

// An empty backup stands for a file that did not exist before the first
// change: restoring from it leaves the file without colour sections.
bool CreateEmptyBackup(const std::wstring& backup) {
    HANDLE h = CreateFileW(backup.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// Moves the section into target and leaves a redirect behind. Returns false
// (and leaves the configuration file's section where it was) when the colours
// could not be put into the target first, or the redirect not written. The
// target is backed up before it is changed (an existing file) or right after
// it was made (a new one, so that its backup holds the user's colours as
// they were moved), before any theme colour reaches it.
bool MoveSectionIntoColorFile(const std::wstring& wincmdIniPath, const wchar_t* section,
                              const std::wstring& target, const std::wstring& fileName) {
    FlushProfileCache(wincmdIniPath);
    // Whole section, however long: a move must not drop the user's filters.
    bool unreadable = false;
    const std::vector<std::wstring> entries = ReadProfileSection(wincmdIniPath, section, &unreadable);
    if (unreadable) {
        NoteFileFailure(L"Farbabschnitt nicht lesbar - nichts verschoben", wincmdIniPath, GetLastError());
        return false;
    }

    bool targetExisted = false;
    if (!ProbeFileExists(target, targetExisted)) {
        NoteFileFailure(L"Farbdatei nicht pruefbar - nichts verschoben", target, GetLastError());
        return false;
    }
    // A colour file created by a profile write would be in the ANSI code page
    // and lose every character outside it; the host reads its configuration
    // file as UTF-16 when it is one, so the new colour file follows suit.
    if (!targetExisted && StartsWithUtf16Bom(wincmdIniPath) && !EnsureUnicodeProfileFile(target)) {
        NoteFileFailure(L"Farbdatei nicht angelegt", target, GetLastError());
        return false;
    }
    // A file of that name may be there already (the dark colours' own file,
    // a leftover of an earlier set-up, or our own file left without a
    // redirect by a reset): it is changed now, so it is kept first, like any
    // other file before its first change, and the reset puts it back.
    if (targetExisted) {
        if (!BackupHostFileOnce(target)) return false;
        // Colours from a Unicode configuration file that an ANSI file there
        // cannot hold would be cut to "?"-like stand-ins: that file becomes
        // Unicode first (the backup keeps its old bytes for the reset).
        if (StartsWithUtf16Bom(wincmdIniPath) && !FitsAnsiCodePage(entries) &&
            !ConvertAnsiProfileFileToUnicode(target)) {
            NoteFileFailure(L"Farbdatei nicht nach Unicode umgestellt", target, GetLastError());
            return false;
        }
    }
    FlushProfileCache(target);
    // Nothing to move (no configuration file, or no such section in it): a
    // colour file that already holds the section keeps it, and the redirect
    // below points to those colours. Writing the empty list over them would
    // throw away the user's colours and filters.
    const bool keepTargetSection = entries.empty() && !ReadProfileSection(target, section, &unreadable).empty();
    if (unreadable) {
        NoteFileFailure(L"Farbdatei nicht lesbar - nichts verschoben", target, GetLastError());
        return false;
    }
    if (!keepTargetSection && !ReplaceProfileSection(target, section, entries)) {
        NoteFileFailure(L"Farben nicht in die Farbdatei geschrieben", target, GetLastError());
        return false;
    }
    if (!targetExisted && !BackupHostFileOnce(target)) return false;

    // One section write replaces the colours by the redirect, so the file
    // never holds the section without either.
    if (!ReplaceProfileSection(wincmdIniPath, section, {L"RedirectSection=" + fileName})) {
        NoteFileFailure(L"Umleitung nicht geschrieben", wincmdIniPath, GetLastError());
        return false;
    }
    return true;
}

}  // namespace

void SetHostBackupRecordFile(const std::wstring& pluginIniPath) { g_hostBackupRecordFile = pluginIniPath; }

std::vector<std::wstring> GetRecordedHostBackups() { return RecordedPaths(g_hostBackupRecordFile); }

bool ForgetRecordedHostBackups(const std::vector<std::wstring>& paths) {
    if (g_hostBackupRecordFile.empty()) return true;
    const std::vector<std::wstring> recorded = RecordedPaths(g_hostBackupRecordFile);
    std::vector<std::wstring> entries;
    for (const std::wstring& p : recorded) {
        if (!IsRecorded(paths, p)) entries.push_back(std::to_wstring(entries.size() + 1) + L"=" + p);
    }
    if (entries.size() == recorded.size()) return true;
    const bool ok = entries.empty() ? DeleteProfileSection(g_hostBackupRecordFile, kBackupRecordSection)
                                    : ReplaceProfileSection(g_hostBackupRecordFile, kBackupRecordSection, entries);
    if (!ok) NoteFileFailure(L"Sicherungsliste nicht geschrieben", g_hostBackupRecordFile, GetLastError());
    return ok;
}

bool HostFileBackupLost(const std::wstring& path) {
    return !IsExistingFile(path + kKolorixBackupSuffix) && IsRecorded(RecordedPaths(g_hostBackupRecordFile), path);
}

bool BackupHostFileOnce(const std::wstring& path) {
    const std::wstring backup = path + kKolorixBackupSuffix;
    bool backupExists = false, fileExists = false;
    if (!ProbeFileExists(backup, backupExists) || (!backupExists && !ProbeFileExists(path, fileExists))) {
        // Whether there is a file to keep cannot be told: an empty "backup"
        // of a file that is there would lose it at the reset.
        g_lastBackupError = GetLastError() != 0 ? GetLastError() : ERROR_GEN_FAILURE;
        NoteFileFailure(L"Sicherung (.bak-kolorix) nicht pruefbar - nichts geschrieben", backup, g_lastBackupError);
        return false;
    }
    if (backupExists) return true;
    // The backup of a file changed before is gone (the user deleted it): the
    // file holds this system's colours by now, and a copy of it would later
    // be "restored" as if it were the user's own state.
    if (IsRecorded(RecordedPaths(g_hostBackupRecordFile), path)) return true;
    const bool copied = fileExists ? CopyFileW(path.c_str(), backup.c_str(), TRUE) != FALSE : CreateEmptyBackup(backup);
    if (!copied) {
        g_lastBackupError = GetLastError();
        if (g_lastBackupError == 0) g_lastBackupError = ERROR_GEN_FAILURE;
        NoteFileFailure(L"Sicherung (.bak-kolorix) nicht angelegt - nichts geschrieben", backup, g_lastBackupError);
        return false;
    }
    g_lastBackupError = 0;
    RecordBackup(path);
    return true;
}

bool RetireHostFileBackup(const std::wstring& path) {
    const std::wstring backup = path + kKolorixBackupSuffix;
    if (!IsExistingFile(backup)) return false;
    for (int n = 1; n < 100000; ++n) {
        const std::wstring numbered = backup + L"." + std::to_wstring(n);
        if (IsPathTaken(numbered)) continue;
        // Without the replace flag: an older numbered backup is never overwritten.
        if (MoveFileExW(backup.c_str(), numbered.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

bool IsSameFilePath(const std::wstring& a, const std::wstring& b) {
    auto full = [](const std::wstring& p) {
        std::vector<wchar_t> buf(32768);
        DWORD n = GetFullPathNameW(p.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
        if (n == 0 || n >= buf.size()) return p;
        return std::wstring(buf.data(), n);
    };
    const std::wstring fa = full(a), fb = full(b);
    return SameTextIgnoringCase(fa, fb);
}

std::wstring GetWincmdIniPath() {
    std::wstring out;
    // A variable that exists but is empty names no file either.
    if (ExpandInto(L"%COMMANDER_INI%", out) && !HasUnexpandedVariable(out)) return out;
    // Without either variable there is no telling where the host keeps its
    // file: a bare name would make the profile service write into the
    // Windows folder. Nothing is changed then.
    if (ExpandInto(L"%COMMANDER_PATH%\\wincmd.ini", out) && !HasUnexpandedVariable(out)) return out;
    return std::wstring();
}

std::wstring GetWincmdIniDir(const std::wstring& wincmdIniPath) {
    size_t pos = wincmdIniPath.find_last_of(L"\\/");
    if (pos == std::wstring::npos) return L".";
    return wincmdIniPath.substr(0, pos);
}

std::wstring ResolveRedirectTargetPath(const std::wstring& wincmdIniPath, const std::wstring& rawTarget) {
    std::wstring text;
    if (!ExpandInto(rawTarget, text)) text = rawTarget;
    const bool absolute = text.size() >= 2 && (text[1] == L':' || (text[0] == L'\\' && text[1] == L'\\'));
    if (absolute) return text;
    // "\Tools\colors.ini" starts at the root of the drive, as Windows reads
    // such a path; the configuration file's drive stands for the host's.
    if (!text.empty() && (text[0] == L'\\' || text[0] == L'/')) {
        const std::wstring root = RootOf(wincmdIniPath);
        if (!root.empty()) return root + text;
    }
    return GetWincmdIniDir(wincmdIniPath) + L"\\" + text;
}

namespace {

// Redirect values may be longer than a classic path.
constexpr size_t kRedirectChars = 32768;

std::wstring ReadRedirectValue(const std::wstring& wincmdIniPath, bool darkSection, bool* unreadable) {
    return TrimIniInlineComment(ReadProfileString(wincmdIniPath, SectionName(darkSection), L"RedirectSection", L"",
                                                  kRedirectChars, unreadable));
}

}  // namespace

std::wstring ResolveTcColorsFile(const std::wstring& wincmdIniPath, bool darkSection, ColorsFileResolution* met) {
    if (wincmdIniPath.empty()) return std::wstring();
    const wchar_t* section = SectionName(darkSection);
    FlushProfileCache(wincmdIniPath);
    bool unreadable = false;
    const std::wstring value = ReadRedirectValue(wincmdIniPath, darkSection, &unreadable);
    if (met) met->redirectValue = value;
    // A read that failed must not pass for "no redirect": a migration would
    // then move an empty section over the colours where they really live.
    if (unreadable) {
        NoteFileFailure(L"TC-Konfigurationsdatei nicht lesbar (von einem anderen Programm gesperrt?)", wincmdIniPath,
                        GetLastError());
        return std::wstring();
    }

    if (!value.empty()) {
        // The file the user's redirect names is kept before its first change;
        // one that does not exist yet gets an empty backup, so the reset
        // takes the colours written into it away again.
        const std::wstring target = ResolveRedirectTargetPath(wincmdIniPath, value);
        if (!BackupHostFileOnce(target)) return std::wstring();
        return target;
    }

    // A configuration file that exists but cannot be opened (another
    // process holds it without sharing) reads as if it had no redirect,
    // although its colours may long live in a colour file: a migration now
    // would move the empty section read here over them. Nothing can be known
    // or moved while it is locked.
    if (IsExistingButUnreadable(wincmdIniPath)) {
        NoteFileFailure(L"TC-Konfigurationsdatei nicht lesbar (von einem anderen Programm gesperrt?)", wincmdIniPath,
                        GetLastError());
        return std::wstring();
    }

    // Fresh colour migration, only with the configuration file's backup in
    // place.
    if (!BackupHostFileOnce(wincmdIniPath)) return std::wstring();
    const std::wstring fileName = darkSection ? L"color_dark.ini" : L"color.ini";
    const std::wstring target = GetWincmdIniDir(wincmdIniPath) + L"\\" + fileName;
    // A configuration file that itself bears the colour file's name would
    // end up redirecting to itself, with its colours gone: its colours stay
    // where they are, and the host reads them there.
    if (IsSameFilePath(target, wincmdIniPath)) return wincmdIniPath;
    if (!MoveSectionIntoColorFile(wincmdIniPath, section, target, fileName)) {
        FlushProfileCache(wincmdIniPath);
        return std::wstring();
    }
    if (met) met->moved = true;
    return target;
}

std::wstring LocateTcColorsFile(const std::wstring& wincmdIniPath, bool darkSection, bool* unreadable) {
    FlushProfileCache(wincmdIniPath);
    const std::wstring value = ReadRedirectValue(wincmdIniPath, darkSection, unreadable);
    return value.empty() ? wincmdIniPath : ResolveRedirectTargetPath(wincmdIniPath, value);
}

std::wstring ResolveLightColorsFile(const std::wstring& wincmdIniPath, const std::wstring& colorIniPathOverride,
                                   ColorsFileResolution* met) {
    if (!colorIniPathOverride.empty()) {
        // The user's own colour file is kept like any other before its first
        // change, so the reset can put it back.
        if (!BackupHostFileOnce(colorIniPathOverride)) return std::wstring();
        return colorIniPathOverride;
    }
    return ResolveTcColorsFile(wincmdIniPath, false, met);
}

DWORD GetLastBackupError() { return g_lastBackupError; }
void KeepEarlierBackupError(DWORD earlierError) {
    if (g_lastBackupError == 0) g_lastBackupError = earlierError;
}
