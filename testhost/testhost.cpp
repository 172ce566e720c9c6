/*
 * Gives tests a disposable environment: temporary folders, plug-in copies loaded from them,
 * environment variables that are put back, and helpers that read, write and list files. The
 * classes tie each resource to an object's lifetime, so a LoadedPlugin should go before the
 * TempDir that holds its DLL, since Windows does not delete a loaded module. PE files are
 * inspected from their raw bytes, without loading them as modules. Failures show up as empty
 * results, false or a null module, not as exceptions of their own.
 */
#include "testhost.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <ostream>

namespace testhost {

// The trailing separator is kept, so callers can append a file name directly, as BuiltPluginPath
// does.
std::wstring ExeDir() {
    wchar_t buf[MAX_PATH * 4];
    const DWORD n = GetModuleFileNameW(nullptr, buf, static_cast<DWORD>(std::size(buf)));
    std::wstring p(buf, n);
    const size_t slash = p.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : p.substr(0, slash + 1);
}

std::wstring BuiltPluginPath(const std::wstring& name) {
#ifdef _WIN64
    const wchar_t* fsExt = L".wfx64";
    const wchar_t* lsExt = L".wlx64";
#else
    const wchar_t* fsExt = L".wfx";
    const wchar_t* lsExt = L".wlx";
#endif
    // Huelens gets the lister extension; every other name is treated as a file system plug-in. The
    // comparison is case-sensitive.
    return ExeDir() + name + (name == L"Huelens" ? lsExt : fsExt);
}

// Works depth first, because RemoveDirectoryW removes empty folders only. Failures on single
// entries are not reported where they happen; what they leave behind makes the final
// RemoveDirectoryW fail, and that result is returned.
bool RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = fd.cFileName;
            if (name == L"." || name == L"..") continue;
            const std::wstring p = dir + L"\\" + name;
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(p);
            } else {
                // DeleteFileW refuses read-only files, so the attribute is cleared first.
                SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(p.c_str());
            }
        } while (FindNextFileW(h, &fd));
        // An open search handle can keep the folder itself in use, so it is closed before the
        // folder is removed.
        FindClose(h);
    }
    return RemoveDirectoryW(dir.c_str()) != FALSE;
}

// CreateDirectoryW fails when the name exists, so success proves that the folder is new. The
// process id, tick count and counter make clashes unlikely, and a clash just leads to the next
// attempt. After 1000 failures path_ stays empty.
TempDir::TempDir() {
    wchar_t base[MAX_PATH];
    GetTempPathW(MAX_PATH, base);
    static LONG counter = 0;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        wchar_t name[64];
        swprintf(name, 64, L"hue-%lu-%lu-%ld", GetCurrentProcessId(), GetTickCount(),
                 InterlockedIncrement(&counter));
        std::wstring p = std::wstring(base) + name;
        if (CreateDirectoryW(p.c_str(), nullptr)) {
            path_ = p;
            return;
        }
    }
}

TempDir::~TempDir() {
    // The check matters: with an empty path RemoveTree would search "\*", the root of the current
    // drive.
    if (!path_.empty()) RemoveTree(path_);
}

// Creates the last folder level only, so the parent must exist; a folder that is already there is
// fine. A previous copy of the DLL is overwritten. If copying or loading fails, module_ stays null
// and ok() is false, though dllPath() still names the intended target.
LoadedPlugin::LoadedPlugin(const std::wstring& name, const std::wstring& pluginDir) {
    const std::wstring src = BuiltPluginPath(name);
    const std::wstring fileName = src.substr(src.find_last_of(L'\\') + 1);
    CreateDirectoryW(pluginDir.c_str(), nullptr);
    dllPath_ = pluginDir + L"\\" + fileName;
    if (!CopyFileW(src.c_str(), dllPath_.c_str(), FALSE)) return;
    module_ = LoadLibraryW(dllPath_.c_str());
}

LoadedPlugin::~LoadedPlugin() { unload(); }

// Can be called repeatedly, and the destructor relies on that. Function pointers fetched earlier
// through get() or raw() must not be called afterwards.
void LoadedPlugin::unload() {
    if (module_) FreeLibrary(module_);
    module_ = nullptr;
}

FARPROC LoadedPlugin::raw(const char* exportName) const {
    return module_ ? GetProcAddress(module_, exportName) : nullptr;
}

// Records the old value before setting the new one. A return of 0 can mean either missing or
// empty, so the last error tells them apart, and it has to be read before another API call changes
// it.
ScopedEnv::ScopedEnv(const wchar_t* name, const wchar_t* value) : name_(name) {
    wchar_t buf[32768];
    const DWORD n = GetEnvironmentVariableW(name, buf, 32768);
    if (n > 0 && n < 32768) {
        hadOld_ = true;
        old_.assign(buf, n);
    } else if (n == 0 && GetLastError() != ERROR_ENVVAR_NOT_FOUND) {
        hadOld_ = true;  // set but empty
    }
    SetEnvironmentVariableW(name, value);
}

// A null value deletes the variable, which restores its absence. Objects for the same variable
// must end in reverse order of creation, or an outdated value is put back.
ScopedEnv::~ScopedEnv() { SetEnvironmentVariableW(name_.c_str(), hadOld_ ? old_.c_str() : nullptr); }

// --- reading a PE file ------------------------------------------------------
namespace {
// A PE file held in memory. The sections and dirs pointers point into bytes, so they are valid
// only while that string stays unchanged, and a loaded view should not be copied or moved.
struct PeView {
    std::string bytes;
    bool pe32plus = false;
    const IMAGE_SECTION_HEADER* sections = nullptr;
    int sectionCount = 0;
    const IMAGE_DATA_DIRECTORY* dirs = nullptr;
    DWORD dirCount = 0;

    bool load(const std::wstring& path) {
        bytes = ReadBytes(path);
        if (bytes.size() < sizeof(IMAGE_DOS_HEADER)) return false;
        auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes.data());
        if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
        const size_t ntOff = static_cast<size_t>(dos->e_lfanew);
        if (ntOff + sizeof(IMAGE_NT_HEADERS32) > bytes.size()) return false;
        auto nt32 = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes.data() + ntOff);
        if (nt32->Signature != IMAGE_NT_SIGNATURE) return false;
        pe32plus = nt32->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
        // The 64-bit optional header has wider fields, so its data directories start at another
        // offset. The signature and file header are laid out alike in both formats, which lets the
        // section lookup below use nt32 for either.
        if (pe32plus) {
            auto nt64 = reinterpret_cast<const IMAGE_NT_HEADERS64*>(nt32);
            dirs = nt64->OptionalHeader.DataDirectory;
            dirCount = nt64->OptionalHeader.NumberOfRvaAndSizes;
        } else {
            dirs = nt32->OptionalHeader.DataDirectory;
            dirCount = nt32->OptionalHeader.NumberOfRvaAndSizes;
        }
        sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
            reinterpret_cast<const char*>(&nt32->OptionalHeader) + nt32->FileHeader.SizeOfOptionalHeader);
        sectionCount = nt32->FileHeader.NumberOfSections;
        return true;
    }
    // Translates an address in the loaded image to a place in the file. With a section at address
    // 0x2000 whose data starts at file offset 0x800, rva 0x2010 gives 0x810. Returns nullptr when
    // no section covers the address or the offset lies beyond the file.
    const char* at(DWORD rva) const {
        for (int i = 0; i < sectionCount; ++i) {
            const auto& s = sections[i];
            // A zero VirtualSize would make the section cover nothing, so the raw size stands in.
            const DWORD size = s.Misc.VirtualSize ? s.Misc.VirtualSize : s.SizeOfRawData;
            if (rva >= s.VirtualAddress && rva < s.VirtualAddress + size) {
                const size_t off = rva - s.VirtualAddress + s.PointerToRawData;
                return off < bytes.size() ? bytes.data() + off : nullptr;
            }
        }
        return nullptr;
    }
};
}  // namespace

// Lists named exports; functions exported by ordinal alone do not appear. An unreadable file and
// one without exports both give an empty list.
std::vector<std::string> ExportNames(const std::wstring& peFile) {
    std::vector<std::string> names;
    PeView pe;
    if (!pe.load(peFile) || pe.dirCount <= IMAGE_DIRECTORY_ENTRY_EXPORT) return names;
    const auto& d = pe.dirs[IMAGE_DIRECTORY_ENTRY_EXPORT];
    if (!d.VirtualAddress) return names;
    auto exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(pe.at(d.VirtualAddress));
    if (!exp) return names;
    // Two lookups are needed: AddressOfNames leads to an array, and each element of it is again an
    // address to be translated into a string.
    auto nameRvas = reinterpret_cast<const DWORD*>(pe.at(exp->AddressOfNames));
    for (DWORD i = 0; nameRvas && i < exp->NumberOfNames; ++i)
        if (const char* n = pe.at(nameRvas[i])) names.emplace_back(n);
    return names;
}

// Reads the regular import table, so delay-loaded DLLs are not included.
std::vector<std::string> ImportedDlls(const std::wstring& peFile) {
    std::vector<std::string> dlls;
    PeView pe;
    if (!pe.load(peFile) || pe.dirCount <= IMAGE_DIRECTORY_ENTRY_IMPORT) return dlls;
    const auto& d = pe.dirs[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!d.VirtualAddress) return dlls;
    auto imp = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(pe.at(d.VirtualAddress));
    // The table carries no count; a descriptor with a zero Name ends it.
    for (; imp && imp->Name; ++imp)
        if (const char* n = pe.at(imp->Name)) dlls.emplace_back(n);
    return dlls;
}

// --- files -------------------------------------------------------------------
bool FileExists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Shares the file for reading, writing and deleting, so it can be read while another program holds
// it open for these. A missing, unreadable or empty file gives an empty string.
std::string ReadBytes(const std::wstring& path) {
    std::string out;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return out;
    LARGE_INTEGER size{};
    if (GetFileSizeEx(h, &size) && size.QuadPart > 0) {
        out.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(h, out.data(), static_cast<DWORD>(out.size()), &got, nullptr)) got = 0;
        // Trims the string to what was really read, which is nothing after a failed read.
        out.resize(got);
    }
    CloseHandle(h);
    return out;
}

// Replaces an existing file. Empty content still creates the file and skips the write, so 0
// written equals size 0 and the result is true.
bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == bytes.size();
}

// The first call measures, the second converts. Passing the length explicitly keeps embedded nulls
// and adds no terminator. Empty input returns early because the API treats a length of 0 as an
// error.
std::wstring Utf8ToWide(const std::string& s) {
    if (s.empty()) return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n);
    return out;
}

// Mirrors Utf8ToWide: one UTF-16 unit for "é" becomes two bytes. The last two arguments must be
// null for CP_UTF8.
std::string WideToUtf8(const std::wstring& s) {
    if (s.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

bool WriteUtf8(const std::wstring& path, const std::wstring& text) { return WriteBytes(path, WideToUtf8(text)); }

// The target folder is created only after the pattern has matched something. Existing files are
// overwritten, subfolders are skipped, and only successful copies are counted.
int CopyFolderFiles(const std::wstring& fromDir, const std::wstring& toDir, const std::wstring& pattern) {
    int copied = 0;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((fromDir + L"\\" + pattern).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    CreateDirectoryW(toDir.c_str(), nullptr);
    do {
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        if (CopyFileW((fromDir + L"\\" + fd.cFileName).c_str(), (toDir + L"\\" + fd.cFileName).c_str(), FALSE))
            ++copied;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    return copied;
}

bool FolderEntry::operator==(const FolderEntry& o) const {
    return name == o.name && folder == o.folder && size == o.size &&
           written.dwLowDateTime == o.written.dwLowDateTime && written.dwHighDateTime == o.written.dwHighDateTime;
}

std::ostream& operator<<(std::ostream& os, const FolderEntry& entry) {
    // Joins the two halves into one number of 100 nanosecond steps: high 1 and low 5 print as
    // 4294967301.
    const ULONGLONG time = (static_cast<ULONGLONG>(entry.written.dwHighDateTime) << 32) | entry.written.dwLowDateTime;
    return os << WideToUtf8(entry.name) << (entry.folder ? "\\" : "") << " (" << entry.size << " bytes, written "
              << time << ")";
}

std::vector<FolderEntry> ListFolder(const std::wstring& dir) {
    std::vector<FolderEntry> entries;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        FolderEntry e;
        e.name = name;
        e.folder = (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        e.size = e.folder ? 0 : (static_cast<ULONGLONG>(fd.nFileSizeHigh) << 32) | fd.nFileSizeLow;
        e.written = fd.ftLastWriteTime;
        entries.push_back(e);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    // The order in which the search returns names depends on the file system, so sorting makes
    // listings comparable. Upper case sorts before lower case: "B" comes before "a".
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

std::vector<std::wstring> FolderFiles(const std::wstring& dir) {
    std::vector<std::wstring> names;
    for (const FolderEntry& e : ListFolder(dir))
        if (!e.folder) names.push_back(e.name);
    return names;
}

}  // namespace testhost
