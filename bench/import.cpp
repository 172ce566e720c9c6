// Importing foreign scheme files, per format over the corpus (605 schemes):
//   (a) the first listing of a pool holding the folder, through the exports:
//       every file converted, written as a theme, moved to imported\, and
//       every new theme's settings file and icon made, in ms per scheme,
//       beside the first listing of the 605 Windows Terminal themes;
//   (b) the import step alone (core function, no listing), ms per scheme;
//   (c) a repeated listing after the import, beside a repeated listing of a
//       pool that never held a foreign file: the import must cost nothing
//       once done;
//   (d) the import step on a pool with nothing to import (what every
//       listing pays for the check).
#include <windows.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include <set>
#include "core/text/folder_search.h"
#include "core/formats/scheme_import.h"
#include "core/text/text_rules.h"
#include "sdk/fsplugin.h"
#include "bench_util.h"
#include "listing_exports.h"
#include "testhost.h"

namespace {

// The import step alone, on the two searches a listing hands it.
ImportCounts ImportAlone(const std::wstring& pool) {
    PoolSearchResult found;
    for (const FolderEntry& e : SearchFolder(pool, L"*")) {
        if (!e.IsFolder()) found.files.push_back(PoolFile{e.name, e.size});
    }
    std::set<std::wstring> active;
    for (const FolderEntry& e : SearchFolder(pool + L"\\active", L"*")) active.insert(FoldCase(e.name));
    found.activeHas = [&active](const std::wstring& name) { return active.count(FoldCase(name)) != 0; };
    return ImportForeignSchemes(pool, found, nullptr);
}

std::wstring CorpusFolder(const std::wstring& folder) {
    const std::wstring wt = HUE_CORPUS_DIR;
    return wt.substr(0, wt.rfind(L'\\') + 1) + folder;
}

struct PoolCopy {
    testhost::TempDir dir;
    std::wstring pool;
    int copied = 0;
    explicit PoolCopy(const std::wstring& folder) : pool(dir / L"themes") {
        CreateDirectoryW(pool.c_str(), nullptr);
        copied = testhost::CopyFolderFiles(CorpusFolder(folder), pool, L"*");
    }
};

struct Figures {
    double firstMs = 0;
    size_t listed = 0;
    double repeatMs = 0;  // median
    double importOnlyMs = 0;
    double idleCheckMs = 0;  // median
    int files = 0;
};

// (a) and (b) are medians over fresh copies. (c) alternates, on the last copy
// of (a), a listing of it with one of `reference` (a pool that never held a
// foreign file), so both see the same load of a shared machine.
Figures Measure(const std::wstring& folder, const testhost::LoadedPlugin* reference, double* referenceRepeatMs) {
    const int copies = 3;
    Figures f;
    std::vector<double> firsts, importOnly;
    for (int round = 0; round < copies; ++round) {
        PoolCopy copy(folder);
        f.files = copy.copied;
        testhost::LoadedPlugin plugin(L"Hueport", copy.dir.path());
        // Logging off: the figures are the import's, not the log's.
        WritePrivateProfileStringW(L"Kolorix", L"DebugLogging", L"0", (copy.dir / L"Hueport.ini").c_str());
        double t = NowMs();
        f.listed = ListingExports(plugin).ListOnce();
        firsts.push_back(NowMs() - t);
        if (round + 1 < copies) continue;
        std::vector<double> repeats, refs, idle;
        for (int i = 0; i < 9; ++i) {
            t = NowMs();
            ListingExports(plugin).ListOnce();
            repeats.push_back(NowMs() - t);
            if (reference) {
                t = NowMs();
                ListingExports(*reference).ListOnce();
                refs.push_back(NowMs() - t);
            }
            t = NowMs();
            ImportAlone(copy.pool);
            idle.push_back(NowMs() - t);
        }
        f.repeatMs = Median(repeats);
        f.idleCheckMs = Median(idle);
        if (reference) *referenceRepeatMs = Median(refs);
    }
    for (int round = 0; round < copies; ++round) {
        PoolCopy copy(folder);
        const double t = NowMs();
        ImportAlone(copy.pool);
        importOnly.push_back(NowMs() - t);
    }
    f.firstMs = Median(firsts);
    f.importOnlyMs = Median(importOnly);
    return f;
}

}  // namespace

int wmain() {
    if (GetFileAttributesW(HUE_CORPUS_DIR) == INVALID_FILE_ATTRIBUTES) {
        std::printf("corpus not found, nothing measured\n");
        return 0;
    }
    const Figures json = Measure(L"windowsterminal", nullptr, nullptr);
    // The reference pool for (c): the JSON themes, listed once already.
    PoolCopy reference(L"windowsterminal");
    testhost::LoadedPlugin referencePlugin(L"Hueport", reference.dir.path());
    WritePrivateProfileStringW(L"Kolorix", L"DebugLogging", L"0", (reference.dir / L"Hueport.ini").c_str());
    const size_t referenceListed = ListingExports(referencePlugin).ListOnce();

    std::printf("%-16s %6s %8s %12s %12s %12s %12s %12s\n", "folder", "files", "listed", "(a) first ms",
                "(a) ms/file", "(b) ms/file", "(c) again ms", "(d) check ms");
    auto row = [](const wchar_t* name, const Figures& f, bool foreign) {
        std::printf("%-16ls %6d %8zu %12.1f %12.3f %12s %12.1f %12.2f\n", name, f.files, f.listed, f.firstMs,
                    f.firstMs / f.files,
                    foreign ? std::to_string(f.importOnlyMs / f.files).substr(0, 6).c_str() : "-", f.repeatMs,
                    f.idleCheckMs);
    };
    row(L"windowsterminal", json, false);
    for (const wchar_t* folder : {L"schemes", L"alacritty", L"kitty", L"ghostty", L"wezterm"}) {
        double referenceMs = 0;
        const Figures f = Measure(folder, &referencePlugin, &referenceMs);
        row(folder, f, true);
        // Per entry: a dual-mode iTerm2 file lists more themes than it has files.
        const double ratio = (f.repeatMs / f.listed) / (referenceMs / referenceListed);
        std::printf("    %-12ls import per file above the JSON first listing: %.3f ms; repeated listing %.1f ms "
                    "beside %.1f ms for the JSON pool, per entry %.2fx -> %s\n",
                    folder, (f.firstMs - json.firstMs) / f.files, f.repeatMs, referenceMs, ratio,
                    ratio <= 1.10 ? "no dearer" : "DEARER");
    }
    return 0;
}
