// Listing the 605-scheme corpus through the plug-in's exports:
//   (a) the first listing, which creates every settings file and draws every icon,
//   (b) a repeated listing (every theme known and iconed),
//   (c) a plain read of the same theme files (open, read, close),
// and the ratios (b)/(c) and (a)/(b).
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "sdk/fsplugin.h"
#include "testhost.h"

namespace {

double NowMs() {
    static LARGE_INTEGER freq = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return 1000.0 * static_cast<double>(now.QuadPart) / static_cast<double>(freq.QuadPart);
}

size_t ListOnce(FsFindFirstWFn first, FsFindNextWFn next, FsFindCloseFn close) {
    WCHAR path[] = L"\\";
    WIN32_FIND_DATAW fd;
    HANDLE h = first(path, &fd);
    if (h == INVALID_HANDLE_VALUE) return 0;
    size_t n = 1;
    while (next(h, &fd)) ++n;
    close(h);
    return n;
}

size_t ReadAll(const std::vector<std::wstring>& files) {
    size_t total = 0;
    std::vector<char> buf(1 << 16);
    for (const auto& f : files) {
        HANDLE h = CreateFileW(f.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) continue;
        DWORD got = 0;
        while (ReadFile(h, buf.data(), static_cast<DWORD>(buf.size()), &got, nullptr) && got) total += got;
        CloseHandle(h);
    }
    return total;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int wmain() {
    if (GetFileAttributesW(HUE_CORPUS_DIR) == INVALID_FILE_ATTRIBUTES) {
        std::printf("corpus not found, nothing measured\n");
        return 0;
    }
    testhost::TempDir dir;
    const std::wstring pool = dir / L"themes";
    CreateDirectoryW(pool.c_str(), nullptr);
    const int copied = testhost::CopyFolderFiles(HUE_CORPUS_DIR, pool, L"*.json");

    std::vector<std::wstring> files;
    WIN32_FIND_DATAW fd;
    HANDLE s = FindFirstFileW((pool + L"\\*.json").c_str(), &fd);
    if (s != INVALID_HANDLE_VALUE) {
        do files.push_back(pool + L"\\" + fd.cFileName);
        while (FindNextFileW(s, &fd));
        FindClose(s);
    }

    testhost::LoadedPlugin plugin(L"Hueport", dir.path());
    auto first = plugin.get<FsFindFirstWFn>("FsFindFirstW");
    auto next = plugin.get<FsFindNextWFn>("FsFindNextW");
    auto close = plugin.get<FsFindCloseFn>("FsFindClose");
    if (!plugin.ok() || !first || !next || !close) {
        std::printf("plug-in not loadable\n");
        return 1;
    }

    double t0 = NowMs();
    const size_t firstCount = ListOnce(first, next, close);
    const double a = NowMs() - t0;

    const int rounds = 7;
    std::vector<double> bs, cs;
    size_t repeatCount = 0, bytes = 0;
    for (int i = 0; i < rounds; ++i) {
        t0 = NowMs();
        repeatCount = ListOnce(first, next, close);
        bs.push_back(NowMs() - t0);
        t0 = NowMs();
        bytes = ReadAll(files);
        cs.push_back(NowMs() - t0);
    }
    const double b = Median(bs), c = Median(cs);

    std::printf("themes copied: %d, entries listed: %zu first, %zu repeated\n", copied, firstCount, repeatCount);
    std::printf("(a) first listing (draws every icon): %9.1f ms\n", a);
    std::printf("(b) repeated listing (median of %d):  %9.1f ms\n", rounds, b);
    std::printf("(c) plain read of %zu files (median): %9.1f ms (%zu bytes)\n", files.size(), c, bytes);
    std::printf("(b)/(c) = %.2f   (target: within 3)\n", b / c);
    std::printf("(a)/(b) = %.1f\n", a / b);
    std::printf("(a) target under 3000 ms: %s\n", a < 3000.0 ? "met" : "MISSED");
    return 0;
}
