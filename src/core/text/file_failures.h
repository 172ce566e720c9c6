// What went wrong in the file operations of the command being run: every
// failed write, copy, move or backup leaves one German line here, and the
// command that started the work writes them to its log ("FEHLER: ...") in
// the same call. The command clears the list when it starts.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

extern std::vector<std::wstring> g_fileFailures;

void ClearFileFailures();
// "<what>: <path> (Fehler <error>)"; error 0 leaves the code out.
void NoteFileFailure(const std::wstring& what, const std::wstring& path, DWORD error);
bool HadFileFailure();
const std::vector<std::wstring>& GetFileFailures();
