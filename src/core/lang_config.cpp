#include "core/lang_config.h"

#include "core/text_rules.h"

#include <windows.h>

std::wstring ReadFileAsUtf8(const std::wstring& path, bool* unreadable) {
    std::wstring text;
    TryReadFileAsUtf8(path, text, unreadable);
    return text;
}

bool TryReadFileAsUtf8(const std::wstring& path, std::wstring& out, bool* unreadable) {
    out.clear();
    if (unreadable) *unreadable = false;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // A file that is not there is no failure; one that is there and
        // cannot be opened (held locked, access denied) is.
        const DWORD error = GetLastError();
        if (unreadable)
            *unreadable = error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_INVALID_NAME;
        return false;
    }
    std::string bytes;
    bool readOk = true;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(h, &size)) {
        readOk = false;
    } else if (size.QuadPart > 0 && size.QuadPart < 0x7FFFFFFF) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD got = 0;
        if (!ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr)) {
            got = 0;
            readOk = false;
        }
        bytes.resize(got);
    }
    CloseHandle(h);
    if (unreadable) *unreadable = !readOk;
    out = DecodeUtf8Text(bytes);
    return readOk;
}

std::wstring DecodeUtf8Text(const std::string& bytes) {
    // A file saved as "Unicode" (UTF-16 with its byte-order mark) reads too:
    // the viewer keeps such a theme in that encoding when it saves it.
    const auto byteAt = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 2 && ((byteAt(0) == 0xFF && byteAt(1) == 0xFE) || (byteAt(0) == 0xFE && byteAt(1) == 0xFF))) {
        const bool le = byteAt(0) == 0xFF;
        std::wstring text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text += static_cast<wchar_t>(le ? byteAt(i) | (byteAt(i + 1) << 8) : byteAt(i + 1) | (byteAt(i) << 8));
        }
        return text;
    }
    size_t start = 0;
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        start = 3;
    const int count = static_cast<int>(bytes.size() - start);
    if (count <= 0) return {};
    // Without MB_ERR_INVALID_CHARS: malformed sequences become U+FFFD.
    const int chars = MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, count, nullptr, 0);
    if (chars <= 0) return {};
    std::wstring text(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, bytes.data() + start, count, text.data(), chars);
    return text;
}
