// Text outside the ANSI code page (Greek and CJK masks, a theme's name) in
// files the profile service keeps in that code page: every write keeps it
// whole, or writes nothing.
#include "commands_fixture.h"

using namespace cmdtest;

namespace {

const std::wstring kGreekMask = L"*.\u03c6\u03c9\u03c4\u03cc";  // "*.photo" in Greek
const std::wstring kCjkMask = L"*.\u6771\u4eac";
const std::wstring kTokyo = L"Tokyo \u6771\u4eac";
// Mid grey: readable on every background here, so no contrast repair moves it.
const wchar_t kGrey[] = L"8421504";

class Encodings : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        AddTheme(L"Paper", L"#FAF4ED", L"#575279");
        AddTheme(L"Ember", L"#1E1E2E");
        AddTheme(kTokyo, L"#102030", L"#E0E0E0");
    }

    static bool StartsWithUtf16Bom(const std::wstring& path) { return testhost::ReadBytes(path).rfind("\xFF\xFE", 0) == 0; }

    // The host saves the file again as UTF-16, the same entries in the
    // other encoding.
    static void ResaveAsUtf16(const std::wstring& path) {
        const std::wstring text = testhost::AnsiToWide(testhost::ReadBytes(path));
        std::string bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
        ASSERT_TRUE(testhost::WriteBytes(path, bytes));
        FlushProfileCache(path);
    }

    // The host's filter dialog appends a filter.
    static void HostAddsFilter(const std::wstring& file, const std::wstring& masks, const wchar_t* colour) {
        FlushProfileCache(file);
        ASSERT_TRUE(WriteProfileValue(file, L"Colors", L"ColorFilter900", masks));
        ASSERT_TRUE(WriteProfileValue(file, L"Colors", L"ColorFilter900Color", colour));
    }

    // The colour of the filter with exactly these masks; "<none>" without one.
    static std::wstring FilterColour(const std::vector<std::wstring>& section, const std::wstring& masks) {
        std::wstring number = L"<none>";
        for (const std::wstring& e : section) {
            const ProfileEntry p = SplitProfileEntry(e);
            if (p.value == masks && p.key.rfind(L"ColorFilter", 0) == 0) number = p.key.substr(11);
        }
        for (const std::wstring& e : section) {
            const ProfileEntry p = SplitProfileEntry(e);
            if (p.key == L"ColorFilter" + number + L"Color") return p.value;
        }
        return L"<none>";
    }
    // Whether a filter of the section holds this mask among its masks.
    static bool HasMask(const std::vector<std::wstring>& section, const std::wstring& mask) {
        for (const std::wstring& e : section) {
            const std::wstring value = L";" + SplitProfileEntry(e).value + L";";
            if (value.find(L";" + mask + L";") != std::wstring::npos) return true;
        }
        return false;
    }
};

}  // namespace

// The configuration file is ANSI; while a theme is applied the host keeps
// the colour file as UTF-16 and the user adds a Greek mask. The reset puts
// the colours back into the configuration file with that mask whole (the
// file becomes UTF-16, everything else in it reading as before), and a
// second reset has nothing left to do.
TEST_F(Encodings, ResetWritesAMaskOutsideTheCodePageIntoAnAnsiFileWhole) {
    LoadAndInit();
    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);
    ASSERT_FALSE(StartsWithUtf16Bom(ColorIni()));
    ResaveAsUtf16(ColorIni());
    HostAddsFilter(ColorIni(), kGreekMask, L"255");
    MarkLog();

    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_FALSE(AnyStartsWith(NewLogLines(), L"FEHLER: "));
    const std::vector<std::wstring> restored = Section(env.wincmdIni(), L"Colors");
    EXPECT_EQ(FilterColour(restored, kGreekMask), L"255");
    EXPECT_EQ(FilterColour(restored, L"*.mine;"), L"1001");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"BackColor"), L"16777215");
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"InstallDir"), L"C:\\Tools\\FileManager");
    EXPECT_EQ(Value(env.wincmdIni(), L"right", L"path"), L"D:\\work\\");

    ASSERT_TRUE(env.WaitForRestarts(2));  // the first move's and the reset's
    const testhost::FileTree once = Files();
    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_EQ(testhost::DiffTrees(once, Files()), std::vector<std::wstring>{});
}

// An application writes a mask from the theme's extension list typed in the
// viewer (Greek) into the ANSI colour file whole, and the saved set of a
// theme whose settings file was made by hand in ANSI keeps the host's CJK
// filter whole.
TEST_F(Encodings, ApplicationAndSavedSetKeepMasksOutsideTheCodePage) {
    CreateDirectoryW((pluginDir + L"\\themes\\active").c_str(), nullptr);
    ASSERT_TRUE(testhost::WriteBytes(ActiveIni(L"Ember"), "[Kolorix]\r\nFontBrightness=0\r\n"));
    LoadAndInit();
    ASSERT_TRUE(WriteProfileValue(ActiveIni(L"Paper"), L"ExtensionCategories", L"SourceCode",
                                  L"cpp;" + kGreekMask.substr(2)));

    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);
    EXPECT_TRUE(HasMask(Section(ColorIni(), L"Colors"), kGreekMask));
    EXPECT_TRUE(HasMask(Section(ColorIni(), L"Colors"), L"*.cpp"));

    HostAddsFilter(ColorIni(), kCjkMask, L"255");
    ASSERT_EQ(Open(L"Ember"), FS_EXEC_OK);
    EXPECT_NE(FilterColour(Section(ColorIni(), L"Colors"), kCjkMask), L"<none>");
    EXPECT_NE(FilterColour(Section(ActiveIni(L"Ember"), L"ColorFilters"), kCjkMask), L"<none>");
    EXPECT_EQ(Value(ActiveIni(L"Ember"), L"Kolorix", L"FontBrightness"), L"0");
}

// A settings file made by hand, in the ANSI code page or in UTF-8 without a
// byte-order mark (which the profile service reads as ANSI), with hand-made
// filters, and a theme named outside the code page.
struct HandMadeSettings {
    const char* encoding;
    std::string bytes;
};

class HandMadeSettingsFile : public Encodings, public ::testing::WithParamInterface<HandMadeSettings> {};

// The theme is recorded under its own name, the rest of the file reads as
// before; the next start applies it again; the user's filter edits under it
// are saved when another theme is chosen and come back with it.
TEST_P(HandMadeSettingsFile, ThemeNamedOutsideTheCodePageIsRecordedAndKeepsTheUsersFilters) {
    ASSERT_TRUE(testhost::WriteBytes(PluginIni(), GetParam().bytes));
    const std::wstring note = Value(PluginIni(), L"Notes", L"Cafe");
    LoadAndInit();
    ASSERT_EQ(Open(kTokyo), FS_EXEC_OK);
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), kTokyo);
    EXPECT_EQ(Value(PluginIni(), L"Notes", L"Cafe"), note);
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"AutoColorFilters"), L"0");
    EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), L"$" + kTokyo);

    HostAddsFilter(ColorIni(), L"*.edited", kGrey);
    ASSERT_TRUE(WriteProfileValue(ColorIni(), L"Colors", L"BackColor", L"7"));
    MarkLog();
    LoadAndInit();
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), HostColor(L"#102030"));
    EXPECT_FALSE(AnyStartsWith(NewLogLines(), L"FEHLER: "));

    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);
    EXPECT_EQ(FilterColour(Section(ActiveIni(kTokyo), L"ColorFilters"), L"*.edited"), kGrey);
    ASSERT_TRUE(WriteProfileValue(ColorIni(), L"Colors", L"ColorFilter900Color", L"1"));
    ASSERT_EQ(Open(kTokyo), FS_EXEC_OK);
    EXPECT_EQ(FilterColour(Section(ColorIni(), L"Colors"), L"*.edited"), kGrey);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, HandMadeSettingsFile,
    ::testing::Values(
        HandMadeSettings{"ansi", "[Kolorix]\r\n; f\xFCr die Farben\r\nAutoColorFilters=0\r\n[Notes]\r\nCafe=Caf\xE9\r\n"},
        HandMadeSettings{"utf8", "[Kolorix]\r\n; f\xC3\xBCr die Farben\r\nAutoColorFilters=0\r\n[Notes]\r\n"
                                 "Cafe=Caf\xC3\xA9\r\n"}),
    [](const ::testing::TestParamInfo<HandMadeSettings>& info) { return std::string(info.param.encoding); });

// An active theme recorded under a name that is no file name (typed by
// hand, or "Tokyo ??" as an ANSI file kept it) has no settings file for the
// user's hand-made filters: choosing another theme would undo them, so it
// writes nothing and says why.
TEST_F(Encodings, HandMadeFiltersStopTheSelectionWhenTheActiveThemeNamesNoFile) {
    SetSetting(L"AutoColorFilters", L"0");
    LoadAndInit();
    ASSERT_EQ(Open(L"Paper"), FS_EXEC_OK);
    ASSERT_TRUE(env.WaitForRestarts(1));  // the first move restarts the host
    SetSetting(L"ActiveTheme", L"Tokyo ??");
    HostAddsFilter(ColorIni(), L"*.edited", kGrey);
    const testhost::FileTree before = Files();
    MarkLog();

    ASSERT_EQ(Open(L"Ember"), FS_EXEC_OK);
    EXPECT_EQ(testhost::DiffTrees(before, Files()), std::vector<std::wstring>{});
    EXPECT_TRUE(AnyLineHas(NewLogLines(), {L"FEHLER: ", L"Tokyo ??"}));
}
