// What is the user's stays the user's: a theme name read back as written,
// the user's own filter colours and title text, a redirect the user made,
// the backups, and a reset that only ever gives back.
#include <map>
#include "commands_fixture.h"

using namespace cmdtest;

namespace {

constexpr const wchar_t* kLightBg = L"#FAF4ED";
constexpr const wchar_t* kDarkBg = L"#1E1E2E";
// Blue 180: far enough from the light background, too close to the dark one.
constexpr const wchar_t* kUserColour = L"11796480";

class UserData : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        AddTheme(L"Paper", kLightBg, L"#575279");
        AddTheme(L"Ember", kDarkBg);
        AddTheme(L"Fog", L"#F4F4F4", L"#202020");
    }

    // Every key of the section once: the host reads only the first of equal
    // keys, so a second one would be a value the user can never see.
    static void ExpectNoKeyTwice(const std::vector<std::wstring>& section, const char* where) {
        std::map<std::wstring, int> seen;
        for (const std::wstring& e : section) {
            std::wstring key = SplitProfileEntry(e).key;
            for (wchar_t& c : key) c = static_cast<wchar_t>(towupper(c));
            EXPECT_EQ(++seen[key], 1) << where << ": " << testhost::WideToUtf8(e);
        }
    }
    // The colour of the user's filter with these masks in the section.
    static std::wstring UserFilterColour(const std::vector<std::wstring>& section, const std::wstring& masks) {
        std::wstring number;
        for (const std::wstring& e : section) {
            const ProfileEntry p = SplitProfileEntry(e);
            if (p.value == masks && p.key.rfind(L"ColorFilter", 0) == 0) number = p.key.substr(11);
        }
        for (const std::wstring& e : section) {
            const ProfileEntry p = SplitProfileEntry(e);
            if (!number.empty() && p.key == L"ColorFilter" + number + L"Color") return p.value;
        }
        return L"<none>";
    }

    // The filters of a section in number order, as masks and colour: what
    // the host shows, first match first.
    static std::vector<std::pair<std::wstring, std::wstring>> Filters(const std::vector<std::wstring>& section) {
        std::map<unsigned long, std::pair<std::wstring, std::wstring>> byNumber;
        for (const std::wstring& e : section) {
            const ProfileEntry p = SplitProfileEntry(e);
            if (p.key.rfind(L"ColorFilter", 0) != 0) continue;
            wchar_t* end = nullptr;
            const unsigned long n = std::wcstoul(p.key.c_str() + 11, &end, 10);
            if (std::wstring(end) == L"Color") {
                byNumber[n].second = p.value;
            } else if (*end == 0) {
                byNumber[n].first = p.value;
            }
        }
        std::vector<std::pair<std::wstring, std::wstring>> out;
        for (const auto& [n, f] : byNumber) out.push_back(f);
        return out;
    }

    // The plug-in's settings file lost mid-theme: deleted (keepLines < 0), or
    // cut short after keepLines lines by a crash. The next theme must replace
    // the filters the first one generated, and the reset give back exactly
    // the user's.
    void LoseSettingsFileBetweenThemes(int keepLines) {
        LoadAndInit();
        ASSERT_EQ(Open(L"Fog"), FS_EXEC_OK);
        const size_t applied = Filters(Section(ColorIni(), L"Colors")).size();
        ASSERT_GT(applied, 20u);
        plugin.reset();
        if (keepLines < 0) {
            ASSERT_TRUE(DeleteFileW(PluginIni().c_str()));
        } else {
            // Whole lines, in the file's own encoding (UTF-16 with its mark).
            const std::string bytes = testhost::ReadBytes(PluginIni());
            const bool wide = bytes.rfind("\xFF\xFE", 0) == 0;
            const size_t unit = wide ? 2 : 1;
            size_t at = 0;
            for (int lines = 0; at + unit <= bytes.size() && lines < keepLines; at += unit) {
                if (bytes[at] == '\n' && (!wide || bytes[at + 1] == 0)) ++lines;
            }
            ASSERT_LT(at, bytes.size());
            ASSERT_TRUE(testhost::WriteBytes(PluginIni(), bytes.substr(0, at)));
        }
        LoadAndInit();

        ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);
        const auto afterSecond = Filters(Section(ColorIni(), L"Colors"));
        EXPECT_EQ(afterSecond.size(), applied);
        ASSERT_GE(afterSecond.size(), 2u);
        EXPECT_EQ(afterSecond[0], std::make_pair(std::wstring(L"*.mine;"), std::wstring(L"1001")));
        EXPECT_EQ(afterSecond[1], std::make_pair(std::wstring(L"*.ours;"), std::wstring(L"1002")));

        ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
        const std::vector<std::pair<std::wstring, std::wstring>> own = {{L"*.mine;", L"1001"}, {L"*.ours;", L"1002"}};
        EXPECT_EQ(Filters(Section(env.wincmdIni(), L"Colors")), own);
        // And the next theme and reset keep it so.
        ASSERT_EQ(Open(L"Fog"), FS_EXEC_OK);
        EXPECT_EQ(Filters(Section(ColorIni(), L"Colors")).size(), applied);
        ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
        EXPECT_EQ(Filters(Section(env.wincmdIni(), L"Colors")), own);
    }
};

}  // namespace

TEST_F(UserData, DeletedSettingsFileNeverTurnsGeneratedFiltersIntoTheUsers) { LoseSettingsFileBetweenThemes(-1); }
TEST_F(UserData, SettingsFileCutShortNeverTurnsGeneratedFiltersIntoTheUsers) { LoseSettingsFileBetweenThemes(40); }

// Edits the user makes in the host while a theme is applied are the user's
// latest word: the reset keeps the filters as the user has them now.
TEST_F(UserData, ResetKeepsTheFilterEditsMadeWhileAThemeIsApplied) {
    std::wstring ini = testhost::SampleWincmdIni();
    const size_t at = ini.find(L"ColorFilter1=*.mine;\n");
    ASSERT_NE(at, std::wstring::npos);
    ini.replace(at, std::wstring(L"ColorFilter1=*.mine;\n").size(), L"ColorFilter1=*.log;*.tmp;*.bak\n");
    ini.replace(ini.find(L"ColorFilter2Color=1002\n"), std::wstring(L"ColorFilter2Color=1002\n").size(),
                L"ColorFilter2Color=1002\nColorFilter3=*.gone\nColorFilter3Color=1003\n");
    testhost::WriteAnsiIni(env.wincmdIni(), ini);
    LoadAndInit();
    ASSERT_EQ(Open(L"Fog"), FS_EXEC_OK);

    // The host saves its filter list whole, renumbered: the first filter's
    // masks edited, "*.gone" deleted, a red "*.bak" added behind the rest.
    std::vector<std::wstring> section;
    int n = 0;
    auto add = [&](const std::wstring& masks, const std::wstring& colour) {
        ++n;
        section.push_back(L"ColorFilter" + std::to_wstring(n) + L"=" + masks);
        section.push_back(L"ColorFilter" + std::to_wstring(n) + L"Color=" + colour);
    };
    const std::vector<std::wstring> now = Section(ColorIni(), L"Colors");
    for (const std::wstring& e : now) {
        if (SplitProfileEntry(e).key.rfind(L"ColorFilter", 0) != 0) section.push_back(e);
    }
    for (const auto& [masks, colour] : Filters(now)) {
        if (masks == L"*.gone") continue;
        add(masks == L"*.log;*.tmp;*.bak" ? L"*.log;*.tmp" : masks, colour);
    }
    add(L"*.bak", L"255");
    ASSERT_TRUE(ReplaceProfileSection(ColorIni(), L"Colors", section));

    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    const std::vector<std::pair<std::wstring, std::wstring>> latest = {
        {L"*.log;*.tmp", L"1001"}, {L"*.ours;", L"1002"}, {L"*.bak", L"255"}};
    EXPECT_EQ(Filters(Section(env.wincmdIni(), L"Colors")), latest);
}

TEST_F(UserData, ThemeNamesComeBackAsWrittenAtEveryStart) {
    // ";" is no comment in the plug-in's own value; blanks and outer quotes
    // would be trimmed by the profile service unless the value is quoted.
    for (const wchar_t* name : {L"Solar; Night", L"'Quoted'", L" Leading blank"}) {
        SCOPED_TRACE(testhost::WideToUtf8(name));
        AddTheme(name, L"#102030", L"#E0E0E0");
        LoadAndInit();
        ASSERT_EQ(Open(name), FS_EXEC_OK);
        MarkLog();
        LoadAndInit();  // the host's next start re-applies the active theme

        FlushProfileCache(PluginIni());
        EXPECT_EQ(ReadProfileString(PluginIni(), L"Kolorix", L"ActiveTheme", L"", 260), name);
        EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#102030"));
        // No fallback palette: the theme's own colours, without a warning about them.
        for (const std::wstring& line : NewLogLines())
            EXPECT_TRUE(line.rfind(L"  Warnung - ", 0) != 0 || line.find(L"ColorFilter-Kontrast") != std::wstring::npos)
                << testhost::WideToUtf8(line);
    }
    EXPECT_FALSE(testhost::FileExists(pluginDir + L"\\themes\\active\\Solar.active.ini"));
}

TEST_F(UserData, UserFilterColoursReturnAfterTheContrastRepairAndTheReset) {
    WriteProfileValue(env.wincmdIni(), L"Colors", L"ColorFilter1Color", kUserColour);
    LoadAndInit();
    auto shown = [&] { return UserFilterColour(Section(ColorIni(), L"Colors"), L"*.mine;"); };

    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);
    EXPECT_EQ(shown(), kUserColour);
    ASSERT_EQ(Open(L"Ember"), FS_EXEC_OK);
    const std::wstring moved = shown();
    EXPECT_NE(moved, kUserColour);  // moved for the dark background
    ASSERT_EQ(Open(L"Ember"), FS_EXEC_OK);
    EXPECT_EQ(shown(), moved);  // the same theme again moves it the same way
    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);
    EXPECT_EQ(shown(), kUserColour);  // a light theme shows the user's own colour again

    ASSERT_EQ(Open(L"Ember"), FS_EXEC_OK);
    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    const std::vector<std::wstring> restored = Section(env.wincmdIni(), L"Colors");
    ExpectNoKeyTwice(restored, "after the reset");
    EXPECT_EQ(UserFilterColour(restored, L"*.mine;"), kUserColour);
    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);
    EXPECT_EQ(shown(), kUserColour);

    // A colour the user sets in the host while a theme is applied is the
    // user's new own value, and the reset keeps it, in place.
    ASSERT_EQ(Open(L"Ember"), FS_EXEC_OK);
    const std::vector<std::wstring> now = Section(ColorIni(), L"Colors");
    std::wstring key;
    for (const std::wstring& e : now) {
        if (SplitProfileEntry(e).value == L"*.mine;") key = SplitProfileEntry(e).key + L"Color";
    }
    ASSERT_FALSE(key.empty());
    WriteProfileValue(ColorIni(), L"Colors", key, L"14737632");  // light grey: fine on the dark background
    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);  // would need it moved: mirrored from the new own value
    ASSERT_EQ(Open(L"Ember"), FS_EXEC_OK);
    EXPECT_EQ(shown(), L"14737632");
    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    const std::vector<std::wstring> kept = Section(env.wincmdIni(), L"Colors");
    ExpectNoKeyTwice(kept, "after the second reset");
    EXPECT_EQ(UserFilterColour(kept, L"*.mine;"), L"14737632");
    EXPECT_EQ(UserFilterColour(kept, L"*.ours;"), L"1002");
}

TEST_F(UserData, RedirectMadeByTheUserIsKeptAndRestored) {
    testhost::WriteAnsiIni(hostDir + L"\\mycolors.ini",
                           L"[Colors]\nBackColor=16777215\nForeColor=0\nColorFilter1=*.mine;\nColorFilter1Color=1001\n");
    std::wstring ini = testhost::SampleWincmdIni(false);
    const size_t begin = ini.find(L"[Colors]\n");
    ini.replace(begin, ini.find(L"\n[", begin + 1) + 1 - begin, L"[Colors]\nRedirectSection=mycolors.ini\n");
    testhost::WriteAnsiIni(env.wincmdIni(), ini);
    const std::string wincmdBytes = testhost::ReadBytes(env.wincmdIni());
    const std::string colourBytes = testhost::ReadBytes(hostDir + L"\\mycolors.ini");
    LoadAndInit();

    ASSERT_EQ(Open(L"Ember"), FS_EXEC_OK);
    // The title text went into the configuration file only after its backup.
    EXPECT_EQ(testhost::ReadBytes(env.wincmdIni() + L".bak-kolorix"), wincmdBytes);
    EXPECT_EQ(testhost::ReadBytes(hostDir + L"\\mycolors.ini.bak-kolorix"), colourBytes);
    EXPECT_EQ(env.Restarts().size(), 0u);

    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_EQ(Section(env.wincmdIni(), L"Colors"), std::vector<std::wstring>{L"RedirectSection=mycolors.ini"});
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"<missing>");
    EXPECT_EQ(testhost::ReadBytes(hostDir + L"\\mycolors.ini"), colourBytes);
    EXPECT_FALSE(testhost::FileExists(hostDir + L"\\color_dark.ini"));
    EXPECT_FALSE(testhost::FileExists(hostDir + L"\\color.ini"));

    MarkLog();
    LoadAndInit();
    EXPECT_FALSE(AnyStartsWith(NewLogLines(), L"WARNUNG: wincmd.ini hat eine Farbumleitung"));
}

TEST_F(UserData, ResetGivesTheUsersTitleTextBack) {
    WriteProfileValue(env.wincmdIni(), L"Configuration", L"TitleExtraText", L"$Work PC");
    LoadAndInit();
    ASSERT_EQ(Open(L"Fog"), FS_EXEC_OK);
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"$Fog");
    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"$Work PC");
}

TEST_F(UserData, TitleBaseNeverTakesAThemeNameInWhateverTheEncoding) {
    const std::wstring unicodeName = L"Caf\u00e9 \u00dcn\u00efcode \u65e5\u672c \u2713";
    AddTheme(unicodeName, L"#203040", L"#E0E0E0");
    AddTheme(L"Glacier", L"#E8F0F8", L"#101820");
    const std::wstring base = window.Title();
    LoadAndInit();
    ASSERT_EQ(Open(unicodeName), FS_EXEC_OK);  // the first move restarts the host
    ASSERT_TRUE(env.WaitForRestarts(1));
    // The new host shows its title text as its (ANSI) configuration file
    // gives it back.
    window.SetTitle(base + L" " + Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"));
    LoadAndInit();

    ASSERT_EQ(Open(L"Glacier"), FS_EXEC_OK);
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"WindowTitleBase"), base);
    EXPECT_EQ(window.Title(), base + L" Glacier");
    ASSERT_EQ(Open(L"Fog"), FS_EXEC_OK);
    EXPECT_EQ(window.Title(), base + L" Fog");
}

TEST_F(UserData, ResetWithNothingToRestoreChangesNothing) {
    LoadAndInit();
    const testhost::FileTree before = Files();
    MarkLog();

    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);

    EXPECT_EQ(testhost::DiffTrees(before, Files()), std::vector<std::wstring>{});
    EXPECT_TRUE(AnyLineHas(NewLogLines(), {L"Reset: nichts wiederherzustellen"}));
    EXPECT_EQ(Commands(), std::vector<testhost::HostCommand>{});
    EXPECT_FALSE(env.WaitForRestarts(1, 300));

    // The same at a start with GreatReset=1: only the request is cleared.
    SetSetting(L"GreatReset", L"1");
    const testhost::FileTree requested = Files();
    LoadAndInit();
    EXPECT_EQ(testhost::DiffTrees(requested, Files()), std::vector<std::wstring>{L"changed plugin\\Hueport.ini"});
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"GreatReset"), L"0");
}

TEST_F(UserData, EachResetReturnsToTheStateBeforeTheLastFirstChange) {
    const std::string original = testhost::ReadBytes(env.wincmdIni());
    LoadAndInit();
    ASSERT_EQ(Open(L"Fog"), FS_EXEC_OK);
    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"BackColor"), L"16777215");

    // Edits after the reset belong to the state the next reset returns to.
    WriteProfileValue(env.wincmdIni(), L"Colors", L"BackColor", L"12345");
    WriteProfileValue(env.wincmdIni(), L"Colors", L"InverseCursor", L"0");
    const std::string edited = testhost::ReadBytes(env.wincmdIni());
    ASSERT_EQ(Open(L"Ember"), FS_EXEC_OK);
    EXPECT_NE(Value(ColorIni(), L"Colors", L"BackColor"), L"12345");
    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"BackColor"), L"12345");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"InverseCursor"), L"0");

    // No backup is ever lost: each one is kept under its number.
    EXPECT_EQ(testhost::ReadBytes(env.wincmdIni() + L".bak-kolorix.1"), original);
    EXPECT_EQ(testhost::ReadBytes(env.wincmdIni() + L".bak-kolorix.2"), edited);
    EXPECT_FALSE(testhost::FileExists(env.wincmdIni() + L".bak-kolorix"));
}

// The contrast repair's record of a moved colour lives as long as the
// application it describes: after the reset, the colour the user had seen
// and then picks is the user's own, not a moved one to be undone.
TEST_F(UserData, ColourPickedAfterTheResetIsNotTakenBackByAnOldContrastRecord) {
    WriteProfileValue(env.wincmdIni(), L"Colors", L"ColorFilter1Color", kUserColour);
    LoadAndInit();
    auto shown = [&] { return UserFilterColour(Section(ColorIni(), L"Colors"), L"*.mine;"); };
    ASSERT_EQ(Open(L"Ember"), FS_EXEC_OK);
    const std::wstring moved = shown();
    ASSERT_NE(moved, kUserColour);
    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_EQ(UserFilterColour(Section(env.wincmdIni(), L"Colors"), L"*.mine;"), kUserColour);
    EXPECT_TRUE(Section(PluginIni(), L"MovedColors").empty());

    WriteProfileValue(env.wincmdIni(), L"Colors", L"ColorFilter1Color", moved);
    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);
    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_EQ(UserFilterColour(Section(env.wincmdIni(), L"Colors"), L"*.mine;"), moved);
}
