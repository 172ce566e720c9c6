#include "core/host_colors.h"

#include <vector>
#include "core/ini_helpers.h"

DWORD g_lastBackupError = 0;
bool g_freshColorMigrationJustHappened = false;
std::wstring g_lastResolvedRedirectValue;

namespace {

constexpr DWORD kPathChars = 260;

// ExpandEnvironmentStringsW into a 260-character buffer; false when the
// result is empty or did not fit.
bool ExpandInto(const std::wstring& text, std::wstring& out) {
    wchar_t buf[kPathChars] = {};
    DWORD n = ExpandEnvironmentStringsW(text.c_str(), buf, kPathChars);
    if (n < 1 || n > kPathChars) return false;
    out = buf;
    return true;
}

const wchar_t* SectionName(bool darkSection) { return darkSection ? L"ColorsDark" : L"Colors"; }

bool IsExistingButUnreadable(const std::wstring& path) {
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return false;
    // The sharing the profile service itself asks for.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return true;
    CloseHandle(h);
    return false;
}

bool StartsWithUtf16Bom(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    unsigned char bom[2] = {};
    DWORD got = 0;
    BOOL ok = ReadFile(h, bom, 2, &got, nullptr);
    CloseHandle(h);
    return ok && got == 2 && bom[0] == 0xFF && bom[1] == 0xFE;
}

// Whether every entry survives a write into a file in the ANSI code page.
bool FitsAnsiCodePage(const std::vector<std::wstring>& entries) {
    for (const std::wstring& e : entries) {
        if (e.empty()) continue;
        BOOL lost = FALSE;
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, e.c_str(), static_cast<int>(e.size()), nullptr, 0, nullptr,
                            &lost);
        if (lost) return false;
    }
    return true;
}

// The same text, now as UTF-16 LE with byte-order mark, so that profile
// writes into the file keep every character. Written beside it and moved
// over it, so the file is never left half-written. A file that starts with
// any byte-order mark is left alone.
bool ConvertAnsiProfileFileToUnicode(const std::wstring& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    std::string bytes;
    bool ok = GetFileSizeEx(h, &size) && size.QuadPart < (LONGLONG{1} << 30);
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        ok = bytes.empty() || (ReadFile(h, &bytes[0], static_cast<DWORD>(bytes.size()), &got, nullptr) &&
                               got == bytes.size());
    }
    CloseHandle(h);
    if (!ok) return false;
    const bool hasBom = (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                         static_cast<unsigned char>(bytes[1]) == 0xFE) ||
                        (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
                         static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF);
    if (hasBom) return true;

    std::wstring text;
    if (!bytes.empty()) {
        const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (n <= 0) return false;
        text.resize(static_cast<size_t>(n));
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    }
    const std::wstring temp = path + L".hueport-tmp";
    h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    static const unsigned char kBom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    ok = WriteFile(h, kBom, 2, &written, nullptr) && written == 2;
    const DWORD textBytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    if (ok && textBytes > 0) ok = WriteFile(h, text.data(), textBytes, &written, nullptr) && written == textBytes;
    CloseHandle(h);
    if (!ok || !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    FlushProfileCache(path);
    return true;
}

// Moves the section into target and leaves a redirect behind. Returns false
// (and leaves the configuration file's section where it was) when the colours
// could not be put into the target first, or the redirect not written.
bool MoveSectionIntoColorFile(const std::wstring& wincmdIniPath, const wchar_t* section,
                              const std::wstring& target, const std::wstring& fileName) {
    FlushProfileCache(wincmdIniPath);
    // Whole section, however long: a move must not drop the user's filters.
    const std::vector<std::wstring> entries = ReadProfileSection(wincmdIniPath, section);

    // A colour file created by a profile write would be in the ANSI code page
    // and lose every character outside it; the host reads its configuration
    // file as UTF-16 when it is one, so the new colour file follows suit.
    if (!KolorixFileExists(target) && StartsWithUtf16Bom(wincmdIniPath)) {
        EnsureUnicodeProfileFile(target);
    }
    // A file of that name may be there already (the dark colours' own file,
    // a leftover of an earlier set-up, or our own file left without a
    // redirect by a reset): it is changed now, so it is kept first, like any
    // other file before its first change, and the reset puts it back.
    if (KolorixFileExists(target)) {
        BackupHostFileOnce(target);
        // Colours from a Unicode configuration file that an ANSI file there
        // cannot hold would be cut to "?"-like stand-ins: that file becomes
        // Unicode first (the backup keeps its old bytes for the reset).
        if (StartsWithUtf16Bom(wincmdIniPath) && !FitsAnsiCodePage(entries)) ConvertAnsiProfileFileToUnicode(target);
    }
    FlushProfileCache(target);
    // Nothing to move (no configuration file, or no such section in it): a
    // colour file that already holds the section keeps it, and the redirect
    // below points to those colours. Writing the empty list over them would
    // throw away the user's colours and filters.
    const bool keepTargetSection = entries.empty() && !ReadProfileSection(target, section).empty();
    if (!keepTargetSection && !ReplaceProfileSection(target, section, entries)) return false;

    // One section write replaces the colours by the redirect, so the file
    // never holds the section without either.
    return ReplaceProfileSection(wincmdIniPath, section, {L"RedirectSection=" + fileName});
}

}  // namespace

void BackupHostFileOnce(const std::wstring& path) {
    const std::wstring backup = path + kKolorixBackupSuffix;
    if (KolorixFileExists(backup)) return;
    if (CopyFileW(path.c_str(), backup.c_str(), TRUE)) {
        g_lastBackupError = 0;
    } else {
        g_lastBackupError = GetLastError();
    }
}

bool RetireHostFileBackup(const std::wstring& path) {
    const std::wstring backup = path + kKolorixBackupSuffix;
    if (!KolorixFileExists(backup)) return false;
    for (int n = 1; n < 100000; ++n) {
        const std::wstring numbered = backup + L"." + std::to_wstring(n);
        if (GetFileAttributesW(numbered.c_str()) != INVALID_FILE_ATTRIBUTES) continue;
        // Without the replace flag: an older numbered backup is never overwritten.
        if (MoveFileExW(backup.c_str(), numbered.c_str(), MOVEFILE_WRITE_THROUGH)) return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

bool KolorixFileExists(const std::wstring& path) {
    DWORD attrs = GetFileAttributesW(path.c_str());
    return attrs != INVALID_FILE_ATTRIBUTES && !(attrs & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsSameFilePath(const std::wstring& a, const std::wstring& b) {
    auto full = [](const std::wstring& p) {
        std::vector<wchar_t> buf(32768);
        DWORD n = GetFullPathNameW(p.c_str(), static_cast<DWORD>(buf.size()), buf.data(), nullptr);
        if (n == 0 || n >= buf.size()) return p;
        return std::wstring(buf.data(), n);
    };
    const std::wstring fa = full(a), fb = full(b);
    return CompareStringOrdinal(fa.c_str(), static_cast<int>(fa.size()), fb.c_str(), static_cast<int>(fb.size()),
                                TRUE) == CSTR_EQUAL;
}

std::wstring GetWincmdIniPath() {
    std::wstring out;
    // A variable that exists but is empty names no file either.
    if (ExpandInto(L"%COMMANDER_INI%", out) && !out.empty() && out.find(L'%') == std::wstring::npos) return out;
    if (ExpandInto(L"%COMMANDER_PATH%\\wincmd.ini", out)) return out;
    return L"wincmd.ini";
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
    return GetWincmdIniDir(wincmdIniPath) + L"\\" + text;
}

std::wstring ResolveTcColorsFile(const std::wstring& wincmdIniPath, bool darkSection) {
    const wchar_t* section = SectionName(darkSection);
    FlushProfileCache(wincmdIniPath);
    const std::wstring value =
        TrimIniInlineComment(ReadProfileString(wincmdIniPath, section, L"RedirectSection", L"", kPathChars));
    g_lastResolvedRedirectValue = value;

    if (!value.empty()) {
        const std::wstring target = ResolveRedirectTargetPath(wincmdIniPath, value);
        if (KolorixFileExists(target)) BackupHostFileOnce(target);
        return target;
    }

    // A configuration file that exists but cannot be opened (another
    // process holds it without sharing) reads as if it had no redirect,
    // although its colours may long live in a colour file: a migration now
    // would move the empty section read here over them. Nothing can be known
    // or moved while it is locked; the colour writes that follow go to the
    // configuration file, fail, and are reported as failed writes.
    if (IsExistingButUnreadable(wincmdIniPath)) return wincmdIniPath;

    // Fresh colour migration.
    g_freshColorMigrationJustHappened = true;
    BackupHostFileOnce(wincmdIniPath);
    const std::wstring fileName = darkSection ? L"color_dark.ini" : L"color.ini";
    const std::wstring target = GetWincmdIniDir(wincmdIniPath) + L"\\" + fileName;
    // A configuration file that itself bears the colour file's name would
    // end up redirecting to itself, with its colours gone.
    if (IsSameFilePath(target, wincmdIniPath) || !MoveSectionIntoColorFile(wincmdIniPath, section, target, fileName)) {
        // The colours are still in the configuration file, and the host
        // reads them there.
        FlushProfileCache(wincmdIniPath);
        return wincmdIniPath;
    }
    return target;
}

std::wstring LocateTcColorsFile(const std::wstring& wincmdIniPath, bool darkSection) {
    FlushProfileCache(wincmdIniPath);
    const std::wstring value = TrimIniInlineComment(
        ReadProfileString(wincmdIniPath, SectionName(darkSection), L"RedirectSection", L"", kPathChars));
    return value.empty() ? wincmdIniPath : ResolveRedirectTargetPath(wincmdIniPath, value);
}

std::wstring ResolveLightColorsFile(const std::wstring& wincmdIniPath, const std::wstring& colorIniPathOverride) {
    if (!colorIniPathOverride.empty()) return colorIniPathOverride;
    return ResolveTcColorsFile(wincmdIniPath, false);
}

std::wstring GetLastResolvedRedirectValue() { return g_lastResolvedRedirectValue; }
bool WasFreshColorMigrationJustPerformed() { return g_freshColorMigrationJustHappened; }
DWORD GetLastBackupError() { return g_lastBackupError; }
