/*
 * Converts names between UTF-16 and the ANSI code page, each way converting the full text before
 * shortening it to the caller's limit.
 */
#include "hueport/ansi_names.h"

#include <windows.h>
#include <cstring>
#include "hueport/debug_log.h"

std::wstring AnsiToWideCut(const char* text, size_t maxChars) {
    if (!text || !*text || maxChars == 0) return std::wstring();
    // Converted whole first: a conversion into a buffer that is too small
    // fails outright instead of cutting.
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    // The count includes the terminating NUL, so 1 means no text and 0 a failed conversion.
    if (n <= 1) return std::wstring();
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &out[0], n);
    out.resize(static_cast<size_t>(n) - 1);
    if (out.size() > maxChars - 1) out.resize(maxChars - 1);
    return out;
}

void WideToAnsiCut(const std::wstring& text, char* out, size_t outBytes) {
    if (!out || outBytes == 0) return;
    std::memset(out, 0, outBytes);
    const std::string ansi = ToAnsi(text);
    size_t len = 0;
    while (len < ansi.size()) {
        const size_t step = (IsDBCSLeadByte(static_cast<BYTE>(ansi[len])) && len + 1 < ansi.size()) ? 2 : 1;
        // With outBytes 4 and two double-byte characters, len stops at 2, since 2 + 2 exceeds 3;
        // the zeroed rest terminates the text.
        if (len + step > outBytes - 1) break;
        len += step;
    }
    std::memcpy(out, ansi.data(), len);
}
