// Every file call fails once in turn. Each scenario is run once without a
// fault while its file calls are counted (N), then N times more, each on
// fresh folders with a fresh plug-in, failing call k = 1..N. After each
// faulted run:
//  a. every host file and theme file is as before, or its backup holds the
//     bytes it had before the system first changed it;
//  b. what the call reported is true: an end state other than the fault-free
//     one needs a failure report in that call's log (or the viewer's status),
//     and no success claim;
//  c. the scenario run once more without fault ends where the fault-free run
//     ended (nothing stuck);
//  d. a reset retires (numbers) a backup only when the restored sections
//     equal what the backup held.
// Each scenario prints a summary line; the test fails on any violation.
//
// HUE_FAULTS=all fails every call; by default each call that changes a file
// (writes, opens, copies, moves, deletes, new folders) is failed on its own,
// and of the calls that only read, the first of each function on each file
// (profile reads: on each section and key). A read failed again later in
// the same call takes the same path in the code as its first failure, and
// it halves the time a run takes.
// HUE_EMULATED=1 (the x86 guest, some 15 times slower) fails five of those
// per scenario, spread over the call.
#include "../commands/commands_fixture.h"
#include "../import/import_util.h"
#include "../viewer/viewer_fixture.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <set>

#include "core/theme/ext_categories.h"
#include "fault_injection.h"
#include "huelens/viewer_log.h"
#include "hueport/debug_log.h"

namespace {

using testhost::FileCall;
using testhost::FileTree;

// --- small helpers -------------------------------------------------------------

std::string U8(const std::wstring& s) { return testhost::WideToUtf8(s); }

bool EndsWith(const std::wstring& s, const std::wstring& suffix) {
    return s.size() >= suffix.size() && _wcsicmp(s.c_str() + s.size() - suffix.size(), suffix.c_str()) == 0;
}

std::wstring EnvValue(const wchar_t* name) {
    wchar_t buf[64] = {};
    const DWORD n = GetEnvironmentVariableW(name, buf, 64);
    return n > 0 && n < 64 ? std::wstring(buf) : std::wstring();
}

bool Emulated() { return EnvValue(L"HUE_EMULATED") == L"1"; }

// The files directly in a folder (no subfolders), by name.
FileTree FolderFiles(const std::wstring& dir) {
    FileTree all = testhost::SnapshotTree(dir);
    FileTree top;
    for (auto& [name, state] : all) {
        if (name.find(L'\\') == std::wstring::npos) top.emplace(name, state);
    }
    return top;
}

const testhost::FileState* Find(const FileTree& t, const std::wstring& name) {
    auto it = t.find(name);
    return it == t.end() ? nullptr : &it->second;
}

bool SameFile(const FileTree& a, const FileTree& b, const std::wstring& name) {
    const auto* x = Find(a, name);
    const auto* y = Find(b, name);
    if (!x || !y) return !x && !y;
    return x->bytes == y->bytes;
}

// "<name>.bak-kolorix.<digits>"
bool IsNumberedBackup(const std::wstring& name, const std::wstring& suffix, std::wstring* base = nullptr) {
    const size_t at = name.rfind(suffix + L".");
    if (at == std::wstring::npos || at + suffix.size() + 1 >= name.size()) return false;
    for (size_t i = at + suffix.size() + 1; i < name.size(); ++i) {
        if (name[i] < L'0' || name[i] > L'9') return false;
    }
    if (base) *base = name.substr(0, at);
    return true;
}

bool IsBackupName(const std::wstring& name, const std::wstring& suffix) {
    return EndsWith(name, suffix) || IsNumberedBackup(name, suffix);
}

std::wstring Joined(std::vector<std::wstring> lines, bool sorted) {
    if (sorted) std::sort(lines.begin(), lines.end());
    std::wstring text;
    for (const std::wstring& l : lines) text += l + L"|";
    return text;
}

std::string Shorten(const std::wstring& text, size_t limit = 160) {
    std::string s;
    for (char c : U8(text)) {
        if (c == '\r') continue;
        s += c == '\n' ? ' ' : c;
    }
    return s.size() > limit ? s.substr(0, limit) + "..." : s;
}

// A file's content in short: its size and an FNV-1a hash of its bytes.
std::wstring Fingerprint(const std::string& bytes) {
    unsigned long long h = 1469598103934665603ull;
    for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    wchar_t text[64];
    swprintf(text, 64, L"%zu bytes #%016llx", bytes.size(), h);
    return text;
}

// What a run ends in, by label ("wincmd.ini [Colors]" -> its entries).
using State = std::map<std::wstring, std::wstring>;

// The first labels in which two states differ, readable.
std::string StateDifference(const State& got, const State& want) {
    std::string out;
    int shown = 0;
    std::set<std::wstring> labels;
    for (auto& [k, v] : got) labels.insert(k);
    for (auto& [k, v] : want) labels.insert(k);
    for (const std::wstring& label : labels) {
        auto g = got.find(label);
        auto w = want.find(label);
        const std::wstring gv = g == got.end() ? L"<none>" : g->second;
        const std::wstring wv = w == want.end() ? L"<none>" : w->second;
        if (gv == wv) continue;
        if (shown++ == 2) {
            out += "; ...";
            break;
        }
        if (!out.empty()) out += "; ";
        out += U8(label) + ": " + Shorten(gv, 120) + " instead of " + Shorten(wv, 120);
    }
    return out;
}

// --- one run of a scenario -------------------------------------------------------

std::wstring Names(const FileTree& files, const FileTree& pristine, const std::wstring& suffix) {
    std::wstring names;
    for (auto& [name, f] : files) {
        if (name == L"restarts.log") continue;
        std::wstring base;
        if (IsNumberedBackup(name, suffix, &base) && !Find(pristine, base)) continue;
        if (EndsWith(name, suffix) && !Find(pristine, name.substr(0, name.size() - suffix.size()))) continue;
        names += name + L" ";
    }
    return names;
}

// One fresh set-up of a scenario: its folders, its files as the user had
// them (the pristine state), the steps before the calls under test, the
// calls themselves, and what is checked afterwards.
class ScenarioRun {
public:
    virtual ~ScenarioRun() = default;
    // Fresh folders and files; records the pristine state; then the
    // unfaulted steps that lead up to the scenario.
    virtual void Prepare() = 0;
    // The call (or calls) under test.
    virtual void Act() = 0;
    // The scenario once more, from whatever state the last run left.
    virtual void Again() { Act(); }
    // Host files and theme files, each in its own tree.
    virtual FileTree HostFiles() const = 0;
    virtual FileTree PoolFiles() const = 0;
    // What check b compares, and what check c compares.
    virtual State EndState() = 0;
    // The end state and the files' names: a backup retired where the fault-
    // free run keeps it (or the other way round), a temporary file left
    // behind. Backups of files the system made itself (color.ini after the
    // first move) hold no state of the user's and are left out.
    virtual State SettledState() {
        State s = EndState();
        s[L"host files"] = Names(HostFiles(), pristineHost, L".bak-kolorix");
        s[L"pool files"] = Names(testhost::SnapshotTree(PoolDir()), pristinePool, L".bak-huelens");
        return s;
    }
    // Check b: whether the end state differs is decided by the caller; the
    // run says what its call reported.
    virtual void CheckReport(bool differs, const std::string& difference, std::vector<std::string>& out) = 0;
    // Check d: only for the resets.
    virtual void CheckRetiredBackups(const FileTree&, const FileTree&, std::vector<std::string>&) {}
    virtual std::wstring Root() const = 0;
    virtual std::wstring PoolDir() const = 0;

    FileTree pristineHost;
    FileTree pristinePool;
};

// Check a over one folder: files the system owns or made itself are exempt;
// a user's file (present in the pristine state) that changed needs its
// backup (or, after a reset, the backup it retired) holding the pristine
// bytes; a backup there before the run is never changed or deleted, only
// retired under a numbered name with its bytes.
void CheckFilesKept(const FileTree& pristine, const FileTree& before, const FileTree& after, const std::wstring& suffix,
                    const std::wstring& importedDir, const char* where, std::vector<std::string>& out) {
    std::set<std::wstring> names;
    for (auto& [n, f] : before) names.insert(n);
    for (auto& [n, f] : after) names.insert(n);
    for (const std::wstring& name : names) {
        if (SameFile(before, after, name)) continue;
        if (IsBackupName(name, suffix)) {
            // A backup that existed before the run and is gone or changed.
            const auto* was = Find(before, name);
            if (!was) continue;  // made in this run: checked with its file
            if (IsNumberedBackup(name, suffix)) {
                out.push_back(std::string(where) + ": retired backup " + U8(name) + " changed or deleted");
                continue;
            }
            bool retired = false;
            for (auto& [n, f] : after) {
                if (n.rfind(name + L".", 0) == 0 && IsNumberedBackup(n, suffix) && !Find(before, n) &&
                    f.bytes == was->bytes)
                    retired = true;
            }
            if (!retired) out.push_back(std::string(where) + ": backup " + U8(name) + " changed or deleted");
            continue;
        }
        if (EndsWith(name, L".tmp") || name == L"restarts.log") continue;  // temporary, checked by c
        const auto* original = Find(pristine, name);
        if (!original) continue;  // made by the system: no "before" of the user's
        if (!Find(after, name) && !importedDir.empty()) {
            // A foreign scheme moves into imported\ unchanged.
            bool moved = false;
            for (auto& [n, f] : testhost::SnapshotTree(importedDir)) moved = moved || f.bytes == original->bytes;
            if (moved) continue;
        }
        const auto* backup = Find(after, name + suffix);
        if (backup && backup->bytes == original->bytes) continue;
        bool retiredKeepsIt = false;
        for (auto& [n, f] : after) {
            std::wstring base;
            if (IsNumberedBackup(n, suffix, &base) && base == name && f.bytes == original->bytes) retiredKeepsIt = true;
        }
        if (retiredKeepsIt) continue;
        const char* how = !Find(after, name) ? "deleted" : "changed";
        if (backup) {
            out.push_back(std::string(where) + ": " + U8(name) + " " + how + ", but its backup " + U8(name + suffix) +
                          " does not hold its bytes from before the first change");
        } else {
            out.push_back(std::string(where) + ": " + U8(name) + " " + how + " without a backup (" + U8(name + suffix) +
                          " missing)");
        }
    }
}

// The file manager's side: Hueport loaded fresh into the host stand-in.
class HostRun : public ScenarioRun, public cmdtest::HostTest {
public:
    using Step = std::function<void(HostRun&)>;
    HostRun(Step before, Step act, Step again)
        : before_(std::move(before)), act_(std::move(act)), again_(std::move(again)) {}
    void TestBody() override {}

    void Prepare() override {
        SetUp();
        CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
        for (const wchar_t* name : {L"Harbor Night", L"Paper Day", L"Day and Night"}) {
            CopyFileW((std::wstring(HUE_THEMES_DIR) + L"\\" + name + L".json").c_str(), ThemeFile(name).c_str(), FALSE);
        }
        pristineHost = HostFiles();
        pristinePool = PoolFiles();
        if (before_) before_(*this);
    }
    void Act() override {
        MarkLog();
        act_(*this);
    }
    void Again() override {
        MarkLog();
        (again_ ? again_ : act_)(*this);
    }

    // A fresh load of the plug-in, its file calls routed, as the host loads
    // it at its start; Start also initialises it.
    void Fresh() {
        Load();
        testhost::RouteFileImports(plugin->module());
    }
    void Start() {
        Fresh();
        initW(7, testhost::RecordProgressW, nullptr, nullptr);
    }
    void Select(const std::wstring& name) { Open(name); }
    void List() {
        WIN32_FIND_DATAW fd{};
        std::wstring path = L"\\";
        HANDLE h = findFirstW(&path[0], &fd);
        if (h == INVALID_HANDLE_VALUE) return;
        while (findNextW(h, &fd)) {
        }
        findClose(h);
    }
    void Set(const wchar_t* key, const wchar_t* value) { SetSetting(key, value); }
    // The user drops a scheme file of another terminal into the pool (after
    // the start-up, which would import it): it is the user's file.
    void DropForeignScheme() {
        const std::wstring target = PoolDir() + L"\\owl.toml";
        CopyFileW((importtest::CorpusFolder(L"alacritty") + L"\\owl.toml").c_str(), target.c_str(), FALSE);
        pristinePool[L"owl.toml"] = PoolFiles()[L"owl.toml"];
    }

    FileTree HostFiles() const override { return FolderFiles(hostDir); }
    FileTree PoolFiles() const override { return FolderFiles(PoolDir()); }
    std::wstring Root() const override { return root.path(); }
    std::wstring PoolDir() const override { return pluginDir + L"\\themes"; }

    // Where a RedirectSection value points (relative: beside wincmd.ini).
    std::wstring RedirectTarget(const std::wstring& value) const {
        wchar_t expanded[1024] = {};
        ExpandEnvironmentStringsW(value.c_str(), expanded, 1024);
        std::wstring p = expanded;
        if (p.size() > 1 && (p[1] == L':' || p[0] == L'\\')) return p;
        return hostDir + L"\\" + p;
    }

    State EndState() override {
        State s;
        const std::wstring ini = env.wincmdIni();
        for (const wchar_t* section : {L"Colors", L"ColorsDark"}) {
            const std::vector<std::wstring> entries = Section(ini, section);
            s[L"wincmd.ini [" + std::wstring(section) + L"]"] = Joined(entries, true);
            const std::wstring redirect = Value(ini, section, L"RedirectSection");
            if (redirect != L"<missing>") {
                const std::wstring target = RedirectTarget(redirect);
                s[L"redirected [" + std::wstring(section) + L"]"] = Joined(Section(target, section), true);
            }
        }
        s[L"TitleExtraText"] = Value(ini, L"Configuration", L"TitleExtraText");
        s[L"ActiveTheme"] = Value(PluginIni(), L"Kolorix", L"ActiveTheme");
        for (auto& [name, f] : PoolFiles()) {
            if (EndsWith(name, L".json")) s[L"theme " + name] = Fingerprint(f.bytes);
        }
        for (auto& [name, f] : testhost::SnapshotTree(PoolDir() + L"\\imported")) s[L"imported " + name] = L"present";
        return s;
    }

    void CheckReport(bool differs, const std::string& difference, std::vector<std::string>& out) override {
        const std::vector<std::wstring> log = NewLogLines();
        bool failure = false;
        std::wstring claim;
        const std::wstring failureStart = testhost::AnsiToWide(kLogFailure);
        const std::wstring restored = testhost::AnsiToWide(kLogColorsRestored);
        const std::wstring applied = testhost::AnsiToWide(kLogColorsApplied);
        for (const std::wstring& line : log) {
            if (line.rfind(failureStart, 0) == 0) failure = true;
            // The import's own report of a file it could not read or move.
            if (line.rfind(L"Import: ", 0) == 0 && line.find(L"(Fehler ") != std::wstring::npos) failure = true;
            if (line.rfind(restored, 0) == 0 || line.rfind(applied, 0) == 0) claim = line;
        }
        if (!differs) return;
        if (!claim.empty()) {
            out.push_back("b: end state differs from the fault-free run (" + difference + "), yet the log claims \"" +
                          Shorten(claim) + "\"");
        } else if (!failure) {
            out.push_back("b: end state differs from the fault-free run (" + difference +
                          "), and the call's log has no FEHLER line");
        }
    }

    // A numbered backup that appeared in this run: the file it was taken of
    // must hold, in its colour sections, what the backup holds.
    void CheckRetiredBackups(const FileTree& before, const FileTree& after, std::vector<std::string>& out) override {
        for (auto& [name, f] : after) {
            std::wstring base;
            if (!IsNumberedBackup(name, L".bak-kolorix", &base) || Find(before, name)) continue;
            const std::wstring file = hostDir + L"\\" + base;
            const std::wstring backup = hostDir + L"\\" + name;
            for (const wchar_t* section : {L"Colors", L"ColorsDark"}) {
                const std::wstring restored = Joined(Section(file, section), true);
                const std::wstring held = Joined(Section(backup, section), true);
                if (restored != held) {
                    out.push_back("d: " + U8(name) + " retired, but " + U8(base) + " [" + U8(section) + "] holds " +
                                  Shorten(restored, 100) + " instead of the backup's " + Shorten(held, 100));
                }
            }
        }
    }

private:
    // The restart of the host is no file call: a host program that is not
    // there spares each run the start of a process.
    testhost::ScopedEnv noRestart_{L"COMMANDER_EXE", (root / L"no-host\\FILEMANAGER.EXE").c_str()};
    Step before_, act_, again_;
};

// The viewer's side: Huelens on one pool theme, its window, a colour picked
// (or the extension editor used) and saved.
constexpr RECT kStatusLine{20, 38, 740, 58};
constexpr COLORREF kPicked = RGB(0x12, 0x34, 0x56);
constexpr size_t kSourceCode = static_cast<size_t>(ExtCategory::SourceCode);
const wchar_t kEditedList[] = L"lua;sql";

class ViewerRun : public ScenarioRun, public viewertest::ViewerTest {
public:
    explicit ViewerRun(bool editor) : editor_(editor) {}
    void TestBody() override {}
    ~ViewerRun() override {
        if (viewer_) Close(viewer_);
        TearDown();
    }

    void Prepare() override {
        SetUp();
        testhost::RouteFileImports(module());
        EnableLog();
        AddPoolTheme(L"Harbor", viewertest::ThemeText(viewertest::HarborEntries()));
        pristineHost = HostFiles();
        pristinePool = PoolFiles();
        OpenAndEdit();
    }
    void Act() override {
        logMark_ = Log().size();
        if (!viewer_) return;
        if (editor_) {
            std::vector<HWND> edits = viewertest::Edits(viewer_);
            if (edits.size() > kSourceCode) testhost::PressKey(edits[kSourceCode], 'S', true);
        } else {
            testhost::PressKey(viewer_, 'S', true);
        }
        UpdateWindow(viewer_);
    }
    void Again() override {
        if (viewer_) Close(viewer_);
        viewer_ = nullptr;
        OpenAndEdit();
        Act();
    }

    FileTree HostFiles() const override { return FileTree(); }
    FileTree PoolFiles() const override { return FolderFiles(PoolDir()); }
    std::wstring Root() const override { return pluginDir(); }
    std::wstring PoolDir() const override { return GetThemesPoolDir(pluginDir()); }

    State EndState() override {
        State s;
        if (editor_) {
            const std::wstring ini = ActiveIni(L"Harbor");
            FlushProfileCache(ini);
            s[L"[ExtensionCategories]"] = Joined(ReadProfileSection(ini, L"ExtensionCategories"), false);
        }
        s[L"Harbor.json"] = Fingerprint(testhost::ReadBytes(PoolFile(L"Harbor")));
        return s;
    }
    State SettledState() override {
        State s = ScenarioRun::SettledState();
        s.erase(L"host files");
        return s;
    }

    void CheckReport(bool differs, const std::string& difference, std::vector<std::string>& out) override {
        const std::string log = Log().substr(std::min(logMark_, Log().size()));
        if (!differs) return;
        if (editor_) {
            // The editor's failed save has no report of its own yet (its
            // status text is to come): what is checked here is that it does
            // not claim the save. Once it reports failures, a differing end
            // state without that report is a violation too.
            if (log.find(kLogCategoriesSaved) != std::string::npos) {
                out.push_back("b: end state differs from the fault-free run (" + difference +
                              "), yet the viewer log claims \"" + kLogCategoriesSaved + "\"");
            }
            return;
        }
        // A failed colour save keeps the change pending: the status line
        // still asks to save.
        const bool pending =
            viewer_ && viewertest::CountNear(testhost::CaptureWindow(viewer_, true), kStatusLine, viewertest::kAttention, 30) > 20;
        if (!pending) {
            out.push_back("b: theme file differs from the fault-free save (" + difference +
                          "), yet the viewer shows the change as saved");
        }
        if (log.find(kLogThemeSaved) != std::string::npos) {
            out.push_back("b: theme file differs from the fault-free save, yet the viewer log claims \"" +
                          std::string(kLogThemeSaved) + "\"");
        }
    }

private:
    void OpenAndEdit() {
        viewer_ = Open(AddCopy(L"Harbor.hpjson", viewertest::ThemeText(viewertest::HarborEntries())));
        if (!viewer_) return;
        UpdateWindow(viewer_);
        if (editor_) {
            testhost::Click(viewer_, testhost::ClientSize(viewer_).cx - 30, 80);
            UpdateWindow(viewer_);
            std::vector<HWND> edits = viewertest::Edits(viewer_);
            if (edits.size() <= kSourceCode) return;
            SetWindowTextW(edits[kSourceCode], kEditedList);
            SetFocus(edits[kSourceCode]);
        } else {
            viewertest::PickColour(viewer_, L"red", kPicked);
            UpdateWindow(viewer_);
        }
    }

    bool editor_ = false;
    HWND viewer_ = nullptr;
    size_t logMark_ = 0;
};

// --- the sweep -----------------------------------------------------------------

bool ChangesFiles(const std::string& function) {
    static const std::set<std::string> kChanging = {
        "CreateFileW",  "WriteFile",         "FlushFileBuffers",   "SetFileTime",
        "CopyFileW",    "MoveFileExW",       "MoveFileW",          "ReplaceFileW",
        "DeleteFileW",  "CreateDirectoryW",  "RemoveDirectoryW",   "SetFileAttributesW",
        "GetTempFileNameW", "WritePrivateProfileStringW", "WritePrivateProfileSectionW"};
    return kChanging.count(function) != 0;
}

// In the emulated x86 guest a run takes some 15 times as long: a few call
// points per scenario there, the full sweep on x64.
constexpr size_t kEmulatedPoints = 5;

// Which calls to fail (1-based), from the fault-free run's calls.
std::vector<int> CallPoints(const std::vector<FileCall>& calls) {
    const std::wstring mode = EnvValue(L"HUE_FAULTS");
    std::vector<int> points;
    std::set<std::wstring> seen;
    for (const FileCall& c : calls) {
        bool fail = mode == L"all" || ChangesFiles(c.function);
        if (!fail) {
            // A read: the first of its function on this file (in the guest:
            // the first of its function).
            const std::wstring key = testhost::Utf8ToWide(c.function) + L"|" + c.path + L"|" + c.detail;
            fail = seen.insert(key).second;
        }
        if (fail) points.push_back(c.number);
    }
    if (Emulated() && mode != L"all" && points.size() > kEmulatedPoints) {
        // Spread evenly over the call, so each of its phases is met.
        std::vector<int> spread;
        for (size_t i = 0; i < kEmulatedPoints; ++i) spread.push_back(points[i * points.size() / kEmulatedPoints]);
        points = spread;
    }
    return points;
}

struct Totals {
    int scenarios = 0;
    int callPoints = 0;
    int violations = 0;
};
Totals& SweepTotals() {
    static Totals t;
    return t;
}

using Factory = std::function<std::unique_ptr<ScenarioRun>()>;

// Checks a, b and d of one run, given the states around its calls.
void CheckRun(ScenarioRun& run, const FileTree& hostBefore, const FileTree& poolBefore, const State& reference,
              std::vector<std::string>& out) {
    const FileTree hostAfter = run.HostFiles();
    const FileTree poolAfter = run.PoolFiles();
    CheckFilesKept(run.pristineHost, hostBefore, hostAfter, L".bak-kolorix", L"", "a", out);
    CheckFilesKept(run.pristinePool, poolBefore, poolAfter, L".bak-huelens", run.PoolDir() + L"\\imported", "a", out);
    run.CheckRetiredBackups(hostBefore, hostAfter, out);
    const State end = run.EndState();
    run.CheckReport(end != reference, StateDifference(end, reference), out);
}

void Sweep(const char* name, const Factory& make) {
    const auto started = std::chrono::steady_clock::now();
    // The fault-free run: its calls, its end state, and where it settles
    // when run once more.
    std::vector<FileCall> calls;
    State reference, settled;
    std::vector<std::string> violations;
    {
        std::unique_ptr<ScenarioRun> run = make();
        run->Prepare();
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const FileTree hostBefore = run->HostFiles(), poolBefore = run->PoolFiles();
        testhost::StartFileCalls(0);
        run->Act();
        calls = testhost::StopFileCalls();
        reference = run->EndState();
        std::vector<std::string> own;
        CheckRun(*run, hostBefore, poolBefore, reference, own);
        run->Again();
        settled = run->SettledState();
        for (const std::string& v : own) violations.push_back("fault-free run: " + v);
    }
    ASSERT_FALSE(calls.empty()) << name << ": the scenario made no file call";
    // HUE_FAULTS_CALLS=1 lists the fault-free run's calls.
    if (EnvValue(L"HUE_FAULTS_CALLS") == L"1") {
        for (const FileCall& c : calls) std::printf("  %d %s\n", c.number, testhost::DescribeFileCall(c, L"").c_str());
    }

    const std::vector<int> points = CallPoints(calls);
    for (int k : points) {
        std::unique_ptr<ScenarioRun> run = make();
        run->Prepare();
        if (::testing::Test::HasFatalFailure()) return;
        const FileTree hostBefore = run->HostFiles(), poolBefore = run->PoolFiles();
        testhost::StartFileCalls(k);
        run->Act();
        const std::vector<FileCall> made = testhost::StopFileCalls();
        std::string call = "call " + std::to_string(k) + ": ";
        if (k <= static_cast<int>(made.size())) {
            call += testhost::DescribeFileCall(made[static_cast<size_t>(k) - 1], run->Root());
        } else {
            call += "not reached (the run made " + std::to_string(made.size()) + " calls)";
        }
        std::vector<std::string> found;
        CheckRun(*run, hostBefore, poolBefore, reference, found);
        run->Again();
        const State again = run->SettledState();
        if (again != settled) {
            found.push_back("c: run once more without fault it ends elsewhere than the fault-free run (" +
                            StateDifference(again, settled) + ")");
        }
        for (const std::string& f : found) violations.push_back(call + " -> " + f);
    }

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("fault sweep (%s): %zu file calls, %zu call points failed, %zu violations (%.1f s)\n", name,
                calls.size(), points.size(), violations.size(), seconds);
    for (size_t i = 0; i < violations.size() && i < 20; ++i) std::printf("  %s\n", violations[i].c_str());
    if (violations.size() > 20) std::printf("  ... and %zu more\n", violations.size() - 20);
    std::fflush(stdout);
    Totals& t = SweepTotals();
    ++t.scenarios;
    t.callPoints += static_cast<int>(points.size());
    t.violations += static_cast<int>(violations.size());
    EXPECT_EQ(violations.size(), 0u) << name;
}

// Prints the total of the scenarios this process ran.
class TotalLine : public ::testing::Environment {
public:
    void TearDown() override {
        const Totals& t = SweepTotals();
        if (t.scenarios == 0) return;
        std::printf("fault sweep: %d scenarios, %d call points failed, %d violations\n", t.scenarios, t.callPoints,
                    t.violations);
        std::fflush(stdout);
    }
};
::testing::Environment* const g_totalLine = ::testing::AddGlobalTestEnvironment(new TotalLine);

Factory Host(HostRun::Step before, HostRun::Step act, HostRun::Step again = nullptr) {
    return [=] { return std::make_unique<HostRun>(before, act, again); };
}

// Steps of the file manager's side.
void StartAndSelectHarbor(HostRun& r) {
    r.Start();
    r.Select(L"Harbor Night");
}
// The first selection moved the colours and restarted the host: the next
// call meets a fresh load.
void AfterFirstSelection(HostRun& r) {
    StartAndSelectHarbor(r);
    r.Start();
}

}  // namespace

// The plug-ins import no file function that the sweep does not see.
TEST(FaultSweep, EveryFileFunctionThePlugInsImportIsRouted) {
    for (const wchar_t* name : {L"Hueport", L"Huelens"}) {
        testhost::TempDir dir;
        testhost::LoadedPlugin plugin(name, dir.path());
        ASSERT_TRUE(plugin.ok());
        const std::vector<std::string> routed = testhost::RouteFileImports(plugin.module());
        for (const char* must : {"CreateFileW", "ReadFile", "WriteFile", "CopyFileW", "MoveFileExW", "DeleteFileW",
                                 "GetPrivateProfileStringW", "WritePrivateProfileStringW"}) {
            EXPECT_NE(std::find(routed.begin(), routed.end(), must), routed.end()) << U8(name) << ": " << must;
        }
        EXPECT_EQ(testhost::UnroutedFileImports(plugin.module()), std::vector<std::string>()) << U8(name);
    }
}

TEST(FaultSweep, FirstSelection) {
    Sweep("first selection", Host([](HostRun& r) { r.Start(); }, [](HostRun& r) { r.Select(L"Harbor Night"); }));
}

TEST(FaultSweep, LaterSelection) {
    Sweep("later selection", Host(AfterFirstSelection, [](HostRun& r) { r.Select(L"Paper Day"); }));
}

TEST(FaultSweep, LightDarkPair) {
    Sweep("light/dark pair", Host([](HostRun& r) { r.Start(); }, [](HostRun& r) { r.Select(L"Day and Night"); }));
}

TEST(FaultSweep, ResetAfterATheme) {
    Sweep("! Reset", Host(AfterFirstSelection, [](HostRun& r) { r.Select(L"! Reset"); }));
}

TEST(FaultSweep, StartUpWithAnActiveTheme) {
    Sweep("start-up with a theme", Host(StartAndSelectHarbor, [](HostRun& r) { r.Start(); }));
}

TEST(FaultSweep, StartUpWithGreatReset) {
    Sweep("start-up with GreatReset=1",
          Host(
              [](HostRun& r) {
                  StartAndSelectHarbor(r);
                  r.Set(L"GreatReset", L"1");
              },
              [](HostRun& r) { r.Start(); },
              // The user's request, given once more.
              [](HostRun& r) {
                  r.Set(L"GreatReset", L"1");
                  r.Start();
              }));
}

TEST(FaultSweep, ListingImportsAForeignScheme) {
    Sweep("listing with an import", Host(
                                        [](HostRun& r) {
                                            r.Start();
                                            r.DropForeignScheme();
                                        },
                                        [](HostRun& r) { r.List(); }));
}

TEST(FaultSweep, ViewerColourSave) {
    Sweep("viewer colour save", [] { return std::make_unique<ViewerRun>(false); });
}

TEST(FaultSweep, ExtensionEditorSave) {
    Sweep("extension editor save", [] { return std::make_unique<ViewerRun>(true); });
}
