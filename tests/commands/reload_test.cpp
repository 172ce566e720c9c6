// How the running host is made to take the new colours after a selection,
// by setting: command reload, dark-mode bounce, nothing, or a restart; with
// the plug-in called on the main window's thread, as the host calls it, and
// from another thread.
#include <algorithm>
#include <iterator>
#include <optional>
#include "commands_fixture.h"

using namespace cmdtest;
using testhost::HostCommand;

namespace {

struct ReloadCase {
    const char* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> settings;
    bool darkMode = false;
    bool darkMoved = true;  // ColorsDark already redirected
    bool nullWindow = false;
    std::optional<std::wstring> commanderExe;  // replaces the recorder
    std::vector<HostCommand> commands;
    size_t restarts = 0;
    bool titleSet = true;
    // Lines the log must hold, each by its key parts (in order): the setting
    // that decided, or why nothing was done.
    std::vector<std::vector<std::wstring>> logged;
};

// CTest shows the case by its name, not as a byte dump.
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

const std::wstring kLongExe = L"C:\\" + std::wstring(300, L'x') + L".exe";

const ReloadCase kCases[] = {
    {"Default_CommandSentTwice", {}, false, true, false, std::nullopt,
     {Sent(kCmdFileTypeColors, 0), Sent(kCmdFileTypeColors, 1)}, 0, true, {{L"ColorFilterReloadMethod=1"}}},
    {"OtherMethod_BounceWhenLight", {{L"ColorFilterReloadMethod", L"2"}}, false, true, false, std::nullopt,
     {Posted(kCmdDarkOn, 0), Posted(kCmdDarkOff, 0)}, 0, true, {}},
    {"OtherMethod_BounceWhenDark", {{L"ColorFilterReloadMethod", L"0"}}, true, true, false, std::nullopt,
     {Posted(kCmdDarkOff, 0), Posted(kCmdDarkOn, 0)}, 0, true, {}},
    {"BounceOff_NothingSent", {{L"AutoBounceDarkmode", L"0"}}, false, true, false, std::nullopt, {}, 0, true,
     {{L"AutoBounceDarkmode=0"}}},
    {"NoWindow_NothingSentNoTitle", {}, false, true, true, std::nullopt, {}, 0, false,
     {{L"Fenster-Handle", L"Bounce"}, {L"Titel-Direktupdate", L"Fenster-Handle"}}},
    {"RestartForTitle_EvenWithBounceOff", {{L"AutoRestartForTitle", L"1"}, {L"AutoBounceDarkmode", L"0"}}, false,
     true, false, std::nullopt, {Posted(kCmdExit, 0)}, 1, true, {{L"AutoRestartForTitle=1"}}},
    {"RestartForTitle_NoWindow_StartsButCannotClose", {{L"AutoRestartForTitle", L"1"}}, false, true, true,
     std::nullopt, {}, 1, false, {{L"AutoRestartForTitle=1"}}},
    {"RestartFails_OldInstanceStays", {{L"AutoRestartForTitle", L"1"}}, false, true, false,
     std::wstring(L"C:\\no\\such\\host.exe"), {}, 0, true, {{L"Neustart", L"CreateProcessW", L"GetLastError="}}},
    {"RestartProgramPathTooLong", {{L"AutoRestartForTitle", L"1"}}, false, true, false, kLongExe, {}, 0, true,
     {{L"Neustart", L"%COMMANDER_EXE%"}}},
    {"DarkSectionMovedNow_Restarts", {}, true, false, false, std::nullopt, {Posted(kCmdExit, 0)}, 1, false, {}},
};

class Reload : public HostTest, public ::testing::WithParamInterface<ReloadCase> {
protected:
    // One selection of Harbor with the case's settings, through host (whose
    // thread is the test's, or one of its own).
    void SelectAndCheck(testhost::HostMainWindow& host) {
        const ReloadCase& c = GetParam();
        AddTheme(L"Harbor");
        UseRedirectedHost(c.darkMode, c.darkMoved);
        for (const auto& [key, value] : c.settings) SetSetting(key, value);
        std::optional<testhost::ScopedEnv> exe;
        if (c.commanderExe) exe.emplace(L"COMMANDER_EXE", c.commanderExe->c_str());
        LoadAndInit();
        MarkLog();

        EXPECT_EQ(Exec(L"\\Harbor", L"open", c.nullWindow ? nullptr : host.hwnd()), FS_EXEC_OK);

        std::vector<HostCommand> sent;
        std::copy_if(c.commands.begin(), c.commands.end(), std::back_inserter(sent),
                     [](const HostCommand& command) { return command.sent; });
        if (host.thread() == testhost::HostThread::Caller) {
            // The window's own thread made the call: what was sent reached
            // the window inside it, what was posted waits until the thread
            // pumps its messages again.
            EXPECT_EQ(host.CommandsHandled(), sent);
        }
        const std::vector<HostCommand> commands = host.Commands();
        EXPECT_EQ(commands, c.commands);
        for (const HostCommand& command : commands) {
            // A reload the plug-in waited for came before the new title.
            if (command.sent) {
                EXPECT_EQ(command.title, L"Two-Panel Host 1.0 - Demo");
            }
        }
        if (c.restarts) {
            ASSERT_TRUE(env.WaitForRestarts(c.restarts));
        }
        Sleep(c.restarts ? 0 : 100);  // a restart that should not happen has had time to show
        EXPECT_EQ(env.Restarts().size(), c.restarts);
        EXPECT_EQ(host.Title(), c.titleSet ? L"Two-Panel Host 1.0 - Demo Harbor" : L"Two-Panel Host 1.0 - Demo");
        EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");
        // The theme's colours are in the section of the mode the host shows.
        if (c.darkMode) {
            EXPECT_EQ(Value(hostDir + L"\\color_dark.ini", L"ColorsDark", L"BackColor"), HostColor(L"#1E1E2E"));
        } else {
            EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#1E1E2E"));
        }

        const auto log = NewLogLines();
        for (const auto& parts : c.logged) {
            std::wstring shown;
            for (const std::wstring& part : parts) shown += L" | " + part;
            EXPECT_TRUE(AnyLineHas(log, parts)) << testhost::WideToUtf8(shown);
        }
    }
};

}  // namespace

TEST_P(Reload, AfterSelection) { SelectAndCheck(window); }

// The same messages in the same order when the window runs on a thread of
// its own and the plug-in is called from another.
TEST_P(Reload, AfterSelectionFromAnotherThread) {
    testhost::HostMainWindow host(L"Two-Panel Host 1.0 - Demo", true, testhost::HostThread::Own);
    ASSERT_TRUE(host.ok());
    SelectAndCheck(host);
}

INSTANTIATE_TEST_SUITE_P(Settings, Reload, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReloadCase>& info) { return info.param.name; });
