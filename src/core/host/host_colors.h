// Where the host keeps its colours: its configuration file, the two colour
// sections ("Colors", "ColorsDark"), their redirects to colour files, and the
// one-time move of a section into a colour file of its own, after byte-copy
// backups (".bak-kolorix") of every file concerned.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

// Result of the last attempted backup copy: 0 when it succeeded, else the
// system error code. Only an attempted copy changes it.
extern DWORD g_lastBackupError;

// Suffix of the byte-copy backups of the host's files.
constexpr const wchar_t* kKolorixBackupSuffix = L".bak-kolorix";

// %COMMANDER_INI%, else %COMMANDER_PATH%\wincmd.ini (paths of any length);
// empty when neither variable exists: then the host's file is unknown and
// nothing of the host's may be written.
std::wstring GetWincmdIniPath();
// Text before the last backslash or slash; "." when there is none.
std::wstring GetWincmdIniDir(const std::wstring& wincmdIniPath);
// Full path named by a redirect value (%NAME% expanded; drive or UNC paths as
// they are, "\dir\file" on the configuration file's drive, anything else
// relative to the configuration file's folder).
std::wstring ResolveRedirectTargetPath(const std::wstring& wincmdIniPath, const std::wstring& rawTarget);

// The file holding "ColorsDark" (darkSection) or "Colors", with its backup in
// place. A section that is not redirected is moved into
// "color_dark.ini"/"color.ini" beside the configuration file and a redirect
// is left behind. Empty when that cannot be done safely (a backup that
// cannot be made, a move that fails, a configuration file held locked): the
// colours then stay where they were, and the failure is noted
// (file_failures.h). met (when given) receives what the resolution met and
// did.
struct ColorsFileResolution {
    std::wstring redirectValue;  // the cleaned RedirectSection value met
    bool moved = false;          // the section was moved into a colour file just now
};
std::wstring ResolveTcColorsFile(const std::wstring& wincmdIniPath, bool darkSection,
                                 ColorsFileResolution* met = nullptr);
// The file that holds the section now, without changing anything: the
// redirect target when the section is redirected, else the configuration
// file itself. No backup is taken and nothing is moved (the reset must never
// move a section it is about to restore). unreadable (when given): the
// configuration file could not be read.
std::wstring LocateTcColorsFile(const std::wstring& wincmdIniPath, bool darkSection, bool* unreadable = nullptr);
// A non-empty override as it is (with its backup in place), else the file
// holding "Colors"; empty when its backup could not be made.
std::wstring ResolveLightColorsFile(const std::wstring& wincmdIniPath, const std::wstring& colorIniPathOverride,
                                   ColorsFileResolution* met = nullptr);

DWORD GetLastBackupError();
// A backup that succeeds clears GetLastBackupError; one taken after others
// of the same run gives an earlier failure back with this, so a later
// success never hides it from the report.
void KeepEarlierBackupError(DWORD earlierError);

// Byte copy of a file to path + ".bak-kolorix" unless that backup exists
// already (a file that does not exist gets an empty backup); sets
// g_lastBackupError for an attempted copy. Every host file is kept this way
// before its first change: false when no backup could be made, and then
// nothing may be written to it. A file recorded as backed up whose backup
// has gone holds this system's colours: it gets no new backup (true).
bool BackupHostFileOnce(const std::wstring& path);
// The settings file that records which host files have been backed up (the
// plug-in's, set by the commands before they touch the host's files); empty
// keeps no record.
void SetHostBackupRecordFile(const std::wstring& pluginIniPath);
std::vector<std::wstring> GetRecordedHostBackups();
// Takes these files out of the record (after the reset retired their
// backups). False when the record could not be written.
bool ForgetRecordedHostBackups(const std::vector<std::wstring>& paths);
// The file was backed up once, and that backup is gone.
bool HostFileBackupLost(const std::wstring& path);
// Once a reset has put a file back from its backup, that backup has done its
// job: it is kept under the first free numbered name (path +
// ".bak-kolorix.1", ".2", ...), never deleted, so the next first change
// takes a fresh one. False when it could not be renamed.
bool RetireHostFileBackup(const std::wstring& path);

// True when both paths name the same file (compared as full paths, letter
// case ignored).
bool IsSameFilePath(const std::wstring& a, const std::wstring& b);
