// How the running host is made to take the new colours after a selection,
// by setting: command reload, dark-mode bounce, nothing, or a restart.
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
    std::vector<const wchar_t*> lines;
    std::vector<const wchar_t*> linePrefixes;
};

// CTest shows the case by its name, not as a byte dump.
void PrintTo(const ReloadCase& c, std::ostream* os) { *os << c.name; }

const std::wstring kLongExe = L"C:\\" + std::wstring(300, L'x') + L".exe";

const ReloadCase kCases[] = {
    {"Default_CommandSentTwice", {}, false, true, false, std::nullopt,
     {Sent(kCmdFileTypeColors, 0), Sent(kCmdFileTypeColors, 1)}, 0, true,
     {L"ColorFilterReloadMethod=1 - cm_SwitchColorsByFileType (2957) statt Darkmode-Bounce."}, {}},
    {"OtherMethod_BounceWhenLight", {{L"ColorFilterReloadMethod", L"2"}}, false, true, false, std::nullopt,
     {Posted(kCmdDarkOn, 0), Posted(kCmdDarkOff, 0)}, 0, true,
     {L"Bounce: aktueller Zustand hell - schalte kurz um und zurueck (PostMessage, nicht blockierend).",
      L"Bounce-Nachrichten abgeschickt (PostMessage) - Endzustand sollte wieder hell sein, TC verarbeitet im "
      L"Hintergrund."},
     {}},
    {"OtherMethod_BounceWhenDark", {{L"ColorFilterReloadMethod", L"0"}}, true, true, false, std::nullopt,
     {Posted(kCmdDarkOff, 0), Posted(kCmdDarkOn, 0)}, 0, true,
     {L"Bounce: aktueller Zustand dunkel - schalte kurz um und zurueck (PostMessage, nicht blockierend).",
      L"Dunkelmodus beim Schreiben: TC DarkMode=1 -> Basisfarben-Ziel: [ColorsDark] (umgeleitete Datei, falls "
      L"vorhanden)"},
     {}},
    {"BounceOff_NothingSent", {{L"AutoBounceDarkmode", L"0"}}, false, true, false, std::nullopt, {}, 0, true,
     {L"AutoBounceDarkmode=0 (manuell abgeschaltet) - kein automatischer Reload versucht."}, {}},
    {"NoWindow_NothingSentNoTitle", {}, false, true, true, std::nullopt, {}, 0, false,
     {L"Kein gueltiges Fenster-Handle uebergeben - Bounce uebersprungen.",
      L"Titel-Direktupdate: kein gueltiges Fenster-Handle uebergeben - uebersprungen."},
     {}},
    {"RestartForTitle_EvenWithBounceOff", {{L"AutoRestartForTitle", L"1"}, {L"AutoBounceDarkmode", L"0"}}, false,
     true, false, std::nullopt, {Posted(kCmdExit, 0)}, 1, true,
     {L"AutoRestartForTitle=1 - kompletter TC-Neustart statt Dunkelmodus-Bounce (deckt Farben UND Titel in einem "
      L"Schritt ab).",
      L"Neustart: neue TC-Instanz gestartet, fordere alte Instanz zum Beenden auf."},
     {}},
    {"RestartForTitle_NoWindow_StartsButCannotClose", {{L"AutoRestartForTitle", L"1"}}, false, true, true,
     std::nullopt, {}, 1, false, {L"Neustart: neue TC-Instanz gestartet, fordere alte Instanz zum Beenden auf."}, {}},
    {"RestartFails_OldInstanceStays", {{L"AutoRestartForTitle", L"1"}}, false, true, false,
     std::wstring(L"C:\\no\\such\\host.exe"), {}, 0, true, {},
     {L"Neustart: CreateProcessW fehlgeschlagen (GetLastError="}},
    {"RestartProgramPathTooLong", {{L"AutoRestartForTitle", L"1"}}, false, true, false, kLongExe, {}, 0, true,
     {L"Neustart: %COMMANDER_EXE% konnte nicht aufgeloest werden - abgebrochen."}, {}},
    {"DarkSectionMovedNow_Restarts", {}, true, false, false, std::nullopt, {Posted(kCmdExit, 0)}, 1, false,
     {L"Erste Farbumleitung gerade erst angelegt - TC erkennt das nicht live, erzwungener Neustart (einmaliger "
      L"Sonderfall pro Installation, betrifft nicht kuenftige Wechsel)."},
     {}},
};

class Reload : public HostTest, public ::testing::WithParamInterface<ReloadCase> {};

}  // namespace

TEST_P(Reload, AfterSelection) {
    const ReloadCase& c = GetParam();
    AddTheme(L"Harbor");
    UseRedirectedHost(c.darkMode, c.darkMoved);
    for (const auto& [key, value] : c.settings) SetSetting(key, value);
    std::optional<testhost::ScopedEnv> exe;
    if (c.commanderExe) exe.emplace(L"COMMANDER_EXE", c.commanderExe->c_str());
    LoadAndInit();
    MarkLog();

    EXPECT_EQ(Exec(L"\\Harbor", L"open", c.nullWindow ? nullptr : window.hwnd()), FS_EXEC_OK);

    EXPECT_EQ(Commands(), c.commands);
    if (c.restarts) {
        ASSERT_TRUE(env.WaitForRestarts(c.restarts));
    }
    Sleep(c.restarts ? 0 : 100);  // a restart that should not happen has had time to show
    EXPECT_EQ(env.Restarts().size(), c.restarts);
    EXPECT_EQ(window.Title(), c.titleSet ? L"Two-Panel Host 1.0 - Demo Harbor" : L"Two-Panel Host 1.0 - Demo");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");

    const auto log = NewLogLines();
    for (const wchar_t* line : c.lines) EXPECT_TRUE(Contains(log, line)) << testhost::WideToUtf8(line);
    for (const wchar_t* prefix : c.linePrefixes)
        EXPECT_TRUE(AnyStartsWith(log, prefix)) << testhost::WideToUtf8(prefix);
}

INSTANTIATE_TEST_SUITE_P(Settings, Reload, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReloadCase>& info) { return info.param.name; });
