// Light/dark theme pairs through the exports, on the shipped sample pair
// ("Day and Night": Paper Day with Harbor Night) in a real pool: opening
// fills both colour sets whatever the host shows, the filters come from the
// member shown and stay readable on both backgrounds, the start-up re-applies
// the pair for the mode the host is in now, refused pairs change nothing,
// the listing draws a split icon, and the reset gives both sets back.
#include <cmath>
#include "commands_fixture.h"
#include "fault_injection.h"
#include "core/theme/ext_categories.h"
#include "pool/theme_icons.h"
#include "core/color/readable_colors.h"
#include "core/plugin/theme_pairs.h"
#include "core/plugin/theme_pool.h"

using namespace cmdtest;

namespace {

const wchar_t kPair[] = L"Day and Night";
const wchar_t kLight[] = L"Paper Day";
const wchar_t kDark[] = L"Harbor Night";

class Pairs : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
        ASSERT_GE(testhost::CopyFolderFiles(HUE_THEMES_DIR, pluginDir + L"\\themes", L"*.json"), 3);
    }

    TermColors Colors(const wchar_t* theme) const {
        std::vector<InvalidEntry> invalid;
        return ParseTermColors(ReadJsonFileAsUtf8(ThemeFile(theme)), invalid);
    }
    void SetHostDark(bool dark) {
        FlushProfileCache(env.wincmdIni());
        WriteProfileValue(env.wincmdIni(), L"Configuration", L"DarkMode", dark ? L"1" : L"0");
    }
    std::wstring DarkColorIni() const { return hostDir + L"\\color_dark.ini"; }

    // Both sets hold their member's base colours; the generated filters are
    // the shown member's, each moved to stay readable on both backgrounds
    // (the two sample backgrounds leave room between them, so every one
    // reaches 3:1 on both).
    void ExpectPairApplied(bool hostDark) {
        const TermColors light = Colors(kLight);
        const TermColors dark = Colors(kDark);
        const std::wstring darkFile = DarkColorIni();
        EXPECT_EQ(Value(ColorIni(), L"Colors", L"BackColor"), std::to_wstring(light.background));
        EXPECT_EQ(Value(ColorIni(), L"Colors", L"ForeColor"), std::to_wstring(light.foreground));
        // The mark and the cursor bar as the host gets them (readable).
        EXPECT_EQ(Value(ColorIni(), L"Colors", L"MarkColor"),
                  std::to_wstring(ReadableMarkColor(light.selectionBackground, light.background, light.foreground,
                                                    kDefaultMinimumContrast)));
        EXPECT_EQ(Value(darkFile, L"ColorsDark", L"BackColor"), std::to_wstring(dark.background));
        EXPECT_EQ(Value(darkFile, L"ColorsDark", L"ForeColor"), std::to_wstring(dark.foreground));
        EXPECT_EQ(Value(darkFile, L"ColorsDark", L"CursorColor"),
                  std::to_wstring(ReadableColor(dark.cursorColor, dark.background, kDefaultMinimumContrast)));

        const TermColors& shown = hostDark ? dark : light;
        const TermColors& other = hostDark ? light : dark;
        const auto colors = Section(ColorIni(), L"Colors");
        // The user's two filters first, then the table.
        ASSERT_TRUE(Contains(colors, L"ColorFilter1=*.mine;"));
        ASSERT_TRUE(Contains(colors, L"ColorFilter2=*.ours;"));
        int n = 3;
        for (const ExtPattern& row : GetExtPatternTable()) {
            const COLORREF want =
                ReadableOnBothBackgrounds(ResolveExtCategoryColor(row.category, shown), shown.background,
                                          other.background);
            const std::wstring key = L"ColorFilter" + std::to_wstring(n++);
            ASSERT_EQ(Value(ColorIni(), L"Colors", key.c_str()), row.pattern) << testhost::WideToUtf8(key);
            ASSERT_EQ(Value(ColorIni(), L"Colors", (key + L"Color").c_str()), std::to_wstring(want))
                << testhost::WideToUtf8(key);
            for (COLORREF bg : {light.background, dark.background}) {
                EXPECT_GE(ContrastRatio(want, bg), kDefaultMinimumContrast) << testhost::WideToUtf8(key);
            }
        }
        EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), kPair);
        EXPECT_EQ(Value(env.wincmdIni(), L"Configuration", L"TitleExtraText"), std::wstring(L"$") + kPair);
        EXPECT_TRUE(Contains(Section(ActiveIni(kPair), L"ColorFilters"), L"ColorFilter1=*.mine;"));
    }
};

class PairsInEitherMode : public Pairs, public ::testing::WithParamInterface<bool> {};

}  // namespace

TEST_P(PairsInEitherMode, OpeningFillsBothColourSetsAndTakesTheFiltersFromTheShownMember) {
    const bool hostDark = GetParam();
    testhost::WriteAnsiIni(env.wincmdIni(), testhost::SampleWincmdIni(hostDark));
    const std::string originalIni = testhost::ReadBytes(env.wincmdIni());
    LoadAndInit();
    MarkLog();

    EXPECT_EQ(Open(kPair), FS_EXEC_OK);

    // Both sections moved on first use, after the byte copy.
    EXPECT_EQ(testhost::ReadBytes(env.wincmdIni() + L".bak-kolorix"), originalIni);
    EXPECT_EQ(Section(env.wincmdIni(), L"Colors"), std::vector<std::wstring>{L"RedirectSection=color.ini"});
    EXPECT_EQ(Section(env.wincmdIni(), L"ColorsDark"), std::vector<std::wstring>{L"RedirectSection=color_dark.ini"});
    ExpectPairApplied(hostDark);
    ASSERT_TRUE(env.WaitForRestarts(1));  // the host does not see new redirects live

    const auto log = NewLogLines();
    // The pair's light member, its dark one, then the one the host shows.
    EXPECT_TRUE(
        AnyLineHas(log, {L"Theme-Paar", L"Paper Day", L"Harbor Night", hostDark ? L"Harbor Night" : L"Paper Day"}));
    EXPECT_TRUE(AnyStartsWith(log, L"Farben angewendet. Warnungen: "));
}

INSTANTIATE_TEST_SUITE_P(HostMode, PairsInEitherMode, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

// A selection reads the entry's file and the host's dark mode once each:
// the application takes what the selection read (a pair is applied all the
// same, in either mode).
TEST_F(Pairs, ASelectionReadsTheEntrysFileAndTheDarkModeOnce) {
    UseRedirectedHost(false);
    for (const bool dark : {false, true}) {
        for (const wchar_t* entry : {kPair, kDark}) {
            SCOPED_TRACE(testhost::WideToUtf8(entry) + (dark ? " (host dark)" : " (host light)"));
            SetHostDark(dark);
            Load();
            testhost::RouteFileImports(plugin->module());
            ASSERT_EQ(initW(7, testhost::RecordProgressW, nullptr, nullptr), 0);
            testhost::StartFileCalls(0);
            ASSERT_EQ(Open(entry), FS_EXEC_OK);
            const std::vector<testhost::FileCall> calls = testhost::StopFileCalls();
            size_t entryOpens = 0;
            size_t darkModeReads = 0;
            for (const testhost::FileCall& call : calls) {
                if (call.function == "CreateFileW" && _wcsicmp(call.path.c_str(), ThemeFile(entry).c_str()) == 0)
                    ++entryOpens;
                if (call.function.rfind("GetPrivateProfile", 0) == 0 && call.detail == L"[Configuration] DarkMode")
                    ++darkModeReads;
            }
            EXPECT_EQ(entryOpens, 1u);
            EXPECT_EQ(darkModeReads, 1u);
            if (entry == kPair) ExpectPairApplied(dark);
        }
    }
}

// The host started in the other mode gets filters made from that mode's
// member; a second open after a reload writes the same again.
TEST_F(Pairs, StartUpReappliesThePairForTheModeTheHostIsInNow) {
    UseRedirectedHost(false);
    LoadAndInit();
    ASSERT_EQ(Open(kPair), FS_EXEC_OK);
    ExpectPairApplied(false);

    SetHostDark(true);
    LoadAndInit();
    ExpectPairApplied(true);

    SetHostDark(false);
    LoadAndInit();
    ExpectPairApplied(false);
}

// A user's filter colour moved for the pair comes back as the user's own
// colour for a theme that does not need the move, and from the reset.
TEST_F(Pairs, AUsersColourMovedForThePairIsGivenBackByATheme) {
    UseRedirectedHost(false);
    const TermColors light = Colors(kLight);
    const TermColors dark = Colors(kDark);
    // Readable on Paper Day, too close to Harbor Night's background.
    const COLORREF own = RGB(0x20, 0x30, 0x60);
    WriteProfileValue(ColorIni(), L"Colors", L"ColorFilter1Color", std::to_wstring(own));
    LoadAndInit();

    ASSERT_EQ(Open(kPair), FS_EXEC_OK);
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"ColorFilter1Color"),
              std::to_wstring(ReadableOnBothBackgrounds(own, light.background, dark.background)));
    ASSERT_NE(ReadableOnBothBackgrounds(own, light.background, dark.background), own);

    ASSERT_EQ(Open(kLight), FS_EXEC_OK);
    EXPECT_EQ(Value(ColorIni(), L"Colors", L"ColorFilter1Color"), std::to_wstring(own));

    ASSERT_EQ(Open(kPair), FS_EXEC_OK);
    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"ColorFilter1"), L"*.mine;");
    EXPECT_EQ(Value(env.wincmdIni(), L"Colors", L"ColorFilter1Color"), std::to_wstring(own));
}

// The reset after a pair and a following theme: both colour sets as they
// were before the first change, the user's filters kept.
TEST_F(Pairs, TheResetBringsBothColourSetsBack) {
    LoadAndInit();
    const auto lightBefore = Section(env.wincmdIni(), L"Colors");
    const auto darkBefore = Section(env.wincmdIni(), L"ColorsDark");
    ASSERT_EQ(Open(kPair), FS_EXEC_OK);
    ASSERT_EQ(Open(L"Moss Garden"), FS_EXEC_OK);
    ASSERT_EQ(Open(kPair), FS_EXEC_OK);
    ASSERT_NE(Value(DarkColorIni(), L"ColorsDark", L"BackColor"), L"2105376");

    ASSERT_EQ(Open(L"! Reset"), FS_EXEC_OK);

    EXPECT_EQ(Section(env.wincmdIni(), L"Colors"), lightBefore);
    EXPECT_EQ(Section(env.wincmdIni(), L"ColorsDark"), darkBefore);
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), L"");
}

// A pair naming a member that cannot be applied is refused as a whole:
// no file changes, and the log says which member and why.
TEST_F(Pairs, RefusedPairsChangeNothingAndSaySo) {
    UseRedirectedHost(false);
    LoadAndInit();
    ASSERT_EQ(Open(kLight), FS_EXEC_OK);
    testhost::WriteUtf8(ThemeFile(L"Other Pair"), L"{\"light\": \"Paper Day\", \"dark\": \"Harbor Night\"}");

    const struct {
        const wchar_t* light;
        const wchar_t* dark;
        const wchar_t* why;
    } cases[] = {
        {L"Paper Day", L"Midnight", L"dunkles Mitglied \"Midnight\" fehlt im Theme-Ordner (keine Datei Midnight.json)"},
        {L"..\\\\x", L"Harbor Night", L"helles Mitglied \"..\\x\" ist kein einfacher Dateiname"},
        {L"Paper Day", L"a/b", L"dunkles Mitglied \"a/b\" ist kein einfacher Dateiname"},
        {L"", L"Harbor Night", L"helles Mitglied \"\" ist kein einfacher Dateiname"},
        {L"broken", L"Harbor Night", L"helles Mitglied \"broken\" ist das Paar selbst"},
        {L"Paper Day", L"Other Pair", L"dunkles Mitglied \"Other Pair\" ist selbst ein Theme-Paar"},
    };
    for (const auto& c : cases) {
        testhost::WriteUtf8(ThemeFile(L"Broken"), std::wstring(L"{\"name\": \"Broken\", \"light\": \"") + c.light +
                                                      L"\", \"dark\": \"" + c.dark + L"\"}");
        const testhost::FileTree before = Files();
        MarkLog();

        EXPECT_EQ(Open(L"Broken"), FS_EXEC_OK);

        EXPECT_EQ(testhost::DiffTrees(before, Files()), std::vector<std::wstring>{}) << testhost::WideToUtf8(c.why);
        const std::wstring line = std::wstring(L"Theme-Paar \"Broken\" abgelehnt: ") + c.why;
        EXPECT_TRUE(AnyStartsWith(NewLogLines(), line)) << testhost::WideToUtf8(line);
    }
    EXPECT_EQ(Value(PluginIni(), L"Kolorix", L"ActiveTheme"), kLight);
}

// The pair is listed like a theme, with an icon of its own: the photo split
// into the light member's half and the dark member's, at every size. A
// refused pair is listed without one (the host shows its default icon).
TEST_F(Pairs, TheListingDrawsASplitIconForAPairAndNoneForARefusedOne) {
    testhost::WriteUtf8(ThemeFile(L"Broken"), L"{\"light\": \"Paper Day\", \"dark\": \"Nowhere\"}");
    LoadAndInit();

    WIN32_FIND_DATAW fd{};
    wchar_t root[] = L"\\";
    HANDLE h = findFirstW(root, &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names;
    do names.push_back(fd.cFileName);
    while (findNextW(h, &fd));
    findClose(h);
    EXPECT_TRUE(Contains(names, std::wstring(kPair) + L".json") || Contains(names, kPair));
    EXPECT_TRUE(Contains(names, L"Broken.json") || Contains(names, L"Broken"));

    const std::string ico = testhost::ReadBytes(pluginDir + L"\\themes\\active\\" + kPair + L".ico");
    ASSERT_EQ(ico.size(), kIconFileSize);
    const TermColors light = Colors(kLight);
    const TermColors dark = Colors(kDark);
    auto pixel = [&](size_t image, int x, int y) {
        const auto u32 = [&](size_t at) {
            return static_cast<uint32_t>(static_cast<uint8_t>(ico[at])) |
                   static_cast<uint32_t>(static_cast<uint8_t>(ico[at + 1])) << 8 |
                   static_cast<uint32_t>(static_cast<uint8_t>(ico[at + 2])) << 16;
        };
        const int size = kIconSizes[image];
        const size_t pixels = u32(6 + 16 * image + 12) + 40;
        const size_t at = pixels + (static_cast<size_t>(size - 1 - y) * size + x) * 4;  // bottom row first
        const uint32_t bgr = u32(at);
        return static_cast<COLORREF>(RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF));
    };
    for (size_t i = 0; i < NUM_SIZES; ++i) {
        const IconLayout l = ComputeIconLayout(kIconSizes[i]);
        EXPECT_EQ(pixel(i, l.photoX + 1, l.photoY + 1), light.background) << kIconSizes[i];
        EXPECT_EQ(pixel(i, l.photoX + l.photoW - 2, l.photoY + 1), dark.background) << kIconSizes[i];
        EXPECT_EQ(pixel(i, l.photoX + 1, l.photoY + l.photoH - 1), light.red) << kIconSizes[i];
        EXPECT_EQ(pixel(i, l.photoX + l.photoW / 2 + 1, l.photoY + l.photoH - 1), dark.red) << kIconSizes[i];
    }

    std::wstring name = std::wstring(L"\\") + kPair;
    HICON icon = nullptr;
    EXPECT_EQ(iconW(&name[0], FS_ICONFLAG_SMALL, &icon), FS_ICON_EXTRACTED_DESTROY);
    if (icon) DestroyIcon(icon);
    EXPECT_FALSE(testhost::FileExists(pluginDir + L"\\themes\\active\\Broken.ico"));

    // Mended, it gets its icon at the next listing.
    testhost::WriteUtf8(ThemeFile(L"Broken"), L"{\"light\": \"Paper Day\", \"dark\": \"Fog\"}");
    findClose(findFirstW(root, &fd));
    EXPECT_TRUE(testhost::FileExists(pluginDir + L"\\themes\\active\\Broken.ico"));
}

// A pair's icon shows its members as they are: none while a member cannot be
// read (not its fallback colours), and drawn again when a member's file
// changes (a save from the viewer's pair window goes into a member's file).
TEST_F(Pairs, TheSplitIconFollowsItsMembers) {
    const std::wstring icon = pluginDir + L"\\themes\\active\\" + kPair + L".ico";
    const auto list = [&] {
        WIN32_FIND_DATAW fd{};
        wchar_t root[] = L"\\";
        findClose(findFirstW(root, &fd));
    };
    // The icon a first drawing makes of the members' colours as applied.
    const auto fresh = [&] {
        IconCanvas canvas;
        const TermColors light = LoadTheme(pluginDir, kLight).colors;
        const TermColors dark = LoadTheme(pluginDir, kDark).colors;
        std::vector<std::vector<uint8_t>> images;
        for (int size : kIconSizes) images.push_back(RenderPairIconPixelsAtSize(canvas, light, dark, kPair, size));
        std::string bytes;
        BuildIconFileBytesInto(bytes, images);
        return bytes;
    };

    HANDLE lock = CreateFileW(ThemeFile(kDark).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    LoadAndInit();
    list();
    CloseHandle(lock);
    EXPECT_FALSE(testhost::FileExists(icon)) << "drawn with a member's fallback colours";
    list();
    EXPECT_TRUE(testhost::ReadBytes(icon) == fresh()) << "not drawn once the member can be read";

    // Edited while the plug-in stays loaded, and while the host is closed.
    list();
    for (const bool newProcess : {false, true}) {
        SCOPED_TRACE(newProcess);
        std::wstring dark = ReadFileAsUtf8(ThemeFile(kDark));
        const size_t at = dark.find(L"\"background\"");
        ASSERT_NE(at, std::wstring::npos);
        dark.replace(dark.find(L'#', at), 7, newProcess ? L"#0B2D1A" : L"#3A0F4C");
        ASSERT_TRUE(testhost::WriteUtf8(ThemeFile(kDark), dark));
        if (newProcess) LoadAndInit();
        list();
        EXPECT_TRUE(testhost::ReadBytes(icon) == fresh()) << "not drawn again after the member changed";
    }
}
