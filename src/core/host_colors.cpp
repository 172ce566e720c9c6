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

// Byte copy to path + ".bak-kolorix", only when no backup exists yet.
void BackupOnce(const std::wstring& path) {
    const std::wstring backup = path + kKolorixBackupSuffix;
    if (KolorixFileExists(backup)) return;
    if (CopyFileW(path.c_str(), backup.c_str(), TRUE)) {
        g_lastBackupError = 0;
    } else {
        g_lastBackupError = GetLastError();
    }
}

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
        if (KolorixFileExists(target)) BackupOnce(target);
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
    BackupOnce(wincmdIniPath);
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

std::wstring ResolveLightColorsFile(const std::wstring& wincmdIniPath, const std::wstring& colorIniPathOverride) {
    if (!colorIniPathOverride.empty()) return colorIniPathOverride;
    return ResolveTcColorsFile(wincmdIniPath, false);
}

std::wstring GetLastResolvedRedirectValue() { return g_lastResolvedRedirectValue; }
bool WasFreshColorMigrationJustPerformed() { return g_freshColorMigrationJustHappened; }
DWORD GetLastBackupError() { return g_lastBackupError; }
