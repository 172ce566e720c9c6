// What hosttool shows a person besides the plug-in's own answers: the colour
// sections the host would read, a contact sheet of the theme icons and the
// viewer's dashboard as a picture.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace testhost {

// Where the host reads one colour section from: the configuration file itself,
// or the file its RedirectSection entry names (environment variables
// expanded, a relative name taken from the configuration file's folder).
struct ColorSource {
    std::wstring file;
    std::wstring redirect;  // the RedirectSection value as written; empty when none
};
ColorSource ResolveColorSource(const std::wstring& wincmdIni, const std::wstring& section);

// Prints "[section] as the host reads it (file)" and every entry of it.
void PrintColorSection(const std::wstring& wincmdIni, const std::wstring& section);

// Draws the icon files of the given entries (each at its five sizes, with the
// entry's name) onto one sheet and saves it as PNG or BMP. Returns how many
// icons were found; 0 means no sheet was saved.
int SaveIconSheet(const std::wstring& activeDir, const std::vector<std::wstring>& names, const std::wstring& picture);

}  // namespace testhost
