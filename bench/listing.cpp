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
#include "core/text/ini_helpers.h"
#include "core/theme/theme_colors.h"
#include "pool/theme_icons.h"
#include "core/plugin/theme_pool.h"
#include "sdk/fsplugin.h"
#include "bench_util.h"
#include "listing_exports.h"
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
    CreateDirectoryW(GetActiveDir(pluginDir).c_str(), nullptr);
    for (const auto& name : names)
        CreateUnicodeProfileFile(GetActiveIniPath(pluginDir, name), L"Kolorix",
                                 {L"FontBrightness=0", L"BackgroundBrightness=0"});
    const double settings = (NowMs() - t) / n;

    std::vector<TermColors> colors;
    t = NowMs();
    for (const auto& name : names) {
        std::vector<InvalidEntry> warnings;
        colors.push_back(ParseTermColors(ReadJsonFileAsUtf8(GetThemeFilePath(pluginDir, name)), warnings));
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
    double cpu = ThreadCpuMs();
    for (size_t i = 0; i < names.size(); ++i)
        for (int k = 0; k < NUM_SIZES; ++k)
            images[k] = RenderThemeIconPixelsAtSize(canvas, colors[i], names[i], kIconSizes[k]);
    const double render = (NowMs() - t) / n;
    const double renderCpu = (ThreadCpuMs() - cpu) / n;

    t = NowMs();
    for (size_t i = 0; i < names.size(); ++i)
        WriteThumbnailIcon(canvas, pluginDir, names[i], colors[i], IconWrite::kNewOnly);
    const double icon = (NowMs() - t) / n;

    // The file system's share of the icon write: the same bytes written as a
    // new file, then moved to another name in the same folder.
    const std::string bytes(kIconFileSize, '\x5A');
    const std::wstring scratch = copy.dir / L"scratch";
    CreateDirectoryW(scratch.c_str(), nullptr);
    double createWrite = 0, move = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::wstring temp = scratch + L"\\t" + std::to_wstring(i) + L".tmp";
        const std::wstring final = scratch + L"\\f" + std::to_wstring(i) + L".ico";
        double t0 = NowMs();
        HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        CloseHandle(h);
        double t1 = NowMs();
        MoveFileExW(temp.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING);
        move += NowMs() - t1;
        createWrite += t1 - t0;
    }

    // Under Wine a name that does not exist costs a search of its folder for
    // a match in another letter case: the price of every new file's first
    // look-up in the active folder (1,200 files by now).
    double t0 = NowMs();
    for (size_t i = 0; i < names.size(); ++i)
        GetFileAttributesW((GetActiveDir(pluginDir) + L"\\missing" + std::to_wstring(i) + L".ico").c_str());
    const double missingLookup = (NowMs() - t0) / n;

    std::printf("where (a) goes, ms per new theme (core functions, one step over all themes at a time):\n");
    std::printf("  settings file created (UTF-16, one write):          %.3f\n", settings);
    std::printf("  theme file read and parsed:                          %.3f\n", read);
    std::printf("  steps read back after a cache flush (known themes):  %.3f\n", steps);
    std::printf("  five images drawn:                                   %.3f  (cpu %.3f)\n", render, renderCpu);
    std::printf("  icon drawn and written (one new file):               %.3f  (writing alone %.3f)\n", icon,
                icon - render);
    std::printf("    of which the file system: create and write %.3f, move %.3f\n", createWrite / n, move / n);
    std::printf("  look-up of a missing name in the active folder:      %.3f\n", missingLookup);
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
        ListingExports ex(*plugin);
        if (!plugin->ok() || !ex.ok()) {
            std::printf("plug-in not loadable\n");
            return 1;
        }
        const double t0 = NowMs();
        firstCount = ex.ListOnce();
        as.push_back(NowMs() - t0);
    }
    const double a = Median(as);

    ListingExports ex(*plugin);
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
    std::printf("(b)/(c) = %.2f   target: at most 0.5 -> %s\n", b / c, b / c <= 0.5 ? "met" : "MISSED");
    std::printf("(a)/(b) = %.1f\n", a / b);
    std::printf("(a) target at most 1200 ms: %s\n", a <= 1200.0 ? "met" : "MISSED");

    // What the debug log (on by default, appended after every entry) adds to
    // a repeated listing: the same pool listed by a fresh load with it off.
    plugin.reset();
    WritePrivateProfileStringW(L"Kolorix", L"DebugLogging", L"0", (copy->dir / L"Hueport.ini").c_str());
    WritePrivateProfileStringW(nullptr, nullptr, nullptr, (copy->dir / L"Hueport.ini").c_str());
    plugin.reset(new testhost::LoadedPlugin(L"Hueport", copy->dir.path()));
    ListingExports quiet(*plugin);
    quiet.ListOnce();
    std::vector<double> ds;
    for (int i = 0; i < rounds; ++i) {
        const double t0 = NowMs();
        quiet.ListOnce();
        ds.push_back(NowMs() - t0);
    }
    const double d = Median(ds);
    std::printf("(d) repeated listing with the debug log off (median of %d): %.1f ms; the log's %zu lines cost "
                "%.1f ms (%.3f ms per line)\n",
                rounds, d, repeatCount, b - d, (b - d) / static_cast<double>(repeatCount));
    Breakdown();
    return 0;
}
