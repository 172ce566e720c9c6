// Failing a plug-in's file calls one at a time, the way Windows says "no"
// (a file held open by another program, a folder that takes no new file, a
// full disk). The host loads the plug-in itself, so it can route the file
// functions the plug-in imports from KERNEL32 through wrappers: each wrapper
// counts its call, fails the chosen one with a realistic error and lets
// every other call through.
//
// The plug-ins' own debug logs ("..._debug.log", and reads and writes on
// handles opened for them) are never counted nor failed: the log must be
// able to say what failed. A flush of the profile cache
// (WritePrivateProfileStringW with section, key and value NULL) writes
// nothing and is passed through uncounted too.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace testhost {

struct FileCall {
    int number = 0;         // 1-based, among the counted calls
    std::string function;   // "WritePrivateProfileSectionW"
    std::wstring path;      // the file, folder or search pattern; "from -> to" for copies and moves
    std::wstring detail;    // profile calls: [section] key
    bool failed = false;    // the call this run failed
    DWORD error = 0;        // the error it failed with
};

// Routes every file function the loaded module imports from KERNEL32 through
// the counting wrappers; returns the names routed. Call once per load, before
// the plug-in is first called.
std::vector<std::string> RouteFileImports(HMODULE module);

// Functions the module imports that look like file access (by name: "File",
// "Profile", "Directory", "Find") and have no wrapper, apart from those that
// only compute a path. Empty when the sweep sees every file call.
std::vector<std::string> UnroutedFileImports(HMODULE module);

// Starts counting the routed calls: failAt 0 counts only, failAt k fails the
// k-th counted call (and lets every other through).
void StartFileCalls(int failAt);
// Stops counting; returns the calls counted since StartFileCalls.
std::vector<FileCall> StopFileCalls();

// "WritePrivateProfileSectionW(...\color.ini [Colors])", with `hide` (a
// temporary root) shortened to "...".
std::string DescribeFileCall(const FileCall& call, const std::wstring& hide);

}  // namespace testhost
