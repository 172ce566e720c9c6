#include "core/text/ini_helpers.h"

#include <windows.h>
#include "core/text/file_io.h"
#include "core/text/text_rules.h"

std::wstring TrimIniInlineComment(const std::wstring& raw) {
    return TrimWs(std::wstring_view(raw).substr(0, raw.find(L';')), kBlanks);
}

namespace {

// A read that returns nothing is a missing file, section or key (error 0, or
// "not found") unless the service could not read the file at all: held
// locked by another program, access denied. Such a read must not pass for
// an empty section that a rewrite would then write over the real one.
void NoteReadResult(DWORD got, bool* unreadable) {
    if (!unreadable) return;
    if (got != 0) {
        *unreadable = false;
        return;
    }
    const DWORD error = GetLastError();
    *unreadable = error != 0 && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

}  // namespace

void FlushProfileCache(const std::wstring& path) {
    // All three null: the service forgets its cached copy of the file. It
    // answers FALSE with no error; that is not a failure.
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, path.c_str());
}

std::vector<std::wstring> ParseSectionBuffer(const wchar_t* buffer, size_t charsStored) {
    std::vector<std::wstring> entries;
    size_t pos = 0;
    while (pos < charsStored && buffer[pos] != L'\0') {
        size_t end = pos;
        while (end < charsStored && buffer[end] != L'\0') ++end;
        entries.emplace_back(buffer + pos, end - pos);
        pos = end + 1;
    }
    return entries;
}

std::wstring BuildSectionBuffer(const std::vector<std::wstring>& entries) {
    std::wstring buffer;
    for (const auto& e : entries) {
        if (e.empty()) continue;  // an empty entry would end the list early
        buffer += e;
        buffer += L'\0';
    }
    buffer += L'\0';
    if (entries.empty()) buffer += L'\0';
    return buffer;
}

std::vector<std::wstring> ReadProfileSectionLimited(const std::wstring& path, const std::wstring& section,
                                                    size_t bufferChars, bool* unreadable) {
    if (bufferChars < 3) bufferChars = 3;  // smaller buffers are written past on some systems
    std::wstring buffer(bufferChars, L'\0');
    SetLastError(0);
    const DWORD got = GetPrivateProfileSectionW(section.c_str(), buffer.data(), static_cast<DWORD>(bufferChars),
                                                path.c_str());
    NoteReadResult(got, unreadable);
    return ParseSectionBuffer(buffer.data(), got);
}

std::vector<std::wstring> ReadProfileSection(const std::wstring& path, const std::wstring& section,
                                             bool* unreadable) {
    // A section that does not fit comes back as nSize - 2 characters with the
    // last entry cut mid-way (and an exact fit looks the same), so read again
    // with a larger buffer until the result stays clearly below the size.
    // The first buffer holds a host's colour section with its filters; it is
    // kept below the size that the heap takes straight from the system (under
    // Wine that cost more than the read itself, at every read).
    size_t size = 16384;
    for (;;) {
        std::wstring buffer(size, L'\0');
        SetLastError(0);
        const DWORD got = GetPrivateProfileSectionW(section.c_str(), buffer.data(), static_cast<DWORD>(size),
                                                    path.c_str());
        NoteReadResult(got, unreadable);
        if (got + 2 < size) return ParseSectionBuffer(buffer.data(), got);
        if (size >= (size_t{1} << 30)) return ParseSectionBuffer(buffer.data(), got);
        size *= 4;
    }
}

bool ReplaceProfileSection(const std::wstring& path, const std::wstring& section,
                         const std::vector<std::wstring>& entries) {
    const std::wstring buffer = BuildSectionBuffer(entries);
    return WritePrivateProfileSectionW(section.c_str(), buffer.c_str(), path.c_str()) != FALSE;
}

bool DeleteProfileSection(const std::wstring& path, const std::wstring& section) {
    return WritePrivateProfileSectionW(section.c_str(), nullptr, path.c_str()) != FALSE;
}

std::wstring ReadProfileString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                               const std::wstring& defaultValue, size_t bufferChars, bool* unreadable) {
    if (bufferChars < 2) bufferChars = 2;
    std::wstring buffer(bufferChars, L'\0');
    SetLastError(0);
    const DWORD got = GetPrivateProfileStringW(section.c_str(), key.c_str(), defaultValue.c_str(), buffer.data(),
                                               static_cast<DWORD>(bufferChars), path.c_str());
    // A default value comes back on a failed read too: only an empty result
    // tells the two apart through the error code.
    NoteReadResult(got == 0 || GetLastError() == 0 ? got : 0, unreadable);
    buffer.resize(got);
    return buffer;
}

int ReadProfileInt(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                   int defaultValue, bool* unreadable) {
    // The platform hands back negative numbers as their unsigned form.
    SetLastError(0);
    const int value = static_cast<int>(GetPrivateProfileIntW(section.c_str(), key.c_str(), defaultValue, path.c_str()));
    NoteReadResult(0, unreadable);
    return value;
}

bool WriteProfileValue(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value) {
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), path.c_str()) != FALSE;
}

bool DeleteProfileKey(const std::wstring& path, const std::wstring& section, const std::wstring& key) {
    return WritePrivateProfileStringW(section.c_str(), key.c_str(), nullptr, path.c_str()) != FALSE;
}

ProfileEntry SplitProfileEntry(const std::wstring& entry) {
    ProfileEntry out;
    const size_t eq = entry.find(L'=');
    if (eq == std::wstring::npos) {
        out.key = entry;
        return out;
    }
    out.key = entry.substr(0, eq);
    out.value = entry.substr(eq + 1);
    out.hasEquals = true;
    return out;
}

std::wstring ProfileStringIn(const std::vector<std::wstring>& entries, const std::wstring& key,
                             size_t bufferChars) {
    if (bufferChars < 2) bufferChars = 2;
    for (const std::wstring& entry : entries) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (!e.hasEquals || !SameProfileKey(e.key, key)) continue;
        // The service strips a quote pair only when the value fits the
        // buffer whole; a cut value keeps its opening quote stripped and
        // loses the rest.
        std::wstring value = e.value;
        const bool quoted = value.size() >= 2 && (value[0] == L'"' || value[0] == L'\'') && value.back() == value[0];
        if (quoted) value.erase(0, 1);
        const bool fits = bufferChars >= value.size();
        if (value.size() > bufferChars - 1) value.resize(bufferChars - 1);
        if (quoted && fits && !value.empty()) value.pop_back();
        return value;
    }
    return std::wstring();
}

int ProfileIntIn(const std::vector<std::wstring>& entries, const std::wstring& key, int defaultValue) {
    // The service reads the value into 30 characters first.
    const std::wstring text = ProfileStringIn(entries, key, 30);
    if (text.empty()) return defaultValue;
    size_t i = 0;
    while (i < text.size() && text[i] <= L' ') ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) minus = text[i++] == L'-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == L'0') {
        const wchar_t mark = text[i + 1];
        base = mark == L'x' ? 16 : mark == L'o' ? 8 : mark == L'b' ? 2 : 10;
        if (base != 10) i += 2;
    }
    unsigned long total = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        const int digit = c >= L'0' && c <= L'9'   ? c - L'0'
                          : c >= L'A' && c <= L'Z' ? c - L'A' + 10
                          : c >= L'a' && c <= L'z' ? c - L'a' + 10
                                                   : -1;
        if (digit < 0 || static_cast<unsigned>(digit) >= base) break;
        total = (total * base + static_cast<unsigned>(digit)) & 0xFFFFFFFFul;
    }
    if (minus) total = (0ul - total) & 0xFFFFFFFFul;
    return static_cast<int>(static_cast<unsigned int>(total));
}

bool EnsureUnicodeProfileFile(const std::wstring& path) {
    // A profile file created by a profile write is ANSI and loses every
    // character outside the code page; one that starts with the UTF-16 LE
    // byte-order mark stays UTF-16.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    static const unsigned char kBom[2] = {0xFF, 0xFE};
    DWORD written = 0;
    const BOOL ok = WriteFile(h, kBom, 2, &written, nullptr) && written == 2;
    CloseHandle(h);
    if (!ok) DeleteFileW(path.c_str());
    return ok != FALSE;
}

bool CreateUnicodeProfileFile(const std::wstring& path, const std::wstring& section,
                              const std::vector<std::wstring>& entries) {
    // The bytes the profile service writes for one section into a file that
    // holds only the byte-order mark, in one write instead of its read, parse
    // and rewrite (a listing creates one such file per new theme).
    std::wstring text = L"\xFEFF[" + section + L"]\r\n";
    for (const std::wstring& entry : entries) text += entry + L"\r\n";
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const DWORD bytes = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    DWORD written = 0;
    const BOOL ok = WriteFile(h, text.data(), bytes, &written, nullptr) && written == bytes;
    CloseHandle(h);
    if (!ok) DeleteFileW(path.c_str());
    return ok != FALSE;
}

std::vector<std::wstring> ReadProfileSectionNames(const std::wstring& path, bool* unreadable) {
    size_t size = 4096;
    for (;;) {
        std::wstring buffer(size, L'\0');
        SetLastError(0);
        const DWORD got = GetPrivateProfileSectionNamesW(buffer.data(), static_cast<DWORD>(size), path.c_str());
        NoteReadResult(got, unreadable);
        if (got + 2 < size || size >= (size_t{1} << 26)) return ParseSectionBuffer(buffer.data(), got);
        size *= 4;
    }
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

namespace {

// UTF-16 in either byte order, or UTF-8: the profile service keeps such a
// file's characters already.
bool HasByteOrderMark(const std::string& bytes) {
    auto at = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF))) return true;
    return bytes.size() >= 3 && at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF;
}

}  // namespace

namespace {

enum class Conversion { Done, AlreadyUnicode, Failed };

Conversion ConvertToUnicode(const std::wstring& path) {
    const WholeFile file = ReadWholeFile(path, ReadSharing::ReadersOnly);
    if (!file.ok) {
        SetLastError(file.error);
        return Conversion::Failed;
    }
    const std::string& bytes = file.bytes;
    if (HasByteOrderMark(bytes)) return Conversion::AlreadyUnicode;

    std::wstring text;
    if (!bytes.empty()) {
        const int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
        if (n <= 0) return Conversion::Failed;
        text.resize(static_cast<size_t>(n));
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], n);
    }
    std::string unicode("\xFF\xFE", 2);
    unicode.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    const FileWriteResult written = ReplaceWholeFile(path, unicode);
    if (!written.ok()) {
        SetLastError(written.error);
        return Conversion::Failed;
    }
    FlushProfileCache(path);
    return Conversion::Done;
}

}  // namespace

bool ConvertAnsiProfileFileToUnicode(const std::wstring& path) {
    return ConvertToUnicode(path) != Conversion::Failed;
}

bool PrepareProfileFileFor(const std::wstring& path, const std::vector<std::wstring>& entries, bool* converted) {
    if (converted) *converted = false;
    if (FitsAnsiCodePage(entries)) return true;
    bool exists = false;
    if (!ProbeFileExists(path, exists)) return false;
    if (!exists) {
        if (!EnsureUnicodeProfileFile(path)) return false;
        if (converted) *converted = true;
        return true;
    }
    const Conversion done = ConvertToUnicode(path);
    if (converted) *converted = done == Conversion::Done;
    return done != Conversion::Failed;
}
