// Fixtures and file comparisons shared by the host colour tests.
#pragma once
#include <windows.h>
#include <map>
#include <string>
#include <vector>
#include "core/text/ini_helpers.h"
#include "testhost.h"

namespace hc {

// Every section of a profile file with its entries, as the profile service
// reads them (section names lower-cased, entries in file order).
using IniSnapshot = std::map<std::wstring, std::vector<std::wstring>>;

inline std::wstring Lower(std::wstring s) {
    for (auto& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
}

inline IniSnapshot Snapshot(const std::wstring& path) {
    FlushProfileCache(path);
    std::vector<wchar_t> names(4096);
    DWORD got = 0;
    for (;;) {
        got = GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), path.c_str());
        if (got + 2 < names.size()) break;
        names.resize(names.size() * 4);
    }
    IniSnapshot out;
    for (const auto& section : ParseSectionBuffer(names.data(), got)) {
        out[Lower(section)] = ReadProfileSection(path, section);
    }
    return out;
}

inline std::vector<std::wstring> Section(const std::wstring& path, const std::wstring& section) {
    FlushProfileCache(path);
    return ReadProfileSection(path, section);
}

inline std::wstring Value(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                          const std::wstring& def = L"<missing>") {
    FlushProfileCache(path);
    return ReadProfileString(path, section, key, def, 4096);
}

// Writes text as the host writes an ANSI configuration file (CR LF lines).
inline void WriteIni(const std::wstring& path, const std::wstring& text) {
    std::wstring crlf;
    for (wchar_t c : text) {
        if (c == L'\n') crlf += L'\r';
        crlf += c;
    }
    testhost::WriteUtf8(path, crlf);
}

// The same as UTF-16 LE with its byte-order mark.
inline void WriteIniUtf16(const std::wstring& path, const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        if (c == L'\n') {
            bytes += '\r';
            bytes += '\0';
        }
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>((c >> 8) & 0xFF);
    }
    testhost::WriteBytes(path, bytes);
}

// A host configuration with its colours still inside: base colours, a few
// user filters, other colour keys, a dark section and unrelated sections.
inline std::wstring SampleWincmdIni(int userFilters = 3, bool darkMode = false) {
    std::wstring s =
        L"[Configuration]\n"
        L"InstallDir=C:\\Tools\\FileManager\n"
        L"Mainmenu=menu_deu.mnu\n"
        L"LanguageIni=lang_deu.lng\n"
        L"DarkMode=" + std::wstring(darkMode ? L"1" : L"0") + L"\n"
        L"ShowHiddenSystem=1\n"
        L"\n[Layout]\nButtonBar=1\nDriveBar1=1\n"
        L"\n[Colors]\n"
        L"InverseCursor=1\n"
        L"BackColor=16777215\n"
        L"ForeColor=0\n"
        L"MarkColor=255\n"
        L"CursorColor=8421376\n"
        L"CursorText=16777215\n"
        L"BackColor2=16777215\n"
        L"ThemedCursor=0\n";
    for (int i = 1; i <= userFilters; ++i) {
        s += L"ColorFilter" + std::to_wstring(i) + L"=*.user" + std::to_wstring(i) + L";\n";
        s += L"ColorFilter" + std::to_wstring(i) + L"Color=" + std::to_wstring(1000 + i) + L"\n";
    }
    s += L"\n[ColorsDark]\nBackColor=2105376\nForeColor=14737632\nColorFilter1=*.dark;\nColorFilter1Color=33023\n"
         L"\n[left]\npath=C:\\\nShowAllDetails=1\n"
         L"\n[right]\npath=D:\\work\\\n"
         L"\n[Shortcuts]\nC+F1=cm_SrcThumbs\n";
    return s;
}

// Sections of a snapshot other than the named ones, for "nothing else
// changed" checks.
inline IniSnapshot Without(IniSnapshot s, std::initializer_list<const wchar_t*> sections) {
    for (const wchar_t* name : sections) s.erase(Lower(name));
    return s;
}

// Entries of a section other than those whose key is one of keys.
inline std::vector<std::wstring> WithoutKeys(const std::vector<std::wstring>& entries,
                                             std::initializer_list<const wchar_t*> keys) {
    std::vector<std::wstring> out;
    for (const auto& e : entries) {
        const std::wstring key = SplitProfileEntry(e).key;
        bool drop = false;
        for (const wchar_t* k : keys) drop = drop || key == k;
        if (!drop) out.push_back(e);
    }
    return out;
}

// Holds a file open without any sharing, the way another process that
// locks it would.
class FileLock {
public:
    explicit FileLock(const std::wstring& path)
        : h_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                         nullptr)) {}
    ~FileLock() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
private:
    HANDLE h_;
};

// A theme file in the pool of pluginDir.
inline void WriteTheme(const std::wstring& pluginDir, const std::wstring& name, const std::wstring& background,
                       const std::wstring& foreground = L"#D0D0D0") {
    CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
    const wchar_t* ansi[] = {L"black", L"red", L"green", L"yellow", L"blue", L"purple", L"cyan", L"white",
                             L"brightBlack", L"brightRed", L"brightGreen", L"brightYellow", L"brightBlue",
                             L"brightPurple", L"brightCyan", L"brightWhite"};
    const wchar_t* vals[] = {L"#101010", L"#CC2020", L"#20CC20", L"#CCCC20", L"#2020CC", L"#CC20CC", L"#20CCCC",
                             L"#E0E0E0", L"#606060", L"#FF5050", L"#50FF50", L"#FFFF50", L"#5050FF", L"#FF50FF",
                             L"#50FFFF", L"#FFFFFF"};
    std::wstring json = L"{\n  \"name\": \"" + name + L"\",\n  \"background\": \"" + background +
                        L"\",\n  \"foreground\": \"" + foreground +
                        L"\",\n  \"cursorColor\": \"#FFAA00\",\n  \"selectionBackground\": \"#445566\"";
    for (int i = 0; i < 16; ++i) json += L",\n  \"" + std::wstring(ansi[i]) + L"\": \"" + vals[i] + L"\"";
    json += L"\n}\n";
    testhost::WriteUtf8(pluginDir + L"\\themes\\" + name + L".json", json);
}

}  // namespace hc
