// Every byte an application writes, for a run of corpus themes, a pair and
// both filter modes in both host modes, dumped into a folder: run two builds
// into two folders and compare them (`diff -r`) to show that a change of the
// apply's insides writes exactly what it wrote before.
//   bench_apply_bytes <out folder>
#include <windows.h>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include "core/host/host_colors.h"
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_paths.h"
#include "core/apply/theme_apply.h"
#include "core/plugin/theme_pool.h"
#include "testhost.h"

namespace {

// A host colour section the user has worked on: filters of their own (one
// too dark to read on most backgrounds, one with odd spacing, a key twice,
// a line without "=", a hex value, a colour key that is no filter).
std::wstring UserWincmdIni(bool dark) {
    std::wstring s = L"[Configuration]\r\nDarkMode=" + std::wstring(dark ? L"1" : L"0") + L"\r\nOption1=1\r\n";
    s += L"[Colors]\r\nInverseCursor=1\r\nBackColor=16777215\r\nForeColor=0\r\n"
         L"  markcolor =  255\r\n"
         L"ColorFilter1=*.psd;*.kra;\r\nColorFilter1Color=1052688\r\n"
         L"ColorFilter2 = Projekte*.;\r\nColorFilter2Color = 16777200\r\n"
         L"ColorFilter1=*.dup;\r\n"
         L"JustAWord\r\n"
         L"; a comment of the user\r\n"
         L"ColorFilter04=*.bak;*.old;\r\ncolorfilter04color=0x00FF00\r\n"
         L"ColorFilter7=*.txt;\r\nColorFilter7Color=8421504\r\n"
         L"PanelTitleColor=3158064\r\n";
    s += L"[ColorsDark]\r\nBackColor=0\r\nForeColor=16777215\r\nColorFilter1=*.log;\r\nColorFilter1Color=2105376\r\n";
    s += L"[left]\r\npath=C:\\\r\n";
    return s;
}

std::vector<std::wstring> ListFiles(const std::wstring& dir, const std::wstring& prefix) {
    std::vector<std::wstring> out;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return out;
    do {
        const std::wstring name = fd.cFileName;
        if (name == L"." || name == L"..") continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (name == L"themes") continue;  // the theme files are inputs
            for (const std::wstring& sub : ListFiles(dir + L"\\" + name, prefix + name + L"\\")) out.push_back(sub);
        } else {
            out.push_back(prefix + name);
        }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    std::sort(out.begin(), out.end());
    return out;
}

// All files of the run's folder (names and bytes) into one dump file.
void Dump(const std::wstring& root, const std::wstring& outDir, int step, const std::wstring& what,
          const ApplyOutcome& outcome) {
    std::string bytes = "applied=" + std::to_string(outcome.applied) + " failure=" +
                        std::to_string(static_cast<int>(outcome.failure)) + " warnings=" +
                        std::to_string(outcome.warnings.size()) + "\n";
    for (const InvalidEntry& w : outcome.warnings)
        bytes += testhost::WideToUtf8(w.key + L" | " + w.rawValue + L" | " + w.reason) + "\n";
    for (const std::wstring& file : ListFiles(root, L"")) {
        bytes += "== " + testhost::WideToUtf8(file) + "\n";
        bytes += testhost::ReadBytes(root + L"\\" + file);
        bytes += "\n";
    }
    wchar_t name[32];
    swprintf(name, 32, L"%03d ", step);
    std::wstring safe = what;
    for (wchar_t& c : safe)
        if (!iswalnum(c)) c = L'_';
    testhost::WriteBytes(outDir + L"\\" + name + safe + L".txt", bytes);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::printf("usage: bench_apply_bytes <out folder>\n");
        return 2;
    }
    const std::wstring outDir = argv[1];
    CreateDirectoryW(outDir.c_str(), nullptr);
    const std::wstring corpus = HUE_CORPUS_DIR;

    // Every 20th scheme of the corpus, and a few whose colours are close
    // together (contrast moves).
    std::vector<std::wstring> sample;
    {
        std::vector<std::wstring> all;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((corpus + L"\\*.json").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) {
            std::printf("corpus not found at %ls\n", corpus.c_str());
            return 1;
        }
        do all.push_back(fd.cFileName);
        while (FindNextFileW(h, &fd));
        FindClose(h);
        std::sort(all.begin(), all.end());
        for (size_t i = 0; i < all.size(); i += 20) sample.push_back(all[i].substr(0, all[i].size() - 5));
        for (const wchar_t* t : {L"TokyoNight Day", L"TokyoNight Storm", L"One Half Light", L"Dracula"})
            sample.push_back(t);
    }

    int step = 0;
    for (bool dark : {false, true}) {
        // A fixed folder, not a fresh temporary one: the redirects written
        // into the files name it, and two builds must write the same bytes.
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        const std::wstring root = std::wstring(temp) + (dark ? L"hue_apply_bytes_dark" : L"hue_apply_bytes_light");
        testhost::RemoveTree(root);
        CreateDirectoryW(root.c_str(), nullptr);
        const std::wstring ini = root + L"\\wincmd.ini";
        const std::wstring pluginDir = root + L"\\plugin";
        CreateDirectoryW(pluginDir.c_str(), nullptr);
        CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
        testhost::WriteUtf8(ini, UserWincmdIni(dark));
        for (const std::wstring& t : sample)
            CopyFileW((corpus + L"\\" + t + L".json").c_str(), (pluginDir + L"\\themes\\" + t + L".json").c_str(),
                      FALSE);
        testhost::WriteUtf8(pluginDir + L"\\themes\\Day and Storm.json",
                            L"{\"light\": \"TokyoNight Day\", \"dark\": \"TokyoNight Storm\"}");
        const std::wstring light = ResolveLightColorsFile(ini, L"");
        // One theme with extension lists of its own (an override filter).
        CreateDirectoryW(GetActiveDir(pluginDir).c_str(), nullptr);
        testhost::WriteUtf8(GetActiveIniPath(pluginDir, L"Dracula"),
                            L"[Settings]\r\nFontBrightness=0\r\nBackgroundBrightness=0\r\n"
                            L"[ExtensionCategories]\r\nTextDocuments=*.txt;*.md\r\nArchivesCommon=\r\n");

        auto apply = [&](const std::wstring& theme, bool autoFilters) {
            const ApplyOutcome outcome = ApplyThemeColors(pluginDir, light, theme, ini, autoFilters);
            Dump(root, outDir, ++step,
                 std::wstring(dark ? L"dark " : L"light ") + (autoFilters ? L"auto " : L"hand ") + theme, outcome);
        };
        for (const std::wstring& t : sample) apply(t, true);
        apply(L"Day and Storm", true);
        apply(L"Dracula", true);
        // Filters by hand: each theme gets its saved set back.
        for (size_t i = 0; i < sample.size(); i += 3) apply(sample[i], false);
        apply(L"Day and Storm", false);
        apply(L"Dracula", false);
        apply(sample.front(), true);
        testhost::RemoveTree(root);
    }
    std::printf("%d applications dumped into %ls\n", step, outDir.c_str());
    return 0;
}
