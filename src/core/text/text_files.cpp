#include "core/text/text_files.h"

#include "core/text/file_io.h"
#include "core/text/text_rules.h"

#include <windows.h>

std::wstring ReadFileAsUtf8(const std::wstring& path, bool* unreadable) {
    std::wstring text;
    TryReadFileAsUtf8(path, text, unreadable);
    return text;
}

bool TryReadFileAsUtf8(const std::wstring& path, std::wstring& out, bool* unreadable) {
    // A file that is not there is no failure; one that is there and cannot
    // be read (held locked, access denied) is.
    const WholeFile file = ReadWholeFile(path);
    if (unreadable) *unreadable = !file.ok && !file.missing;
    out = DecodeUtf8Text(file.bytes);
    return file.ok;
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
