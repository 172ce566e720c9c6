// The host stand-in: loads a fresh copy of a plug-in from a temporary plug-in
// folder the way the host does, and plays the host's environment.
#pragma once
#include <windows.h>
#include <iosfwd>
#include <string>
#include <vector>

namespace testhost {

// Folder of the running program (with trailing backslash): the built
// plug-ins, test programs and tools all land there.
std::wstring ExeDir();
// Path of a built plug-in: L"Hueport" -> <exe dir>\Hueport.wfx64 (.wfx on x86).
std::wstring BuiltPluginPath(const std::wstring& name);

// A fresh, empty folder below the temp folder, removed with everything in it
// when the object goes. path() has no trailing backslash.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring operator/(const std::wstring& name) const { return path_ + L"\\" + name; }
private:
    std::wstring path_;
};

// A plug-in copied into its own plug-in folder and loaded from there: a
// fresh load is fresh process-wide state. FreeLibrary on destruction.
class LoadedPlugin {
public:
    // name: L"Hueport" or L"Huelens". pluginDir: the folder to copy into.
    LoadedPlugin(const std::wstring& name, const std::wstring& pluginDir);
    ~LoadedPlugin();
    LoadedPlugin(const LoadedPlugin&) = delete;
    LoadedPlugin& operator=(const LoadedPlugin&) = delete;
    bool ok() const { return module_ != nullptr; }
    HMODULE module() const { return module_; }
    const std::wstring& dllPath() const { return dllPath_; }
    // Export by bare name; nullptr when absent.
    FARPROC raw(const char* exportName) const;
    template <typename Fn> Fn get(const char* exportName) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(raw(exportName)));
    }
    void unload();
private:
    HMODULE module_ = nullptr;
    std::wstring dllPath_;
};

// Sets an environment variable for the test's lifetime and restores the old
// value (or its absence) afterwards. value nullptr removes it.
class ScopedEnv {
public:
    ScopedEnv(const wchar_t* name, const wchar_t* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
private:
    std::wstring name_;
    std::wstring old_;
    bool hadOld_ = false;
};

// Names in the export table of a PE file, and the DLLs it imports, read from
// the file itself.
std::vector<std::string> ExportNames(const std::wstring& peFile);
std::vector<std::string> ImportedDlls(const std::wstring& peFile);

// Deletes a folder with everything in it; true when the folder is gone.
bool RemoveTree(const std::wstring& dir);

// Small file helpers for tests.
bool FileExists(const std::wstring& path);
std::string ReadBytes(const std::wstring& path);
bool WriteBytes(const std::wstring& path, const std::string& bytes);
bool WriteUtf8(const std::wstring& path, const std::wstring& text);
std::wstring Utf8ToWide(const std::string& s);
std::string WideToUtf8(const std::wstring& s);
// Copies every file of a folder matching the pattern (e.g. L"*.json").
int CopyFolderFiles(const std::wstring& fromDir, const std::wstring& toDir, const std::wstring& pattern);

// One entry of a folder: a file or a subfolder.
struct FolderEntry {
    std::wstring name;
    bool folder = false;
    ULONGLONG size = 0;  // 0 for a folder
    FILETIME written{};
    bool operator==(const FolderEntry& o) const;
    bool operator!=(const FolderEntry& o) const { return !(*this == o); }
};
std::ostream& operator<<(std::ostream& os, const FolderEntry& entry);
// What a folder holds directly: its files and subfolders, without "." and
// ".." and without what lies inside the subfolders, sorted by name (ordinal
// order, as the names are written). Two listings of a folder are equal
// exactly when no entry was added, removed, resized or written in between.
// Empty for a missing folder.
std::vector<FolderEntry> ListFolder(const std::wstring& dir);
// The names of the files ListFolder finds, in its order (subfolders left out).
std::vector<std::wstring> FolderFiles(const std::wstring& dir);

}  // namespace testhost
