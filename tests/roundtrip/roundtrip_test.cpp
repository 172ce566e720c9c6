// Random round trips: generated host configurations driven through the
// file-system plug-in's exports (start-ups, theme selections, per-theme
// edits, great resets, the host adding filters), with the files read back
// after every step and compared with a model of what must survive.
//
// Most configurations also hold a light/dark pair of two of their themes,
// selected like a theme: it fills both colour sets, and its filters come from
// the member the host shows, kept readable on both backgrounds.
//
// Seeded: HUE_SEED=<n> replays one run (every configuration's seed is
// derived from it and printed with any failure). HUE_SOAK=1 runs 10,200
// steps instead of 816.
//
// Comments and blank lines are generated only in sections the system never
// rewrites (everything but the colour sections); colour sections are
// compared entry by entry, never line by line, since the platform is free to
// reformat a section it rewrites.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include "core/theme/ext_categories.h"
#include "core/text/ini_helpers.h"
#include "core/theme/theme_colors.h"
#include "core/color/readable_colors.h"
#include "core/plugin/theme_pairs.h"
#include "host_env.h"
#include "ini_text.h"
#include "sdk/fsplugin.h"
#include "testhost.h"

namespace {

using namespace rt;

// --- small helpers -----------------------------------------------------------

struct Rng {
    std::mt19937_64 g;
    explicit Rng(unsigned long long seed) : g(seed) {}
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(g); }
    bool Chance(double p) { return std::uniform_real_distribution<double>(0.0, 1.0)(g) < p; }
    template <typename T>
    const T& Pick(const std::vector<T>& v) {
        return v[static_cast<size_t>(Int(0, static_cast<int>(v.size()) - 1))];
    }
    std::wstring Word(int minLen, int maxLen) {
        static const wchar_t kChars[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::wstring w;
        const int n = Int(minLen, maxLen);
        for (int i = 0; i < n; ++i) w += kChars[Int(0, 61)];
        return w;
    }
    std::wstring ColorValue() { return std::to_wstring(Int(0, 0xFFFFFF)); }
};

const wchar_t* const kBaseKeys[] = {L"BackColor", L"ForeColor", L"MarkColor", L"CursorColor", L"CursorText",
                                    L"BackColor2"};

bool IsBaseKey(const std::wstring& key) {
    for (const wchar_t* b : kBaseKeys) {
        if (key == b) return true;
    }
    return false;
}

bool AllDigits(const std::wstring& s) {
    return !s.empty() && s.size() <= 10 && std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// "ColorFilter", digits, then nothing or "Color", in any letter case (as
// the host reads keys). The number comes back without leading zeros.
bool ParseFilterKey(const std::wstring& key, std::wstring& number, bool& isColor) {
    static const std::wstring kPrefix = L"colorfilter";
    std::wstring lower = key;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    if (key.size() <= kPrefix.size() || lower.compare(0, kPrefix.size(), kPrefix) != 0) return false;
    size_t pos = kPrefix.size();
    while (pos < key.size() && key[pos] >= L'0' && key[pos] <= L'9') ++pos;
    if (pos == kPrefix.size()) return false;
    const std::wstring rest = lower.substr(pos);
    if (!rest.empty() && rest != L"color") return false;
    size_t first = kPrefix.size();
    while (first + 1 < pos && key[first] == L'0') ++first;
    number = key.substr(first, pos - first);
    isColor = !rest.empty();
    return true;
}

struct NumberLess {
    bool operator()(const std::wstring& a, const std::wstring& b) const {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};

bool EndsWithColor(const std::wstring& key) {
    return key.size() >= 5 && key.compare(key.size() - 5, 5, L"Color") == 0;
}

std::wstring Lower(std::wstring s) {
    CharLowerBuffW(&s[0], static_cast<DWORD>(s.size()));
    return s;
}

std::string U8(const std::wstring& s) { return testhost::WideToUtf8(s); }

// HUE_RT_VERBOSE=1 lists every step (for replaying a seed).
bool Verbose() { return GetEnvironmentVariableA("HUE_RT_VERBOSE", nullptr, 0) > 0; }

std::wstring ExpandEnv(const std::wstring& text) {
    wchar_t buf[1024] = {};
    const DWORD n = ExpandEnvironmentStringsW(text.c_str(), buf, 1024);
    return (n >= 1 && n <= 1024) ? std::wstring(buf) : text;
}

std::wstring FolderOf(const std::wstring& path) {
    const size_t pos = path.find_last_of(L"\\/");
    return pos == std::wstring::npos ? L"." : path.substr(0, pos);
}

// The corpus themes used: plain names only (a "-windows-terminal" file would
// be renamed by the first listing).
const std::vector<std::wstring>& CorpusThemes() {
    static std::vector<std::wstring> names = [] {
        std::vector<std::wstring> out;
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((std::wstring(HUE_CORPUS_DIR) + L"\\*.json").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) return out;
        do {
            std::wstring n = fd.cFileName;
            n.resize(n.size() - 5);
            if (n.find(L"-windows-terminal") == std::wstring::npos) out.push_back(n);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
        std::sort(out.begin(), out.end());
        // A few dozen, spread over the whole corpus, always the same ones.
        std::vector<std::wstring> picked;
        for (size_t i = 0; i < out.size() && picked.size() < 36; i += std::max<size_t>(1, out.size() / 36)) {
            picked.push_back(out[i]);
        }
        return picked;
    }();
    return names;
}

// --- the configuration and its model --------------------------------------------

enum class Kind { Plain, Big, Redirect, Dark };

const char* KindName(Kind k) {
    switch (k) {
        case Kind::Plain: return "plain";
        case Kind::Big: return "big section";
        case Kind::Redirect: return "redirect";
        case Kind::Dark: return "dark mode";
    }
    return "?";
}

struct UserFilter {
    std::wstring pattern;
    bool hasColor = false;
    std::wstring own;          // the user's own colour, as the user last set it
    bool hostSet = false;      // set by the host since the last application: shown as it is
    std::set<std::wstring> earlier;  // every own colour it had, with what the repair made of them
};

struct KeptEntry {
    std::wstring key;
    std::wstring value;        // the user's own value
    bool repairable = false;   // a colour the contrast repair may move
    std::set<std::wstring> earlier;  // forms the repair gave it (a saved set may bring them back)
};

// A light/dark pair of the pool: two of the configuration's themes.
struct PairModel {
    std::wstring light;
    std::wstring dark;
};

struct ThemeModel {
    int font = 0;
    int bg = 0;
    bool stepsWritten = false;
    std::vector<IniItem> extEntries;  // [ExtensionCategories] as the user wrote it
    std::map<int, std::vector<std::wstring>> overrides;
};

struct Stats {
    int configurations = 0;
    int steps = 0;
    long long entriesChecked = 0;
    int failures = 0;
    int duplicateFilters = 0;     // most user filters standing twice in one section after a selection
    int retiredBackups = 0;       // backups a reset put aside under numbered names
    int recordAndFilterActions = 0;  // filter edits and lost records (kRecordAndFilterActions) carried out
    int pairApplications = 0;     // selections and start-ups that applied a light/dark pair
};

struct FileSnapshot {
    bool exists = false;
    std::string bytes;
};

struct PreState {
    IniDoc wincmd;
    std::wstring lightTarget, darkTarget;  // resolved redirects, empty when none
    std::vector<IniItem> shownLight;
    std::map<std::wstring, FileSnapshot> files;  // lower-case path -> bytes
};

class RoundTrip {
public:
    RoundTrip(Kind kind, unsigned long long seed, Stats& stats)
        : kind_(kind),
          seed_(seed),
          rng_(seed),
          edits_(seed ^ 0x9E3779B97F4A7C15ull),
          encodings_(seed ^ 0xC2B2AE3D27D4EB4Full),
          losses_(seed ^ 0x165667B19E3779F9ull),
          st_(stats) {}

    void Run(int steps);

private:
    Kind kind_;
    unsigned long long seed_;
    Rng rng_;
    // The user's edits beside the colours draw from a stream of their own:
    // the configurations and steps of a seed stay what they were before
    // these edits were modelled, with the edits in between.
    Rng edits_;
    // The same for the host saving its files in another encoding and a
    // theme named outside the code page.
    Rng encodings_;
    // The same for the plug-in's records lost and the host's filter list
    // edited while a theme is applied.
    Rng losses_;
    Stats& st_;

    testhost::TempDir root_;
    std::wstring hostDir_ = root_ / L"host";
    std::wstring pluginDir_ = root_ / L"plugin";
    std::wstring envDir_ = root_ / L"envdir";
    std::wstring absDir_ = root_ / L"elsewhere";
    std::unique_ptr<testhost::HostEnvironment> env_;
    std::unique_ptr<testhost::ScopedEnv> noRestart_;
    std::unique_ptr<testhost::ScopedEnv> colorVar_;
    std::unique_ptr<testhost::LoadedPlugin> plugin_;
    FsExecuteFileWFn exec_ = nullptr;

    // configuration
    bool dark_ = false;
    bool autoFilters_ = true;
    bool unicode_ = false;
    std::wstring wincmd_;
    std::vector<std::wstring> themes_;
    std::wstring leftoverColorIni_;
    std::wstring sharedLister_;  // the configuration file's [Lister] redirect into the colour file, if any

    // model
    std::vector<IniSection> wincmdOther_;                           // non-colour sections
    std::map<std::wstring, std::vector<IniSection>> targetOther_;   // redirect target -> its other sections
    std::vector<UserFilter> users_;
    std::vector<KeptEntry> lightKept_, darkKept_;
    std::map<std::wstring, ThemeModel> themeModel_;
    std::map<std::wstring, PairModel> pairs_;
    std::wstring active_;
    // The background the colours were last repaired against; none before the
    // first application and after a reset (the user's own values stand).
    std::optional<COLORREF> appliedBg_;
    // With a pair applied: the background of the set the host does not show.
    std::optional<COLORREF> appliedOtherBg_;
    // Steps, extension lists or dark mode changed since the last application:
    // the generated filters in the host are no longer what the theme would
    // write now.
    bool lookChanged_ = false;
    // The settings file was lost and no theme applied since: the generated
    // filters are then proved from what the theme would write, so the user
    // leaves its look alone until the next theme (see the README).
    bool recordLost_ = false;
    std::optional<std::wstring> title_;
    std::optional<std::wstring> userTitle_;  // the user's own title text
    bool greatFlag_ = false, resetFlag_ = false;
    std::map<std::wstring, std::string> backups_;  // lower-case path -> bytes
    std::map<std::wstring, std::string> retired_;  // numbered backups: lower-case path -> bytes
    int nextId_ = 1;

    // what the current step is, for messages
    int step_ = 0;
    std::string action_;
    std::string prelude_;  // the user's edit made at the start of this step, if any
    std::set<std::wstring> editedFiles_;  // lower-case paths edited beside the colours since the last reset
    bool failed_ = false;

    std::string Where() const {
        std::ostringstream o;
        o << "[" << KindName(kind_) << ", seed " << seed_ << " (replay: HUE_SEED), step " << step_ << ": " << prelude_
          << action_ << "] ";
        return o.str();
    }
    void Fail(const std::wstring& what) {
        ++st_.failures;
        failed_ = true;
        ADD_FAILURE() << Where() << U8(what);
    }

    // --- generation -------------------------------------------------------
    std::wstring PluginIni() const { return pluginDir_ + L"\\Hueport.ini"; }
    std::wstring ActiveIni(const std::wstring& t) const {
        return pluginDir_ + L"\\themes\\active\\" + t + L".active.ini";
    }
    std::wstring NewPattern(const wchar_t* tag, bool big, bool wide);
    std::wstring OtherSectionText(const std::wstring& name, int entries);
    std::wstring LightSectionText(bool big);
    std::wstring DarkSectionText();
    std::wstring RedirectValue(const std::wstring& fileName, std::wstring& path);
    void Generate();
    void ModelFromFiles();

    // --- reading ----------------------------------------------------------
    std::wstring ResolveRedirect(const IniDoc& wincmd, const wchar_t* section) const;
    std::vector<IniItem> Shown(const IniDoc& wincmd, const wchar_t* section, std::wstring* file = nullptr) const;
    PreState Capture() const;

    // --- actions ----------------------------------------------------------
    void Startup(bool greatFlag, bool resetFlag);
    void Open(const std::wstring& name);
    void EditOverrides();
    void EditSteps();
    // 0: new masks, 1: the masks of one of the user's filters, 2: masks the
    // system also generates.
    void HostAddsFilter(int maskKind = 0);
    void StartupWithThemeMissing();
    void HostChangesFilterColour();
    void HostEditsBesideTheColours();
    void HostSwitchesDarkMode();
    void HostResavesFile();
    void AddThemeNamedOutsideTheCodePage();
    // The host's filter list edited and the plug-in's records lost while a
    // theme is applied (RecordAndFilterActions): a table of their own, drawn
    // from a stream of their own.
    bool LoseSettingsFile();
    bool CutGeneratedRecord();
    bool HostEditsFilterMasks();
    bool HostDeletesFilter();
    bool HostPicksShownColour();
    void HostSavesFilters(const std::function<void(std::vector<UserFilter>&)>& edit);
    std::vector<UserFilter*> UserFiltersNamedByMasks();
    struct ActionRow {
        const char* name;
        bool (RoundTrip::*act)();  // false: nothing to do in this state
    };
    static const ActionRow kRecordAndFilterActions[5];
    void Applied(const std::wstring& theme);
    void ResetDone();

    // --- checks -----------------------------------------------------------
    void CheckAlways(const PreState& pre, bool hostStep);
    void CheckBackups(const PreState& pre, bool hostStep);
    void CheckOtherSections();
    void CheckUserFiltersAndKept(bool afterReset);
    void CheckApplied(const std::wstring& theme);
    void CheckGreatReset(const PreState& pre);
    void CheckRestoredColors(const std::vector<IniItem>& got, const std::vector<IniItem>& backup,
                             const std::wstring& what);
    // A backup's colour section as the reset gives it back: with the user's
    // options (kept entries that are neither base colours nor colours the
    // repair moves) laid over it, new ones behind.
    static std::vector<IniItem> WithOptions(const std::vector<IniItem>& backup, const std::vector<KeptEntry>& kept);
    std::wstring ShownOwn(const std::wstring& own, bool hostSet) const;
    void CheckThemeFiles();
    TermColors ExpectedColors(const std::wstring& theme) const;
    // The theme whose colours and filters stand for a selected entry: the
    // entry itself, or the pair member the host shows now.
    std::wstring ShownTheme(const std::wstring& entry) const;
    void CompareEntries(const std::vector<IniItem>& got, const std::vector<IniItem>& want, const std::wstring& what);
};

std::wstring RoundTrip::NewPattern(const wchar_t* tag, bool big, bool wide) {
    const std::wstring id = std::wstring(tag) + std::to_wstring(nextId_++);
    std::wstring p;
    const int masks = big ? rng_.Int(3, 6) : rng_.Int(1, 3);
    for (int i = 0; i < masks; ++i) {
        if (i > 0) p += L";";
        switch (rng_.Int(0, 3)) {
            case 0: p += L"*." + id + rng_.Word(0, 3); break;
            case 1: p += id + L"*."; break;
            case 2: p += L"*" + id + L"*"; break;
            default: {
                // Outside the code page: Greek, a Greek word, CJK (by the
                // running number: no draw of its own).
                static const wchar_t* const kWide[] = {L"\u03a9", L"\u03c6\u03c9\u03c4\u03cc", L"\u6771\u4eac"};
                p += L"*." + id + (wide ? kWide[nextId_ % 3] : L"x") + rng_.Word(1, 4);
                break;
            }
        }
    }
    if (rng_.Chance(0.8)) p += L";";
    return p;
}

std::wstring RoundTrip::OtherSectionText(const std::wstring& name, int entries) {
    std::wstring t = L"[" + name + L"]\n";
    for (int i = 0; i < entries; ++i) {
        if (rng_.Chance(0.25)) t += L"; " + rng_.Word(3, 12) + L" note " + std::to_wstring(i) + L"\n";
        if (rng_.Chance(0.15)) t += L"\n";
        const std::wstring key = L"Key" + std::to_wstring(i) + rng_.Word(1, 6);
        std::wstring value;
        switch (rng_.Int(0, 5)) {
            case 0: value = std::to_wstring(rng_.Int(0, 100000)); break;
            case 1: value = L"C:\\" + rng_.Word(2, 8) + L"\\" + rng_.Word(2, 8); break;
            case 2: value = rng_.Word(2, 6) + L" " + rng_.Word(2, 6); break;
            case 3: value = rng_.Word(1, 4) + L"=" + rng_.Word(1, 4) + L";" + rng_.Word(1, 4); break;
            case 4: value = L""; break;
            default: value = rng_.Word(1, 20); break;
        }
        t += rng_.Chance(0.2) ? key + L" = " + value + L"\n" : key + L"=" + value + L"\n";
    }
    if (rng_.Chance(0.3)) t += L"\n";
    return t;
}

std::wstring RoundTrip::LightSectionText(bool big) {
    std::vector<std::wstring> lines;
    if (rng_.Chance(0.7)) lines.push_back(L"InverseCursor=" + std::to_wstring(rng_.Int(0, 1)));
    for (const wchar_t* k : kBaseKeys) {
        if (rng_.Chance(0.85)) lines.push_back(std::wstring(k) + L"=" + rng_.ColorValue());
    }
    const int foreign = rng_.Int(0, 4);
    for (int i = 0; i < foreign; ++i) {
        switch (rng_.Int(0, 3)) {
            case 0: lines.push_back(L"Pane" + std::to_wstring(i) + L"Color=" + rng_.ColorValue()); break;
            case 1: lines.push_back(L"ColorFilterX" + std::to_wstring(i) + L"=" + rng_.Word(1, 8)); break;
            case 2: lines.push_back(L"ColorFilter" + std::to_wstring(i + 1) + L"Colour=" + rng_.ColorValue()); break;
            default: lines.push_back(L"Opt" + std::to_wstring(i) + L"=" + rng_.Word(0, 10)); break;
        }
    }
    // User filters with scattered numbers, sometimes out of order, one in a
    // while with a leading zero; a few colour entries without masks.
    const int count = big ? 0 : rng_.Int(0, 8);
    std::set<int> used;
    std::vector<std::vector<std::wstring>> filters;
    auto addFilter = [&](bool bigOne) {
        int n;
        do n = rng_.Int(1, big ? 4000 : 150);
        while (!used.insert(n).second);
        // Now and then written by hand in another letter case.
        const int spelling = rng_.Chance(0.9) ? 0 : rng_.Int(1, 2);
        const std::wstring prefix = spelling == 0 ? L"ColorFilter" : spelling == 1 ? L"colorfilter" : L"COLORFILTER";
        const std::wstring suffix = spelling == 0 ? L"Color" : spelling == 1 ? L"color" : L"COLOR";
        const std::wstring key = prefix + std::wstring(rng_.Chance(0.05) ? L"0" : L"") + std::to_wstring(n);
        std::vector<std::wstring> f{key + L"=" + NewPattern(L"u", bigOne, unicode_)};
        if (rng_.Chance(0.85)) f.push_back(key + suffix + L"=" + rng_.ColorValue());
        filters.push_back(f);
    };
    for (int i = 0; i < count; ++i) addFilter(false);
    if (big) {
        // More than 70,000 characters of filters.
        size_t chars = 0;
        const size_t goal = static_cast<size_t>(rng_.Int(72000, 110000));
        while (chars < goal) {
            addFilter(true);
            for (const std::wstring& l : filters.back()) chars += l.size() + 1;
        }
    }
    for (int i = rng_.Chance(0.3) ? rng_.Int(1, 2) : 0; i > 0; --i) {
        int n;
        do n = rng_.Int(1, 150);
        while (!used.insert(n).second);
        filters.push_back({L"ColorFilter" + std::to_wstring(n) + L"Color=" + rng_.ColorValue()});
    }
    if (rng_.Chance(0.5)) std::shuffle(filters.begin(), filters.end(), rng_.g);
    for (const auto& f : filters) lines.insert(lines.end(), f.begin(), f.end());
    std::wstring t = L"[Colors]\n";
    for (const std::wstring& l : lines) t += l + L"\n";
    return t;
}

std::wstring RoundTrip::DarkSectionText() {
    std::wstring t = L"[ColorsDark]\n";
    for (const wchar_t* k : kBaseKeys) {
        if (rng_.Chance(0.8)) t += std::wstring(k) + L"=" + rng_.ColorValue() + L"\n";
    }
    for (int i = rng_.Int(0, 3); i > 0; --i) t += L"DarkOpt" + std::to_wstring(i) + L"=" + rng_.Word(1, 8) + L"\n";
    return t;
}

// A redirect in one of the forms the host accepts; path receives the file.
std::wstring RoundTrip::RedirectValue(const std::wstring& fileName, std::wstring& path) {
    std::wstring value;
    switch (rng_.Int(0, 3)) {
        case 0:
            value = fileName;
            path = hostDir_ + L"\\" + fileName;
            break;
        case 1:
            CreateDirectoryW((hostDir_ + L"\\colors").c_str(), nullptr);
            value = L"colors\\" + fileName;
            path = hostDir_ + L"\\colors\\" + fileName;
            break;
        case 2:
            value = absDir_ + L"\\" + fileName;
            path = value;
            break;
        default:
            value = L"%HUE_RT_COLORS%\\" + fileName;
            path = envDir_ + L"\\" + fileName;
            break;
    }
    if (rng_.Chance(0.3)) value += L" ; " + rng_.Word(2, 8);
    return value;
}

void RoundTrip::Generate() {
    CreateDirectoryW(envDir_.c_str(), nullptr);
    CreateDirectoryW(absDir_.c_str(), nullptr);
    env_ = std::make_unique<testhost::HostEnvironment>(hostDir_);
    // No restart program: a restart is only logged, and no process is left behind.
    noRestart_ = std::make_unique<testhost::ScopedEnv>(L"COMMANDER_EXE", (root_ / L"no-host\\FILEMANAGER.EXE").c_str());
    colorVar_ = std::make_unique<testhost::ScopedEnv>(L"HUE_RT_COLORS", envDir_.c_str());
    wincmd_ = env_->wincmdIni();

    const bool big = kind_ == Kind::Big;
    dark_ = kind_ == Kind::Dark || rng_.Chance(kind_ == Kind::Plain ? 0.15 : 0.3);
    const bool redirectLight = kind_ == Kind::Redirect || (kind_ != Kind::Plain && rng_.Chance(0.3));
    const bool redirectDark = redirectLight && rng_.Chance(0.5);
    autoFilters_ = !rng_.Chance(0.2);
    unicode_ = !redirectLight && rng_.Chance(0.3);

    std::vector<std::wstring> parts;
    std::wstring config = L"[Configuration]\n; host settings\nInstallDir=C:\\Tools\\FileManager\n";
    config += L"DarkMode=" + std::wstring(dark_ ? L"1" : L"0") + L"\n";
    if (rng_.Chance(0.3)) config += L"TitleExtraText=$old title\n";
    config += OtherSectionText(L"Cfg", rng_.Int(0, 5)).substr(6);  // entries only
    parts.push_back(config);
    for (int i = rng_.Int(1, 4); i > 0; --i) parts.push_back(OtherSectionText(L"Section" + rng_.Word(1, 5), rng_.Int(0, 8)));

    std::wstring lightText = LightSectionText(big);
    std::wstring darkText = rng_.Chance(dark_ ? 0.85 : 0.6) ? DarkSectionText() : L"";
    std::wstring lightFile, darkFile;
    if (redirectLight) {
        const std::wstring value = RedirectValue(L"light colours.ini", lightFile);
        std::wstring target;
        if (rng_.Chance(0.5)) target += OtherSectionText(L"Before", rng_.Int(1, 4));
        target += lightText;
        if (rng_.Chance(0.5)) target += OtherSectionText(L"After", rng_.Int(1, 4));
        WriteIniText(lightFile, target, false);
        lightText = L"[Colors]\nRedirectSection=" + value + L"\n";
        // The viewer's settings redirected into the same file, beside the
        // colours: a file the user shares between sections.
        if (edits_.Chance(0.5)) {
            WriteIniText(lightFile, target + L"[Lister]\nFont1=Consolas,11\nWrap=1\n", false);
            sharedLister_ = L"[Lister]\nRedirectSection=" + value + L"\n";
        }
    }
    // Sometimes a file of the name a first move would use is there already:
    // the dark colours' own file, or a leftover with other sections.
    const bool colorIniTaken = !redirectLight && rng_.Chance(0.25);
    if (colorIniTaken && !darkText.empty() && rng_.Chance(0.5)) {
        std::wstring target = darkText;
        if (rng_.Chance(0.5)) target += OtherSectionText(L"DarkExtra", rng_.Int(1, 4));
        WriteIniText(hostDir_ + L"\\color.ini", target, false);
        darkText = L"[ColorsDark]\nRedirectSection=color.ini\n";
    } else if (colorIniTaken) {
        std::wstring leftover = OtherSectionText(L"Leftover", rng_.Int(1, 4));
        if (rng_.Chance(0.5)) leftover += L"[Colors]\nBackColor=" + rng_.ColorValue() + L"\nOldKey=1\n";
        WriteIniText(hostDir_ + L"\\color.ini", leftover, false);
        leftoverColorIni_ = hostDir_ + L"\\color.ini";
    } else if (redirectDark && !darkText.empty()) {
        const std::wstring value = RedirectValue(L"dark colours.ini", darkFile);
        std::wstring target = darkText;
        if (rng_.Chance(0.5)) target += OtherSectionText(L"DarkExtra", rng_.Int(1, 4));
        WriteIniText(darkFile, target, false);
        darkText = L"[ColorsDark]\nRedirectSection=" + value + L"\n";
    }
    parts.insert(parts.begin() + rng_.Int(1, static_cast<int>(parts.size())), lightText);
    if (!darkText.empty()) parts.insert(parts.begin() + rng_.Int(1, static_cast<int>(parts.size())), darkText);
    for (int i = rng_.Int(0, 2); i > 0; --i) parts.push_back(OtherSectionText(L"Tail" + rng_.Word(1, 5), rng_.Int(0, 6)));
    std::wstring text;
    for (const std::wstring& p : parts) text += p + (rng_.Chance(0.6) ? L"\n" : L"");
    text += sharedLister_;
    WriteIniText(wincmd_, text, unicode_);

    // The pool: a handful of real schemes.
    CreateDirectoryW(pluginDir_.c_str(), nullptr);
    CreateDirectoryW((pluginDir_ + L"\\themes").c_str(), nullptr);
    std::vector<std::wstring> all = CorpusThemes();
    std::shuffle(all.begin(), all.end(), rng_.g);
    const int n = rng_.Int(4, 8);
    for (int i = 0; i < n && i < static_cast<int>(all.size()); ++i) {
        CopyFileW((std::wstring(HUE_CORPUS_DIR) + L"\\" + all[i] + L".json").c_str(),
                  (pluginDir_ + L"\\themes\\" + all[i] + L".json").c_str(), FALSE);
        themes_.push_back(all[i]);
        themeModel_[all[i]];
    }
    if (themes_.size() >= 2 && rng_.Chance(0.7)) {
        PairModel pair;
        pair.light = themes_[0];
        pair.dark = themes_[1];
        const std::wstring name = L"Pair " + rng_.Word(1, 6);
        testhost::WriteUtf8(pluginDir_ + L"\\themes\\" + name + L".json",
                            L"{\n  \"name\": \"" + name + L"\",\n  \"light\": \"" + pair.light +
                                L"\",\n  \"dark\": \"" + pair.dark + L"\"\n}\n");
        pairs_[name] = pair;
    }
    AddThemeNamedOutsideTheCodePage();
    if (!autoFilters_) WriteProfileValue(PluginIni(), L"Kolorix", L"AutoColorFilters", L"0");
    // Restart and title work need a host window; there is none here.
    WriteProfileValue(PluginIni(), L"Kolorix", L"AutoBounceDarkmode", L"0");
}

std::wstring RoundTrip::ResolveRedirect(const IniDoc& wincmd, const wchar_t* section) const {
    std::wstring raw;
    if (!wincmd.Value(section, L"RedirectSection", raw)) return L"";
    const std::wstring value = TrimBlanks(raw.substr(0, raw.find(L';')));
    if (value.empty()) return L"";
    const std::wstring text = ExpandEnv(value);
    if (text.size() >= 2 && (text[1] == L':' || (text[0] == L'\\' && text[1] == L'\\'))) return text;
    return FolderOf(wincmd_) + L"\\" + text;
}

// The section the host shows: through its redirect, when there is one.
std::vector<IniItem> RoundTrip::Shown(const IniDoc& wincmd, const wchar_t* section, std::wstring* file) const {
    const std::wstring target = ResolveRedirect(wincmd, section);
    if (file) *file = target.empty() ? wincmd_ : target;
    if (target.empty()) {
        const IniSection* s = wincmd.Find(section);
        return s ? s->Entries() : std::vector<IniItem>{};
    }
    const IniDoc doc = ReadIni(target);
    const IniSection* s = doc.Find(section);
    return s ? s->Entries() : std::vector<IniItem>{};
}

void RoundTrip::ModelFromFiles() {
    const IniDoc w = ReadIni(wincmd_);
    for (const IniSection& s : w.sections) {
        if (!SameText(s.name, L"Colors") && !SameText(s.name, L"ColorsDark")) wincmdOther_.push_back(s);
    }
    for (const wchar_t* sec : {L"Colors", L"ColorsDark"}) {
        const std::wstring target = ResolveRedirect(w, sec);
        if (target.empty()) continue;
        for (const IniSection& s : ReadIni(target).sections) {
            if (!SameText(s.name, sec)) targetOther_[target].push_back(s);
        }
    }
    if (!leftoverColorIni_.empty()) {
        for (const IniSection& s : ReadIni(leftoverColorIni_).sections) {
            if (!SameText(s.name, L"Colors")) targetOther_[leftoverColorIni_].push_back(s);
        }
    }
    std::map<std::wstring, std::wstring, NumberLess> patternByN, colorByN;
    for (const IniItem& e : Shown(w, L"Colors")) {
        std::wstring n;
        bool isColor = false;
        if (ParseFilterKey(e.key, n, isColor)) {
            (isColor ? colorByN : patternByN).emplace(n, e.value);  // the host reads the first
            continue;
        }
        if (IsBaseKey(e.key) && !dark_) continue;  // the light base colours are the system's
        lightKept_.push_back({e.key, e.value, EndsWithColor(e.key) && !IsBaseKey(e.key), {}});
    }
    for (const auto& [n, pattern] : patternByN) {
        UserFilter u;
        u.pattern = pattern;
        u.hasColor = colorByN.count(n) != 0;
        if (u.hasColor) {
            u.own = colorByN[n];
            u.earlier = {u.own};
        }
        users_.push_back(u);
    }
    for (const IniItem& e : Shown(w, L"ColorsDark")) {
        if (IsBaseKey(e.key) && dark_) continue;
        darkKept_.push_back({e.key, e.value, false, {}});
    }
    std::wstring title;
    if (w.Value(L"Configuration", L"TitleExtraText", title)) title_ = userTitle_ = title;
}

PreState RoundTrip::Capture() const {
    PreState p;
    p.wincmd = ReadIni(wincmd_);
    p.lightTarget = ResolveRedirect(p.wincmd, L"Colors");
    p.darkTarget = ResolveRedirect(p.wincmd, L"ColorsDark");
    p.shownLight = Shown(p.wincmd, L"Colors");
    for (const std::wstring& dir : {hostDir_, hostDir_ + L"\\colors", envDir_, absDir_}) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"\\*.ini").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            const std::wstring path = dir + L"\\" + fd.cFileName;
            p.files[Lower(path)] = {true, testhost::ReadBytes(path)};
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    return p;
}

// --- actions ---------------------------------------------------------------------

void RoundTrip::Startup(bool greatFlag, bool resetFlag) {
    if (greatFlag) {
        WriteProfileValue(PluginIni(), L"Kolorix", L"GreatReset", L"1");
        greatFlag_ = true;
    }
    if (resetFlag) {
        WriteProfileValue(PluginIni(), L"Kolorix", L"ResetTheme", L"1");
        resetFlag_ = true;
    }
    plugin_.reset();
    plugin_ = std::make_unique<testhost::LoadedPlugin>(L"Hueport", pluginDir_);
    ASSERT_TRUE(plugin_->ok());
    auto init = plugin_->get<FsInitWFn>("FsInitW");
    exec_ = plugin_->get<FsExecuteFileWFn>("FsExecuteFileW");
    ASSERT_TRUE(init && exec_);
    ASSERT_EQ(init(1, testhost::RecordProgressW, nullptr, nullptr), 0);
}

// The active theme's file is gone at a start (renamed, a drive not yet
// there): the host's files stay exactly as they are, the theme stays active;
// it comes back before the next step.
void RoundTrip::StartupWithThemeMissing() {
    const std::wstring file = pluginDir_ + L"\\themes\\" + active_ + L".json";
    const std::wstring away = file + L".away";
    if (!MoveFileW(file.c_str(), away.c_str())) return;
    const PreState before = Capture();
    Startup(false, false);
    const PreState after = Capture();
    MoveFileW(away.c_str(), file.c_str());
    if (::testing::Test::HasFatalFailure()) return;
    // A ResetTheme left pending by a start-up that did a great reset is
    // done at this start all the same: it changes only the theme's own
    // settings file.
    if (resetFlag_) {
        resetFlag_ = false;
        ThemeModel& m = themeModel_[active_];
        m.font = m.bg = 0;
        m.stepsWritten = true;
    }
    if (after.files.size() != before.files.size()) Fail(L"a start-up without the theme's file made a file");
    for (const auto& [key, was] : before.files) {
        ++st_.entriesChecked;
        auto it = after.files.find(key);
        if (it == after.files.end() || it->second.exists != was.exists || it->second.bytes != was.bytes)
            Fail(L"a start-up without the theme's file changed " + key);
    }
    FlushProfileCache(PluginIni());
    if (ReadProfileString(PluginIni(), L"Kolorix", L"ActiveTheme") != active_)
        Fail(L"a start-up without the theme's file forgot the active theme");
}

void RoundTrip::Open(const std::wstring& name) {
    std::wstring remote = L"\\" + name;
    std::wstring verb = L"open";
    const int rc = exec_(nullptr, &remote[0], &verb[0]);
    if (rc != FS_EXEC_OK) Fail(L"FsExecuteFileW returned " + std::to_wstring(rc));
}

std::vector<std::wstring> NormalizedTokens(const std::wstring& raw) {
    std::vector<std::wstring> out;
    size_t start = 0;
    for (;;) {
        const size_t semi = raw.find(L';', start);
        const std::wstring tok = TrimBlanks(raw.substr(start, semi == std::wstring::npos ? std::wstring::npos
                                                                                         : semi - start));
        if (!tok.empty()) {
            // A bare extension becomes "*.ext"; a mask stays; quotes hold a name.
            const bool quoted = tok.size() >= 2 && tok.front() == L'"' && tok.back() == L'"';
            const std::wstring norm = quoted ? tok.substr(1, tok.size() - 2)
                                      : tok.find_first_of(L"*?.>|\"") != std::wstring::npos ? tok
                                                                                             : L"*." + tok;
            if (!norm.empty() && std::find(out.begin(), out.end(), norm) == out.end()) out.push_back(norm);
        }
        if (semi == std::wstring::npos) break;
        start = semi + 1;
    }
    return out;
}

void RoundTrip::EditOverrides() {
    if (recordLost_) return;
    const std::wstring theme = rng_.Pick(themes_);
    ThemeModel& m = themeModel_[theme];
    const std::wstring file = ActiveIni(theme);
    CreateDirectoryW((pluginDir_ + L"\\themes\\active").c_str(), nullptr);
    EnsureUnicodeProfileFile(file);
    action_ += " " + U8(theme);
    m.extEntries.clear();
    m.overrides.clear();
    lookChanged_ = true;
    if (rng_.Chance(0.2)) {
        DeleteProfileSection(file, L"ExtensionCategories");
        return;
    }
    std::vector<std::wstring> entries;
    std::set<int> cats;
    for (int i = rng_.Int(1, 3); i > 0; --i) cats.insert(rng_.Int(0, 15));
    for (int cat : cats) {
        std::wstring value;
        if (!rng_.Chance(0.15)) {
            for (int t = rng_.Int(1, 4); t > 0; --t) {
                const std::wstring tok = L"ov" + std::to_wstring(rng_.Int(1, 40));
                value += (rng_.Chance(0.2) ? L" " + tok + L" " : tok) + L";";
            }
            if (rng_.Chance(0.5)) value.pop_back();
        }
        const std::wstring key = ExtCategoryToKeyName(static_cast<ExtCategory>(cat));
        entries.push_back(key + L"=" + value);
        m.overrides[cat] = NormalizedTokens(value);
    }
    if (rng_.Chance(0.2)) entries.push_back(L"audioclean=ignored");  // not a key name: ignored
    ReplaceProfileSection(file, L"ExtensionCategories", entries);
    for (const std::wstring& e : entries) {
        IniItem item;
        item.hasEquals = true;
        item.key = e.substr(0, e.find(L'='));
        item.value = TrimBlanks(e.substr(e.find(L'=') + 1));
        m.extEntries.push_back(item);
    }
}

void RoundTrip::EditSteps() {
    if (recordLost_) return;
    const std::wstring theme = rng_.Pick(themes_);
    ThemeModel& m = themeModel_[theme];
    const std::wstring file = ActiveIni(theme);
    CreateDirectoryW((pluginDir_ + L"\\themes\\active").c_str(), nullptr);
    EnsureUnicodeProfileFile(file);
    m.font = rng_.Int(-4, 4);
    m.bg = rng_.Int(-4, 4);
    m.stepsWritten = true;
    lookChanged_ = true;
    WriteProfileValue(file, L"Kolorix", L"FontBrightness", std::to_wstring(m.font));
    WriteProfileValue(file, L"Kolorix", L"BackgroundBrightness", std::to_wstring(m.bg));
    action_ += " " + U8(theme) + " " + std::to_string(m.font) + "/" + std::to_string(m.bg);
}

// The host's own filter dialog appends a filter behind the last number.
void RoundTrip::HostAddsFilter(int maskKind) {
    std::wstring file;
    const std::vector<IniItem> shown = Shown(ReadIni(wincmd_), L"Colors", &file);
    unsigned long long maxN = 0;
    for (const IniItem& e : shown) {
        std::wstring n;
        bool isColor = false;
        if (ParseFilterKey(e.key, n, isColor)) maxN = std::max(maxN, std::wcstoull(n.c_str(), nullptr, 10));
    }
    const std::wstring key = L"ColorFilter" + std::to_wstring(maxN + 1);
    // Characters outside the code page only where the file can hold them.
    const std::string head = testhost::ReadBytes(file).substr(0, 2);
    UserFilter u;
    u.pattern = NewPattern(L"h", false, head == "\xFF\xFE");
    if (maskKind == 1 && !users_.empty()) u.pattern = rng_.Pick(users_).pattern;
    if (maskKind == 2) {
        const std::vector<ExtPattern>& table = GetExtPatternTable();
        u.pattern = table[static_cast<size_t>(rng_.Int(0, static_cast<int>(table.size()) - 1))].pattern;
    }
    u.hasColor = true;
    u.own = rng_.ColorValue();
    u.hostSet = true;
    const std::wstring color = u.own;
    u.earlier = {u.own};
    FlushProfileCache(file);
    WriteProfileValue(file, L"Colors", key, u.pattern);
    WriteProfileValue(file, L"Colors", key + L"Color", color);
    users_.push_back(u);
}

// The host's colour dialog changes one of the user's filter colours: from
// now on that is the user's own value.
void RoundTrip::HostChangesFilterColour() {
    std::wstring file;
    const std::vector<IniItem> shown = Shown(ReadIni(wincmd_), L"Colors", &file);
    // Only a filter whose masks name it alone: the model finds its key by
    // its masks.
    std::map<std::wstring, int> withMasks;
    for (const UserFilter& u : users_) ++withMasks[u.pattern];
    for (const ExtPattern& row : GetExtPatternTable()) ++withMasks[row.pattern];
    std::vector<UserFilter*> coloured;
    for (UserFilter& u : users_) {
        if (u.hasColor && withMasks[u.pattern] == 1) coloured.push_back(&u);
    }
    if (coloured.empty()) return;
    UserFilter& u = *coloured[static_cast<size_t>(rng_.Int(0, static_cast<int>(coloured.size()) - 1))];
    std::wstring key;
    for (const IniItem& e : shown) {
        std::wstring n;
        bool isColor = false;
        if (key.empty() && ParseFilterKey(e.key, n, isColor) && !isColor && e.value == u.pattern) key = e.key + L"Color";
    }
    if (key.empty()) return;
    u.own = rng_.ColorValue();
    u.hostSet = true;
    u.earlier.insert(u.own);
    action_ += " " + U8(u.pattern) + " -> " + U8(u.own);
    FlushProfileCache(file);
    WriteProfileValue(file, L"Colors", key, u.own);
}

// The user changes something beside the colours: an option of the colour
// section the host shows (an existing one or a new one), or a setting in
// another section of a file that holds colours. From then on that is the
// user's own value: no selection, saved filter set or reset may undo it.
void RoundTrip::HostEditsBesideTheColours() {
    const IniDoc w = ReadIni(wincmd_);
    if (edits_.Chance(0.5)) {
        const wchar_t* section = dark_ ? L"ColorsDark" : L"Colors";
        std::wstring file;
        Shown(w, section, &file);
        std::vector<KeptEntry>& kept = dark_ ? darkKept_ : lightKept_;
        // Options only: base colours are the themes', colours the repair
        // may move are the repair's model.
        std::vector<KeptEntry*> options;
        for (KeptEntry& k : kept) {
            if (!IsBaseKey(k.key) && !k.repairable && !SameText(k.key, L"RedirectSection")) options.push_back(&k);
        }
        const std::wstring value = edits_.Word(1, 6);
        if (options.empty() || edits_.Chance(0.3)) {
            const std::wstring key = L"HostOpt" + std::to_wstring(nextId_++);
            kept.push_back({key, value, false, {}});
            action_ += " (new " + U8(key) + ")";
            editedFiles_.insert(Lower(file));
            FlushProfileCache(file);
            WriteProfileValue(file, section, key, value);
            return;
        }
        KeptEntry& k = *options[static_cast<size_t>(edits_.Int(0, static_cast<int>(options.size()) - 1))];
        // Keys that stand twice: the host writes the first, which is the one
        // it reads.
        k.value = value;
        action_ += " (" + U8(k.key) + ")";
        editedFiles_.insert(Lower(file));
        FlushProfileCache(file);
        WriteProfileValue(file, section, k.key, value);
        return;
    }
    // Another section of the configuration file or of a colour file.
    std::vector<std::pair<std::wstring, IniSection*>> places;
    for (IniSection& sec : wincmdOther_) {
        if (!SameText(sec.name, L"Configuration")) places.push_back({wincmd_, &sec});
    }
    for (auto& [target, sections] : targetOther_) {
        for (IniSection& sec : sections) places.push_back({target, &sec});
    }
    if (places.empty()) return;
    auto& [file, sec] = places[static_cast<size_t>(edits_.Int(0, static_cast<int>(places.size()) - 1))];
    std::vector<IniItem*> entries;
    for (IniItem& i : sec->items) {
        if (!i.comment && i.hasEquals && !SameText(i.key, L"RedirectSection") && !TrimBlanks(i.key).empty())
            entries.push_back(&i);
    }
    const std::wstring value = edits_.Word(1, 6);
    std::wstring key;
    if (entries.empty() || edits_.Chance(0.3)) {
        key = L"HostKey" + std::to_wstring(nextId_++);
        IniItem item;
        item.hasEquals = true;
        item.key = key;
        item.value = value;
        sec->items.push_back(item);
    } else {
        // The first entry of its key, as the profile service writes it.
        IniItem* pick = entries[static_cast<size_t>(edits_.Int(0, static_cast<int>(entries.size()) - 1))];
        key = TrimBlanks(pick->key);
        for (IniItem* e : entries) {
            if (SameText(TrimBlanks(e->key), key)) {
                e->value = value;
                break;
            }
        }
    }
    action_ += " ([" + U8(sec->name) + "] " + U8(key) + " in " + U8(file.substr(file.find_last_of(L'\\') + 1)) + ")";
    editedFiles_.insert(Lower(file));
    FlushProfileCache(file);
    WriteProfileValue(file, sec->name.c_str(), key, value);
}

// The user switches the host between its light and dark look. From then on
// the base colours of the section now shown are the system's too.
void RoundTrip::HostSwitchesDarkMode() {
    if (recordLost_) return;
    dark_ = !dark_;
    lookChanged_ = true;
    action_ += dark_ ? " (dark)" : " (light)";
    FlushProfileCache(wincmd_);
    WriteProfileValue(wincmd_, L"Configuration", L"DarkMode", dark_ ? L"1" : L"0");
    for (IniSection& s : wincmdOther_) {
        if (!SameText(s.name, L"Configuration")) continue;
        for (IniItem& i : s.items) {
            if (!i.comment && SameText(i.key, L"DarkMode")) i.value = dark_ ? L"1" : L"0";
        }
    }
    std::vector<KeptEntry>& nowShown = dark_ ? darkKept_ : lightKept_;
    nowShown.erase(std::remove_if(nowShown.begin(), nowShown.end(), [](const KeptEntry& k) { return IsBaseKey(k.key); }),
                   nowShown.end());
}

// The host (or an editor) saves a file again in the other encoding: the
// configuration file, the file it shows its filters from, or the plug-in's
// settings file; as UTF-16, or as ANSI when every character fits. The
// entries stay what they were.
void RoundTrip::HostResavesFile() {
    std::wstring lightFile;
    Shown(ReadIni(wincmd_), L"Colors", &lightFile);
    const std::wstring files[] = {wincmd_, lightFile, PluginIni()};
    const std::wstring file = files[encodings_.Int(0, 2)];
    if (!testhost::FileExists(file)) return;
    const std::string bytes = testhost::ReadBytes(file);
    const bool utf16 = bytes.rfind("\xFF\xFE", 0) == 0;
    const std::wstring text = DecodeIniBytes(bytes);
    std::string out;
    if (utf16) {
        BOOL lost = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()),
                                          nullptr, 0, nullptr, &lost);
        if (lost || n <= 0) return;
        out.resize(static_cast<size_t>(n));
        WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), static_cast<int>(text.size()), &out[0], n,
                            nullptr, nullptr);
    } else {
        out = "\xFF\xFE";
        out.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
    }
    action_ += " (" + U8(file.substr(file.find_last_of(L'\\') + 1)) + (utf16 ? " as ANSI)" : " as UTF-16)");
    testhost::WriteBytes(file, out);
    FlushProfileCache(file);
}

// Now and then one of the pool's themes also under a name outside the code
// page, as a user renames a copy.
void RoundTrip::AddThemeNamedOutsideTheCodePage() {
    if (themes_.empty() || !encodings_.Chance(0.4)) return;
    static const wchar_t* const kNames[] = {L" \u6771\u4eac", L" \u03c6\u03c9\u03c2"};
    const std::wstring name = themes_[0] + kNames[encodings_.Int(0, 1)];
    if (!CopyFileW((pluginDir_ + L"\\themes\\" + themes_[0] + L".json").c_str(),
                   (pluginDir_ + L"\\themes\\" + name + L".json").c_str(), TRUE))
        return;
    themes_.push_back(name);
    themeModel_[name];
}

// --- the host's filter list and the plug-in's records ---------------------------

// The user's filters the model can find by their masks alone (no other
// filter of the user's or of the pattern table has them).
std::vector<UserFilter*> RoundTrip::UserFiltersNamedByMasks() {
    std::map<std::wstring, int> withMasks;
    for (const UserFilter& u : users_) ++withMasks[u.pattern];
    for (const ExtPattern& row : GetExtPatternTable()) ++withMasks[row.pattern];
    std::vector<UserFilter*> out;
    for (UserFilter& u : users_) {
        if (withMasks[u.pattern] == 1) out.push_back(&u);
    }
    return out;
}

// The host saves its filter list whole, numbered from 1 in their order, the
// other entries of the section as they are. edit gets the section's filters
// (masks, colour) in that order.
void RoundTrip::HostSavesFilters(const std::function<void(std::vector<UserFilter>&)>& edit) {
    std::wstring file;
    const std::vector<IniItem> shown = Shown(ReadIni(wincmd_), L"Colors", &file);
    std::map<std::wstring, std::wstring, NumberLess> patternByN, colorByN;
    std::vector<std::wstring> entries;
    for (const IniItem& e : shown) {
        if (e.comment || !e.hasEquals) continue;
        std::wstring n;
        bool isColor = false;
        if (ParseFilterKey(e.key, n, isColor)) {
            (isColor ? colorByN : patternByN).emplace(n, e.value);
            continue;
        }
        entries.push_back(e.key + L"=" + e.value);
    }
    std::vector<UserFilter> filters;
    for (const auto& [n, pattern] : patternByN) {
        UserFilter f;
        f.pattern = pattern;
        f.hasColor = colorByN.count(n) != 0;
        if (f.hasColor) f.own = colorByN[n];
        filters.push_back(f);
    }
    edit(filters);
    for (size_t i = 0; i < filters.size(); ++i) {
        const std::wstring key = L"ColorFilter" + std::to_wstring(i + 1);
        entries.push_back(key + L"=" + filters[i].pattern);
        if (filters[i].hasColor) entries.push_back(key + L"Color=" + filters[i].own);
    }
    FlushProfileCache(file);
    if (!ReplaceProfileSection(file, L"Colors", entries)) Fail(L"the host could not save its filters into " + file);
}

// The user gives one of their filters new masks in the host's dialog.
bool RoundTrip::HostEditsFilterMasks() {
    // Filters by hand: each theme's saved set keeps the filters as they
    // stood under it, by design.
    if (!autoFilters_) return false;
    const std::vector<UserFilter*> named = UserFiltersNamedByMasks();
    if (named.empty()) return false;
    UserFilter& u = *named[static_cast<size_t>(losses_.Int(0, static_cast<int>(named.size()) - 1))];
    std::wstring file;
    Shown(ReadIni(wincmd_), L"Colors", &file);
    const std::wstring old = u.pattern;
    const std::wstring now = NewPattern(L"m", false, testhost::ReadBytes(file).substr(0, 2) == "\xFF\xFE");
    action_ += " " + U8(old) + " -> " + U8(now);
    HostSavesFilters([&](std::vector<UserFilter>& filters) {
        for (UserFilter& f : filters) {
            if (f.pattern == old) f.pattern = now;
        }
    });
    u.pattern = now;
    // The repair's record names a filter by its masks: under new masks the
    // colour it shows is the one the user keeps.
    if (u.hasColor && !u.hostSet && appliedBg_) {
        u.own = ShownOwn(u.own, false);
        u.earlier.insert(u.own);
    }
    return true;
}

// The user deletes one of their filters in the host's dialog: no theme and
// no reset brings it back.
bool RoundTrip::HostDeletesFilter() {
    if (!autoFilters_) return false;
    const std::vector<UserFilter*> named = UserFiltersNamedByMasks();
    if (named.empty()) return false;
    const UserFilter* u = named[static_cast<size_t>(losses_.Int(0, static_cast<int>(named.size()) - 1))];
    const std::wstring gone = u->pattern;
    action_ += " " + U8(gone);
    HostSavesFilters([&](std::vector<UserFilter>& filters) {
        filters.erase(std::remove_if(filters.begin(), filters.end(), [&](const UserFilter& f) { return f.pattern == gone; }),
                      filters.end());
    });
    users_.erase(std::remove_if(users_.begin(), users_.end(), [&](const UserFilter& f) { return f.pattern == gone; }),
                 users_.end());
    return true;
}

// With no theme applied the user picks for a filter a colour the repair had
// shown for it: from now on that is the user's own.
bool RoundTrip::HostPicksShownColour() {
    if (appliedBg_) return false;
    std::vector<UserFilter*> shownBefore;
    for (UserFilter* u : UserFiltersNamedByMasks()) {
        if (u->hasColor && u->earlier.size() > 1) shownBefore.push_back(u);
    }
    if (shownBefore.empty()) return false;
    UserFilter& u = *shownBefore[static_cast<size_t>(losses_.Int(0, static_cast<int>(shownBefore.size()) - 1))];
    std::vector<std::wstring> forms;
    for (const std::wstring& f : u.earlier) {
        if (f != u.own) forms.push_back(f);
    }
    const std::wstring pick = forms[static_cast<size_t>(losses_.Int(0, static_cast<int>(forms.size()) - 1))];
    action_ += " " + U8(u.pattern) + " -> " + U8(pick);
    HostSavesFilters([&](std::vector<UserFilter>& filters) {
        for (UserFilter& f : filters) {
            if (f.pattern == u.pattern) f.own = pick;
        }
    });
    u.own = pick;
    u.hostSet = true;
    return true;
}

// The plug-in's settings file deleted while a theme is applied (default
// settings wanted, a new plug-in folder). The user sets again what the run
// needs. Only while the generated filters stand as the theme wrote them:
// with its steps or lists changed since, nothing but masks could tell them.
bool RoundTrip::LoseSettingsFile() {
    if (!autoFilters_ || lookChanged_) return false;
    plugin_.reset();
    DeleteFileW(PluginIni().c_str());
    WriteProfileValue(PluginIni(), L"Kolorix", L"AutoBounceDarkmode", L"0");
    // Without the repair's records a colour it moved cannot be told from one
    // the user set: what the host shows is the user's own from now on.
    for (UserFilter& u : users_) {
        if (!u.hasColor) continue;
        u.own = ShownOwn(u.own, u.hostSet);
        u.earlier.insert(u.own);
    }
    for (KeptEntry& k : lightKept_) {
        if (!k.repairable) continue;
        k.value = ShownOwn(k.value, false);
        k.earlier.insert(k.value);
    }
    // Requests still pending in the file (a theme reset a start-up left)
    // go with it.
    greatFlag_ = resetFlag_ = false;
    active_.clear();
    appliedBg_.reset();
    appliedOtherBg_.reset();
    recordLost_ = true;
    Startup(false, false);
    return true;
}

// A crash cut the record of the generated filters short: its count stays,
// rows at its end are gone.
bool RoundTrip::CutGeneratedRecord() {
    if (!autoFilters_ || lookChanged_) return false;
    FlushProfileCache(PluginIni());
    std::vector<std::wstring> record = ReadProfileSection(PluginIni(), L"GeneratedFilters");
    if (record.size() < 3) return false;
    record.resize(static_cast<size_t>(losses_.Int(1, static_cast<int>(record.size()) - 1)));
    action_ += " (" + std::to_string(record.size() - 1) + " rows left)";
    if (!ReplaceProfileSection(PluginIni(), L"GeneratedFilters", record)) Fail(L"could not cut the record");
    // As with a deleted file: what the rows cut off named can be proved
    // only while the theme's look and lists stay as applied.
    recordLost_ = true;
    return true;
}

const RoundTrip::ActionRow RoundTrip::kRecordAndFilterActions[5] = {
    {"plug-in settings file deleted", &RoundTrip::LoseSettingsFile},
    {"generated-filter record cut short", &RoundTrip::CutGeneratedRecord},
    {"host edits a filter's masks", &RoundTrip::HostEditsFilterMasks},
    {"host deletes a filter", &RoundTrip::HostDeletesFilter},
    {"host picks a colour the repair had shown", &RoundTrip::HostPicksShownColour},
};

// A theme was applied: the colours now stand repaired against its background.
void RoundTrip::Applied(const std::wstring& theme) {
    appliedBg_ = ExpectedColors(ShownTheme(theme)).background;
    appliedOtherBg_.reset();
    lookChanged_ = false;
    recordLost_ = false;
    auto pair = pairs_.find(theme);
    if (pair != pairs_.end()) {
        ++st_.pairApplications;
        appliedOtherBg_ = ExpectedColors(dark_ ? pair->second.light : pair->second.dark).background;
        // Both colour sets are the pair's now.
        for (std::vector<KeptEntry>* kept : {&lightKept_, &darkKept_}) {
            kept->erase(std::remove_if(kept->begin(), kept->end(), [](const KeptEntry& k) { return IsBaseKey(k.key); }),
                        kept->end());
        }
    }
    // What the repair makes of a colour on this background (or pair). With
    // hand-made filters the section it repairs may be a theme's saved set,
    // holding any colour the entry had before: a value no record names is
    // taken for the user's own and repaired in turn.
    const auto addForms = [this](std::set<std::wstring>& earlier, const std::wstring& own) {
        std::set<std::wstring> more{ShownOwn(own, false)};
        if (!autoFilters_) {
            for (const std::wstring& before : earlier) more.insert(ShownOwn(before, false));
        }
        earlier.insert(more.begin(), more.end());
    };
    for (UserFilter& u : users_) {
        u.hostSet = false;
        if (u.hasColor) addForms(u.earlier, u.own);
    }
    for (KeptEntry& k : lightKept_) {
        if (k.repairable) addForms(k.earlier, k.value);
    }
}

std::wstring RoundTrip::ShownTheme(const std::wstring& entry) const {
    auto pair = pairs_.find(entry);
    if (pair == pairs_.end()) return entry;
    return dark_ ? pair->second.dark : pair->second.light;
}

// After a reset the user's own values stand, and the user's own title text.
void RoundTrip::ResetDone() {
    recordLost_ = false;
    active_.clear();
    appliedBg_.reset();
    appliedOtherBg_.reset();
    title_ = userTitle_;
    for (UserFilter& u : users_) u.hostSet = false;
}

// What the host shows of a colour of the user's: the user's own value,
// moved where the applied theme's background needs it for contrast.
std::wstring RoundTrip::ShownOwn(const std::wstring& own, bool hostSet) const {
    if (hostSet || !appliedBg_ || !AllDigits(own) || own.size() > 10) return own;
    const unsigned long long v = std::wcstoull(own.c_str(), nullptr, 10);
    if (v > 0xFFFFFFFFull) return own;
    // The product's own pure rule: the model checks which colour it is
    // applied to (the user's own, through the records) and on which
    // backgrounds, not the colour arithmetic, which has tests of its own.
    if (appliedOtherBg_) {
        return std::to_wstring(static_cast<unsigned long>(ReadableOnBothBackgrounds(
            static_cast<COLORREF>(v), *appliedBg_, *appliedOtherBg_, kDefaultMinimumContrast)));
    }
    return std::to_wstring(
        static_cast<unsigned long>(ReadableColor(static_cast<COLORREF>(v), *appliedBg_, kDefaultMinimumContrast)));
}

// --- checks -----------------------------------------------------------------------

void RoundTrip::CompareEntries(const std::vector<IniItem>& got, const std::vector<IniItem>& want,
                               const std::wstring& what) {
    st_.entriesChecked += static_cast<long long>(want.size());
    const size_t n = std::min(got.size(), want.size());
    for (size_t i = 0; i < n; ++i) {
        if (!(got[i] == want[i])) {
            Fail(what + L": entry " + std::to_wstring(i + 1) + L" is \"" + Describe(got[i]) + L"\", expected \"" +
                 Describe(want[i]) + L"\"");
            return;
        }
    }
    if (got.size() != want.size()) {
        Fail(what + L": " + std::to_wstring(got.size()) + L" entries, expected " + std::to_wstring(want.size()) +
             (got.size() > want.size() ? L"; first extra: " + Describe(got[n]) : L"; first missing: " + Describe(want[n])));
    }
}

void RoundTrip::CheckBackups(const PreState& pre, bool hostStep) {
    std::map<std::wstring, std::string> live, numbered;  // lower-case path -> bytes, as found now
    for (const std::wstring& dir : {hostDir_, hostDir_ + L"\\colors", envDir_, absDir_}) {
        WIN32_FIND_DATAW fd;
        HANDLE h = FindFirstFileW((dir + L"\\*.bak-kolorix*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE) continue;
        do {
            const std::wstring path = dir + L"\\" + fd.cFileName;
            const std::wstring key = Lower(path);
            const bool isLive = key.size() > 12 && key.compare(key.size() - 12, 12, L".bak-kolorix") == 0;
            (isLive ? live : numbered)[key] = testhost::ReadBytes(path);
        } while (FindNextFileW(h, &fd));
        FindClose(h);
    }
    // A backup is never changed or deleted: a reset that restored from it
    // puts it aside under the next numbered name, bytes unchanged.
    std::set<std::wstring> retiredNow;  // lower-case paths of the files whose backup was put aside
    for (const auto& [key, bytes] : retired_) {
        ++st_.entriesChecked;
        auto it = numbered.find(key);
        if (it == numbered.end() || it->second != bytes) Fail(L"numbered backup changed or gone: " + key);
    }
    for (auto known = backups_.begin(); known != backups_.end();) {
        ++st_.entriesChecked;
        auto now = live.find(known->first);
        if (now != live.end()) {
            if (now->second != known->second) Fail(L"backup changed: " + known->first);
            ++known;
            continue;
        }
        bool found = false;
        for (const auto& [key, bytes] : numbered) {
            if (retired_.count(key) || key.compare(0, known->first.size() + 1, known->first + L".") != 0) continue;
            if (bytes != known->second) continue;
            retired_[key] = bytes;
            found = true;
            break;
        }
        if (!found) {
            Fail(L"backup gone: " + known->first);
        } else {
            ++st_.retiredBackups;
            retiredNow.insert(known->first.substr(0, known->first.size() - 12));
        }
        known = backups_.erase(known);
    }
    for (const auto& [key, bytes] : numbered) {
        if (!retired_.count(key)) Fail(L"numbered backup that no reset put aside: " + key);
    }
    for (const auto& [key, bytes] : live) {
        if (backups_.count(key)) continue;
        backups_[key] = bytes;
        // A new backup holds the file as it was before this step, when it
        // existed then (a file made in this step has no earlier state).
        auto original = pre.files.find(key.substr(0, key.size() - 12));
        if (original != pre.files.end() && original->second.bytes != bytes) {
            Fail(L"new backup " + key + L" does not hold the file as it was before this step");
        }
    }
    if (hostStep) return;
    // No file of the host's is changed before its backup is taken; a reset
    // changes the files it restored (their backups put aside).
    for (const auto& [key, before] : pre.files) {
        if (live.count(key + L".bak-kolorix") || retiredNow.count(key)) continue;
        ++st_.entriesChecked;
        if (testhost::ReadBytes(key) != before.bytes) Fail(L"changed without a backup: " + key);
    }
}

std::vector<IniSection> WithoutColorSections(const IniDoc& doc, const wchar_t* except1, const wchar_t* except2) {
    std::vector<IniSection> out;
    for (const IniSection& s : doc.sections) {
        if (SameText(s.name, except1) || (except2 && SameText(s.name, except2))) continue;
        IniSection copy = s;
        if (SameText(s.name, L"Configuration")) {
            copy.items.erase(std::remove_if(copy.items.begin(), copy.items.end(),
                                            [](const IniItem& i) { return !i.comment && SameText(i.key, L"TitleExtraText"); }),
                             copy.items.end());
        }
        out.push_back(copy);
    }
    return out;
}

void RoundTrip::CheckOtherSections() {
    auto compare = [&](const std::vector<IniSection>& got, const std::vector<IniSection>& want,
                       const std::wstring& file) {
        if (got.size() != want.size()) {
            Fail(file + L": " + std::to_wstring(got.size()) + L" other sections, expected " +
                 std::to_wstring(want.size()));
            return;
        }
        for (size_t i = 0; i < want.size(); ++i) {
            if (!SameText(got[i].name, want[i].name)) {
                Fail(file + L": section " + std::to_wstring(i + 1) + L" is [" + got[i].name + L"], expected [" +
                     want[i].name + L"]");
                return;
            }
            // Comment lines included: the system has no business with them.
            CompareEntries(got[i].items, want[i].items, file + L" [" + want[i].name + L"]");
        }
    };
    std::vector<IniSection> want = wincmdOther_;
    for (IniSection& s : want) {
        if (SameText(s.name, L"Configuration")) {
            s.items.erase(std::remove_if(s.items.begin(), s.items.end(),
                                         [](const IniItem& i) { return !i.comment && SameText(i.key, L"TitleExtraText"); }),
                          s.items.end());
        }
    }
    const IniDoc w = ReadIni(wincmd_);
    compare(WithoutColorSections(w, L"Colors", L"ColorsDark"), want, L"wincmd.ini");
    for (const auto& [target, sections] : targetOther_) {
        compare(WithoutColorSections(ReadIni(target), L"Colors", L"ColorsDark"), sections, target);
    }
    std::wstring title;
    const bool hasTitle = w.Value(L"Configuration", L"TitleExtraText", title);
    ++st_.entriesChecked;
    if (hasTitle != title_.has_value() || (hasTitle && title != *title_)) {
        Fail(L"TitleExtraText is " + (hasTitle ? L"\"" + title + L"\"" : std::wstring(L"absent")) + L", expected " +
             (title_ ? L"\"" + *title_ + L"\"" : std::wstring(L"absent")));
    }
}

void RoundTrip::CheckUserFiltersAndKept(bool afterReset) {
    const IniDoc w = ReadIni(wincmd_);
    const std::vector<IniItem> light = Shown(w, L"Colors");
    std::map<std::wstring, std::vector<std::wstring>, NumberLess> patterns, colors;
    std::map<std::wstring, std::wstring> firstByKey;  // as the host reads: first entry of a key
    for (const IniItem& e : light) {
        std::wstring n;
        bool isColor = false;
        if (ParseFilterKey(e.key, n, isColor)) (isColor ? colors : patterns)[n].push_back(e.value);
        // A key that stands twice hides its second value from the host.
        if (e.hasEquals && !firstByKey.emplace(Lower(e.key), e.value).second) {
            Fail(L"[Colors] holds the key " + e.key + L" twice");
            return;
        }
    }
    // With generated filters every colour of the user's is the user's own
    // value as the theme needs it. With hand-made filters each theme brings
    // back its own saved set: any colour the filter had, as some theme
    // needed it.
    // Each user filter needs a filter of its own: two of the user's with the
    // same masks, or one whose masks a generated filter also has, stand as
    // that many filters.
    std::set<std::wstring> taken;
    // Filters with a colour first: one without may stand on any of them.
    std::vector<const UserFilter*> order;
    for (const UserFilter& u : users_) {
        if (u.hasColor) order.push_back(&u);
    }
    for (const UserFilter& u : users_) {
        if (!u.hasColor) order.push_back(&u);
    }
    for (const UserFilter* up : order) {
        const UserFilter& u = *up;
        ++st_.entriesChecked;
        const std::wstring want = u.hasColor ? ShownOwn(u.own, u.hostSet) : L"";
        bool found = false;
        std::wstring seen;
        std::wstring match;
        for (const auto& [n, ps] : patterns) {
            if (ps.front() != u.pattern || taken.count(n)) continue;
            found = true;
            if (u.hasColor && colors[n].empty()) {
                seen = L"no colour";
                continue;
            }
            if (u.hasColor && colors[n].front() != want && (autoFilters_ || !u.earlier.count(colors[n].front()))) {
                seen = colors[n].front();
                continue;
            }
            match = n;
            break;
        }
        if (!found) {
            Fail(L"user filter lost: " + u.pattern);
            return;
        }
        if (match.empty()) {
            Fail(L"user filter " + u.pattern + L" shows " + seen + L", expected " + want +
                 (afterReset ? L" (the user's own value)" : L" (the user's own " + u.own + L", as the theme needs it)"));
            return;
        }
        taken.insert(match);
    }
    for (const KeptEntry& k : lightKept_) {
        ++st_.entriesChecked;
        auto it = firstByKey.find(Lower(k.key));
        if (it == firstByKey.end()) {
            Fail(L"[Colors] entry lost: " + k.key);
            return;
        }
        const std::wstring want = k.repairable ? ShownOwn(k.value, false) : k.value;
        const bool fromASavedSet =
            k.repairable && !autoFilters_ && (it->second == k.value || k.earlier.count(it->second));
        if (it->second != want && !fromASavedSet)
            Fail(L"[Colors] entry changed: " + k.key + L"=" + it->second + L", expected " + want);
    }
    const std::vector<IniItem> darkEntries = Shown(w, L"ColorsDark");
    for (const KeptEntry& k : darkKept_) {
        ++st_.entriesChecked;
        auto it = std::find_if(darkEntries.begin(), darkEntries.end(),
                               [&](const IniItem& e) { return SameText(e.key, k.key); });
        if (it == darkEntries.end()) {
            Fail(L"[ColorsDark] entry lost: " + k.key);
            return;
        }
        if (it->value != k.value) Fail(L"[ColorsDark] entry changed: " + k.key + L"=" + it->value);
    }
}

TermColors RoundTrip::ExpectedColors(const std::wstring& theme) const {
    const std::wstring json = ReadJsonFileAsUtf8(pluginDir_ + L"\\themes\\" + theme + L".json");
    std::vector<InvalidEntry> warnings;
    const TermColors parsed = ParseTermColors(json, warnings);
    auto it = themeModel_.find(theme);
    const int font = it != themeModel_.end() ? it->second.font : 0;
    const int bg = it != themeModel_.end() ? it->second.bg : 0;
    const TermColors adjusted = ApplyBrightness(parsed, font, bg);
    return CheckContrastOk(adjusted) ? adjusted : parsed;
}

// After a theme was applied: its base colours in the section the host shows
// for its mode, and (with generated filters) the filters in their order.
void RoundTrip::CheckApplied(const std::wstring& entry) {
    // A pair writes both sets, each from its own member; a theme the one
    // the host shows.
    const IniDoc w = ReadIni(wincmd_);
    std::vector<std::pair<std::wstring, bool>> sets{{ShownTheme(entry), dark_}};
    auto pair = pairs_.find(entry);
    if (pair != pairs_.end()) sets = {{pair->second.light, false}, {pair->second.dark, true}};
    for (const auto& [member, darkSet] : sets) {
        const TermColors mc = ExpectedColors(member);
        // The mark and the cursor bar as the host gets them: readable on the
        // member's own background, the mark apart from its text.
        const COLORREF mark =
            ReadableMarkColor(mc.selectionBackground, mc.background, mc.foreground, kDefaultMinimumContrast);
        const COLORREF cursor = ReadableColor(mc.cursorColor, mc.background, kDefaultMinimumContrast);
        const COLORREF base[] = {mc.background, mc.foreground, mark, cursor, mc.background, mc.background};
        const std::vector<IniItem> shownBase = Shown(w, darkSet ? L"ColorsDark" : L"Colors");
        for (size_t i = 0; i < 6; ++i) {
            ++st_.entriesChecked;
            auto it = std::find_if(shownBase.begin(), shownBase.end(),
                                   [&](const IniItem& e) { return e.hasEquals && e.key == kBaseKeys[i]; });
            const std::wstring want = std::to_wstring(static_cast<unsigned long>(base[i]));
            if (it == shownBase.end() || it->value != want) {
                Fail(std::wstring(L"base colour ") + kBaseKeys[i] + L" of " + member + L" is " +
                     (it == shownBase.end() ? std::wstring(L"missing") : it->value) + L", expected " + want);
                return;
            }
        }
    }
    if (!autoFilters_) return;
    const std::wstring theme = ShownTheme(entry);
    const TermColors c = ExpectedColors(theme);

    // Expected generated filters: the pattern table with this theme's overrides.
    const ThemeModel& m = themeModel_[theme];
    std::vector<std::pair<std::wstring, COLORREF>> generated;
    std::set<int> done;
    for (const ExtPattern& row : GetExtPatternTable()) {
        const int cat = static_cast<int>(row.category);
        auto ov = m.overrides.find(cat);
        const COLORREF color = ResolveExtCategoryColor(row.category, c);
        if (ov == m.overrides.end()) {
            generated.push_back({row.pattern, color});
            continue;
        }
        if (!done.insert(cat).second || ov->second.empty()) continue;
        std::wstring p;
        for (const std::wstring& t : ov->second) p += t + L";";
        generated.push_back({p, color});
    }

    const std::vector<IniItem> light = Shown(w, L"Colors");
    std::vector<std::pair<std::wstring, std::optional<std::wstring>>> filters;  // in number order 1..N
    bool inFilters = false;
    for (const IniItem& e : light) {
        std::wstring n;
        bool isColor = false;
        if (!ParseFilterKey(e.key, n, isColor)) {
            if (inFilters) {
                Fail(L"entry " + e.key + L" stands among the colour filters");
                return;
            }
            continue;
        }
        inFilters = true;
        const std::wstring expectN = std::to_wstring(isColor ? filters.size() : filters.size() + 1);
        if (n != expectN || e.key != L"ColorFilter" + n + (isColor ? L"Color" : L"") ||
            (isColor && (filters.empty() || filters.back().second))) {
            Fail(L"colour filters not numbered 1..N in order at " + e.key);
            return;
        }
        if (isColor)
            filters.back().second = e.value;
        else
            filters.push_back({e.value, std::nullopt});
    }
    st_.entriesChecked += static_cast<long long>(filters.size());
    if (filters.size() < generated.size()) {
        Fail(L"only " + std::to_wstring(filters.size()) + L" filters, expected at least " +
             std::to_wstring(generated.size()) + L" generated ones");
        return;
    }
    const size_t foreign = filters.size() - generated.size();
    for (size_t i = 0; i < generated.size(); ++i) {
        const auto& f = filters[foreign + i];
        // Exactly the theme's colour as the repair makes it readable (on a
        // pair on both backgrounds): generated filters start fresh.
        const std::wstring ok = ShownOwn(std::to_wstring(static_cast<unsigned long>(generated[i].second)), false);
        if (f.first != generated[i].first || !f.second || *f.second != ok) {
            Fail(L"generated filter " + std::to_wstring(foreign + i + 1) + L" is " + f.first + L" / " +
                 (f.second ? *f.second : L"no colour") + L", expected " + generated[i].first);
            return;
        }
    }
    std::set<std::wstring> seenPatterns;
    int duplicates = 0;
    for (size_t i = 0; i < foreign; ++i) {
        if (!seenPatterns.insert(filters[i].first).second) ++duplicates;
    }
    st_.duplicateFilters = std::max(st_.duplicateFilters, duplicates);
}

// A restored colour section against the backup it came from: the backup's
// entries other than filters in their order, with the user's options laid
// over them, then the user's filters as the user has them now, in their
// order; a redirect exactly as the backup has it. Whether every user filter
// is there with the user's own colour, and no key twice, is
// CheckUserFiltersAndKept's.
std::vector<IniItem> RoundTrip::WithOptions(const std::vector<IniItem>& backup, const std::vector<KeptEntry>& kept) {
    if (std::any_of(backup.begin(), backup.end(), [](const IniItem& e) {
            return e.hasEquals && SameText(TrimBlanks(e.key), L"RedirectSection");
        }))
        return backup;
    std::vector<IniItem> out = backup;
    for (const KeptEntry& k : kept) {
        // A colour the repair may move comes back as the user's own value
        // (which a lost record leaves at the one shown).
        if (IsBaseKey(k.key) || SameText(k.key, L"RedirectSection")) continue;
        auto at = std::find_if(out.begin(), out.end(),
                               [&](const IniItem& e) { return e.hasEquals && SameText(e.key, k.key); });
        if (at != out.end()) {
            at->value = k.value;
            continue;
        }
        IniItem item;
        item.hasEquals = true;
        item.key = k.key;
        item.value = k.value;
        out.push_back(item);
    }
    return out;
}

void RoundTrip::CheckRestoredColors(const std::vector<IniItem>& got, const std::vector<IniItem>& backup,
                                    const std::wstring& what) {
    const bool redirect = std::any_of(backup.begin(), backup.end(), [](const IniItem& e) {
        return e.hasEquals && SameText(TrimBlanks(e.key), L"RedirectSection");
    });
    if (redirect) {
        CompareEntries(got, backup, what + L" (a redirect gets nothing added)");
        return;
    }
    // The backup gives back what is not a filter; the filters are the
    // user's as the user has them now, in their order (with hand-made
    // filters each theme's saved set holds them as they stood under it:
    // which of them stand is CheckUserFiltersAndKept's).
    std::vector<IniItem> want, have;
    std::map<std::wstring, std::wstring, NumberLess> masks;
    for (const IniItem& e : WithOptions(backup, lightKept_)) {
        std::wstring n;
        bool isColor = false;
        if (!(e.hasEquals && ParseFilterKey(e.key, n, isColor))) want.push_back(e);
    }
    for (const IniItem& e : got) {
        std::wstring n;
        bool isColor = false;
        if (!(e.hasEquals && ParseFilterKey(e.key, n, isColor))) {
            have.push_back(e);
        } else if (!isColor) {
            masks.emplace(n, e.value);
        }
    }
    CompareEntries(have, want, what + L" (the backup's entries beside the filters)");
    if (!autoFilters_) return;
    ++st_.entriesChecked;
    std::wstring gotMasks, wantMasks;
    for (const auto& [n, m] : masks) gotMasks += L" [" + m + L"]";
    for (const UserFilter& u : users_) wantMasks += L" [" + u.pattern + L"]";
    if (gotMasks != wantMasks) Fail(what + L": filters" + gotMasks + L", expected the user's latest" + wantMasks);
}

// After a great reset: the colour sections are the backup's with the user's
// filters laid over them; redirected files are their backups'.
void RoundTrip::CheckGreatReset(const PreState& pre) {
    const IniDoc w = ReadIni(wincmd_);
    auto entriesOf = [](const IniDoc& d, const wchar_t* s) {
        const IniSection* sec = d.Find(s);
        return sec ? sec->Entries() : std::vector<IniItem>{};
    };
    // The backups as they were before this step (the reset puts them aside).
    auto backupOf = [&](const std::wstring& file, IniDoc& doc) {
        auto it = backups_.find(Lower(file + L".bak-kolorix"));
        if (it == backups_.end()) return false;
        doc = ParseIni(DecodeIniBytes(it->second));
        return true;
    };
    IniDoc bk;
    if (backupOf(wincmd_, bk)) {
        // Its work done, the backup is put aside: the next first change
        // takes a fresh one, and the next reset returns to that state.
        ++st_.entriesChecked;
        if (testhost::FileExists(wincmd_ + L".bak-kolorix")) Fail(L"the configuration backup is still in use after the reset");
        CheckRestoredColors(entriesOf(w, L"Colors"), entriesOf(bk, L"Colors"), L"[Colors] after the great reset");
        // Where the host reads its dark colours after the reset: the
        // user's options are laid over the section there.
        const bool darkHere = ResolveRedirect(w, L"ColorsDark").empty();
        const std::vector<IniItem> darkWanted =
            darkHere ? WithOptions(entriesOf(bk, L"ColorsDark"), darkKept_) : entriesOf(bk, L"ColorsDark");
        CompareEntries(entriesOf(w, L"ColorsDark"), darkWanted, L"[ColorsDark] after the great reset");
        if (darkWanted.empty() && w.Find(L"ColorsDark")) {
            Fail(L"[ColorsDark] present after the reset, but neither the backup nor the user has an entry for it");
        }
    } else {
        CompareEntries(entriesOf(w, L"Colors"), entriesOf(pre.wincmd, L"Colors"), L"[Colors] (no backup)");
        CompareEntries(entriesOf(w, L"ColorsDark"), entriesOf(pre.wincmd, L"ColorsDark"), L"[ColorsDark] (no backup)");
    }
    IniDoc lightBk;
    if (!pre.lightTarget.empty() && backupOf(pre.lightTarget, lightBk)) {
        const IniDoc now = ReadIni(pre.lightTarget);
        const std::wstring redirectNow = ResolveRedirect(w, L"Colors");
        const bool merged = !redirectNow.empty() && SameText(redirectNow, pre.lightTarget);
        // The colour sections; the file's other sections are the user's
        // (CheckOtherSections), edits since the backup included.
        for (const IniSection& s : lightBk.sections) {
            const std::wstring what = pre.lightTarget + L" [" + s.name + L"] after the reset";
            if (merged && SameText(s.name, L"Colors")) {
                CheckRestoredColors(entriesOf(now, s.name.c_str()), s.Entries(), what);
            } else if (SameText(s.name, L"ColorsDark") && SameText(ResolveRedirect(w, L"ColorsDark"), pre.lightTarget)) {
                CompareEntries(entriesOf(now, s.name.c_str()), WithOptions(s.Entries(), darkKept_), what);
            } else if (SameText(s.name, L"Colors") || SameText(s.name, L"ColorsDark")) {
                CompareEntries(entriesOf(now, s.name.c_str()), s.Entries(), what);
            }
        }
    }
    auto darkBk = backups_.find(Lower(pre.darkTarget + L".bak-kolorix"));
    if (!pre.darkTarget.empty() && !SameText(pre.darkTarget, pre.lightTarget) && darkBk != backups_.end()) {
        ++st_.entriesChecked;
        // Byte for byte, unless the user edited the file since: then its
        // dark colours are the backup's with the user's options, and its
        // other sections the user's (CheckOtherSections).
        if (!editedFiles_.count(Lower(pre.darkTarget))) {
            if (testhost::ReadBytes(pre.darkTarget) != darkBk->second)
                Fail(pre.darkTarget + L" not restored from its backup");
        } else {
            const IniDoc backup = ParseIni(DecodeIniBytes(darkBk->second));
            const bool shown = SameText(ResolveRedirect(w, L"ColorsDark"), pre.darkTarget);
            CompareEntries(entriesOf(ReadIni(pre.darkTarget), L"ColorsDark"),
                           shown ? WithOptions(entriesOf(backup, L"ColorsDark"), darkKept_)
                                 : entriesOf(backup, L"ColorsDark"),
                           pre.darkTarget + L" [ColorsDark] after the reset");
        }
    }
    editedFiles_.clear();
}

void RoundTrip::CheckThemeFiles() {
    FlushProfileCache(PluginIni());
    st_.entriesChecked += 3;
    const std::wstring active = ReadProfileString(PluginIni(), L"Kolorix", L"ActiveTheme", L"");
    if (active != active_) Fail(L"ActiveTheme is \"" + active + L"\", expected \"" + active_ + L"\"");
    if ((ReadProfileInt(PluginIni(), L"Kolorix", L"GreatReset", 0) != 0) != greatFlag_) Fail(L"GreatReset flag");
    if ((ReadProfileInt(PluginIni(), L"Kolorix", L"ResetTheme", 0) != 0) != resetFlag_) Fail(L"ResetTheme flag");
    for (const auto& [theme, m] : themeModel_) {
        if (!testhost::FileExists(ActiveIni(theme))) continue;
        const IniDoc d = ReadIni(ActiveIni(theme));
        if (m.stepsWritten) {
            std::wstring f, b;
            st_.entriesChecked += 2;
            if (!d.Value(L"Kolorix", L"FontBrightness", f) || !d.Value(L"Kolorix", L"BackgroundBrightness", b) ||
                f != std::to_wstring(m.font) || b != std::to_wstring(m.bg)) {
                Fail(L"brightness steps of " + theme + L" are " + f + L"/" + b);
            }
        }
        const IniSection* ext = d.Find(L"ExtensionCategories");
        CompareEntries(ext ? ext->Entries() : std::vector<IniItem>{}, m.extEntries,
                       theme + L" [ExtensionCategories]");
    }
}

void RoundTrip::CheckAlways(const PreState& pre, bool hostStep) {
    CheckBackups(pre, hostStep);
    CheckOtherSections();
    CheckThemeFiles();
}

// --- the run -------------------------------------------------------------------------

void RoundTrip::Run(int steps) {
    Generate();
    ModelFromFiles();
    ++st_.configurations;

    for (step_ = 1; step_ <= steps && !failed_; ++step_) {
        prelude_.clear();
        if (step_ > 1 && edits_.Chance(0.08)) {
            action_ = "host edits beside the colours";
            HostEditsBesideTheColours();
            prelude_ = action_ + "; then ";
        }
        if (step_ > 1 && encodings_.Chance(0.05)) {
            action_ = "host saves a file again";
            HostResavesFile();
            prelude_ += action_ + "; then ";
        }
        if (step_ > 1 && losses_.Chance(0.1)) {
            const ActionRow& row = kRecordAndFilterActions[static_cast<size_t>(
                losses_.Int(0, static_cast<int>(std::size(kRecordAndFilterActions)) - 1))];
            action_ = row.name;
            if ((this->*row.act)()) ++st_.recordAndFilterActions;
            if (::testing::Test::HasFatalFailure()) return;
            CheckUserFiltersAndKept(false);
            prelude_ += action_ + "; then ";
        }
        const PreState pre = Capture();
        // The host loads the plug-in first; later, anything can happen.
        const int roll = step_ == 1 ? 0 : rng_.Int(1, 100);
        if (roll <= 14) {
            const bool great = step_ > 1 && rng_.Chance(0.12);
            const bool reset = step_ > 1 && rng_.Chance(0.15);
            action_ = std::string("start-up") + (great ? " +GreatReset" : "") + (reset ? " +ResetTheme" : "");
            Startup(great, reset);
            if (::testing::Test::HasFatalFailure()) return;
            if (greatFlag_) {
                greatFlag_ = false;
                ResetDone();
                CheckGreatReset(pre);
                CheckUserFiltersAndKept(true);
            } else {
                if (resetFlag_) {
                    resetFlag_ = false;
                    if (!active_.empty()) {
                        ThemeModel& m = themeModel_[active_];
                        m.font = m.bg = 0;
                        m.stepsWritten = true;
                    }
                }
                if (!active_.empty()) {
                    title_ = L"$" + active_;
                    Applied(active_);
                    CheckApplied(active_);
                }
                CheckUserFiltersAndKept(false);
            }
        } else if (roll <= 60) {
            std::wstring theme = rng_.Chance(0.15) && !active_.empty() ? active_ : rng_.Pick(themes_);
            if (!pairs_.empty() && rng_.Chance(0.3)) theme = pairs_.begin()->first;
            action_ = "select " + U8(theme);
            Open(theme);
            active_ = theme;
            title_ = L"$" + theme;
            Applied(theme);
            CheckApplied(theme);
            CheckUserFiltersAndKept(false);
        } else if (roll <= 72) {
            action_ = "! Reset";
            // With no backup and no theme there is nothing to give back: the
            // reset must not write a thing.
            const bool nothingToRestore = backups_.empty() && active_.empty();
            Open(L"! Reset");
            ResetDone();
            if (nothingToRestore) {
                const PreState now = Capture();
                ++st_.entriesChecked;
                if (now.files.size() != pre.files.size()) Fail(L"a reset with nothing to restore made a file");
                for (const auto& [key, before] : pre.files) {
                    auto it = now.files.find(key);
                    if (it == now.files.end() || it->second.bytes != before.bytes)
                        Fail(L"a reset with nothing to restore changed " + key);
                }
            }
            CheckGreatReset(pre);
            CheckUserFiltersAndKept(true);
        } else if (roll <= 82) {
            action_ = "edit overrides";
            EditOverrides();
        } else if (roll <= 92) {
            action_ = "edit steps";
            EditSteps();
        } else if (roll <= 96) {
            const int maskKind = rng_.Chance(0.5) ? 0 : rng_.Int(1, 2);
            action_ = maskKind == 0   ? "host adds a filter"
                      : maskKind == 1 ? "host adds a filter with a user's masks"
                                      : "host adds a filter with generated masks";
            HostAddsFilter(maskKind);
            CheckUserFiltersAndKept(false);
        } else if (roll <= 98) {
            action_ = "host changes a filter colour";
            HostChangesFilterColour();
            CheckUserFiltersAndKept(false);
        } else if (roll <= 99 && !active_.empty() && !pairs_.count(active_)) {
            action_ = "start-up with the active theme's file missing";
            StartupWithThemeMissing();
            if (::testing::Test::HasFatalFailure()) return;
        } else {
            action_ = "host switches dark mode";
            HostSwitchesDarkMode();
        }
        CheckAlways(pre, action_.rfind("host ", 0) == 0);
        if (Verbose()) std::printf("  seed %llu step %d: %s%s\n", seed_, step_, prelude_.c_str(), action_.c_str());
        ++st_.steps;
    }
    plugin_.reset();
}

// Seeds: HUE_SEED replays a run; by default a fixed seed per kind, so CI
// runs the same configurations every time.
unsigned long long BaseSeed(unsigned long long fallback) {
    char buf[64] = {};
    const DWORD n = GetEnvironmentVariableA("HUE_SEED", buf, sizeof buf);
    if (n > 0 && n < sizeof buf) return std::strtoull(buf, nullptr, 10);
    return fallback;
}

void RunKind(Kind kind, unsigned long long defaultSeed, int configurations, int steps) {
    if (CorpusThemes().empty()) GTEST_SKIP() << "corpus not found at " << testhost::WideToUtf8(HUE_CORPUS_DIR);
    // In an emulated machine (HUE_EMULATED=1: the x86 guest, whose Win32
    // calls are ~15 times slower) a quarter of the configurations; the native
    // runs make them all.
    wchar_t emulated[8] = {};
    if (GetEnvironmentVariableW(L"HUE_EMULATED", emulated, 8) == 1 && emulated[0] == L'1')
        configurations = std::max(1, configurations / 4);
    const unsigned long long base = BaseSeed(defaultSeed);
    Stats st;
    for (int i = 0; i < configurations; ++i) {
        const unsigned long long seed = base + static_cast<unsigned long long>(i);
        RoundTrip rt(kind, seed, st);
        rt.Run(steps);
        if (::testing::Test::HasFatalFailure()) break;
    }
    std::printf("round trips (%s): %d configurations, %d steps (%d applying a light/dark pair), %lld entries "
                "checked, %d faults, %d backups put aside by resets, %d filter edits and lost records; noticed: up to %d "
                "user filters twice in one section (seeds %llu..%llu)\n",
                KindName(kind), st.configurations, st.steps, st.pairApplications, st.entriesChecked, st.failures,
                st.retiredBackups, st.recordAndFilterActions, st.duplicateFilters, base, base + static_cast<unsigned long long>(configurations) - 1);
    std::fflush(stdout);
}

// HUE_SOAK=1 (the long run, x64): 10,200 steps in all instead of 816.
bool Soak() {
    wchar_t value[8] = {};
    return GetEnvironmentVariableW(L"HUE_SOAK", value, 8) == 1 && value[0] == L'1';
}

TEST(RoundTrip, PlainConfigurations) { RunKind(Kind::Plain, 1000, Soak() ? 160 : 14, Soak() ? 20 : 18); }
TEST(RoundTrip, BigColourSections) { RunKind(Kind::Big, 2000, Soak() ? 40 : 5, Soak() ? 15 : 12); }
TEST(RoundTrip, RedirectsAlreadyInPlace) { RunKind(Kind::Redirect, 3000, Soak() ? 160 : 14, Soak() ? 20 : 18); }
TEST(RoundTrip, DarkMode) { RunKind(Kind::Dark, 4000, Soak() ? 160 : 14, Soak() ? 20 : 18); }

// Cases the round trips found, kept as they were found: one theme, a host
// configuration of a few lines, and a color.ini already standing where the
// first move puts the colours.
class RoundTripFound : public ::testing::Test {
protected:
    testhost::TempDir root;
    const std::wstring pluginDir = root / L"plugin";
    testhost::HostEnvironment env{root / L"host"};
    testhost::ScopedEnv noRestart{L"COMMANDER_EXE", (root / L"no-host\\FILEMANAGER.EXE").c_str()};
    const std::wstring colorIni = env.folder() + L"\\color.ini";
    std::unique_ptr<testhost::LoadedPlugin> plugin;
    FsExecuteFileWFn exec = nullptr;

    void SetUp() override {
        CreateDirectoryW(pluginDir.c_str(), nullptr);
        CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
        ASSERT_TRUE(testhost::WriteUtf8(pluginDir + L"\\themes\\Harbor.json",
                                        L"{\"background\": \"#1E1E2E\", \"foreground\": \"#CDD6F4\"}"));
        WriteProfileValue(pluginDir + L"\\Hueport.ini", L"Kolorix", L"AutoBounceDarkmode", L"0");
    }
    void Start() {
        plugin = std::make_unique<testhost::LoadedPlugin>(L"Hueport", pluginDir);
        ASSERT_TRUE(plugin->ok());
        auto init = plugin->get<FsInitWFn>("FsInitW");
        exec = plugin->get<FsExecuteFileWFn>("FsExecuteFileW");
        ASSERT_TRUE(init && exec);
        ASSERT_EQ(init(1, testhost::RecordProgressW, nullptr, nullptr), 0);
    }
    void Open(const std::wstring& name) {
        std::wstring remote = L"\\" + name;
        std::wstring verb = L"open";
        ASSERT_EQ(exec(nullptr, &remote[0], &verb[0]), FS_EXEC_OK);
    }
    static std::wstring Value(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
        std::wstring v;
        return ReadIni(file).Value(section, key, v) ? v : L"<missing>";
    }
};

// The file was changed before any backup of it existed, so the reset could
// not put it back.
TEST_F(RoundTripFound, AFileInTheWayOfTheFirstMoveIsKeptBeforeItIsChangedAndPutBackByTheReset) {
    ASSERT_TRUE(WriteIniText(env.wincmdIni(),
                             L"[Configuration]\nDarkMode=0\n[Colors]\nBackColor=1\nColorFilter3=*.mine;\n"
                             L"ColorFilter3Color=255\n",
                             false));
    ASSERT_TRUE(WriteIniText(colorIni, L"[Leftover]\nkept=1\n[Colors]\nBackColor=42\nOldKey=1\n", false));
    const std::string leftover = testhost::ReadBytes(colorIni);
    Start();
    Open(L"Harbor");

    EXPECT_EQ(testhost::ReadBytes(colorIni + L".bak-kolorix"), leftover);
    EXPECT_EQ(Value(colorIni, L"Colors", L"ColorFilter1"), L"*.mine;");
    EXPECT_EQ(Value(colorIni, L"Leftover", L"kept"), L"1");

    Open(L"! Reset");
    EXPECT_EQ(testhost::ReadBytes(colorIni), leftover);
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"RedirectSection"), L"<missing>");
    // The user's filter under the number it has now: the first.
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"ColorFilter1"), L"*.mine;");
}

// A Unicode configuration file's filter with a character outside the code
// page, moved into an ANSI file already there, came out with a stand-in.
TEST_F(RoundTripFound, UnicodeColoursMovedIntoAnAnsiFileThereKeepEveryCharacter) {
    ASSERT_TRUE(WriteIniText(env.wincmdIni(),
                             L"[Configuration]\nDarkMode=1\n[Colors]\nBackColor=1\nColorFilter3=*.\u03a9mega;\n"
                             L"ColorFilter3Color=255\n[ColorsDark]\nRedirectSection=color.ini\n",
                             true));
    ASSERT_TRUE(WriteIniText(colorIni, L"[ColorsDark]\nBackColor=42\nDarkKey=1\n", false));
    const std::string before = testhost::ReadBytes(colorIni);
    Start();
    Open(L"Harbor");

    EXPECT_EQ(Value(colorIni, L"Colors", L"ColorFilter1"), L"*.\u03a9mega;");
    EXPECT_EQ(Value(colorIni, L"ColorsDark", L"DarkKey"), L"1");
    EXPECT_EQ(Value(colorIni, L"ColorsDark", L"BackColor"), L"3022366");  // #1E1E2E
    EXPECT_EQ(testhost::ReadBytes(colorIni + L".bak-kolorix"), before);

    Open(L"! Reset");
    EXPECT_EQ(testhost::ReadBytes(colorIni), before);
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"ColorFilter1"), L"*.\u03a9mega;");
}

}  // namespace
