// The viewer with a real scheme, through its exports in a host window:
//   (a) ListLoadW plus the first complete paint, then ListCloseWindow (not timed),
//   (b) a colour save (Ctrl+S after a change picked in the colour picker;
//       the picking is not timed), the first one with its backup apart.
#include <windows.h>
#include <colordlg.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/plugin/theme_pool.h"
#include "bench_util.h"
#include "testhost.h"
#include "viewer_host.h"

namespace {

constexpr wchar_t kScheme[] = L"Catppuccin Mocha";

void PickRed(HWND viewer, int value) {
    // The red card is the sixth of the dashboard (row 2, right column).
    const int width = testhost::ClientSize(viewer).cx;
    const int cardWidth = (width - 49) / 2;
    const int x = 20 + cardWidth + 9 + cardWidth / 2;
    const int y = 100 + 2 * 52 + 21;
    testhost::AnswerDialog(
        GetCurrentThreadId(), [&] { testhost::Click(viewer, x, y); },
        [&](HWND dialog) {
            SendMessageW(GetDlgItem(dialog, COLOR_RED), WM_SETTEXT, 0,
                         reinterpret_cast<LPARAM>(std::to_wstring(value).c_str()));
            SendMessageW(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
        });
}

}  // namespace

int wmain() {
    const std::string bytes = testhost::ReadBytes(std::wstring(HUE_CORPUS_DIR) + L"\\" + kScheme + L".json");
    if (bytes.empty()) {
        std::printf("corpus not found, nothing measured\n");
        return 0;
    }
    testhost::TempDir pluginDir;
    testhost::TempDir hostDir;
    CreateDirectoryW(GetThemesPoolDir(pluginDir.path()).c_str(), nullptr);
    const std::wstring poolFile = GetThemesPoolDir(pluginDir.path()) + L"\\" + kScheme + L".json";
    std::wstring copy = hostDir / (std::wstring(kScheme) + L".hpjson");
    testhost::WriteBytes(poolFile, bytes);
    testhost::WriteBytes(copy, bytes);

    testhost::LoadedPlugin plugin(L"Huelens", pluginDir.path());
    const testhost::ListerExports api = testhost::GetListerExports(plugin);
    if (!api.complete()) {
        std::printf("Huelens exports missing\n");
        return 1;
    }
    testhost::ViewerParent parent(760, 720);

    constexpr int kLoads = 50;
    std::vector<double> loads;
    for (int i = 0; i < kLoads + 1; ++i) {
        const double start = NowMs();
        HWND viewer = api.loadW(parent.get(), copy.data(), 0);
        UpdateWindow(viewer);  // WM_PAINT now: the first complete picture
        GdiFlush();
        const double elapsed = NowMs() - start;
        if (!viewer) {
            std::printf("ListLoadW failed\n");
            return 1;
        }
        api.closeWindow(viewer);
        testhost::PumpMessages();
        if (i > 0) loads.push_back(elapsed);  // the first one registers the class
    }

    HWND viewer = api.loadW(parent.get(), copy.data(), 0);
    UpdateWindow(viewer);
    constexpr int kSaves = 20;
    std::vector<double> saves;
    double firstSave = 0;
    for (int i = 0; i < kSaves + 1; ++i) {
        PickRed(viewer, 100 + i);
        const double start = NowMs();
        testhost::PressKey(viewer, 'S', true);
        const double elapsed = NowMs() - start;
        if (i == 0) {
            firstSave = elapsed;
        } else {
            saves.push_back(elapsed);
        }
    }
    api.closeWindow(viewer);
    const bool saved = testhost::ReadBytes(poolFile).find("#" + std::string("78")) != std::string::npos;

    std::printf("theme: %ls (%zu bytes)\n", kScheme, bytes.size());
    std::printf("ListLoadW + first paint: median %.2f ms, best %.2f ms (%d runs; target < 30 ms)\n", Median(loads),
                *std::min_element(loads.begin(), loads.end()), kLoads);
    std::printf("save (Ctrl+S): median %.2f ms, best %.2f ms (%d runs; target < 20 ms); first save with backup %.2f ms\n",
                Median(saves), *std::min_element(saves.begin(), saves.end()), kSaves, firstSave);
    std::printf("last save reached the pool file: %s\n", saved ? "yes" : "NO");
    return 0;
}
