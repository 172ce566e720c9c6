/*
 * Plays the host around a plug-in under test and records what the plug-in does to it.
 * HostEnvironment points the environment variables into one folder, and Restarts reads back the
 * log kept there. The two progress callbacks append to one shared list, which has no lock and
 * grows until a test clears it. SnapshotTree, taken before and after a call, feeds DiffTrees,
 * which reports the files that differ.
 */
#include "host_env.h"

#include <algorithm>

namespace testhost {

HostEnvironment::HostEnvironment(const std::wstring& folder)
    : folder_(folder),
      ini_(L"COMMANDER_INI", (folder + L"\\wincmd.ini").c_str()),
      path_(L"COMMANDER_PATH", folder.c_str()),
      exe_(L"COMMANDER_EXE", RecorderPath().c_str()),
      log_(L"HUE_RECORDER_LOG", (folder + L"\\restarts.log").c_str()) {
    // Creates the last level only, so the parent must exist. An existing folder makes the call
    // fail, which is harmless and therefore not checked.
    CreateDirectoryW(folder.c_str(), nullptr);
}

std::wstring HostEnvironment::RecorderPath() { return ExeDir() + L"recorder.exe"; }

std::vector<std::wstring> HostEnvironment::Restarts() const {
    const std::wstring text = Utf8ToWide(ReadBytes(restartLog()));
    std::vector<std::wstring> lines;
    size_t start = 0;
    // Only complete lines: the recorder may be writing right now.
    for (size_t nl = text.find(L'\n'); nl != std::wstring::npos; nl = text.find(L'\n', start)) {
        std::wstring line = text.substr(start, nl - start);
        // The search splits at LF only, so a CR LF log leaves a CR at the end of each line.
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(line);
        start = nl + 1;
    }
    return lines;
}

// Counts before looking at the clock, so even a timeout of 0 reads the log once and n = 0 succeeds
// at once. The sum is 64-bit and does not wrap; INFINITE means about 49 days here, not for ever.
bool HostEnvironment::WaitForRestarts(size_t n, DWORD timeoutMs) const {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (Restarts().size() >= n) return true;
        if (GetTickCount64() > end) return false;
        Sleep(20);
    }
}

// The flag changes the DarkMode value and nothing else: both colour sections are present either
// way. Lines end in a bare LF, as WriteAnsiIni expects.
std::wstring SampleWincmdIni(bool darkMode) {
    return L"[Configuration]\n"
           L"InstallDir=C:\\Tools\\FileManager\n"
           L"DarkMode=" + std::wstring(darkMode ? L"1" : L"0") + L"\n"
           L"ShowHiddenSystem=1\n"
           L"\n[Layout]\nButtonBar=1\n"
           L"\n[Colors]\n"
           L"InverseCursor=1\n"
           L"BackColor=16777215\n"
           L"ForeColor=0\n"
           L"MarkColor=255\n"
           L"CursorColor=8421376\n"
           L"CursorText=16777215\n"
           L"BackColor2=16777215\n"
           L"ColorFilter1=*.mine;\n"
           L"ColorFilter1Color=1001\n"
           L"ColorFilter2=*.ours;\n"
           L"ColorFilter2Color=1002\n"
           L"\n[ColorsDark]\nBackColor=2105376\nForeColor=14737632\n"
           L"\n[left]\npath=C:\\\n"
           L"\n[right]\npath=D:\\work\\\n";
}

bool WriteAnsiIni(const std::wstring& path, const std::wstring& text) {
    std::wstring crlf;
    for (wchar_t c : text) {
        // Expects bare LF in the text; a CR LF already there would become CR CR LF.
        if (c == L'\n') crlf += L'\r';
        crlf += c;
    }
    std::string bytes;
    // The first call only measures. Empty text gives 0, which skips the second call and writes an
    // empty file.
    const int n = WideCharToMultiByte(CP_ACP, 0, crlf.data(), static_cast<int>(crlf.size()), nullptr, 0, nullptr,
                                      nullptr);
    if (n > 0) {
        bytes.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_ACP, 0, crlf.data(), static_cast<int>(crlf.size()), &bytes[0], n, nullptr, nullptr);
    }
    return WriteBytes(path, bytes);
}

std::vector<ProgressCall>& RecordedProgress() {
    static std::vector<ProgressCall> calls;
    return calls;
}

int HUE_STDCALL RecordProgressW(int PluginNr, WCHAR* SourceName, WCHAR* TargetName, int PercentDone) {
    ProgressCall c;
    c.wide = true;
    c.pluginNr = PluginNr;
    // Copied into the record, since the caller's buffers may change after the return. A null name
    // becomes "(null)" to stay distinct from an empty one.
    c.source = SourceName ? SourceName : L"(null)";
    c.target = TargetName ? TargetName : L"(null)";
    c.percent = PercentDone;
    RecordedProgress().push_back(c);
    return 0;
}

int HUE_STDCALL RecordProgressAnsi(int PluginNr, char* SourceName, char* TargetName, int PercentDone) {
    ProgressCall c;
    c.pluginNr = PluginNr;
    c.ansiSource = SourceName ? SourceName : "(null)";
    c.ansiTarget = TargetName ? TargetName : "(null)";
    // Keeps the raw bytes beside the converted text, so a test can check the encoding as well as
    // the name.
    c.source = AnsiToWide(c.ansiSource);
    c.target = AnsiToWide(c.ansiTarget);
    c.percent = PercentDone;
    RecordedProgress().push_back(c);
    return 0;
}

namespace {
// Recurses with a growing prefix, so a.ini in sub gets the key "sub\a.ini". Folders add no entry
// of their own, so an empty one leaves no trace; a folder that cannot be listed adds nothing.
void SnapshotInto(const std::wstring& dir, const std::wstring& prefix, bool subfolders, FileTree& out) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = fd.cFileName;
        // Following these two entries would recurse into the same folder or its parent without
        // end.
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (subfolders) SnapshotInto(dir + L"\\" + name, prefix + name + L"\\", subfolders, out);
            continue;
        }
        FileState s;
        s.size = (static_cast<ULONGLONG>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        s.written = fd.ftLastWriteTime;
        s.bytes = ReadBytes(dir + L"\\" + name);
        out[prefix + name] = s;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
}
}  // namespace

FileTree SnapshotTree(const std::wstring& dir, bool subfolders) {
    FileTree out;
    SnapshotInto(dir, L"", subfolders, out);
    return out;
}

// Only content decides: a file rewritten with the same bytes is not reported, although its time
// differs.
std::vector<std::wstring> DiffTrees(const FileTree& before, const FileTree& after) {
    std::vector<std::wstring> out;
    for (const auto& [path, state] : after) {
        auto it = before.find(path);
        if (it == before.end()) {
            out.push_back(L"added " + path);
        } else if (it->second.bytes != state.bytes) {
            out.push_back(L"changed " + path);
        }
    }
    for (const auto& [path, state] : before) {
        if (!after.count(path)) out.push_back(L"removed " + path);
    }
    std::sort(out.begin(), out.end(), [](const std::wstring& a, const std::wstring& b) {
        // Skips the verb by cutting after the first space, so "removed a" sorts before "added b";
        // spaces within a path do no harm.
        return a.substr(a.find(L' ') + 1) < b.substr(b.find(L' ') + 1);
    });
    return out;
}

std::wstring AnsiToWide(const std::string& bytes) {
    // The conversion rejects a length of 0, so empty input returns early.
    if (bytes.empty()) return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &out[0], n);
    return out;
}

}  // namespace testhost
