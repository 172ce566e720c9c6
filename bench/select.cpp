// A whole theme selection through FsExecuteFileW, as the host makes it when
// the user opens a theme: the second and later selections (colours already
// moved into the colour file), reload by the file-type colour command sent to
// the main window, no restart. Reported: wall time minus the fixed 150 ms
// pause the selection waits for the host before it sets the window title.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include "host_env.h"
#include "host_window.h"
#include "sdk/fsplugin.h"
#include "bench_util.h"
#include "testhost.h"

namespace {

// Two real schemes when the corpus is there, else two of our own.
std::vector<std::wstring> PrepareThemes(const std::wstring& pool) {
    // Makes just the last folder of the path, so the plug-in folder above it must exist already;
    // wmain creates that first.
    CreateDirectoryW(pool.c_str(), nullptr);
    std::vector<std::wstring> names;
    for (const wchar_t* file : {L"Dracula.json", L"iTerm2 Solarized Light.json"}) {
        const std::wstring src = std::wstring(HUE_CORPUS_DIR) + L"\\" + file;
        // A scheme that cannot be copied is simply left out of names; the count below decides what
        // happens then.
        if (CopyFileW(src.c_str(), (pool + L"\\" + file).c_str(), FALSE)) {
            // Drops the five characters of ".json", as a theme is selected by its bare name:
            // "Dracula.json" (12) becomes "Dracula" (7).
            names.push_back(std::wstring(file).substr(0, std::wstring(file).size() - 5));
        }
    }
    // Both or neither: the measurement switches between two themes, so a single copied scheme is
    // dropped from the list and the built-in pair takes over.
    if (names.size() == 2) return names;
    names.clear();
    const wchar_t* json[] = {
        L"{\"background\":\"#1E1E2E\",\"foreground\":\"#CDD6F4\",\"cursorColor\":\"#F5E0DC\","
        L"\"selectionBackground\":\"#585B70\",\"black\":\"#45475A\",\"red\":\"#F38BA8\",\"green\":\"#A6E3A1\","
        L"\"yellow\":\"#F9E2AF\",\"blue\":\"#89B4FA\",\"purple\":\"#F5C2E7\",\"cyan\":\"#94E2D5\",\"white\":\"#BAC2DE\","
        L"\"brightBlack\":\"#585B70\",\"brightRed\":\"#F38BA8\",\"brightGreen\":\"#A6E3A1\",\"brightYellow\":\"#F9E2AF\","
        L"\"brightBlue\":\"#89B4FA\",\"brightPurple\":\"#F5C2E7\",\"brightCyan\":\"#94E2D5\",\"brightWhite\":\"#A6ADC8\"}",
        L"{\"background\":\"#FDF6E3\",\"foreground\":\"#657B83\",\"cursorColor\":\"#002B36\","
        L"\"selectionBackground\":\"#EEE8D5\",\"black\":\"#073642\",\"red\":\"#DC322F\",\"green\":\"#859900\","
        L"\"yellow\":\"#B58900\",\"blue\":\"#268BD2\",\"purple\":\"#D33682\",\"cyan\":\"#2AA198\",\"white\":\"#EEE8D5\","
        L"\"brightBlack\":\"#002B36\",\"brightRed\":\"#CB4B16\",\"brightGreen\":\"#586E75\",\"brightYellow\":\"#657B83\","
        L"\"brightBlue\":\"#839496\",\"brightPurple\":\"#6C71C4\",\"brightCyan\":\"#93A1A1\",\"brightWhite\":\"#FDF6E3\"}"};
    // Same order as json above: the index ties each name to its colours, dark first.
    const wchar_t* own[] = {L"Bench Dark", L"Bench Light"};
    for (int i = 0; i < 2; ++i) {
        testhost::WriteUtf8(pool + L"\\" + own[i] + L".json", json[i]);
        names.push_back(own[i]);
    }
    return names;
}

}  // namespace

// Returns 1 when the window or the plug-in is not available; a missed target is only printed and
// still returns 0.
int wmain() {
    testhost::TempDir root;
    const std::wstring pluginDir = root / L"plugin";
    CreateDirectoryW(pluginDir.c_str(), nullptr);
    testhost::HostEnvironment env(root / L"host");
    testhost::WriteAnsiIni(env.wincmdIni(), testhost::SampleWincmdIni());
    const std::vector<std::wstring> themes = PrepareThemes(pluginDir + L"\\themes");

    // With no buffer the call returns the size needed, terminator included, so the variable counts
    // as set whatever its value, even "0".
    if (GetEnvironmentVariableW(L"HUE_BENCH_TIMING", nullptr, 0) > 0) {
        // Timing lines in the plug-in's log, for a breakdown.
        testhost::WriteAnsiIni(pluginDir + L"\\Hueport.ini", L"[Kolorix]\nDebugTiming=1\n");
        std::printf("timing lines: %s\\Hueport_debug.log\n", testhost::WideToUtf8(pluginDir).c_str());
    }
    testhost::HostMainWindow window(L"Two-Panel Host 1.0 - Demo");
    if (!window.ok()) {
        std::printf("no main window (no display?): the reload path cannot be measured\n");
        return 1;
    }
    testhost::LoadedPlugin plugin(L"Hueport", pluginDir);
    if (!plugin.ok()) {
        std::printf("could not load the plug-in\n");
        return 1;
    }
    auto initW = plugin.get<FsInitWFn>("FsInitW");
    auto execW = plugin.get<FsExecuteFileWFn>("FsExecuteFileW");
    initW(1, testhost::RecordProgressW, nullptr, nullptr);

    // Returns the whole wall time, fixed pause included; the caller subtracts the 150 ms. The name
    // and verb are fresh writable buffers for each call, filled before the clock starts.
    auto select = [&](const std::wstring& name) {
        std::wstring remote = L"\\" + name;
        wchar_t verb[] = L"open";
        const double t0 = NowMs();
        execW(window.hwnd(), &remote[0], verb);
        return NowMs() - t0;
    };

    // The first selection moves the colours and restarts; not measured.
    select(themes[0]);
    // The restart has to be over before the commands are cleared, so that neither it nor its
    // messages run into the measured selections.
    env.WaitForRestarts(1, 5000);
    window.ClearCommands();

    // What the fixed pause itself costs on this machine.
    std::vector<double> sleeps;
    // Work figures have only the nominal 150 ms taken off, so any oversleep stays in them: a
    // selection of 163 ms with a pause that really took 152 ms is reported as 13 ms, 2 of them
    // oversleep.
    for (int i = 0; i < 10; ++i) {
        const double t0 = NowMs();
        Sleep(150);
        sleeps.push_back(NowMs() - t0 - 150.0);
    }

    const int runs = 40;
    std::vector<double> work;
    // Starts with theme 1, because theme 0 is the one just selected, then alternates 0, 1, 0; no
    // run selects the theme already active.
    for (int i = 0; i < runs; ++i) work.push_back(select(themes[(i + 1) % 2]) - 150.0);
    window.Sync();
    const size_t commands = window.Commands().size();

    std::printf("theme selection through FsExecuteFileW (second and later selections, reload by command)\n");
    // Two commands are expected per selection, so 80 for 40 runs; the set-up restart is subtracted
    // from the restart count.
    std::printf("themes: %s / %s; %d selections; %zu commands received (expected %d); restarts after the first: %zu\n",
                testhost::WideToUtf8(themes[0]).c_str(), testhost::WideToUtf8(themes[1]).c_str(), runs, commands,
                2 * runs, env.Restarts().size() - 1);
    // The ends of the percentile range, 0.0 and 1.0, serve as minimum and maximum.
    std::printf("wall time minus 150 ms: median %.2f ms, p90 %.2f ms, min %.2f ms, max %.2f ms\n",
                Percentile(work, 0.5), Percentile(work, 0.9), Percentile(work, 0.0), Percentile(work, 1.0));
    std::printf("target: median at most 20 ms -> %s\n", Percentile(work, 0.5) <= 20.0 ? "met" : "MISSED");
    if (GetEnvironmentVariableW(L"HUE_BENCH_TIMING", nullptr, 0) > 0) {
        std::vector<double> before;
        const std::string log = testhost::ReadBytes(pluginDir + L"\\Hueport_debug.log");
        // Has to match the plug-in's log text byte for byte, trailing space included, since the
        // number is read from directly behind it.
        const std::string label = "[Timing] Plugin-Arbeit (bis Farben geschrieben, vor Reload-Mechanismus): ";
        // Collects the value of every matching line in log order; atof stops at the first
        // character that is not part of the number.
        for (size_t at = log.find(label); at != std::string::npos; at = log.find(label, at + 1))
            before.push_back(std::atof(log.c_str() + at + label.size()));
        // At least three values, so two or more remain once the first is removed.
        if (before.size() > 2) {
            before.erase(before.begin(), before.begin() + 1);  // the first, restarting selection
            std::printf("of which before the reload (plug-in's own timing line): median %.2f ms\n",
                        Percentile(before, 0.5));
        }
    }
    std::printf("for reference, Sleep(150) alone overshoots by: median %.2f ms\n", Percentile(sleeps, 0.5));
    return 0;
}
