// Small helpers shared by the pool tests: theme files and a plug-in folder.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "testhost.h"

namespace pooltest {

// A theme file with the given background and foreground; the other eighteen
// colours are distinct fixed values.
inline std::wstring ThemeJson(const std::wstring& bg, const std::wstring& fg) {
    // Both colours go in unescaped and unchecked. A test can therefore pass text that is no
    // colour, such as "none", to get a background that cannot be parsed; a quote or backslash
    // would break the JSON.
    return L"{\n  \"name\": \"t\",\n"
           L"  \"background\": \"" + bg + L"\",\n"
           L"  \"foreground\": \"" + fg + L"\",\n"
           L"  \"cursorColor\": \"#FFFFFF\",\n  \"selectionBackground\": \"#44475A\",\n"
           L"  \"black\": \"#21222C\",\n  \"red\": \"#FF5555\",\n  \"green\": \"#50FA7B\",\n"
           L"  \"yellow\": \"#F1FA8C\",\n  \"blue\": \"#BD93F9\",\n  \"purple\": \"#FF79C6\",\n"
           L"  \"cyan\": \"#8BE9FD\",\n  \"white\": \"#F8F8F2\",\n  \"brightBlack\": \"#6272A4\",\n"
           L"  \"brightRed\": \"#FF6E6E\",\n  \"brightGreen\": \"#69FF94\",\n  \"brightYellow\": \"#FFFFA5\",\n"
           L"  \"brightBlue\": \"#D6ACFF\",\n  \"brightPurple\": \"#FF92DF\",\n  \"brightCyan\": \"#A4FFFF\",\n"
           L"  \"brightWhite\": \"#FFFFFF\"\n}\n";
}

// The layout is spelled out here and not taken from the core's path functions, so a changed folder
// name there makes tests fail.
inline std::wstring PoolDir(const std::wstring& pluginDir) { return pluginDir + L"\\themes"; }
inline std::wstring ActiveDir(const std::wstring& pluginDir) { return pluginDir + L"\\themes\\active"; }

inline void AddTheme(const std::wstring& pluginDir, const std::wstring& fileName,
                     const std::wstring& bg = L"#1E1E2E", const std::wstring& fg = L"#CDD6F4") {
    // Fails harmlessly from the second theme on, when the pool already exists. The active folder
    // is not made here; that is left to the code under test.
    CreateDirectoryW(PoolDir(pluginDir).c_str(), nullptr);
    testhost::WriteUtf8(PoolDir(pluginDir) + L"\\" + fileName, ThemeJson(bg, fg));
}

inline bool CorpusPresent() {
    // A plain file at that path also counts as present.
    return GetFileAttributesW(HUE_CORPUS_DIR) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace pooltest
