// The host around the file-system plug-in: a plug-in folder with themes, the
// host's configuration folder and environment, its main window (owned by the
// test's thread, which calls the plug-in, as the host's own thread does), the
// restart recorder, and the plug-in loaded fresh from the plug-in folder.
// Everything lies below one temporary folder.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "core/text/ini_helpers.h"
#include "host_env.h"
#include "host_window.h"
#include "sdk/fsplugin.h"
#include "testhost.h"

namespace cmdtest {

// Command numbers of the host's main window.
constexpr WPARAM kCmdDarkOn = 2951;
constexpr WPARAM kCmdDarkOff = 2952;
constexpr WPARAM kCmdFileTypeColors = 2957;
constexpr WPARAM kCmdExit = 24340;

inline testhost::HostCommand Sent(WPARAM w, LPARAM l) { return {w, l, true}; }
inline testhost::HostCommand Posted(WPARAM w, LPARAM l) { return {w, l, false}; }

inline std::wstring ThemeJson(const std::wstring& bg, const std::wstring& fg) {
    const wchar_t* keys[] = {L"black", L"red", L"green", L"yellow", L"blue", L"purple", L"cyan", L"white",
                             L"brightBlack", L"brightRed", L"brightGreen", L"brightYellow", L"brightBlue",
                             L"brightPurple", L"brightCyan", L"brightWhite"};
    const wchar_t* vals[] = {L"#21222C", L"#FF5555", L"#50FA7B", L"#F1FA8C", L"#BD93F9", L"#FF79C6",
                             L"#8BE9FD", L"#F8F8F2", L"#6272A4", L"#FF6E6E", L"#69FF94", L"#FFFFA5",
                             L"#D6ACFF", L"#FF92DF", L"#A4FFFF", L"#FFFFFF"};
    std::wstring json = L"{\n  \"name\": \"t\",\n  \"background\": \"" + bg + L"\",\n  \"foreground\": \"" + fg +
                        L"\",\n  \"cursorColor\": \"#FFAA00\",\n  \"selectionBackground\": \"#445566\"";
    for (int i = 0; i < 16; ++i) json += L",\n  \"" + std::wstring(keys[i]) + L"\": \"" + vals[i] + L"\"";
    return json + L"\n}\n";
}

// The decimal COLORREF the host's colour files hold for "#RRGGBB".
inline std::wstring HostColor(const std::wstring& hex) {
    const unsigned long v = std::wcstoul(hex.c_str() + 1, nullptr, 16);
    return std::to_wstring(RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF));
}

inline bool Contains(const std::vector<std::wstring>& lines, const std::wstring& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}
inline bool AnyStartsWith(const std::vector<std::wstring>& lines, const std::wstring& prefix) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& l) { return l.rfind(prefix, 0) == 0; });
}
// Whether one line holds every part, in this order: the facts a log line
// carries (a setting with its value, a name, a file, an error code) without
// the wording around them.
inline bool AnyLineHas(const std::vector<std::wstring>& lines, const std::vector<std::wstring>& parts) {
    return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
        size_t at = 0;
        for (const std::wstring& part : parts) {
            at = line.find(part, at);
            if (at == std::wstring::npos) return false;
            at += part.size();
        }
        return true;
    });
}

class HostTest : public ::testing::Test {
protected:
    testhost::TempDir root;
    const std::wstring pluginDir = root / L"plugin";
    const std::wstring hostDir = root / L"host";
    testhost::HostEnvironment env{hostDir};
    testhost::HostMainWindow window{L"Two-Panel Host 1.0 - Demo"};
    std::unique_ptr<testhost::LoadedPlugin> plugin;

    FsInitWFn initW = nullptr;
    FsInitFn initA = nullptr;
    FsExecuteFileWFn execW = nullptr;
    FsExecuteFileFn execA = nullptr;
    FsGetFileWFn getW = nullptr;
    FsGetFileFn getA = nullptr;
    FsExtractCustomIconWFn iconW = nullptr;
    FsExtractCustomIconFn iconA = nullptr;
    FsFindFirstWFn findFirstW = nullptr;
    FsFindNextWFn findNextW = nullptr;
    FsFindCloseFn findClose = nullptr;

    void SetUp() override {
        ASSERT_TRUE(window.ok()) << "no main window: is the display (Xvfb) there?";
        CreateDirectoryW(pluginDir.c_str(), nullptr);
        testhost::WriteAnsiIni(env.wincmdIni(), testhost::SampleWincmdIni());
        testhost::RecordedProgress().clear();
    }

    // A fresh copy of the plug-in (fresh process-wide state), as a new host
    // process would load it.
    void Load() {
        plugin.reset();
        plugin = std::make_unique<testhost::LoadedPlugin>(L"Hueport", pluginDir);
        ASSERT_TRUE(plugin->ok());
        initW = plugin->get<FsInitWFn>("FsInitW");
        initA = plugin->get<FsInitFn>("FsInit");
        execW = plugin->get<FsExecuteFileWFn>("FsExecuteFileW");
        execA = plugin->get<FsExecuteFileFn>("FsExecuteFile");
        getW = plugin->get<FsGetFileWFn>("FsGetFileW");
        getA = plugin->get<FsGetFileFn>("FsGetFile");
        iconW = plugin->get<FsExtractCustomIconWFn>("FsExtractCustomIconW");
        iconA = plugin->get<FsExtractCustomIconFn>("FsExtractCustomIcon");
        findFirstW = plugin->get<FsFindFirstWFn>("FsFindFirstW");
        findNextW = plugin->get<FsFindNextWFn>("FsFindNextW");
        findClose = plugin->get<FsFindCloseFn>("FsFindClose");
        ASSERT_TRUE(initW && initA && execW && execA && getW && getA && iconW && iconA && findFirstW && findNextW &&
                    findClose);
    }
    void LoadAndInit() {
        Load();
        ASSERT_EQ(initW(7, testhost::RecordProgressW, nullptr, nullptr), 0);
    }

    void AddTheme(const std::wstring& name, const std::wstring& bg = L"#1E1E2E", const std::wstring& fg = L"#CDD6F4") {
        CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
        testhost::WriteUtf8(ThemeFile(name), ThemeJson(bg, fg));
    }
    std::wstring ThemeFile(const std::wstring& name) const { return pluginDir + L"\\themes\\" + name + L".json"; }
    std::wstring ActiveIni(const std::wstring& name) const {
        return pluginDir + L"\\themes\\active\\" + name + L".active.ini";
    }
    std::wstring PluginIni() const { return pluginDir + L"\\Hueport.ini"; }
    std::wstring LogFile() const { return pluginDir + L"\\Hueport_debug.log"; }
    std::wstring ColorIni() const { return hostDir + L"\\color.ini"; }

    // The host's configuration already moved into color.ini (and, with
    // moveDark, color_dark.ini), as after an earlier selection: the next
    // selection reloads instead of restarting.
    void UseRedirectedHost(bool darkMode = false, bool moveDark = true) {
        std::wstring ini = testhost::SampleWincmdIni(darkMode);
        testhost::WriteAnsiIni(env.wincmdIni() + L".bak-kolorix", ini);
        auto moveOut = [&](const std::wstring& header, const std::wstring& file) {
            const size_t begin = ini.find(header);
            const size_t end = ini.find(L"\n[", begin + 1);
            testhost::WriteAnsiIni(hostDir + L"\\" + file, ini.substr(begin, end + 1 - begin));
            ini.replace(begin, end + 1 - begin, header + L"RedirectSection=" + file + L"\n");
        };
        moveOut(L"[Colors]\n", L"color.ini");
        if (moveDark) moveOut(L"[ColorsDark]\n", L"color_dark.ini");
        testhost::WriteAnsiIni(env.wincmdIni(), ini);
    }

    void SetSetting(const wchar_t* key, const wchar_t* value) {
        WriteProfileValue(PluginIni(), L"Kolorix", key, value);
    }
    static std::wstring Value(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
        FlushProfileCache(file);
        return ReadProfileString(file, section, key, L"<missing>", 4096);
    }
    static std::vector<std::wstring> Section(const std::wstring& file, const wchar_t* section) {
        FlushProfileCache(file);
        return ReadProfileSection(file, section);
    }

    int Exec(const std::wstring& remoteName, const wchar_t* verb, HWND mainWin) {
        std::wstring remote = remoteName;
        std::wstring v = verb;
        return execW(mainWin, &remote[0], &v[0]);
    }
    int Open(const std::wstring& name) { return Exec(L"\\" + name, L"open", window.hwnd()); }

    // The log as lines (ANSI code page, CR LF).
    std::vector<std::wstring> LogLines() const {
        const std::wstring text = testhost::AnsiToWide(testhost::ReadBytes(LogFile()));
        std::vector<std::wstring> lines;
        size_t start = 0;
        for (size_t nl = text.find(L'\n'); nl != std::wstring::npos; nl = text.find(L'\n', start)) {
            std::wstring line = text.substr(start, nl - start);
            if (!line.empty() && line.back() == L'\r') line.pop_back();
            lines.push_back(line);
            start = nl + 1;
        }
        return lines;
    }
    // Lines written since the last MarkLog().
    void MarkLog() { logMark_ = LogLines().size(); }
    std::vector<std::wstring> NewLogLines() const {
        std::vector<std::wstring> all = LogLines();
        return std::vector<std::wstring>(all.begin() + static_cast<std::ptrdiff_t>(std::min(logMark_, all.size())),
                                         all.end());
    }

    // Commands the main window has handled, after everything posted so far.
    std::vector<testhost::HostCommand> Commands() {
        EXPECT_TRUE(window.Sync());
        return window.Commands();
    }

    // Everything below the temporary root except the log.
    testhost::FileTree Files() const {
        testhost::FileTree t = testhost::SnapshotTree(root.path());
        t.erase(L"plugin\\Hueport_debug.log");
        return t;
    }

private:
    size_t logMark_ = 0;
};

}  // namespace cmdtest
