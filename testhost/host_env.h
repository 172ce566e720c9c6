// The rest of the host as the file-system plug-in meets it: the host's
// configuration folder and environment variables, the restart program (the
// recorder), the progress callbacks it hands over at initialisation, and a
// way to see which files a call changed.
#pragma once
#include <windows.h>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include "sdk/fsplugin.h"
#include "testhost.h"

namespace testhost {

// Sets, for its lifetime, COMMANDER_INI = <folder>\wincmd.ini,
// COMMANDER_PATH = <folder>, COMMANDER_EXE = the recorder beside the running
// program, and the recorder's output file HUE_RECORDER_LOG =
// <folder>\restarts.log. The folder is created when missing; no file is written.
class HostEnvironment {
public:
    explicit HostEnvironment(const std::wstring& folder);
    const std::wstring& folder() const { return folder_; }
    std::wstring wincmdIni() const { return folder_ + L"\\wincmd.ini"; }
    std::wstring restartLog() const { return folder_ + L"\\restarts.log"; }
    static std::wstring RecorderPath();

    // The command lines the recorder was started with, one per restart.
    std::vector<std::wstring> Restarts() const;
    // Waits until at least n restarts are recorded. False on timeout.
    bool WaitForRestarts(size_t n, DWORD timeoutMs = 10000) const;

private:
    std::wstring folder_;
    ScopedEnv ini_;
    ScopedEnv path_;
    ScopedEnv exe_;
    ScopedEnv log_;
};

// A host configuration file with its colours still inside: [Configuration]
// (with DarkMode), base colours and two user colour filters in [Colors], a
// [ColorsDark] section and a few unrelated sections.
std::wstring SampleWincmdIni(bool darkMode = false);
// Writes text in the ANSI code page with CR LF line ends, as the host does.
bool WriteAnsiIni(const std::wstring& path, const std::wstring& text);

// --- progress callbacks -------------------------------------------------------
struct ProgressCall {
    bool wide = false;
    int pluginNr = 0;
    std::wstring source;  // the wide callback's texts
    std::wstring target;
    std::string ansiSource;  // the ANSI callback's bytes
    std::string ansiTarget;
    int percent = -1;
};
// Every call of the two recorders since the last clear.
std::vector<ProgressCall>& RecordedProgress();
int HUE_STDCALL RecordProgressW(int PluginNr, WCHAR* SourceName, WCHAR* TargetName, int PercentDone);
int HUE_STDCALL RecordProgressAnsi(int PluginNr, char* SourceName, char* TargetName, int PercentDone);

// --- what changed on disk -----------------------------------------------------
struct FileState {
    ULONGLONG size = 0;
    FILETIME written{};
    std::string bytes;  // whole content (the folders compared here are small)
};
// Every file below dir, keyed by its path relative to dir; with
// subfolders false only the files directly in dir.
using FileTree = std::map<std::wstring, FileState>;
FileTree SnapshotTree(const std::wstring& dir, bool subfolders = true);
// "added X", "changed X", "removed X" lines, sorted by path.
std::vector<std::wstring> DiffTrees(const FileTree& before, const FileTree& after);

// ANSI bytes (the debug log) as wide text.
std::wstring AnsiToWide(const std::string& bytes);

}  // namespace testhost
