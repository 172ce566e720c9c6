/*
 * Keeps the failure lines in one global list: noting appends, reading leaves them in place, and
 * clearing at a command's start keeps an earlier command's failures out.
 */
#include "core/text/file_failures.h"

std::vector<std::wstring> g_fileFailures;

void ClearFileFailures() { g_fileFailures.clear(); }

void NoteFileFailure(const std::wstring& what, const std::wstring& path, DWORD error) {
    std::wstring line = what;
    if (!path.empty()) line += L": " + path;
    if (error != 0) line += L" (Fehler " + std::to_wstring(static_cast<unsigned long>(error)) + L")";
    g_fileFailures.push_back(std::move(line));
}

bool HadFileFailure() { return !g_fileFailures.empty(); }

const std::vector<std::wstring>& GetFileFailures() { return g_fileFailures; }
