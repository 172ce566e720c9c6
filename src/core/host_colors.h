// Where the host keeps its colours: its configuration file, the two colour
// sections ("Colors", "ColorsDark"), their redirects to colour files, and the
// one-time move of a section into a colour file of its own, after byte-copy
// backups (".bak-kolorix") of every file concerned.
#pragma once
#include <windows.h>
#include <string>

// Result of the last attempted backup copy: 0 when it succeeded, else the
// system error code. Only an attempted copy changes it.
extern DWORD g_lastBackupError;
// Set whenever a section is moved into a colour file; never cleared here:
// callers clear it before the resolutions whose move they want to notice.
extern bool g_freshColorMigrationJustHappened;
// The cleaned RedirectSection value met by the last ResolveTcColorsFile.
extern std::wstring g_lastResolvedRedirectValue;

// Suffix of the byte-copy backups of the host's files.
constexpr const wchar_t* kKolorixBackupSuffix = L".bak-kolorix";

// %COMMANDER_INI%, else %COMMANDER_PATH%\wincmd.ini, else "wincmd.ini".
std::wstring GetWincmdIniPath();
// Text before the last backslash or slash; "." when there is none.
std::wstring GetWincmdIniDir(const std::wstring& wincmdIniPath);
// Full path named by a redirect value (%NAME% expanded; drive or UNC paths as
// they are, anything else relative to the configuration file's folder).
std::wstring ResolveRedirectTargetPath(const std::wstring& wincmdIniPath, const std::wstring& rawTarget);

// The file holding "ColorsDark" (darkSection) or "Colors"; never empty. A
// section that is not redirected is moved into "color_dark.ini"/"color.ini"
// beside the configuration file and a redirect is left behind. When that move
// cannot be completed, the colours stay where they were and the
// configuration file itself is returned.
std::wstring ResolveTcColorsFile(const std::wstring& wincmdIniPath, bool darkSection);
// The file that holds the section now, without changing anything: the
// redirect target when the section is redirected, else the configuration
// file itself. No backup is taken and nothing is moved (the reset must never
// move a section it is about to restore).
std::wstring LocateTcColorsFile(const std::wstring& wincmdIniPath, bool darkSection);
// A non-empty override as it is, else the file holding "Colors".
std::wstring ResolveLightColorsFile(const std::wstring& wincmdIniPath, const std::wstring& colorIniPathOverride);

std::wstring GetLastResolvedRedirectValue();
bool WasFreshColorMigrationJustPerformed();
DWORD GetLastBackupError();

// Byte copy of an existing file to path + ".bak-kolorix" unless that backup
// exists already; sets g_lastBackupError for an attempted copy. Every host
// file is kept this way before its first change.
void BackupHostFileOnce(const std::wstring& path);
// Once a reset has put a file back from its backup, that backup has done its
// job: it is kept under the first free numbered name (path +
// ".bak-kolorix.1", ".2", ...), never deleted, so the next first change
// takes a fresh one. False when it could not be renamed.
bool RetireHostFileBackup(const std::wstring& path);

// Whether a file (not a folder) exists at path.
bool KolorixFileExists(const std::wstring& path);
// True when both paths name the same file (compared as full paths, letter
// case ignored).
bool IsSameFilePath(const std::wstring& a, const std::wstring& b);
