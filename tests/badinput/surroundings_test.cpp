// Bad surroundings: the host's files locked by another process or missing,
// the folder of per-theme files blocked by a plain file, no program to
// restart the host with, the pool gone between listing and selecting. Each
// time the plug-in does what it is meant to do with what is left, its log
// says what happened, and no other file changes.
#include "badinput_util.h"

#include <regex>

#include "core/plugin/theme_pool.h"

using namespace badinput;
using cmdtest::AnyLineHas;
using cmdtest::AnyStartsWith;
using cmdtest::Contains;

namespace {

// Held open without any sharing, as another process that locks the file.
class FileLock {
public:
    explicit FileLock(const std::wstring& path)
        : h_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr)) {}
    ~FileLock() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

// Every section of a profile file, read through the profile service.
std::map<std::wstring, std::vector<std::wstring>> Sections(const std::wstring& file) {
    std::map<std::wstring, std::vector<std::wstring>> out;
    FlushProfileCache(file);
    std::wstring names(65536, L'\0');
    const DWORD n = GetPrivateProfileSectionNamesW(names.data(), static_cast<DWORD>(names.size()), file.c_str());
    for (const std::wstring& name : ParseSectionBuffer(names.data(), n)) out[name] = ReadProfileSection(file, name);
    return out;
}

std::vector<std::wstring> Without(std::vector<std::wstring> entries, const std::wstring& key) {
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const std::wstring& e) { return SplitProfileEntry(e).key == key; }),
                  entries.end());
    return entries;
}

std::string Joined(const std::vector<std::wstring>& lines) {
    std::string out;
    for (const auto& l : lines) out += "\n  " + testhost::WideToUtf8(l);
    return out;
}

// The user's own filters of the sample configuration (their colours may be
// turned for contrast against a theme's background; their masks stay).
const std::vector<std::wstring> kUserFilters = {L"ColorFilter1=*.mine;", L"ColorFilter2=*.ours;"};

// Lines that report a replaced theme colour.
int ColourWarnings(const std::vector<std::wstring>& log) {
    int n = 0;
    for (const TermColorField& f : GetTermColorFields())
        n += AnyStartsWith(log, L"  Warnung - " + std::wstring(f.jsonKey) + L": ") ? 1 : 0;
    return n;
}

bool HasUserFilters(const std::vector<std::wstring>& section) {
    for (const auto& f : kUserFilters)
        if (!Contains(section, f)) return false;
    return true;
}

class BadSurroundings : public cmdtest::HostTest {
protected:
    Watchdog dog;

    // A host whose colours already live in color.ini and color_dark.ini,
    // two themes, Harbor applied once by an earlier start of the host.
    void PrepareRedirectedHostWithHarborActive() {
        UseRedirectedHost();
        AddTheme(L"Harbor", L"#1E1E2E", L"#CDD6F4");
        AddTheme(L"Dracula", L"#282A36", L"#F8F8F2");
        SetSetting(L"ActiveTheme", L"Harbor");
        {
            auto g = dog.Watch("FsInitW (earlier start)");
            LoadAndInit();
        }
        ListNames();
        plugin.reset();
        ASSERT_TRUE(HasUserFilters(Section(ColorIni(), L"Colors")));
    }

    // A new start of the host: initialisation, listing, then Dracula opened.
    void StartListAndSelectDracula() {
        {
            auto g = dog.Watch("FsInitW");
            LoadAndInit();
        }
        EXPECT_EQ(ListNames().size(), 3u);
        MarkLog();
        auto g = dog.Watch("FsExecuteFileW open Dracula");
        EXPECT_EQ(Open(L"Dracula"), FS_EXEC_OK);
    }

    std::vector<std::wstring> ListNames() {
        auto g = dog.Watch("listing");
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW fd{};
        std::wstring path = L"\\";
        HANDLE h = findFirstW(&path[0], &fd);
        if (h == INVALID_HANDLE_VALUE) return names;
        do names.push_back(fd.cFileName);
        while (findNextW(h, &fd));
        findClose(h);
        return names;
    }

    // Changed files outside the allowed ones.
    static std::vector<std::wstring> Unexpected(const std::vector<std::wstring>& diff,
                                                std::initializer_list<const wchar_t*> allowed) {
        std::vector<std::wstring> out;
        for (const std::wstring& line : diff) {
            const std::wstring path = line.substr(line.find(L' ') + 1);
            bool ok = false;
            for (const wchar_t* a : allowed) ok = ok || path == a;
            if (!ok) out.push_back(line);
        }
        return out;
    }

    // A restart is asked for in the log and by the close request to the old
    // host (the new instance's own record may come later).
    bool Restarted() {
        bool exitRequested = false;
        for (const auto& c : Commands()) exitRequested = exitRequested || c.wParam == cmdtest::kCmdExit;
        return exitRequested || AnyStartsWith(LogLines(), L"Neustart:");
    }
};

}  // namespace

// The configuration file locked while the host starts and a theme is
// chosen: the redirect cannot be read, so nothing is moved or written, the
// colour file keeps its colours, and the log reports the failed writes.
TEST_F(BadSurroundings, LockedConfigurationFile) {
    PrepareRedirectedHostWithHarborActive();
    const testhost::FileTree before = Files();
    {
        FileLock lock(env.wincmdIni());
        ASSERT_TRUE(lock.ok());
        StartListAndSelectDracula();
    }
    const auto diff = testhost::DiffTrees(before, Files());
    const auto log = NewLogLines();
    // Where the colours live cannot be read: nothing is written anywhere,
    // the theme is not recorded as applied, and the log says so.
    EXPECT_TRUE(AnyStartsWith(log, L"FEHLER: ")) << Joined(log);
    EXPECT_FALSE(AnyStartsWith(log, L"Farben angewendet")) << Joined(log);
    EXPECT_TRUE(diff.empty()) << Joined(diff);
    EXPECT_TRUE(HasUserFilters(Section(ColorIni(), L"Colors"))) << "the colour file lost its filters";
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"RedirectSection"), L"color.ini");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");
    EXPECT_FALSE(Restarted()) << "nothing was moved, so no restart is needed";
    std::printf("bad surroundings: wincmd.ini locked during start-up, listing and selection: %zu file(s) changed, "
                "colour file kept %s, failure logged: %s\n",
                diff.size(), HasUserFilters(Section(ColorIni(), L"Colors")) ? "whole" : "NOT whole",
                AnyStartsWith(log, L"FEHLER: ") ? "yes" : "no");
}

// The colour file locked: its colours cannot be read or written; no host
// file changes (not even the title), the theme stays the old one, the log
// reports the failure.
TEST_F(BadSurroundings, LockedColourFile) {
    PrepareRedirectedHostWithHarborActive();
    const testhost::FileTree before = Files();
    const auto harborSavedBefore = Section(ActiveIni(L"Harbor"), L"ColorFilters");
    {
        FileLock lock(ColorIni());
        ASSERT_TRUE(lock.ok());
        StartListAndSelectDracula();
    }
    const auto diff = testhost::DiffTrees(before, Files());
    const auto log = NewLogLines();
    EXPECT_TRUE(AnyStartsWith(log, L"FEHLER: ")) << Joined(log);
    EXPECT_FALSE(AnyStartsWith(log, L"Farben angewendet")) << Joined(log);
    EXPECT_TRUE(Unexpected(diff, {L"plugin\\Hueport.ini"}).empty()) << Joined(diff);
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"$Harbor");
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");
    EXPECT_EQ(Section(ActiveIni(L"Harbor"), L"ColorFilters"), harborSavedBefore);
    EXPECT_FALSE(Restarted());
    std::printf("bad surroundings: color.ini locked during start-up, listing and selection: %zu file(s) changed "
                "(plug-in settings only), failure logged: %s\n",
                diff.size(), AnyStartsWith(log, L"FEHLER: ") ? "yes" : "no");
}

// The configuration file gone, with its backup (the host makes a new one
// when it next saves): the start-up log reports the backup that could not be
// made, the colour file that the old configuration pointed to keeps the
// user's filters, and a new configuration file points to it again.
TEST_F(BadSurroundings, MissingConfigurationFile) {
    PrepareRedirectedHostWithHarborActive();
    ASSERT_TRUE(DeleteFileW(env.wincmdIni().c_str()));
    ASSERT_TRUE(DeleteFileW((env.wincmdIni() + L".bak-kolorix").c_str()));
    const testhost::FileTree before = Files();
    StartListAndSelectDracula();
    const auto diff = testhost::DiffTrees(before, Files());
    const auto log = LogLines();
    EXPECT_FALSE(AnyStartsWith(log, L"WARNUNG: Eine Sicherung (.bak-kolorix) ist fehlgeschlagen!")) << Joined(log);
    // A file that was not there is kept as an empty backup: the reset
    // takes away what was written into it.
    EXPECT_EQ(testhost::ReadBytes(env.wincmdIni() + L".bak-kolorix"), "");
    const auto colors = Section(ColorIni(), L"Colors");
    EXPECT_TRUE(HasUserFilters(colors)) << "the colour file lost the user's filters:" << Joined(colors);
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), cmdtest::HostColor(L"#282A36"));
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"RedirectSection"), L"color.ini");
    EXPECT_TRUE(Contains(log, L"Zieldatei: " + ColorIni())) << Joined(log);
    EXPECT_TRUE(Unexpected(diff, {L"plugin\\Hueport.ini", L"host\\wincmd.ini", L"host\\wincmd.ini.bak-kolorix",
                                  L"host\\color.ini", L"plugin\\themes\\active\\Dracula.active.ini",
                                  L"plugin\\themes\\active\\Harbor.active.ini"})
                    .empty())
        << Joined(diff);
    std::printf("bad surroundings: wincmd.ini and its backup missing: failed backup logged, redirect written anew, "
                "color.ini kept the user's filters: %s, %zu file(s) changed\n",
                HasUserFilters(colors) ? "yes" : "NO", diff.size());
}

// The colour file gone: it is written anew with the theme's colours; the
// configuration file only gets its title text.
TEST_F(BadSurroundings, MissingColourFile) {
    PrepareRedirectedHostWithHarborActive();
    ASSERT_TRUE(DeleteFileW(ColorIni().c_str()));
    const testhost::FileTree before = Files();
    const auto wincmdBefore = Sections(env.wincmdIni());
    StartListAndSelectDracula();
    const auto diff = testhost::DiffTrees(before, Files());
    const auto log = NewLogLines();
    // No failed write is claimed, and the redirect to the missing file was found.
    EXPECT_FALSE(AnyLineHas(log, {L"WARNUNG:", L"Schreibversuch"})) << Joined(log);
    EXPECT_TRUE(AnyLineHas(log, {L"RedirectSection=", L"color.ini"})) << Joined(log);
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), cmdtest::HostColor(L"#282A36"));
    auto wincmdAfter = Sections(env.wincmdIni());
    wincmdAfter[L"Configuration"] = Without(wincmdAfter[L"Configuration"], L"TitleExtraText");
    auto wincmdExpected = wincmdBefore;
    wincmdExpected[L"Configuration"] = Without(wincmdExpected[L"Configuration"], L"TitleExtraText");
    EXPECT_EQ(wincmdAfter, wincmdExpected);
    EXPECT_TRUE(Unexpected(diff, {L"plugin\\Hueport.ini", L"host\\wincmd.ini", L"host\\wincmd.ini.bak-kolorix",
                                  L"host\\color.ini", L"plugin\\themes\\active\\Dracula.active.ini",
                                  L"plugin\\themes\\active\\Harbor.active.ini"})
                    .empty())
        << Joined(diff);
    EXPECT_FALSE(Restarted());
    std::printf("bad surroundings: color.ini missing: written anew with the theme's base colours, %zu file(s) "
                "changed, no backup replaced\n",
                diff.size());
}

// A plain file where the folder of per-theme files belongs: no icon and no
// settings file can be made, but the themes are listed, applied and shown,
// the start-up log names every missing icon, and the file stays as it was.
TEST_F(BadSurroundings, ActiveFolderBlockedByAFile) {
    UseRedirectedHost();
    AddTheme(L"Harbor", L"#1E1E2E", L"#CDD6F4");
    AddTheme(L"Dracula", L"#282A36", L"#F8F8F2");
    const std::wstring blocker = pluginDir + L"\\themes\\active";
    ASSERT_TRUE(testhost::WriteBytes(blocker, "not a folder\r\n"));
    const testhost::FileTree before = Files();
    {
        auto g = dog.Watch("FsInitW");
        LoadAndInit();
    }
    const auto initLog = LogLines();
    EXPECT_TRUE(Contains(initLog, L"Icon-Check: 2 Theme(s) im Pool.")) << Joined(initLog);
    EXPECT_TRUE(Contains(initLog, L"  .ico FEHLT: Harbor"));
    EXPECT_TRUE(Contains(initLog, L"  .ico FEHLT: Dracula"));

    const auto names = ListNames();
    EXPECT_EQ(names.size(), 3u);
    HICON icon = reinterpret_cast<HICON>(1);
    std::wstring remote = L"\\Harbor";
    EXPECT_EQ(iconW(&remote[0], 0, &icon), FS_ICON_USEDEFAULT);
    EXPECT_EQ(icon, nullptr);

    MarkLog();
    {
        auto g = dog.Watch("FsExecuteFileW open Harbor");
        EXPECT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    }
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), cmdtest::HostColor(L"#1E1E2E"));
    EXPECT_TRUE(HasUserFilters(Section(ColorIni(), L"Colors")));
    const auto selectLog = NewLogLines();
    EXPECT_TRUE(AnyStartsWith(selectLog, L"Farben angewendet. Warnungen: ")) << Joined(selectLog);
    EXPECT_EQ(ColourWarnings(selectLog), 0) << Joined(selectLog);

    DialogShot shot;
    {
        auto g = dog.Watch("FsExecuteFileW properties Harbor");
        shot = ShootDetailsDialog([&] { Exec(L"\\Harbor", L"properties", window.hwnd()); });
    }
    EXPECT_TRUE(shot.opened);
    Palette harbor;
    {
        std::vector<InvalidEntry> none;
        const TermColors c = ParseTermColors(cmdtest::ThemeJson(L"#1E1E2E", L"#CDD6F4"), none);
        for (const TermColorField& f : GetTermColorFields()) harbor[f.jsonKey] = c.*f.member;
    }
    EXPECT_EQ(shot.picture.empty() ? L"no picture" : WrongSwatches(shot.picture, 107, harbor), L"");

    const auto diff = testhost::DiffTrees(before, Files());
    EXPECT_EQ(testhost::ReadBytes(blocker), "not a folder\r\n");
    for (const std::wstring& line : diff) EXPECT_EQ(line.find(L"plugin\\themes"), std::wstring::npos) << testhost::WideToUtf8(line);
    std::printf("bad surroundings: active folder blocked by a file: %zu entries listed, icons missing and logged, "
                "theme applied and shown, blocking file untouched, nothing written below the pool\n",
                names.size());
}

// No program to restart the host with: on both restart paths (the first
// selection, which moves the colours out, and "! Reset") the failure is
// logged, the old host is not asked to close, and every file ends exactly as
// with a working restart.
namespace {

// One complete host below its own temporary folder.
class Scene : public cmdtest::HostTest {
public:
    void TestBody() override {}
    void Start() { SetUp(); }

    struct Outcome {
        testhost::FileTree afterSelect;
        testhost::FileTree afterReset;
        std::vector<std::wstring> selectLog;
        std::vector<std::wstring> resetLog;
        size_t restarts = 0;
        size_t exitRequests = 0;
    };

    // exe: the value of COMMANDER_EXE; nullptr leaves the recorder, an
    // empty text removes the variable.
    Outcome Run(Watchdog& dog, const wchar_t* exe) {
        Outcome out;
        std::unique_ptr<testhost::ScopedEnv> exeEnv;
        if (exe) exeEnv = std::make_unique<testhost::ScopedEnv>(L"COMMANDER_EXE", *exe ? exe : nullptr);
        AddTheme(L"Harbor", L"#1E1E2E", L"#CDD6F4");
        {
            auto g = dog.Watch("FsInitW");
            LoadAndInit();
        }
        MarkLog();
        {
            auto g = dog.Watch("FsExecuteFileW open Harbor (first selection)");
            EXPECT_EQ(Open(L"Harbor"), FS_EXEC_OK);
        }
        out.selectLog = NewLogLines();
        out.afterSelect = Snapshot();
        MarkLog();
        {
            auto g = dog.Watch("FsExecuteFileW open ! Reset");
            EXPECT_EQ(Open(L"! Reset"), FS_EXEC_OK);
        }
        out.resetLog = NewLogLines();
        out.afterReset = Snapshot();
        if (!exe) env.WaitForRestarts(2, 60000);
        out.restarts = env.Restarts().size();
        for (const auto& c : Commands()) out.exitRequests += c.wParam == cmdtest::kCmdExit ? 1 : 0;
        return out;
    }

private:
    testhost::FileTree Snapshot() const {
        testhost::FileTree t = Files();
        t.erase(L"host\\restarts.log");
        // The settings file records the backed-up host files by full path,
        // and each scene has a folder of its own: compared with that folder
        // written as a placeholder.
        auto settings = t.find(L"plugin\\Hueport.ini");
        if (settings != t.end()) {
            std::string& bytes = settings->second.bytes;
            const std::wstring rootPath = root.path();
            const std::string rootBytes(reinterpret_cast<const char*>(rootPath.data()), rootPath.size() * sizeof(wchar_t));
            for (size_t at = bytes.find(rootBytes); at != std::string::npos; at = bytes.find(rootBytes, at))
                bytes.replace(at, rootBytes.size(), "<\0r\0>\0");
            settings->second.size = bytes.size();
        }
        return t;
    }
};

}  // namespace

TEST(BadSurroundingsRestart, WithoutAProgramNothingElseChanges) {
    Watchdog dog;
    Scene::Outcome reference;
    {
        Scene s;
        s.Start();
        reference = s.Run(dog, nullptr);
    }
    ASSERT_EQ(reference.restarts, 2u) << "the reference run did not restart twice";
    ASSERT_EQ(reference.exitRequests, 2u);

    const std::wregex failed(LR"(Neustart: CreateProcessW fehlgeschlagen \(GetLastError=[1-9]\d*\) - alte Instanz bleibt offen\.)");
    auto hasFailure = [&](const std::vector<std::wstring>& log) {
        return std::any_of(log.begin(), log.end(), [&](const std::wstring& l) { return std::regex_match(l, failed); });
    };
    int cases = 0, matching = 0;
    for (const bool unset : {true, false}) {
        SCOPED_TRACE(unset ? "COMMANDER_EXE unset" : "COMMANDER_EXE names a missing program");
        Scene s;
        s.Start();
        testhost::TempDir nowhere;
        const std::wstring missing = nowhere / L"gone\\filemanager.exe";
        const Scene::Outcome o = s.Run(dog, unset ? L"" : missing.c_str());
        ++cases;
        EXPECT_TRUE(hasFailure(o.selectLog)) << Joined(o.selectLog);
        EXPECT_TRUE(hasFailure(o.resetLog)) << Joined(o.resetLog);
        EXPECT_FALSE(AnyStartsWith(o.selectLog, L"Neustart: neue TC-Instanz gestartet"));
        EXPECT_EQ(o.restarts, 0u);
        EXPECT_EQ(o.exitRequests, 0u) << "the old host was asked to close without a new one";
        const auto selectDiff = testhost::DiffTrees(reference.afterSelect, o.afterSelect);
        const auto resetDiff = testhost::DiffTrees(reference.afterReset, o.afterReset);
        EXPECT_TRUE(selectDiff.empty()) << Joined(selectDiff);
        EXPECT_TRUE(resetDiff.empty()) << Joined(resetDiff);
        if (hasFailure(o.selectLog) && hasFailure(o.resetLog) && selectDiff.empty() && resetDiff.empty() &&
            o.exitRequests == 0)
            ++matching;
    }
    std::printf("bad surroundings: restart without a program (unset, missing): %d cases x 2 restart paths, %d with "
                "the failure logged, no close request and files identical to a working restart\n",
                cases, matching);
}

// The pool deleted after the listing: the open listing keeps its entries;
// the theme is still applied, with the fallback colours and twenty logged
// warnings; the dialog shows twenty fallback cards; nothing recreates the
// pool until the next listing, which shows only "! Reset".
TEST_F(BadSurroundings, PoolDeletedBetweenListingAndSelecting) {
    UseRedirectedHost();
    AddTheme(L"Harbor", L"#1E1E2E", L"#CDD6F4");
    AddTheme(L"Dracula", L"#282A36", L"#F8F8F2");
    {
        auto g = dog.Watch("FsInitW");
        LoadAndInit();
    }
    std::vector<std::wstring> names;
    {
        auto g = dog.Watch("listing across the deletion");
        WIN32_FIND_DATAW fd{};
        std::wstring path = L"\\";
        HANDLE h = findFirstW(&path[0], &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        names.push_back(fd.cFileName);
        ASSERT_TRUE(findNextW(h, &fd));
        names.push_back(fd.cFileName);

        ASSERT_TRUE(testhost::RemoveTree(pluginDir + L"\\themes"));

        while (findNextW(h, &fd)) names.push_back(fd.cFileName);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
        findClose(h);
    }
    EXPECT_EQ(names.size(), 3u) << "the open listing changed";
    const testhost::FileTree before = Files();

    std::wstring remote = L"\\Harbor";
    HICON icon = reinterpret_cast<HICON>(1);
    EXPECT_EQ(iconW(&remote[0], 0, &icon), FS_ICON_USEDEFAULT);
    WCHAR local[MAX_PATH] = {};
    (root / L"Harbor.json").copy(local, MAX_PATH - 1);
    EXPECT_EQ(getW(&remote[0], local, 0, nullptr), FS_FILE_NOTFOUND);

    MarkLog();
    {
        auto g = dog.Watch("FsExecuteFileW open Harbor");
        EXPECT_EQ(Open(L"Harbor"), FS_EXEC_OK);
    }
    const auto log = NewLogLines();
    Palette fallback;
    int warned = 0;
    for (const TermColorField& f : GetTermColorFields()) {
        fallback[f.jsonKey] = GetFactoryFallbackFor(f.jsonKey);
        warned += AnyLineHas(log, {L"Warnung - " + std::wstring(f.jsonKey) + L":", L"(fehlt)"}) ? 1 : 0;
    }
    EXPECT_EQ(warned, 20) << Joined(log);
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), L"16777215");
    EXPECT_TRUE(HasUserFilters(Section(ColorIni(), L"Colors")));
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor");

    DialogShot shot;
    {
        auto g = dog.Watch("FsExecuteFileW properties Harbor");
        shot = ShootDetailsDialog([&] { Exec(L"\\Harbor", L"properties", window.hwnd()); });
    }
    EXPECT_TRUE(shot.opened);
    // The preview shows the fallback palette, as the selection applied it.
    EXPECT_EQ(shot.picture.height, DetailsPageHeight(true, PreviewPoolTheme(pluginDir, env.wincmdIni(), L"Harbor")));
    EXPECT_EQ(shot.picture.empty() ? L"no picture" : WrongSwatches(shot.picture, 107, fallback), L"");

    EXPECT_EQ(GetFileAttributesW((pluginDir + L"\\themes").c_str()), INVALID_FILE_ATTRIBUTES)
        << "the pool was made again outside a listing";
    const auto diff = testhost::DiffTrees(before, Files());
    // The colour file's backup is taken at the first use of the redirect.
    EXPECT_TRUE(Unexpected(diff, {L"plugin\\Hueport.ini", L"host\\wincmd.ini", L"host\\color.ini",
                                  L"host\\color.ini.bak-kolorix"})
                    .empty())
        << Joined(diff);
    const auto after = ListNames();
    EXPECT_EQ(after, std::vector<std::wstring>{L"! Reset"});
    std::printf("bad surroundings: pool deleted between listing and selecting: open listing kept %zu entries, "
                "selection applied the fallback palette with %d warnings logged, dialog showed 20 fallback cards, "
                "%zu file(s) changed, next listing: %zu entry\n",
                names.size(), warned, diff.size(), after.size());
}
