// Names crossing the ANSI twins of the exports. The host's buffers are fixed
// (260 characters or bytes); a longer text is cut there, between characters.
#pragma once
#include <string>

// From the ANSI code page, at most maxChars - 1 characters. Null gives "".
std::wstring AnsiToWideCut(const char* text, size_t maxChars);

// Into the ANSI code page (no best-fit look-alikes: a lookalike slash or
// colon must not turn a name into a path), written into out with at most
// outBytes - 1 bytes and a terminating NUL; a double-byte character is never
// split. The rest of out is zero-filled.
void WideToAnsiCut(const std::wstring& text, char* out, size_t outBytes);
