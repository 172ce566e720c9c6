// Listing the 605-scheme corpus through the plug-in's exports:
//   (a) the first listing, which creates every settings file and draws every
//       icon (median over fresh copies of the pool),
//   (b) a repeated listing (every theme known and iconed),
//   (c) a plain read of the same theme files (open, read, close),
// the ratios (b)/(c) and (a)/(b), and where the time of (a) goes, measured
// step by step with the core functions on one more copy.
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "core/ini_helpers.h"
#include "core/theme_colors.h"
#include "core/theme_icons.h"
#include "core/theme_pool.h"
#include "sdk/fsplugin.h"
#include "bench_util.h"
#include "testhost.h"

namespace {

// A plug-in folder with a copy of the corpus as its pool.
struct PoolCopy {
    testhost::TempDir dir;
    std::wstring pool;
    int copied = 0;
    PoolCopy() : pool(dir / L"themes") {
        CreateDirectoryW(pool.c_str(), nullptr);
        copied = testhost::CopyFolderFiles(HUE_CORPUS_DIR, pool, L"*.json");
    }
    std::vector<std::wstring> Files() const {
        std::vector<std::wstring> files;
        WIN32_FIND_DATAW fd;
        HANDLE s = FindFirstFileW((pool + L"\\*.json").c_str(), &fd);
        if (s == INVALID_HANDLE_VALUE) return files;
        do files.push_back(fd.cFileName);
        while (FindNextFileW(s, &fd));
        FindClose(s);
        return files;
    }
};

struct Exports {
    FsFindFirstWFn first = nullptr;
    FsFindNextWFn next = nullptr;
    FsFindCloseFn close = nullptr;
    explicit Exports(const testhost::LoadedPlugin& p)
        : first(p.get<FsFindFirstWFn>("FsFindFirstW")),
          next(p.get<FsFindNextWFn>("FsFindNextW")),
          close(p.get<FsFindCloseFn>("FsFindClose")) {}
    bool ok() const { return first && next && close; }
    size_t ListOnce() const {
        WCHAR path[] = L"\\";
        WIN32_FIND_DATAW fd;
        HANDLE h = first(path, &fd);
        if (h == INVALID_HANDLE_VALUE) return 0;
        size_t n = 1;
        while (next(h, &fd)) ++n;
        close(h);
        return n;
    }
};

size_t ReadAll(const std::wstring& pool, const std::vector<std::wstring>& files) {
    size_t total = 0;
    std::vector<char> buf(1 << 15);
    for (const auto& f : files) {
        HANDLE h = CreateFileW((pool + L"\\" + f).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        DWORD got = 0;
        while (ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got) total += got;
        CloseHandle(h);
    }
    return total;
}

// The steps a first listing takes for each new theme, one at a time over all
// themes, in ms per theme.
void Breakdown() {
    PoolCopy copy;
    const std::wstring pluginDir = copy.dir.path();
    std::vector<std::wstring> names;
    for (const auto& f : copy.Files()) names.push_back(DisplayNameFromFileName(f));
    const double n = static_cast<double>(names.size());

    double t = NowMs();
    for (const auto& name : names) EnsureActiveIniExists(pluginDir, name);
    const double settings = (NowMs() - t) / n;

    std::vector<TermColors> colors;
    t = NowMs();
    for (const auto& name : names) {
        std::vector<InvalidEntry> warnings;
        colors.push_back(ParseTermColors(ReadJsonFileAsUtf8(GetThemeFilePath(pluginDir, name)), {}, warnings));
    }
    const double read = (NowMs() - t) / n;

    t = NowMs();
    for (const auto& name : names) {
        FlushProfileCache(GetActiveIniPath(pluginDir, name));
        ReadProfileInt(GetActiveIniPath(pluginDir, name), L"Kolorix", L"FontBrightness", 0);
        ReadProfileInt(GetActiveIniPath(pluginDir, name), L"Kolorix", L"BackgroundBrightness", 0);
    }
    const double steps = (NowMs() - t) / n;

    IconCanvas canvas;
    std::vector<std::vector<uint8_t>> images(NUM_SIZES);
    t = NowMs();
    for (size_t i = 0; i < names.size(); ++i)
        for (int k = 0; k < NUM_SIZES; ++k)
            images[k] = RenderThemeIconPixelsAtSize(canvas, colors[i], names[i], kIconSizes[k]);
    const double render = (NowMs() - t) / n;

    t = NowMs();
    for (size_t i = 0; i < names.size(); ++i) EnsureThumbnailIconExists(canvas, pluginDir, names[i], colors[i]);
    const double icon = (NowMs() - t) / n;

    std::printf("where (a) goes, ms per new theme (core functions, one step over all themes at a time):\n");
    std::printf("  settings file created (UTF-16 file, section write): %.3f\n", settings);
    std::printf("  theme file read and parsed:                          %.3f\n", read);
    std::printf("  steps read back after a cache flush (known themes):  %.3f\n", steps);
    std::printf("  five images drawn:                                   %.3f\n", render);
    std::printf("  icon drawn and written (temporary file, move):       %.3f  (writing alone %.3f)\n", icon,
                icon - render);
}

}  // namespace

int wmain() {
    if (GetFileAttributesW(HUE_CORPUS_DIR) == INVALID_FILE_ATTRIBUTES) {
        std::printf("corpus not found, nothing measured\n");
        return 0;
    }

    // (a) on fresh copies; the last copy stays for (b) and (c).
    const int firstRounds = 3;
    std::vector<double> as;
    std::unique_ptr<PoolCopy> copy;
    std::unique_ptr<testhost::LoadedPlugin> plugin;
    size_t firstCount = 0;
    for (int i = 0; i < firstRounds; ++i) {
        plugin.reset();
        copy.reset(new PoolCopy());
        plugin.reset(new testhost::LoadedPlugin(L"Hueport", copy->dir.path()));
        Exports ex(*plugin);
        if (!plugin->ok() || !ex.ok()) {
            std::printf("plug-in not loadable\n");
            return 1;
        }
        const double t0 = NowMs();
        firstCount = ex.ListOnce();
        as.push_back(NowMs() - t0);
    }
    const double a = Median(as);

    Exports ex(*plugin);
    const std::vector<std::wstring> files = copy->Files();
    const int rounds = 9;
    std::vector<double> bs, cs;
    size_t repeatCount = 0, bytes = 0;
    for (int i = 0; i < rounds; ++i) {
        double t0 = NowMs();
        repeatCount = ex.ListOnce();
        bs.push_back(NowMs() - t0);
        t0 = NowMs();
        bytes = ReadAll(copy->pool, files);
        cs.push_back(NowMs() - t0);
    }
    const double b = Median(bs), c = Median(cs);

    std::printf("themes copied: %d, entries listed: %zu first, %zu repeated\n", copy->copied, firstCount, repeatCount);
    std::printf("(a) first listing, draws every icon (median of %d): %9.1f ms  (%.0f / %.0f / %.0f)\n", firstRounds,
                a, as[0], as[1], as[2]);
    std::printf("(b) repeated listing (median of %d):                %9.1f ms\n", rounds, b);
    std::printf("(c) plain read of %zu files (median of %d):         %9.1f ms (%zu bytes)\n", files.size(), rounds, c,
                bytes);
    std::printf("(b)/(c) = %.2f   target: within 3 -> %s\n", b / c, b / c <= 3.0 ? "met" : "MISSED");
    std::printf("(a)/(b) = %.1f\n", a / b);
    std::printf("(a) target under 3000 ms: %s\n", a < 3000.0 ? "met" : "MISSED");
    Breakdown();
    return 0;
}
