// Endurance: one loaded plug-in used the way a long host session uses it --
// hundreds of listings of a pool (thousands of the full corpus in the soak),
// hundreds of theme selections, a viewer
// loading and painting theme after theme -- must not grow in memory, kernel
// handles, GDI or USER objects. Figures are taken after a short warm-up (the
// first rounds fill caches, register window classes, draw every icon) and
// again at the end; each run prints one line with both.
#include <gtest/gtest.h>
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "../commands/commands_fixture.h"
#include "../viewer/viewer_fixture.h"
#include "core/text/text_files.h"
#include "gdi_objects.h"

namespace {

// --- resource figures ---------------------------------------------------------

struct Resources {
    SIZE_T privateBytes = 0;
    size_t heapInUse = 0;
    DWORD handles = 0;
    DWORD gdi = 0;
    DWORD user = 0;
};

DWORD g_ownProcess = 0;

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
    ++*reinterpret_cast<DWORD*>(count);
    return TRUE;
}

BOOL CALLBACK CountOwnTopWindow(HWND window, LPARAM count) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == g_ownProcess) {
        ++*reinterpret_cast<DWORD*>(count);
        EnumChildWindows(window, CountWindow, count);
    }
    return TRUE;
}

// Wine only stubs GetGuiResources(GR_USEROBJECTS), and its USER handle table
// lives in the wine server, shared by every process of the prefix. What a
// plug-in can leave behind of USER objects there shows as windows (the
// viewer's window, its edit controls, a dialog), so the process's windows
// stand in: top-level, message-only and every child of them.
bool g_userIsWindowCount = false;
DWORD UserObjectCount() {
    SetLastError(0);
    const DWORD count = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (count != 0 || GetLastError() != ERROR_CALL_NOT_IMPLEMENTED) return count;
    g_userIsWindowCount = true;
    g_ownProcess = GetCurrentProcessId();
    DWORD windows = 0;
    EnumWindows(CountOwnTopWindow, reinterpret_cast<LPARAM>(&windows));
    for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
         w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
        CountOwnTopWindow(w, reinterpret_cast<LPARAM>(&windows));
    }
    return windows;
}

// PrivateUsage, which Wine leaves 0; PagefileUsage is the same commit
// charge on Windows, and under Wine the process's anonymous resident and
// swapped pages, which is what a leak fills.
SIZE_T PrivateBytes() {
    PROCESS_MEMORY_COUNTERS_EX memory{};
    memory.cb = sizeof(memory);
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                 sizeof(memory)))
        return 0;
    return memory.PrivateUsage != 0 ? memory.PrivateUsage : memory.PagefileUsage;
}

// GetProcessHandleCount, which Wine answers with 0; there the system's
// handle list (one entry per open handle of every process) is counted for
// this process.
DWORD HandleCount() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) return count;
    struct WineHandleEntry {  // SystemHandleInformation as Wine fills it
        ULONG ownerPid;
        BYTE objectType;
        BYTE handleFlags;
        USHORT handleValue;
        PVOID objectPointer;
        ULONG accessMask;
    };
    struct WineHandleList {
        ULONG count;
        WineHandleEntry handles[1];
    };
    using QueryFn = LONG(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
    static const auto query = reinterpret_cast<QueryFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) return 0;
    constexpr ULONG kSystemHandleInformation = 16;
    constexpr LONG kInfoLengthMismatch = static_cast<LONG>(0xC0000004);
    std::vector<char> buffer(1 << 20);
    LONG status;
    ULONG needed = 0;
    while ((status = query(kSystemHandleInformation, buffer.data(), static_cast<ULONG>(buffer.size()), &needed)) ==
           kInfoLengthMismatch)
        buffer.resize(buffer.size() * 2);
    if (status != 0) return 0;
    const auto* list = reinterpret_cast<const WineHandleList*>(buffer.data());
    const ULONG self = GetCurrentProcessId();
    for (ULONG i = 0; i < list->count; ++i) {
        if (list->handles[i].ownerPid == self) ++count;
    }
    return count;
}

Resources Measure() {
    Resources r;
    r.privateBytes = PrivateBytes();
    r.heapInUse = testhost::HeapBytesInUse();
    r.handles = HandleCount();
    r.gdi = testhost::GdiObjectCount();
    r.user = UserObjectCount();
    return r;
}

// Growth allowed between the two figures of a run. A leak of one handle,
// GDI object or window per round grows by the number of rounds (300 at the
// least here, 30 in an emulated machine: see Rounds), beyond these; what is allowed is what Wine itself may do
// now and then on a later round (a handle for a lazily started service, an
// object made on first use).
constexpr DWORD kHandleSlack = 8;
constexpr DWORD kGdiSlack = 8;
constexpr DWORD kUserSlack = 2;
// Heap blocks in use stay within a few hundred bytes from round to round
// (seen: +0 to +600 over 300 to 3,000 rounds); 8 KB is caught by a block of
// 28 bytes or more kept per round of a 300-round run.
constexpr size_t kHeapSlack = 8 * 1024;
// Private bytes move in the steps in which memory is committed and given
// back (a step of ~0.4 MB is seen once after the warm-up). They show what the
// heap figure cannot: memory behind GDI objects and icons, mapped files,
// blocks taken straight from the system. 1 MB plus 256 bytes per round.
SIZE_T MemorySlack(int rounds) { return 1024 * 1024 + 256 * static_cast<SIZE_T>(rounds); }

std::string Megabytes(SIZE_T bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

// "private bytes 12.3 MB -> 12.4 MB (heap in use ...), handles 80 -> 80, GDI 20 -> 20, USER 5 -> 5"
std::string Figures(const Resources& a, const Resources& b) {
    char text[320];
    std::snprintf(text, sizeof text,
                  "private bytes %s -> %s (heap in use %zu -> %zu), handles %lu -> %lu, GDI %lu -> %lu, %s %lu -> %lu",
                  Megabytes(a.privateBytes).c_str(), Megabytes(b.privateBytes).c_str(), a.heapInUse, b.heapInUse,
                  static_cast<unsigned long>(a.handles), static_cast<unsigned long>(b.handles),
                  static_cast<unsigned long>(a.gdi), static_cast<unsigned long>(b.gdi),
                  g_userIsWindowCount ? "USER (windows)" : "USER", static_cast<unsigned long>(a.user),
                  static_cast<unsigned long>(b.user));
    return text;
}

void ExpectNoGrowth(const Resources& start, const Resources& end, int rounds) {
    EXPECT_LE(end.heapInUse, start.heapInUse + kHeapSlack) << Figures(start, end);
    EXPECT_LE(end.privateBytes, start.privateBytes + MemorySlack(rounds)) << Figures(start, end);
    EXPECT_LE(end.handles, start.handles + kHandleSlack) << Figures(start, end);
    EXPECT_LE(end.gdi, start.gdi + kGdiSlack) << Figures(start, end);
    EXPECT_LE(end.user, start.user + kUserSlack) << Figures(start, end);
}

// The first activation of a window thread's window makes Wine set up its
// input-method support there: COM, with a hidden OleMainThreadWndClass
// window and seven GDI objects. On a shared display that happens whenever
// another program's window gives up the focus, so it is done on purpose
// before the figures are taken.
void ActivateOnce(HWND window) {
    SetForegroundWindow(window);
    for (int i = 0; i < 50 && GetForegroundWindow() != window; ++i) Sleep(10);
}

// How many rounds a run makes. A leak is caught once rounds times the leak
// per round exceeds the slack above: one handle or GDI object per round needs
// more than 8 rounds, one window more than 2, and 28 bytes of heap more than
// 292 (8 KB / 28). So every run makes at least 300 rounds of each kind, which
// catches all of them in a few minutes. HUE_SOAK=1 (set by CI) makes the long
// session a host keeps open: 2,000 listings. HUE_EMULATED=1 (set where the
// tests run in an emulated machine, whose Win32 calls are ~15 times slower)
// makes 30, which still catches a handle, GDI object or window per round and
// ~280 bytes of heap; the 28 bytes are left to the native runs of the same code.
bool EnvironmentSays(const wchar_t* name) {
    wchar_t value[8] = {};
    return GetEnvironmentVariableW(name, value, 8) == 1 && value[0] == L'1';
}
int Rounds(int soak, int standard) {
    if (EnvironmentSays(L"HUE_SOAK")) return soak;
    if (EnvironmentSays(L"HUE_EMULATED")) return 30;
    return standard;
}

double Seconds(ULONGLONG sinceTicks) { return static_cast<double>(GetTickCount64() - sinceTicks) / 1000.0; }

// The log grows by a line per listed entry; dropping it now and then keeps
// the temporary folder small, and a handle left open on it would show here.
void DropLog(const std::wstring& log) {
    if (!DeleteFileW(log.c_str())) {
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << "the debug log is still held open";
    }
}

// --- the file-system plug-in -------------------------------------------------

class FsEndurance : public cmdtest::HostTest {
protected:
    // One listing to the end, as the host reads the folder. Returns the
    // entries; the first must be the reset entry.
    std::vector<std::wstring> ListAll() {
        std::vector<std::wstring> names;
        WCHAR path[] = L"\\";
        WIN32_FIND_DATAW fd{};
        HANDLE h = findFirstW(path, &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do names.push_back(fd.cFileName);
        while (findNextW(h, &fd));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        EXPECT_EQ(findClose(h), 0);
        return names;
    }
    // The icon of each entry, as the panel asks for it and then destroys it.
    // Returns how many came back as icons.
    size_t ExtractIcons(const std::vector<std::wstring>& names) {
        size_t extracted = 0;
        for (const std::wstring& name : names) {
            std::wstring remote = L"\\" + name;
            HICON icon = nullptr;
            if (iconW(&remote[0], 0, &icon) == FS_ICON_EXTRACTED_DESTROY && icon) {
                ++extracted;
                DestroyIcon(icon);
            }
        }
        return extracted;
    }
    size_t ListCount() {
        WCHAR path[] = L"\\";
        WIN32_FIND_DATAW fd{};
        HANDLE h = findFirstW(path, &fd);
        if (h == INVALID_HANDLE_VALUE) return 0;
        size_t n = 1;
        while (findNextW(h, &fd)) ++n;
        findClose(h);
        return n;
    }
};

TEST_F(FsEndurance, ListingsAndSelectionsInOneLoadedPlugin) {
    const std::wstring pool = pluginDir + L"\\themes";
    CreateDirectoryW(pool.c_str(), nullptr);
    // A listing costs a little per theme, and a leak per listing or per
    // selection shows the same whatever the pool's size: the every-day run
    // lists the first 100 schemes, the soak the whole corpus (605).
    const int poolSize = EnvironmentSays(L"HUE_SOAK") ? 1 << 30 : 100;
    int themes = 0;
    WIN32_FIND_DATAW found;
    HANDLE corpus = FindFirstFileW((std::wstring(HUE_CORPUS_DIR) + L"\\*.json").c_str(), &found);
    if (corpus != INVALID_HANDLE_VALUE) {
        do {
            themes += CopyFileW((std::wstring(HUE_CORPUS_DIR) + L"\\" + found.cFileName).c_str(),
                                (pool + L"\\" + found.cFileName).c_str(), FALSE) != 0;
        } while (themes < poolSize && FindNextFileW(corpus, &found));
        FindClose(corpus);
    }
    if (themes == 0) GTEST_SKIP() << "scheme corpus not found at " << testhost::WideToUtf8(HUE_CORPUS_DIR);
    // Colours already redirected: every selection reloads the host by its
    // command (the default method) and none restarts it.
    UseRedirectedHost();
    LoadAndInit();
    const size_t expected = static_cast<size_t>(themes) + 1;

    // Warm-up: the first listing draws every icon and makes every settings
    // file; the next ones meet a pool that is fully known.
    const std::vector<std::wstring> names = ListAll();
    ASSERT_EQ(names.size(), expected);
    ASSERT_EQ(names[0], L"! Reset");
    for (int i = 0; i < 2; ++i) ASSERT_EQ(ListCount(), expected);
    ASSERT_EQ(ExtractIcons(names), expected);
    DropLog(LogFile());
    ActivateOnce(window.hwnd());
    ASSERT_TRUE(window.Sync());

    const int kListings = Rounds(2000, 300);
    ULONGLONG started = GetTickCount64();
    const Resources listStart = Measure();
    int wrong = 0;
    int iconPasses = 0;
    size_t iconsMissing = 0;
    for (int i = 1; i <= kListings; ++i) {
        if (ListCount() != expected) ++wrong;
        if (i % 100 == 0 || i == kListings) {
            // Now and then (and last) the panel shows the entries with their icons.
            iconsMissing += expected - ExtractIcons(names);
            ++iconPasses;
            DropLog(LogFile());
        }
    }
    const Resources listEnd = Measure();
    const double listSeconds = Seconds(started);
    EXPECT_EQ(wrong, 0) << "listings that did not show every theme";
    EXPECT_EQ(iconsMissing, 0u) << "entries whose icon was not handed over";
    std::printf("endurance listing: %d listings of %d themes (%zu icons handed over and destroyed) in %.0f s; %s\n",
                kListings, themes, static_cast<size_t>(iconPasses) * expected, listSeconds,
                Figures(listStart, listEnd).c_str());
    std::fflush(stdout);
    ExpectNoGrowth(listStart, listEnd, kListings);

    // Selections: a handful of schemes in turn, each applied and reloaded.
    const std::vector<std::wstring> picks(names.begin() + 1, names.begin() + 6);
    for (const std::wstring& name : picks) ASSERT_EQ(Open(name), 0);
    DropLog(LogFile());
    window.ClearCommands();

    // Checked and cleared every ten selections, so that the record of them
    // does not grow the heap while it is measured.
    std::vector<testhost::HostCommand> reloads;
    for (int i = 0; i < 10; ++i) {
        reloads.push_back(cmdtest::Sent(cmdtest::kCmdFileTypeColors, 0));
        reloads.push_back(cmdtest::Sent(cmdtest::kCmdFileTypeColors, 1));
    }
    const int kSelections = Rounds(300, 300);
    started = GetTickCount64();
    const Resources selStart = Measure();
    int failed = 0;
    int wrongReloads = 0;
    for (int i = 1; i <= kSelections; ++i) {
        if (Open(picks[static_cast<size_t>(i - 1) % picks.size()]) != 0) ++failed;
        if (i % 10 == 0) {
            // Each selection reloaded the host by its command, sent twice.
            if (Commands() != reloads) ++wrongReloads;
            window.ClearCommands();
        }
        if (i % 50 == 0) DropLog(LogFile());
    }
    const Resources selEnd = Measure();
    const double selSeconds = Seconds(started);
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrongReloads, 0) << "batches of ten selections without their twenty reload commands";
    std::printf("endurance selections: %d selections of %zu themes in %.0f s; %s\n", kSelections, picks.size(),
                selSeconds, Figures(selStart, selEnd).c_str());
    std::fflush(stdout);
    ExpectNoGrowth(selStart, selEnd, kSelections);

    // The last selection did its whole work: its theme is active and shown in
    // the title; no selection restarted the host.
    const std::wstring last = picks[(kSelections - 1) % picks.size()];
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), last);
    EXPECT_EQ(window.Title(), L"Two-Panel Host 1.0 - Demo " + last);
    EXPECT_TRUE(env.Restarts().empty());
}

// --- the viewer ----------------------------------------------------------------

class ViewerEndurance : public viewertest::ViewerTest {
protected:
    struct Shown {
        std::wstring copy;    // the .hpjson the host hands over
        COLORREF background;  // as the theme file gives it
    };
    // A handful of schemes from the corpus, in the pool and as copies.
    std::vector<Shown> AddCorpusThemes(size_t count) {
        std::vector<Shown> shown;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((std::wstring(HUE_CORPUS_DIR) + L"\\*.json").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return shown;
        do {
            const std::wstring text = ReadFileAsUtf8(std::wstring(HUE_CORPUS_DIR) + L"\\" + fd.cFileName);
            std::wstring value;
            COLORREF background = 0;
            if (!ExtractJsonStringValue(text, L"background", value) || !ParseHexColorStrict(value, background))
                continue;
            const std::wstring name = DisplayNameFromFileName(fd.cFileName);
            AddPoolTheme(name, text);
            shown.push_back({AddCopy(name + L".hpjson", text), background});
        } while (shown.size() < count && FindNextFileW(h, &fd));
        FindClose(h);
        return shown;
    }
    // The background card's swatch as painted.
    static COLORREF BackgroundSwatch(HWND viewer) {
        const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
        if (picture.empty()) return CLR_INVALID;
        const RECT card = viewertest::CardRect(picture.width, viewertest::FieldIndex(L"background"));
        const POINT p = viewertest::SwatchPoint(card);
        return picture.At(p.x, p.y);
    }
    static void Paint(HWND viewer) {
        RedrawWindow(viewer, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        testhost::PumpMessages();
    }
};

TEST_F(ViewerEndurance, LoadsAndPaintsInOneViewerThenLoadCloseCycles) {
    const std::vector<Shown> shown = AddCorpusThemes(6);
    if (shown.empty()) GTEST_SKIP() << "scheme corpus not found at " << testhost::WideToUtf8(HUE_CORPUS_DIR);

    // One viewer window, theme after theme as the host shows the next file.
    std::wstring first = shown[0].copy;
    HWND viewer = api.loadW(parent(), first.data(), 0);
    ASSERT_NE(viewer, nullptr);
    auto loadNext = [&](size_t i) {
        std::wstring file = shown[i % shown.size()].copy;
        const int result = api.loadNextW(parent(), viewer, file.data(), 0);
        Paint(viewer);
        return result;
    };
    for (size_t i = 1; i <= 6; ++i) ASSERT_EQ(loadNext(i), LISTPLUGIN_OK);
    ActivateOnce(parent());
    testhost::PumpMessages();

    const int kLoads = Rounds(300, 300);
    ULONGLONG started = GetTickCount64();
    const Resources loadStart = Measure();
    int failed = 0;
    int wrongPicture = 0;
    for (int i = 1; i <= kLoads; ++i) {
        if (loadNext(static_cast<size_t>(i)) != LISTPLUGIN_OK) ++failed;
        // Now and then the picture proves the theme just loaded is what shows.
        if ((i % 50 == 0 || i == kLoads) && BackgroundSwatch(viewer) != shown[static_cast<size_t>(i) % shown.size()].background)
            ++wrongPicture;
    }
    const Resources loadEnd = Measure();
    const double loadSeconds = Seconds(started);
    api.closeWindow(viewer);
    testhost::PumpMessages();
    EXPECT_FALSE(IsWindow(viewer));
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(wrongPicture, 0) << "the painted background was not the loaded theme's";
    std::printf("endurance viewer: %d loads and paints in one window in %.0f s; %s\n", kLoads, loadSeconds,
                Figures(loadStart, loadEnd).c_str());
    std::fflush(stdout);
    ExpectNoGrowth(loadStart, loadEnd, kLoads);

    // A window per file: load, paint, close.
    auto cycle = [&](size_t i) {
        std::wstring file = shown[i % shown.size()].copy;
        HWND w = api.loadW(parent(), file.data(), 0);
        if (!w) return false;
        Paint(w);
        api.closeWindow(w);
        testhost::PumpMessages();
        return !IsWindow(w);
    };
    for (size_t i = 0; i < 3; ++i) ASSERT_TRUE(cycle(i));
    const int kCycles = Rounds(300, 300);
    started = GetTickCount64();
    const Resources cycleStart = Measure();
    failed = 0;
    for (int i = 0; i < kCycles; ++i) {
        if (!cycle(static_cast<size_t>(i))) ++failed;
    }
    const Resources cycleEnd = Measure();
    const double cycleSeconds = Seconds(started);
    EXPECT_EQ(failed, 0);
    std::printf("endurance viewer cycles: %d windows loaded, painted and closed in %.0f s; %s\n", kCycles,
                cycleSeconds, Figures(cycleStart, cycleEnd).c_str());
    std::fflush(stdout);
    ExpectNoGrowth(cycleStart, cycleEnd, kCycles);
}

}  // namespace
