// Theme pool: names, per-theme settings files, loading and listing.
#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include <map>
#include "core/text/ini_helpers.h"
#include "core/theme/theme_colors.h"
#include "pool/theme_icons.h"
#include "core/plugin/theme_pool.h"
#include "pool/pool_listing.h"
#include "pool_fixture.h"

using pooltest::ActiveDir;
using pooltest::AddTheme;
using pooltest::PoolDir;

// Runs the theme pool against a temporary plug-in folder: first the rules for names and paths,
// then loading one theme with its brightness steps, then listing the whole pool. The tests place
// JSON files in the pool, call LoadTheme or ListAvailableThemes, and compare the result with what
// is then on disk. Both calls create a theme's settings file in the active folder; the listing
// also draws icons and can shorten file names. Several tests list more than once, because a later
// listing works with the files and knowledge left by an earlier one.
TEST(PoolNames, DisplayNameAndWindowsTerminalRule) {
    struct Case { const wchar_t* file; const wchar_t* display; const wchar_t* shortName; };
    const Case cases[] = {
        {L"Harbor.json", L"Harbor", L""},
        {L"Harbor.Blue.json", L"Harbor.Blue", L""},
        {L"Harbor-windows-terminal.json", L"Harbor-windows-terminal", L"Harbor"},
        {L"-windows-terminal.json", L"-windows-terminal", L""},          // not longer than the suffix
        {L"x-windows-terminal.json", L"x-windows-terminal", L"x"},
        {L"Harbor-Windows-Terminal.json", L"Harbor-Windows-Terminal", L""},  // case-sensitive
        {L"Harbor-windows-terminal.v2.json", L"Harbor-windows-terminal.v2", L""},
        {L".json", L"", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Only the final .json goes, so Harbor.Blue.json keeps its inner dot.
        EXPECT_EQ(DisplayNameFromFileName(c.file), c.display);
        // The shortener gets the display name, where .json is already gone and the suffix stands
        // at the very end. An empty result means that there is no shorter name.
        EXPECT_EQ(ShortenedThemeName(c.display), c.shortName);
    }
}

TEST(PoolNames, PlainFileNamesAndPaths) {
    // Leading dots alone do not rule a name out: "...x" passes, while "." and ".." fail below.
    for (const wchar_t* ok : {L"Harbor", L"! Reset", L"Harbor.Blue", L"...x", L"Θάλασσα"})
        EXPECT_TRUE(IsPlainFileName(ok)) << ok;
    // "C:x" has no slash and still leaves the pool, since Windows takes it relative to the current
    // folder of drive C. The characters * and ? are wildcards in a file search, and control
    // characters are not allowed in Windows file names.
    for (const wchar_t* bad : {L"", L".", L"..", L"..\\x", L"a/b", L"C:x", L"\\\\server\\share", L"?", L"Caf? ??",
                               L"*", L"a*b", L"a\"b", L"<x", L"x>", L"a|b", L"a\x01", L"\x1F", L"tab\there"})
        EXPECT_FALSE(IsPlainFileName(bad)) << bad;
    EXPECT_EQ(GetThemesPoolDir(L"C:\\p"), L"C:\\p\\themes");
    EXPECT_EQ(GetActiveDir(L"C:\\p"), L"C:\\p\\themes\\active");
    EXPECT_EQ(GetThemeFilePath(L"C:\\p", L"Harbor"), L"C:\\p\\themes\\Harbor.json");
    EXPECT_EQ(GetActiveIniPath(L"C:\\p", L"Harbor"), L"C:\\p\\themes\\active\\Harbor.active.ini");
    EXPECT_EQ(GetThumbnailIconPath(L"C:\\p", L"Harbor"), L"C:\\p\\themes\\active\\Harbor.ico");
    // A name that is not plain gives an empty path, not a repaired one.
    EXPECT_EQ(GetThemeFilePath(L"C:\\p", L"..\\x"), L"");
    EXPECT_EQ(GetActiveIniPath(L"C:\\p", L".."), L"");
    EXPECT_STREQ(GetResetEntryName(), L"! Reset");
}

namespace {

// Lightness on the scale from 0 to 1, the one in which the 0.14 and the bounds 0.05 and 0.95 below
// are given.
double Lightness(COLORREF c) { return RgbToHsl(c).l; }

// The temporary folder plays the plug-in folder. GoogleTest builds a new fixture object for each
// test, so theme files, settings and icons do not carry over from one test to the next.
class PoolTest : public ::testing::Test {
protected:
    std::wstring Ini(const std::wstring& name) { return ActiveDir(tmp.path()) + L"\\" + name + L".active.ini"; }
    // The steps are text so that a test can write values beyond the range, such as 9.
    // EnsureActiveIniExists comes first because it makes the active folder and the Unicode file
    // that the two values then go into.
    void SetSteps(const std::wstring& name, const wchar_t* font, const wchar_t* bg) {
        EnsureActiveIniExists(tmp.path(), name);
        WriteProfileValue(Ini(name), L"Kolorix", L"FontBrightness", font);
        WriteProfileValue(Ini(name), L"Kolorix", L"BackgroundBrightness", bg);
    }
    testhost::TempDir tmp;
};

}  // namespace

TEST_F(PoolTest, EnsureActiveIniCreatesUnicodeFileWithZeroSteps) {
    AddTheme(tmp.path(), L"Harbor.json");
    EnsureActiveIniExists(tmp.path(), L"Harbor");
    const std::string bytes = testhost::ReadBytes(Ini(L"Harbor"));
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the byte order mark of UTF-16 little endian. The Windows profile functions keep
    // Unicode text only in a file that starts with it; otherwise they write in the ANSI code page.
    EXPECT_EQ(bytes.substr(0, 2), std::string("\xFF\xFE"));
    FlushProfileCache(Ini(L"Harbor"));
    // The default "?" differs from the expected "0", so a missing key cannot pass for a zero step.
    EXPECT_EQ(ReadProfileString(Ini(L"Harbor"), L"Kolorix", L"FontBrightness", L"?"), L"0");
    EXPECT_EQ(ReadProfileString(Ini(L"Harbor"), L"Kolorix", L"BackgroundBrightness", L"?"), L"0");

    // An existing file is left as it is.
    WriteProfileValue(Ini(L"Harbor"), L"Kolorix", L"FontBrightness", L"2");
    EnsureActiveIniExists(tmp.path(), L"Harbor");
    FlushProfileCache(Ini(L"Harbor"));
    EXPECT_EQ(ReadProfileInt(Ini(L"Harbor"), L"Kolorix", L"FontBrightness", 0), 2);
}

TEST_F(PoolTest, FontStepLightensTheEighteenFontColoursOnly) {
    AddTheme(tmp.path(), L"Harbor.json", L"#1E1E2E", L"#6C7086");
    // Loaded before the steps are set, as the base for the comparison. This load already creates
    // the settings file, which SetSteps then only changes.
    const LoadedTheme plain = LoadTheme(tmp.path(), L"Harbor");
    ASSERT_TRUE(plain.invalidEntries.empty());
    SetSteps(L"Harbor", L"2", L"0");
    const LoadedTheme lifted = LoadTheme(tmp.path(), L"Harbor");
    ASSERT_TRUE(lifted.invalidEntries.empty());
    EXPECT_TRUE(lifted.isDark);
    for (const auto& f : GetTermColorFields()) {
        SCOPED_TRACE(f.jsonKey);
        const double before = Lightness(plain.colors.*(f.member));
        const double after = Lightness(lifted.colors.*(f.member));
        if (f.category == BrightnessCategory::Font) {
            // Step 2 adds 0.14, held between 0.05 and 0.95. The foreground #6C7086 goes from about
            // 0.47 to 0.61; a white font colour would pass the upper bound and ends at 0.95.
            const double expected = std::min(0.95, std::max(0.05, before + 0.14));
            // One channel unit of tolerance, because colours are stored in whole bytes and the
            // conversion to lightness and back rounds.
            EXPECT_NEAR(after, expected, 1.0 / 255);
        } else {
            EXPECT_NEAR(after, before, 1.0 / 255);
        }
    }
}

TEST_F(PoolTest, ContrastWarningKeepsTheParsedColours) {
    struct Case { const wchar_t* bg; const wchar_t* fg; const wchar_t* font; const wchar_t* bgStep; const wchar_t* raw; };
    // In rows one, three and four a step moves one colour towards the other: darker text on a dark
    // ground, lighter text on a pale one, a lighter ground under grey text. Row two is too close
    // without any step.
    const Case cases[] = {
        {L"#202020", L"#707070", L"-3", L"0", L"-3/0"},  // steps bring them together
        {L"#333333", L"#000000", L"0", L"0", L"0/0"},    // black text on dark grey as it is
        {L"#E0E0E0", L"#808080", L"9", L"0", L"9/0"},    // beyond the range: acts as 3, shown as written
        {L"#303030", L"#A0A0A0", L"0", L"3", L"0/3"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        // Each case gets its own theme, T0 to T3, so it never meets the settings file of an
        // earlier case.
        const std::wstring name = L"T" + std::to_wstring(n++);
        AddTheme(tmp.path(), name + L".json", c.bg, c.fg);
        SetSteps(name, c.font, c.bgStep);
        const LoadedTheme t = LoadTheme(tmp.path(), name);
        // One entry covers both settings: the two key names are joined by a slash, and so are
        // their values, as in "-3/0".
        ASSERT_EQ(t.invalidEntries.size(), 1u);
        EXPECT_EQ(t.invalidEntries[0].key, L"FontBrightness/BackgroundBrightness");
        EXPECT_EQ(t.invalidEntries[0].rawValue, c.raw);
        EXPECT_EQ(t.invalidEntries[0].reason, L"Kombination zu kontrastarm - unveraendertes Theme wird verwendet");
        COLORREF bg = 0, fg = 0;
        ParseHexColorStrict(c.bg, bg);
        ParseHexColorStrict(c.fg, fg);
        // The fallback is the colour exactly as written in the file. The black text of the second
        // case comes back as 0, not raised to the lower lightness bound.
        EXPECT_EQ(t.colors.background, bg);
        EXPECT_EQ(t.colors.foreground, fg);
    }
}

TEST_F(PoolTest, StepBeyondRangeActsAsTheBound) {
    AddTheme(tmp.path(), L"Nine.json", L"#000000", L"#606060");
    AddTheme(tmp.path(), L"Three.json", L"#000000", L"#606060");
    SetSteps(L"Nine", L"9", L"0");
    SetSteps(L"Three", L"3", L"0");
    const LoadedTheme nine = LoadTheme(tmp.path(), L"Nine");
    const LoadedTheme three = LoadTheme(tmp.path(), L"Three");
    // Without this check the comparison below would prove little: two themes that failed the
    // contrast test would both return the same parsed colours, whatever their steps did.
    EXPECT_TRUE(nine.invalidEntries.empty());
    for (const auto& f : GetTermColorFields()) EXPECT_EQ(nine.colors.*(f.member), three.colors.*(f.member)) << f.jsonKey;
    // The lower bound 0.05 of 255 is 12.75, rounded to 13, which is 0x0D.
    EXPECT_EQ(nine.colors.background, RGB(0x0D, 0x0D, 0x0D));  // zero bg step still clamps
}

TEST_F(PoolTest, MissingThemeFileGivesFallbacksAndASettingsFile) {
    // Only the pool folder exists, so LoadTheme finds no Ghost.json and has to make the active
    // folder itself.
    CreateDirectoryW(PoolDir(tmp.path()).c_str(), nullptr);
    const LoadedTheme t = LoadTheme(tmp.path(), L"Ghost");
    EXPECT_EQ(t.displayName, L"Ghost");
    // One entry for each of the twenty colours a theme file holds.
    ASSERT_EQ(t.invalidEntries.size(), 20u);
    for (const auto& w : t.invalidEntries) EXPECT_EQ(w.reason, L"Schluessel nicht gefunden");
    EXPECT_EQ(t.colors.background, RGB(255, 255, 255));
    EXPECT_EQ(t.colors.foreground, RGB(0, 0, 0));
    EXPECT_FALSE(t.isDark);
    EXPECT_TRUE(testhost::FileExists(Ini(L"Ghost")));
}

TEST_F(PoolTest, NamesThatAreNotPlainTouchNothingOutsideThePool) {
    // A settings file beside the pool that a "..\" name would reach.
    AddTheme(tmp.path(), L"Harbor.json");
    // Lies one level above the pool, exactly where "..\Outside" joined to the pool path would
    // lead.
    testhost::WriteUtf8(tmp.path() + L"\\Outside.json", pooltest::ThemeJson(L"#000000", L"#FFFFFF"));
    const auto before = testhost::ListFolder(tmp.path());
    for (const wchar_t* bad : {L"..\\..\\Outside", L"..\\Outside", L"../Outside", L"..", L"Z:Outside"}) {
        SCOPED_TRACE(bad);
        const LoadedTheme t = LoadTheme(tmp.path(), bad);
        EXPECT_EQ(t.invalidEntries.size(), 20u);  // nothing was read
        // Outside.json has a black background, so the white fallback shows that it was not read.
        EXPECT_EQ(t.colors.background, RGB(255, 255, 255));
    }
    EXPECT_EQ(testhost::ListFolder(tmp.path()), before);
    // A plain name without a theme file, such as Ghost above, does get a settings file; a name
    // that is not plain must not even cause the active folder to be made.
    EXPECT_FALSE(testhost::FileExists(ActiveDir(tmp.path())));
}

TEST_F(PoolTest, ListingRenamesCreatesAndSkips) {
    AddTheme(tmp.path(), L"Harbor-windows-terminal.json", L"#1E1E2E");
    AddTheme(tmp.path(), L"Both-windows-terminal.json");
    // Already holds the shortened name, so Both-windows-terminal.json has to keep its long one;
    // renaming it would collide with this theme.
    AddTheme(tmp.path(), L"Both.json");
    AddTheme(tmp.path(), L"-windows-terminal.json");
    AddTheme(tmp.path(), L".json");
    AddTheme(tmp.path(), L"Harbor.Blue.json", L"#FAFAFA", L"#202020");
    AddTheme(tmp.path(), L"NoBackground.json", L"none", L"#202020");
    // The search by extension can find folders too, and this one must not be taken for a theme.
    CreateDirectoryW((PoolDir(tmp.path()) + L"\\Folder.json").c_str(), nullptr);

    const std::vector<ThemeListEntry> list = ListAvailableThemes(tmp.path());
    std::map<std::wstring, ThemeListEntry> byName;
    for (const auto& e : list) byName[e.displayName] = e;
    // Seven files and one folder go in. ".json", which has no display name, and Folder.json drop
    // out, which leaves six; the equal map size shows that no display name occurs twice.
    EXPECT_EQ(list.size(), 6u);
    EXPECT_EQ(byName.size(), 6u);
    for (const wchar_t* n : {L"Harbor", L"Both", L"Both-windows-terminal", L"-windows-terminal", L"Harbor.Blue",
                             L"NoBackground"}) {
        SCOPED_TRACE(n);
        // Stops the test before the lookups with [] further down, which would insert an empty
        // entry for a missing name.
        ASSERT_TRUE(byName.count(n));
        EXPECT_TRUE(testhost::FileExists(Ini(n)));
        EXPECT_TRUE(testhost::FileExists(ActiveDir(tmp.path()) + L"\\" + n + L".ico"));
        EXPECT_TRUE(testhost::FileExists(PoolDir(tmp.path()) + L"\\" + n + L".json"));
    }
    EXPECT_FALSE(testhost::FileExists(PoolDir(tmp.path()) + L"\\Harbor-windows-terminal.json"));
    EXPECT_TRUE(byName[L"Harbor"].isDark);
    EXPECT_FALSE(byName[L"Harbor.Blue"].isDark);
    EXPECT_FALSE(byName[L"NoBackground"].isDark);  // fallback white

    // Dates are the theme files' creation times.
    WIN32_FILE_ATTRIBUTE_DATA a{};
    GetFileAttributesExW((PoolDir(tmp.path()) + L"\\Harbor.Blue.json").c_str(), GetFileExInfoStandard, &a);
    EXPECT_EQ(CompareFileTime(&a.ftCreationTime, &byName[L"Harbor.Blue"].creationTime), 0);

    // Known themes are classified from the file alone, also without a valid background.
    const std::vector<ThemeListEntry> again = ListAvailableThemes(tmp.path());
    ASSERT_EQ(again.size(), 6u);
    for (const auto& e : again) EXPECT_EQ(e.isDark, byName[e.displayName].isDark) << e.displayName;
}

TEST_F(PoolTest, MissingPoolIsCreatedAndListsNothing) {
    EXPECT_TRUE(ListAvailableThemes(tmp.path()).empty());
    EXPECT_TRUE(testhost::FileExists(PoolDir(tmp.path())));
    // With no theme to prepare, the listing has no reason to make the active folder.
    EXPECT_FALSE(testhost::FileExists(ActiveDir(tmp.path())));
}

TEST_F(PoolTest, DeletedIconIsRedrawnWithTheCurrentSteps) {
    AddTheme(tmp.path(), L"Harbor.json", L"#1E1E2E", L"#CDD6F4");
    // Creates the settings file with zero steps and draws the first icon from them.
    ListAvailableThemes(tmp.path());
    const std::wstring ico = ActiveDir(tmp.path()) + L"\\Harbor.ico";
    const std::string first = testhost::ReadBytes(ico);
    ASSERT_TRUE(WriteProfileValue(Ini(L"Harbor"), L"Kolorix", L"BackgroundBrightness", L"3"));
    FlushProfileCache(Ini(L"Harbor"));
    // Makes sure the new step can be read back before the icons are compared; otherwise a failed
    // write would look like an icon that rightly stayed the same.
    ASSERT_EQ(ReadProfileInt(Ini(L"Harbor"), L"Kolorix", L"BackgroundBrightness", 0), 3);
    ListAvailableThemes(tmp.path());
    EXPECT_TRUE(testhost::ReadBytes(ico) == first);  // not renewed while it exists
    DeleteFileW(ico.c_str());
    ListAvailableThemes(tmp.path());
    const std::string redrawn = testhost::ReadBytes(ico);
    // A missing or cut icon would also differ from the first one, so the size is compared before
    // the content.
    ASSERT_EQ(redrawn.size(), first.size());
    EXPECT_TRUE(redrawn != first);
}

// A repeated listing takes what it knows of an unchanged theme file from
// memory (a file it could not even open still lists with its class), and sees
// every kind of change at the next listing.
TEST_F(PoolTest, RepeatedListingReadsOnlyThemesThatChanged) {
    AddTheme(tmp.path(), L"Harbor.json", L"#1E1E2E");
    AddTheme(tmp.path(), L"Paper.json", L"#FAFAFA", L"#202020");
    AddTheme(tmp.path(), L"Gone.json", L"#101010");
    ListAvailableThemes(tmp.path());  // creates settings files and icons
    ListAvailableThemes(tmp.path());  // classifies the known themes once
    // Each call is a complete new listing, reduced to name and dark flag so that whole states can
    // be compared at once.
    auto classes = [&] {
        std::map<std::wstring, bool> out;
        for (const auto& e : ListAvailableThemes(tmp.path())) out[e.displayName] = e.isDark;
        return out;
    };

    const std::wstring harbor = PoolDir(tmp.path()) + L"\\Harbor.json";
    // Share mode 0 refuses every other open for reading or writing while this handle lives, so the
    // classes seen now cannot come from the file's content. The handle has to be closed before
    // Harbor.json is replaced below.
    HANDLE lock = CreateFileW(harbor.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    std::map<std::wstring, bool> seen = classes();
    CloseHandle(lock);
    EXPECT_EQ(seen, (std::map<std::wstring, bool>{{L"Harbor", true}, {L"Paper", false}, {L"Gone", true}}));

    // Edited in place with the same length, replaced by another file (the
    // viewer's way: a new file moved over it), renamed, removed.
    Sleep(20);
    // #101010 takes as many characters as #FAFAFA, so the file size cannot reveal this edit. The
    // pause before it keeps the new write time apart from the old one.
    testhost::WriteUtf8(PoolDir(tmp.path()) + L"\\Paper.json", pooltest::ThemeJson(L"#101010", L"#202020"));
    testhost::WriteUtf8(tmp / L"new.json", pooltest::ThemeJson(L"#FFFFFF", L"#000000"));
    // The white background turns Harbor from dark to light, so an answer still taken from memory
    // would show.
    ASSERT_TRUE(MoveFileExW((tmp / L"new.json").c_str(), harbor.c_str(), MOVEFILE_REPLACE_EXISTING));
    ASSERT_TRUE(MoveFileW((PoolDir(tmp.path()) + L"\\Gone.json").c_str(),
                          (PoolDir(tmp.path()) + L"\\Renamed.json").c_str()));
    seen = classes();
    // Renamed has the content of Gone and is dark like it, and the old name must have left the
    // list.
    EXPECT_EQ(seen, (std::map<std::wstring, bool>{{L"Harbor", false}, {L"Paper", true}, {L"Renamed", true}}));
    DeleteFileW((PoolDir(tmp.path()) + L"\\Renamed.json").c_str());
    seen = classes();
    EXPECT_EQ(seen, (std::map<std::wstring, bool>{{L"Harbor", false}, {L"Paper", true}}));
}

// An icon file of another size than every icon has (what an interrupted copy
// leaves) is drawn again; a folder of that name is left alone.
TEST_F(PoolTest, IconOfTheWrongSizeIsDrawnAgain) {
    AddTheme(tmp.path(), L"Harbor.json");
    AddTheme(tmp.path(), L"Folder.json");
    CreateDirectoryW(ActiveDir(tmp.path()).c_str(), nullptr);
    // Takes the place where the icon of the theme Folder would go, before the first listing draws
    // any.
    CreateDirectoryW((ActiveDir(tmp.path()) + L"\\Folder.ico").c_str(), nullptr);
    ListAvailableThemes(tmp.path());
    const std::wstring ico = ActiveDir(tmp.path()) + L"\\Harbor.ico";
    const std::string whole = testhost::ReadBytes(ico);
    // Ties the constant to a file really written, and ensures that the cut to 5000 bytes below
    // starts from a complete icon.
    ASSERT_EQ(whole.size(), kIconFileSize);
    testhost::WriteBytes(ico, whole.substr(0, 5000));
    ListAvailableThemes(tmp.path());
    EXPECT_TRUE(testhost::ReadBytes(ico) == whole);
    EXPECT_EQ(GetFileAttributesW((ActiveDir(tmp.path()) + L"\\Folder.ico").c_str()) & FILE_ATTRIBUTE_DIRECTORY,
              static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
}

// A first listing of a large pool prepares its new themes on several threads:
// every icon must still be the one a single drawing of it gives, a light/dark
// pair's included, and every theme must get its settings file.
TEST_F(PoolTest, LargeFirstListingGivesEveryIconAsDrawnAlone) {
    std::vector<std::wstring> names;
    for (int i = 0; i < 90; ++i) {
        wchar_t bg[8];
        // All three factors are odd, so no channel value repeats among the 90 themes, and an icon
        // stored under the wrong name would be noticed. For i = 3 the result is #6F119F. Seven
        // characters and the terminator fill the buffer exactly.
        swprintf(bg, 8, L"#%02X%02X%02X", (i * 37) % 256, (i * 91) % 256, (i * 53) % 256);
        names.push_back(L"Theme " + std::to_wstring(i));
        AddTheme(tmp.path(), names.back() + L".json", bg, i % 2 ? L"#F0F0F0" : L"#101010");
    }
    // A pair has no colours of its own but refers to two themes by display name. It is not in
    // names, because the loop below loads single themes; its icon is compared at the end.
    testhost::WriteUtf8(PoolDir(tmp.path()) + L"\\Both Ways.json",
                        L"{\"name\": \"Both Ways\", \"light\": \"Theme 3\", \"dark\": \"Theme 4\"}");
    const std::vector<ThemeListEntry> list = ListAvailableThemes(tmp.path());
    ASSERT_EQ(list.size(), 91u);

    // Holds the reference icons, drawn one after another on this thread with a single canvas. No
    // listing runs here, so both folders are made by hand.
    testhost::TempDir alone;
    CreateDirectoryW((alone.path() + L"\\themes").c_str(), nullptr);
    CreateDirectoryW((alone.path() + L"\\themes\\active").c_str(), nullptr);
    IconCanvas canvas;
    for (const std::wstring& name : names) {
        SCOPED_TRACE(testhost::WideToUtf8(name));
        EXPECT_TRUE(testhost::FileExists(Ini(name)));
        // Uses the settings file that the listing created, thus zero steps. Some pairs, such as
        // #101010 on black in Theme 0, may bring a contrast warning; it is not checked, as only
        // the resulting colours matter here.
        const LoadedTheme theme = LoadTheme(tmp.path(), name);
        // The folder starts empty and the names differ, so kNewOnly never meets an existing icon.
        ASSERT_TRUE(WriteThumbnailIcon(canvas, alone.path(), name, theme.colors, IconWrite::kNewOnly));
        EXPECT_TRUE(testhost::ReadBytes(ActiveDir(tmp.path()) + L"\\" + name + L".ico") ==
                    testhost::ReadBytes(ActiveDir(alone.path()) + L"\\" + name + L".ico"));
    }
    // The light theme's colours come first and the dark theme's second, matching Theme 3 and Theme
    // 4 in the JSON above.
    ASSERT_TRUE(WritePairThumbnailIcon(canvas, alone.path(), L"Both Ways",
                                       LoadTheme(tmp.path(), L"Theme 3").colors,
                                       LoadTheme(tmp.path(), L"Theme 4").colors, IconWrite::kNewOnly));
    EXPECT_TRUE(testhost::ReadBytes(ActiveDir(tmp.path()) + L"\\Both Ways.ico") ==
                testhost::ReadBytes(ActiveDir(alone.path()) + L"\\Both Ways.ico"));
}
