// The import through the listing export, as the host drives it: foreign
// scheme files dropped into themes\ show up as themes at the next listing.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include "import_util.h"
#include "sdk/fsplugin.h"

using namespace importtest;

namespace {

class ImportListing : public ::testing::Test {
protected:
    testhost::TempDir tmp;
    const std::wstring pool = tmp / L"themes";
    std::unique_ptr<testhost::LoadedPlugin> plugin;

    void SetUp() override {
        CreateDirectoryW(pool.c_str(), nullptr);
        plugin = std::make_unique<testhost::LoadedPlugin>(L"Hueport", tmp.path());
        ASSERT_TRUE(plugin->ok());
    }

    std::vector<std::wstring> List() {
        const auto first = plugin->get<FsFindFirstWFn>("FsFindFirstW");
        const auto next = plugin->get<FsFindNextWFn>("FsFindNextW");
        const auto close = plugin->get<FsFindCloseFn>("FsFindClose");
        std::vector<std::wstring> names;
        WCHAR path[] = L"\\";
        WIN32_FIND_DATAW fd;
        HANDLE h = first(path, &fd);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        if (h == INVALID_HANDLE_VALUE) return names;
        do names.push_back(fd.cFileName);
        while (next(h, &fd));
        close(h);
        return names;
    }

    // The log lines written since the last call.
    std::vector<std::string> NewLogLines() {
        const std::string all = testhost::ReadBytes(tmp / L"Hueport_debug.log");
        std::vector<std::string> lines;
        size_t start = logSeen_;
        while (start < all.size()) {
            size_t end = all.find('\n', start);
            if (end == std::string::npos) end = all.size();
            std::string line = all.substr(start, end - start);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.rfind("Import: ", 0) == 0) lines.push_back(line);
            start = end + 1;
        }
        logSeen_ = all.size();
        return lines;
    }

    static bool Has(const std::vector<std::wstring>& v, const std::wstring& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    }
    void Put(const std::wstring& name, const std::string& bytes) {
        ASSERT_TRUE(testhost::WriteBytes(pool + L"\\" + name, bytes));
    }
    void PutCorpus(const std::wstring& folder, const std::wstring& file, const std::wstring& as = L"") {
        Put(as.empty() ? file : as, testhost::ReadBytes(CorpusFolder(folder) + L"\\" + file));
    }
    TermColors Theme(const std::wstring& name) { return ThemeFileColors(pool + L"\\" + name + L".json"); }

private:
    size_t logSeen_ = 0;
};

struct FolderCase {
    const wchar_t* folder;
    TwinRule rule;
    int themes;  // themes the listing shows besides "! Reset"
};

class CorpusImport : public ImportListing, public ::testing::WithParamInterface<FolderCase> {};

// One listing per format over the whole folder: every scheme is a theme with
// its icon, equal to its twin by the corpus rule; the originals are in
// imported\; the next listing reads none of them again.
TEST_P(CorpusImport, WholeFolderImportsInOneListing) {
    const FolderCase& c = GetParam();
    const std::wstring from = CorpusFolder(c.folder);
    const int files = testhost::CopyFolderFiles(from, pool, L"*");
    ASSERT_GE(files, 605);

    const std::vector<std::wstring> listed = List();
    EXPECT_EQ(static_cast<int>(listed.size()), 1 + c.themes);
    EXPECT_EQ(static_cast<int>(testhost::FolderFiles(pool + L"\\imported").size()), files);
    int compared = 0, rounded = 0;
    for (const std::wstring& name : listed) {
        if (name == L"! Reset") continue;
        EXPECT_TRUE(testhost::FileExists(pool + L"\\active\\" + name + L".ico")) << Narrow(name);
        size_t warnings = 0;
        const TermColors mine = ThemeFileColors(pool + L"\\" + name + L".json", &warnings);
        EXPECT_EQ(warnings, 0u) << Narrow(name);
        TermColors twin;
        if (!Twin(name, twin)) continue;
        for (const std::wstring& d : Differences(mine, twin, c.rule, nullptr, &rounded))
            ADD_FAILURE() << Narrow(name) << ": " << Narrow(d);
        ++compared;
    }
    EXPECT_EQ(compared, 605);
    EXPECT_EQ(rounded, c.rule == TwinRule::Iterm ? 12 : 0);  // see the conversion test
    // Nothing foreign is left in the pool, and no temporary file either.
    for (const std::wstring& f : testhost::FolderFiles(pool)) {
        EXPECT_EQ(f.substr(f.size() - 5), L".json") << Narrow(f);
    }
    const std::vector<std::string> lines = NewLogLines();
    EXPECT_EQ(static_cast<int>(lines.size()), files);

    EXPECT_EQ(List(), listed);
    EXPECT_TRUE(NewLogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusImport,
                         ::testing::Values(FolderCase{L"schemes", TwinRule::Iterm, 605 + 22},
                                           FolderCase{L"alacritty", TwinRule::Equal, 605},
                                           FolderCase{L"kitty", TwinRule::KittySelection, 605},
                                           FolderCase{L"ghostty", TwinRule::Equal, 606},
                                           FolderCase{L"wezterm", TwinRule::Equal, 605}),
                         [](const ::testing::TestParamInfo<FolderCase>& info) { return Narrow(info.param.folder); });

TEST_F(ImportListing, SettingsFileGivesOneThemePerScheme) {
    const std::vector<std::wstring> names = {L"0x96f", L"Dracula", L"Ubuntu", L"Solarized Dark Higher Contrast"};
    Put(L"settings.json", SettingsJson(names));
    const std::vector<std::wstring> listed = List();
    EXPECT_EQ(listed.size(), 1 + names.size());
    for (const std::wstring& n : names) {
        EXPECT_TRUE(Has(listed, n)) << Narrow(n);
        TermColors twin;
        ASSERT_TRUE(Twin(n, twin));
        EXPECT_TRUE(Differences(Theme(n), twin, TwinRule::Equal).empty()) << Narrow(n);
    }
    EXPECT_FALSE(testhost::FileExists(pool + L"\\settings.json"));
    EXPECT_TRUE(testhost::FileExists(pool + L"\\imported\\settings.json"));
}

// An iTerm2 file made for both appearances only: "(Dark)" and "(Light)" keys.
std::string DualModePlist() {
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n";
    const char* keys[] = {"Background Color", "Foreground Color", "Ansi 0 Color", "Ansi 1 Color", "Ansi 2 Color",
                          "Ansi 3 Color",     "Ansi 4 Color",     "Ansi 5 Color", "Ansi 6 Color", "Ansi 7 Color"};
    for (const char* mode : {" (Dark)", " (Light)"}) {
        const bool dark = mode[2] == 'D';
        int i = 0;
        for (const char* k : keys) {
            const double v = i == 0 ? (dark ? 0.1 : 0.9) : i == 1 ? (dark ? 0.9 : 0.1) : 0.1 * (i - 1) / 2;
            xml += std::string("<key>") + k + mode + "</key>\n<dict><key>Color Space</key><string>sRGB</string>" +
                   "<key>Red Component</key><real>" + std::to_string(v) + "</real><key>Green Component</key><real>" +
                   std::to_string(v) + "</real><key>Blue Component</key><integer>" + (dark ? "0" : "1") +
                   "</integer></dict>\n";
            ++i;
        }
    }
    return xml + "</dict>\n</plist>\n";
}

TEST_F(ImportListing, DualModeFileGivesTwoThemes) {
    Put(L"Tide.itermcolors", DualModePlist());
    std::vector<std::wstring> listed = List();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"! Reset", L"Tide (Dark)", L"Tide (Light)"}));
    EXPECT_EQ(Narrow(ColorToHex(Theme(L"Tide (Dark)").background)), "#1A1A00");
    EXPECT_EQ(Narrow(ColorToHex(Theme(L"Tide (Light)").background)), "#E6E6FF");
    // Missing cursor and selection: the foreground.
    EXPECT_EQ(Theme(L"Tide (Dark)").cursorColor, Theme(L"Tide (Dark)").foreground);
    EXPECT_EQ(Theme(L"Tide (Light)").selectionBackground, Theme(L"Tide (Light)").foreground);
}

TEST_F(ImportListing, ClashingNamesGetTheFormatThenANumberAndTwinsImportOnce) {
    // A theme "0x96f" with other colours is there already.
    std::string other = testhost::ReadBytes(CorpusFolder(L"windowsterminal") + L"\\Dracula.json");
    Put(L"0x96f.json", other);
    PutCorpus(L"kitty", L"0x96f.conf");
    List();
    EXPECT_TRUE(testhost::FileExists(pool + L"\\0x96f (kitty).json"));
    // A second kitty file of that name with yet other colours: numbered.
    PutCorpus(L"kitty", L"Ubuntu.conf", L"0x96f.conf");
    List();
    EXPECT_TRUE(testhost::FileExists(pool + L"\\0x96f (kitty) 2.json"));
    EXPECT_TRUE(testhost::FileExists(pool + L"\\imported\\0x96f (2).conf"));
    TermColors twin;
    ASSERT_TRUE(Twin(L"Ubuntu", twin));
    EXPECT_TRUE(Differences(Theme(L"0x96f (kitty) 2"), twin, TwinRule::KittySelection).empty());
    // The same scheme twice (the Alacritty and the Ghostty files of one
    // scheme hold the same twenty colours): one theme, both originals kept.
    PutCorpus(L"alacritty", L"Dracula.toml");
    PutCorpus(L"ghostty", L"Dracula");
    const std::vector<std::wstring> listed = List();
    EXPECT_TRUE(Has(listed, L"Dracula"));
    EXPECT_FALSE(Has(listed, L"Dracula (Alacritty)"));
    EXPECT_FALSE(Has(listed, L"Dracula (Ghostty)"));
    EXPECT_TRUE(testhost::FileExists(pool + L"\\imported\\Dracula.toml"));
    EXPECT_TRUE(testhost::FileExists(pool + L"\\imported\\Dracula"));
    EXPECT_EQ(listed.size(), 1u + 4u);  // Reset, 0x96f, its two kitty clashes, Dracula
}

// A file held open by another program without sharing.
struct LockedFile {
    HANDLE h;
    explicit LockedFile(const std::wstring& path)
        : h(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~LockedFile() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

std::string RandomBytes(unsigned seed, size_t n) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

TEST_F(ImportListing, BadFilesStayAndEachListingNamesThemWithTheReason) {
    PutCorpus(L"windowsterminal", L"Dracula.json");
    PutCorpus(L"kitty", L"Ubuntu.conf");
    const std::string plist = testhost::ReadBytes(CorpusFolder(L"schemes") + L"\\0x96f.itermcolors");
    std::string yaml = "scheme: \"No Green\"\nbase00: \"101010\"\nbase05: \"e0e0e0\"\nbase08: \"e06c6c\"\n"
                       "base0A: \"e0c96c\"\nbase0C: \"6cc8c0\"\nbase0D: \"6c9ee0\"\nbase0E: \"b08ce0\"\n";
    struct Bad {
        const wchar_t* name;
        std::string bytes;
        const char* reason;
    };
    const std::vector<Bad> bad = {
        {L"cut.itermcolors", plist.substr(0, 1500), "XML-Fehler"},
        {L"broken.toml", "[colors.primary]\nbackground = '#000000\n", "Zeile 2"},
        {L"nogreen.yaml", yaml, "base0B"},
        {L"noise.itermcolors", RandomBytes(1, 3000), "abgelehnt"},
        {L"noise.yml", RandomBytes(2, 3000), "abgelehnt"},
        {L"noise.toml", RandomBytes(3, 3000), "abgelehnt"},
        {L"noise.conf", RandomBytes(4, 3000), "abgelehnt"},
        {L"noise.theme", RandomBytes(5, 3000), "abgelehnt"},
        {L"noise", RandomBytes(6, 3000), "kein bekanntes Schema-Format"},
        {L"huge.itermcolors", std::string(50u * 1024 * 1024, ' '), "groesser als"},
        {L"locked.conf", testhost::ReadBytes(CorpusFolder(L"kitty") + L"\\Dracula.conf"), "nicht lesbar"},
    };
    for (const Bad& b : bad) Put(b.name, b.bytes);
    const LockedFile lock(pool + L"\\locked.conf");
    ASSERT_NE(lock.h, INVALID_HANDLE_VALUE);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::vector<std::wstring> listed = List();
        EXPECT_EQ(listed, (std::vector<std::wstring>{L"! Reset", L"Dracula", L"Ubuntu"}));
        const std::vector<std::string> lines = NewLogLines();
        // One line for each bad file (the good one's was in the first round).
        EXPECT_EQ(lines.size(), bad.size() + (round == 0 ? 1 : 0));
        for (const Bad& b : bad) {
            EXPECT_TRUE(testhost::FileExists(pool + L"\\" + b.name)) << Narrow(b.name);
            const std::string quoted = "'" + Narrow(b.name) + "'";
            const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
                return l.find(quoted) != std::string::npos && l.find(b.reason) != std::string::npos;
            });
            EXPECT_TRUE(named) << Narrow(b.name) << " / " << b.reason;
        }
        // Nothing beyond the good import happened: no partial themes, no
        // temporary files, the bad files unchanged.
        std::set<std::wstring> files;
        for (const std::wstring& f : testhost::FolderFiles(pool)) files.insert(f);
        EXPECT_EQ(files.size(), bad.size() + 2);
        EXPECT_EQ(testhost::FolderFiles(pool + L"\\imported"), std::vector<std::wstring>{L"Ubuntu.conf"});
    }
    EXPECT_EQ(testhost::ReadBytes(pool + L"\\broken.toml"), bad[1].bytes);
}

}  // namespace

namespace {

// A Windows Terminal scheme object with all twenty colours, the background
// given, the rest derived from it.
std::string SchemeObject(const std::string& name, int background) {
    std::string text = "{ \"name\": \"" + name + "\"";
    int i = 0;
    for (const TermColorField& f : GetTermColorFields()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06x", (background + 0x0a0b0c * i++) & 0xffffff);
        text += ", \"" + Narrow(f.jsonKey) + "\": \"" + hex + "\"";
    }
    return text + " }";
}

std::string SchemeList(const std::vector<std::string>& objects) {
    std::string text = "{ \"schemes\": [\n";
    for (const std::string& o : objects) text += "  " + o + ",\n";
    return text + "] }\n";
}

bool AnyLineHas(const std::vector<std::string>& lines, const std::string& a, const std::string& b = "") {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
    });
}

// A file held open by another program that lets others read it.
struct ReadSharedFile {
    HANDLE h;
    explicit ReadSharedFile(const std::wstring& path)
        : h(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_ALWAYS, 0, nullptr)) {}
    ~ReadSharedFile() { Release(); }
    void Release() {
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
        h = INVALID_HANDLE_VALUE;
    }
};

}  // namespace

// Scheme lists the import refuses (also one with a comma missing, which no
// reader can parse), takes in part or cannot move away are no themes: never
// listed, no settings file or icon, and tried again (and logged) at every
// listing until they are done.
TEST_F(ImportListing, SchemeListsLeftInThePoolAreNeverThemesAndAreTriedAgain) {
    Put(L"allbad.json", "{ \"schemes\": [ { \"name\": \"Bad\", \"background\": \"nope\" } ] }");
    Put(L"cut.json", "{ \"schemes\": [\n  " + SchemeObject("Cut One", 0x404040) + "\n  " +
                         SchemeObject("Cut Two", 0x505050) + "\n] }\n");
    Put(L"partly.json", SchemeList({SchemeObject("Good One", 0x101010), SchemeObject("Second", 0x202020)}));
    Put(L"held.json", SchemeList({SchemeObject("Held Scheme", 0x303030)}));
    // "Second" cannot be written while its temporary file is locked; the
    // settings file "held.json" is open in another program, so it cannot move.
    Put(L"Second.json.import-tmp", "");
    auto secondBlocked = std::make_unique<LockedFile>(pool + L"\\Second.json.import-tmp");
    ASSERT_NE(secondBlocked->h, INVALID_HANDLE_VALUE);
    ReadSharedFile held(pool + L"\\held.json");
    ASSERT_NE(held.h, INVALID_HANDLE_VALUE);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::wstring> listed = List();
        std::sort(listed.begin(), listed.end());
        EXPECT_EQ(listed, (std::vector<std::wstring>{L"! Reset", L"Good One", L"Held Scheme"}));
        for (const wchar_t* stem : {L"allbad", L"partly", L"held", L"cut"}) {
            EXPECT_TRUE(testhost::FileExists(pool + L"\\" + stem + L".json")) << Narrow(stem);
            EXPECT_FALSE(testhost::FileExists(pool + L"\\active\\" + stem + L".active.ini")) << Narrow(stem);
            EXPECT_FALSE(testhost::FileExists(pool + L"\\active\\" + stem + L".ico")) << Narrow(stem);
        }
        const std::vector<std::string> lines = NewLogLines();
        EXPECT_TRUE(AnyLineHas(lines, "'allbad.json' abgelehnt"));
        EXPECT_TRUE(AnyLineHas(lines, "'cut.json' abgelehnt", "JSON-Fehler"));
        EXPECT_TRUE(AnyLineHas(lines, "'partly.json'", "unvollstaendig"));
        EXPECT_TRUE(AnyLineHas(lines, "'held.json'", "nicht verschoben (Fehler 32)"));
    }

    secondBlocked.reset();
    DeleteFileW((pool + L"\\Second.json.import-tmp").c_str());
    held.Release();
    Put(L"cut.json", SchemeList({SchemeObject("Cut One", 0x404040), SchemeObject("Cut Two", 0x505050)}));
    std::vector<std::wstring> listed = List();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::wstring>{L"! Reset", L"Cut One", L"Cut Two", L"Good One", L"Held Scheme",
                                                 L"Second"}));
    EXPECT_TRUE(testhost::FileExists(pool + L"\\imported\\cut.json"));
    EXPECT_TRUE(testhost::FileExists(pool + L"\\imported\\partly.json"));
    EXPECT_TRUE(testhost::FileExists(pool + L"\\imported\\held.json"));
    EXPECT_TRUE(testhost::FileExists(pool + L"\\allbad.json"));
    EXPECT_TRUE(AnyLineHas(NewLogLines(), "'allbad.json' abgelehnt"));
    // Each theme once: the second try found "Good One" in place.
    EXPECT_FALSE(testhost::FileExists(pool + L"\\Good One (Windows Terminal).json"));
}

// Names Windows keeps for its devices, before the first dot and in any
// letter case, would make every write of the theme fail; "! Reset" is the
// reset entry's. Such themes get names of their own, and the log says so.
TEST_F(ImportListing, DeviceAndResetNamesGetOtherNames) {
    Put(L"names.json", SchemeList({SchemeObject("CON.x", 0x101010), SchemeObject("NUL.dark", 0x111111),
                                   SchemeObject("aux.theme", 0x121212), SchemeObject("COM\xC2\xB9", 0x131313),
                                   SchemeObject("lpt\xC2\xB3.y", 0x141414), SchemeObject("! Reset", 0x151515)}));
    Put(L"! Reset.json", SchemeObject("Mine", 0x161616));
    // Exported from Windows Terminal: the short name would be the reset's.
    Put(L"! Reset-windows-terminal.json", SchemeObject("Exported", 0x171717));
    std::vector<std::wstring> listed = List();
    std::sort(listed.begin(), listed.end());
    const std::vector<std::wstring> expected = {
        L"! Reset",     L"! Reset (Theme)", L"! Reset (Windows Terminal)", L"! Reset-windows-terminal",
        L"COM\u00B9_",  L"CON_.x",          L"NUL_.dark",                  L"aux_.theme",
        L"lpt\u00B3_.y"};
    EXPECT_EQ(listed, expected);
    int background = 0x101010;
    for (const wchar_t* name : {L"CON_.x", L"NUL_.dark", L"aux_.theme", L"COM\u00B9_", L"lpt\u00B3_.y",
                                L"! Reset (Windows Terminal)", L"! Reset (Theme)"}) {
        size_t warnings = 0;
        const TermColors c = ThemeFileColors(pool + L"\\" + name + L".json", &warnings);
        EXPECT_EQ(warnings, 0u) << Narrow(name);
        EXPECT_EQ(c.background, RGB(background >> 16, (background >> 8) & 0xff, background & 0xff)) << Narrow(name);
        background += 0x010101;
    }
    EXPECT_TRUE(testhost::FileExists(pool + L"\\imported\\names.json"));
    const std::vector<std::string> lines = NewLogLines();
    EXPECT_TRUE(AnyLineHas(lines, "'! Reset'", "'! Reset (Windows Terminal)'"));
    EXPECT_TRUE(AnyLineHas(lines, "'! Reset.json' umbenannt in '! Reset (Theme).json'"));
    // The second listing finds nothing more to do.
    std::vector<std::wstring> again = List();
    std::sort(again.begin(), again.end());
    EXPECT_EQ(again, expected);
    EXPECT_TRUE(NewLogLines().empty());
}

// A theme that also carries a "schemes" list (a copy of a settings file's
// bits) is a theme: its own colours stay in the pool, all twenty of them or
// just the ten a scheme cannot do without.
TEST_F(ImportListing, ThemeWithItsOwnColoursAndASchemesListStaysATheme) {
    std::string lean = "{ \"name\": \"Lean\"";
    int i = 0;
    for (const TermColorField& f : GetTermColorFields()) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "#%06x", (0x202428 + 0x0a0b0c * i++) & 0xffffff);
        if (IsRequiredSchemeColor(f.jsonKey)) lean += ", \"" + Narrow(f.jsonKey) + "\": \"" + hex + "\"";
    }
    lean += " }";
    const std::pair<std::wstring, std::string> themes[] = {{L"Mixed", SchemeObject("Mixed", 0x202428)},
                                                           {L"Lean", lean}};
    std::vector<std::wstring> expected = {L"! Reset"};
    for (auto [name, text] : themes) {
        // Each new to the pool: a theme listed before is not looked at again.
        text.pop_back();  // the closing brace
        text += ", \"schemes\": [ " + SchemeObject("Inner", 0x303030) + " ] }";
        Put(name + L".json", text);
        expected.push_back(name);
        std::sort(expected.begin() + 1, expected.end());
        for (int round = 0; round < 2; ++round) {
            EXPECT_EQ(List(), expected);
            EXPECT_EQ(testhost::ReadBytes(pool + L"\\" + name + L".json"), text);
            EXPECT_EQ(Theme(name).background, RGB(0x20, 0x24, 0x28));
        }
    }
}
