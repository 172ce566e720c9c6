// The user's own entries keep their identity through selections and the
// reset: filters with the same masks, masks the system also writes, a
// shared redirect file, hand-made filter sets, keys in other letter case,
// and an active theme that cannot be read at start-up.
#include <map>
#include "commands_fixture.h"

using namespace cmdtest;

namespace {

// One filter as the host reads it.
struct HostFilter {
    std::wstring pattern;
    std::wstring color;
    bool operator==(const HostFilter& o) const { return pattern == o.pattern && color == o.color; }
};

// The filters of a section in number order (first entry of a key wins,
// letter case ignored, as the host reads them).
std::vector<HostFilter> FiltersOf(const std::vector<std::wstring>& section) {
    std::map<unsigned long, HostFilter> byNumber;
    std::map<unsigned long, bool> hasPattern, hasColor;
    for (const std::wstring& entry : section) {
        const ProfileEntry e = SplitProfileEntry(entry);
        std::wstring key = e.key;
        for (wchar_t& c : key) c = static_cast<wchar_t>(towlower(c));
        if (key.rfind(L"colorfilter", 0) != 0) continue;
        wchar_t* end = nullptr;
        const unsigned long n = std::wcstoul(key.c_str() + 11, &end, 10);
        const std::wstring rest = end;
        if (rest.empty() && !hasPattern[n]) {
            byNumber[n].pattern = e.value;
            hasPattern[n] = true;
        } else if (rest == L"color" && !hasColor[n]) {
            byNumber[n].color = e.value;
            hasColor[n] = true;
        }
    }
    std::vector<HostFilter> out;
    for (const auto& [n, f] : byNumber) out.push_back(f);
    return out;
}

size_t CountOf(const std::vector<HostFilter>& filters, const HostFilter& f) {
    return static_cast<size_t>(std::count(filters.begin(), filters.end(), f));
}

// A sample configuration file whose [Colors] filters are these lines.
std::wstring WincmdWithFilters(const std::wstring& filterLines) {
    std::wstring ini = testhost::SampleWincmdIni();
    const size_t begin = ini.find(L"ColorFilter1=");
    const size_t end = ini.find(L"\n[ColorsDark]");
    return ini.replace(begin, end - begin, filterLines);
}

// A filter the user adds in the host's dialog: the host writes the section
// back numbered from 1, the new filter last.
void AddFilterInHost(const std::wstring& file, const std::wstring& pattern, const std::wstring& color) {
    FlushProfileCache(file);
    std::vector<std::wstring> section = ReadProfileSection(file, L"Colors");
    const size_t next = FiltersOf(section).size() + 1;
    section.push_back(L"ColorFilter" + std::to_wstring(next) + L"=" + pattern);
    section.push_back(L"ColorFilter" + std::to_wstring(next) + L"Color=" + color);
    ASSERT_TRUE(ReplaceProfileSection(file, L"Colors", section));
}

class UserIdentity : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        AddTheme(L"Harbor Night", L"#1E1E2E", L"#CDD6F4");
        AddTheme(L"Paper Day", L"#FAFAF5", L"#202020");
    }
    // The first selection moves the colours and restarts the host.
    void OpenFirst(const std::wstring& theme) {
        LoadAndInit();
        ASSERT_EQ(Open(theme), FS_EXEC_OK);
        ASSERT_TRUE(env.WaitForRestarts(1));
    }
    void Reset() { ASSERT_EQ(Exec(L"\\! Reset", L"open", window.hwnd()), FS_EXEC_OK); }
};

}  // namespace

TEST_F(UserIdentity, TwoUserFiltersWithTheSameMaskKeepTheirOwnColours) {
    testhost::WriteAnsiIni(env.wincmdIni(), WincmdWithFilters(L"ColorFilter1=*.log\nColorFilter1Color=8421504\n"
                                                              L"ColorFilter2=*.log\nColorFilter2Color=255\n"));
    OpenFirst(L"Harbor Night");
    // A third one added in the host after the theme, with the same mask.
    AddFilterInHost(ColorIni(), L"*.log", L"65280");
    ASSERT_EQ(Open(L"Paper Day"), FS_EXEC_OK);

    Reset();

    const std::vector<HostFilter> filters = FiltersOf(Section(env.wincmdIni(), L"Colors"));
    ASSERT_GE(filters.size(), 3u);
    EXPECT_EQ(filters[0], (HostFilter{L"*.log", L"8421504"}));
    EXPECT_EQ(filters[1], (HostFilter{L"*.log", L"255"}));
    EXPECT_EQ(CountOf(filters, {L"*.log", L"65280"}), 1u);
    EXPECT_EQ(filters.size(), 3u);
}

TEST_F(UserIdentity, AUserFilterWithAGeneratedMaskIsTheUsers) {
    OpenFirst(L"Paper Day");
    // The user's *.wma in red, beside the generated *.wma filter(s).
    const std::vector<HostFilter> generatedOnly = FiltersOf(Section(ColorIni(), L"Colors"));
    size_t generatedWma = 0;
    for (const HostFilter& f : generatedOnly) generatedWma += f.pattern == L"*.wma" ? 1 : 0;
    AddFilterInHost(ColorIni(), L"*.wma", L"255");

    ASSERT_EQ(Open(L"Harbor Night"), FS_EXEC_OK);
    std::vector<HostFilter> filters = FiltersOf(Section(ColorIni(), L"Colors"));
    size_t wma = 0;
    for (const HostFilter& f : filters) wma += f.pattern == L"*.wma" ? 1 : 0;
    EXPECT_EQ(wma, generatedWma + 1);
    // The user's filters stand first: the user's own two, then the red *.wma.
    ASSERT_GE(filters.size(), 3u);
    EXPECT_EQ(filters[2], (HostFilter{L"*.wma", L"255"}));

    // Again, and then back: still exactly one user filter more.
    ASSERT_EQ(Open(L"Paper Day"), FS_EXEC_OK);
    ASSERT_EQ(Open(L"Harbor Night"), FS_EXEC_OK);
    filters = FiltersOf(Section(ColorIni(), L"Colors"));
    EXPECT_EQ(filters[2], (HostFilter{L"*.wma", L"255"}));
    EXPECT_EQ(filters.size(), FiltersOf(Section(ColorIni(), L"Colors")).size());

    Reset();
    EXPECT_EQ(FiltersOf(Section(env.wincmdIni(), L"Colors")),
              (std::vector<HostFilter>{{L"*.mine;", L"1001"}, {L"*.ours;", L"1002"}, {L"*.wma", L"255"}}));
}

TEST_F(UserIdentity, TheResetRestoresOnlyTheColourSectionsOfASharedRedirectFile) {
    const std::wstring sharedDir = root / L"shared";
    CreateDirectoryW(sharedDir.c_str(), nullptr);
    const std::wstring common = sharedDir + L"\\common.ini";
    std::wstring ini = testhost::SampleWincmdIni();
    const size_t begin = ini.find(L"[Colors]\n");
    const size_t end = ini.find(L"\n[ColorsDark]");
    const std::wstring colors = ini.substr(begin, end + 1 - begin);
    ini.replace(begin, end + 1 - begin, L"[Colors]\nRedirectSection=" + common + L"\n");
    ini += L"\n[Lister]\nRedirectSection=" + common + L"\n";
    testhost::WriteAnsiIni(env.wincmdIni(), ini);
    testhost::WriteAnsiIni(common, colors + L"\n[Lister]\nFont1=Consolas,11\n\n[Packer]\nZipLevel=6\n");

    LoadAndInit();  // the section is redirected already: nothing to move
    ASSERT_EQ(Open(L"Harbor Night"), FS_EXEC_OK);
    ASSERT_EQ(Value(common, L"Colors", L"BackColor"), HostColor(L"#1E1E2E"));
    ASSERT_TRUE(WriteProfileValue(common, L"Lister", L"Font1", L"Arial,12"));
    ASSERT_TRUE(WriteProfileValue(common, L"Packer", L"ZipLevel", L"9"));

    Reset();

    EXPECT_EQ(Value(common, L"Colors", L"BackColor"), L"16777215");
    EXPECT_EQ(Value(common, L"Colors", L"ColorFilter1"), L"*.mine;");
    EXPECT_EQ(Value(common, L"Lister", L"Font1"), L"Arial,12");
    EXPECT_EQ(Value(common, L"Packer", L"ZipLevel"), L"9");
}

TEST_F(UserIdentity, HandMadeFilterSetsRestoreFiltersOnly) {
    SetSetting(L"AutoColorFilters", L"0");
    OpenFirst(L"Paper Day");
    ASSERT_EQ(Open(L"Harbor Night"), FS_EXEC_OK);
    ASSERT_TRUE(WriteProfileValue(ColorIni(), L"Colors", L"InverseCursor", L"0"));
    ASSERT_TRUE(WriteProfileValue(ColorIni(), L"Colors", L"InverseSelection", L"1"));
    AddFilterInHost(ColorIni(), L"*.harbor;", L"14737632");

    ASSERT_EQ(Open(L"Paper Day"), FS_EXEC_OK);

    EXPECT_EQ(Value(ColorIni(), L"Colors", L"InverseCursor"), L"0");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"InverseSelection"), L"1");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"ColorFilter1"), L"*.mine;");
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#FAFAF5"));
}

// The reset takes back what the system wrote: options the user changed or
// added beside the colours while a theme was active stay, in both colour
// sections, while the colours come back from the backup.
TEST_F(UserIdentity, TheResetKeepsSettingsTheUserChangedBesideTheColours) {
    OpenFirst(L"Harbor Night");
    ASSERT_TRUE(WriteProfileValue(ColorIni(), L"Colors", L"InverseCursor", L"0"));
    ASSERT_TRUE(WriteProfileValue(ColorIni(), L"Colors", L"InverseSelection", L"1"));
    ASSERT_TRUE(WriteProfileValue(env.wincmdIni(), L"ColorsDark", L"DarkTweak", L"7"));

    Reset();

    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"InverseCursor"), L"0");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"InverseSelection"), L"1");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"BackColor"), L"16777215");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"ColorFilter1Color"), L"1001");
    EXPECT_EQ(Value(env.wincmdIni(), L"ColorsDark", L"DarkTweak"), L"7");
    EXPECT_EQ(Value(env.wincmdIni(), L"ColorsDark", L"BackColor"), L"2105376");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"RedirectSection"), L"<missing>");
}

TEST_F(UserIdentity, KeysInOtherLetterCaseAreTheSameKeys) {
    testhost::WriteAnsiIni(env.wincmdIni(), WincmdWithFilters(L"colorfilter1=*.hand;\ncolorfilter1color=14737632\n"
                                                              L"COLORFILTER2=*.loud;\nCOLORFILTER2COLOR=13421772\n"));
    OpenFirst(L"Harbor Night");

    // Every filter key stands once, however it is spelt.
    std::map<std::wstring, int> keys;
    for (const std::wstring& entry : Section(ColorIni(), L"Colors")) {
        std::wstring key = SplitProfileEntry(entry).key;
        for (wchar_t& c : key) c = static_cast<wchar_t>(towlower(c));
        EXPECT_EQ(++keys[key], 1) << testhost::WideToUtf8(entry);
    }
    const std::vector<HostFilter> filters = FiltersOf(Section(ColorIni(), L"Colors"));
    ASSERT_GE(filters.size(), 2u);
    EXPECT_EQ(filters[0], (HostFilter{L"*.hand;", L"14737632"}));
    EXPECT_EQ(filters[1], (HostFilter{L"*.loud;", L"13421772"}));

    Reset();
    EXPECT_EQ(FiltersOf(Section(env.wincmdIni(), L"Colors")),
              (std::vector<HostFilter>{{L"*.hand;", L"14737632"}, {L"*.loud;", L"13421772"}}));
}

namespace {
class Holder {
public:
    explicit Holder(const std::wstring& path)
        : h_(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    ~Holder() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    bool ok() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};
}  // namespace

TEST_F(UserIdentity, AnActiveThemeThatCannotBeReadIsAppliedAtTheNextStartThatReadsIt) {
    OpenFirst(L"Harbor Night");
    const std::wstring theme = ThemeFile(L"Harbor Night");
    const std::wstring away = theme + L".away";
    for (const bool missing : {true, false}) {
        SCOPED_TRACE(missing ? "missing" : "held locked");
        // The user's own colour since: a start-up must not paint over it.
        ASSERT_TRUE(WriteProfileValue(ColorIni(), L"Colors", L"ForeColor", L"4444"));
        const testhost::FileTree hostBefore = testhost::SnapshotTree(hostDir);
        {
            std::unique_ptr<Holder> lock;
            if (missing) {
                ASSERT_TRUE(MoveFileW(theme.c_str(), away.c_str()));
            } else {
                lock = std::make_unique<Holder>(theme);
                ASSERT_TRUE(lock->ok());
            }
            MarkLog();
            LoadAndInit();
            EXPECT_EQ(testhost::DiffTrees(hostBefore, testhost::SnapshotTree(hostDir)), std::vector<std::wstring>{});
            EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"Harbor Night");
            EXPECT_TRUE(AnyStartsWith(NewLogLines(), L"FEHLER: Theme-Datei des aktiven Themes"));
            plugin.reset();
            if (missing) {
                ASSERT_TRUE(MoveFileW(away.c_str(), theme.c_str()));
            }
        }
        LoadAndInit();
        EXPECT_EQ(Value(ColorIni(), L"Colors", L"ForeColor"), HostColor(L"#CDD6F4"));
        EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#1E1E2E"));
    }
}
