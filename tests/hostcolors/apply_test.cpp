// Applying themes to a host configuration, the core start-up, and whole
// lifecycles (move, several themes, reset) on real files.
#include <gtest/gtest.h>

#include <algorithm>
#include "core/filters/base_colors.h"
#include "core/apply/color_reset.h"
#include "core/color/colorblind_colors.h"
#include "core/color/readable_colors.h"
#include "core/theme/ext_categories.h"
#include "core/host/host_colors.h"
#include "core/apply/theme_apply.h"
#include "core/plugin/theme_pool.h"
#include "core/text/file_failures.h"
#include "pool/kolorix_startup.h"
#include "hostcolors_util.h"

using testhost::TempDir;

namespace {

// The six keys an application may overwrite. The tests strip them from both sides before comparing
// the remaining entries, so a change to anything else in the section shows up as a difference.
const std::initializer_list<const wchar_t*> kBaseKeys = {L"BackColor",   L"ForeColor",  L"MarkColor",
                                                         L"CursorColor", L"CursorText", L"BackColor2"};

// A prefix test: rfind with position 0 can match only at the start. It holds for the mask line
// (ColorFilter1=...) and the colour line (ColorFilter1Color=...) alike, and works on a whole entry
// as well as on a bare key. Letter case counts.
bool IsFilterEntry(const std::wstring& entry) { return entry.rfind(L"ColorFilter", 0) == 0; }

// Keeps the order of the section, so comparing two results also catches entries that were merely
// reordered.
std::vector<std::wstring> NonFilterEntries(const std::vector<std::wstring>& section) {
    std::vector<std::wstring> out;
    for (const auto& e : section)
        if (!IsFilterEntry(e)) out.push_back(e);
    return out;
}

// The mask values of the first count filters in the sample configuration, semicolon included,
// since the layout check compares whole values. A count of 0 gives an empty list.
std::vector<std::wstring> UserPatterns(int count) {
    std::vector<std::wstring> out;
    for (int i = 1; i <= count; ++i) out.push_back(L"*.user" + std::to_wstring(i) + L";");
    return out;
}

// The empty string is rejected explicitly, because all_of is true for an empty range and a colour
// line without a value would otherwise pass.
bool IsDecimal(const std::wstring& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// The entries that are not filters first, then the user's filters numbered
// from 1 in order, then exactly the generated ones, each with a colour.
::testing::AssertionResult HasFilterLayout(const std::vector<std::wstring>& section,
                                           const std::vector<std::wstring>& userPatterns) {
    // Only leading entries are skipped. One that is no filter but stands between or behind the
    // filters is met later, where it fails the key comparison or the check for leftovers.
    size_t i = 0;
    while (i < section.size() && !IsFilterEntry(section[i])) ++i;
    // The position in this list gives the filter number. With three user patterns, ColorFilter4
    // must hold the first row of the table; with none, the table starts at ColorFilter1.
    std::vector<std::wstring> expectedPatterns = userPatterns;
    for (const ExtPattern& row : GetExtPatternTable()) expectedPatterns.push_back(row.pattern);
    for (size_t n = 1; n <= expectedPatterns.size(); ++n) {
        const std::wstring key = L"ColorFilter" + std::to_wstring(n);
        // Each filter takes two entries, so a mask line without its colour line at the very end
        // fails here too, before section[i + 1] would be read past the end.
        if (i + 1 >= section.size())
            return ::testing::AssertionFailure() << "section ends before filter " << n;
        const ProfileEntry masks = SplitProfileEntry(section[i]);
        const ProfileEntry colour = SplitProfileEntry(section[i + 1]);
        if (masks.key != key || masks.value != expectedPatterns[n - 1])
            return ::testing::AssertionFailure() << "filter " << n << " is " << testhost::WideToUtf8(section[i]);
        if (colour.key != key + L"Color" || !IsDecimal(colour.value))
            return ::testing::AssertionFailure() << "colour " << n << " is " << testhost::WideToUtf8(section[i + 1]);
        i += 2;
    }
    // Whatever remains is an entry too many, such as a filter left from an earlier application
    // under a higher number.
    if (i != section.size())
        return ::testing::AssertionFailure() << "unexpected entry " << testhost::WideToUtf8(section[i]);
    return ::testing::AssertionSuccess();
}

// The decimal form in which the host's files hold a colour. COLORREF keeps red in the lowest byte,
// so RGB(0x1E, 0x1E, 0x2E) is 0x2E1E1E and comes out as 3022366, not as the number read from
// #1E1E2E.
std::wstring Dec(COLORREF c) { return std::to_wstring(static_cast<unsigned long>(c)); }

// A temporary host folder with a configuration, a plugin folder and three themes. The paths are
// initialised from one another, so dir has to be declared before ini and pluginDir, and pluginDir
// before pluginIni. The colours still sit in the configuration file here; color.ini appears once a
// test calls ResolveLightColorsFile or runs the start-up.
struct Host {
    TempDir dir;
    std::wstring ini = dir / L"wincmd.ini";
    std::wstring pluginDir = dir / L"plugin";
    std::wstring pluginIni = pluginDir + L"\\Hueport.ini";
    explicit Host(int userFilters = 3, bool darkMode = false) {
        CreateDirectoryW(pluginDir.c_str(), nullptr);
        hc::WriteIni(ini, hc::SampleWincmdIni(userFilters, darkMode));
        hc::WriteTheme(pluginDir, L"Dusk", L"#1E1E2E");
        hc::WriteTheme(pluginDir, L"Dawn", L"#FAF4ED", L"#575279");
        hc::WriteTheme(pluginDir, L"Slate", L"#3B4252", L"#ECEFF4");
    }
    // The caller passes the light colour file instead of having it resolved here, which lets a
    // test hand in an empty path, a deleted file or a locked one.
    ApplyOutcome Applied(const std::wstring& light, const std::wstring& theme, bool autoFilters = true) {
        return ApplyThemeColors(pluginDir, light, theme, ini, autoFilters);
    }
    std::vector<InvalidEntry> Apply(const std::wstring& light, const std::wstring& theme, bool autoFilters = true) {
        return Applied(light, theme, autoFilters).warnings;
    }
    std::wstring ActiveIni(const std::wstring& theme) const { return GetActiveIniPath(pluginDir, theme); }
};

}  // namespace

TEST(ApplyTheme, LightModeWritesBaseColoursAndFiltersIntoTheLightFile) {
    Host host;
    // Taken before the light file is resolved, because resolving moves the colour section out of
    // the configuration. The snapshot is asked for sections by their lower-case names, hence
    // "colors" below.
    const hc::IniSnapshot before = hc::Snapshot(host.ini);
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");
    const ApplyOutcome outcome = host.Applied(light, L"Dusk");
    EXPECT_TRUE(outcome.applied);
    EXPECT_EQ(outcome.failure, ApplyFailure::None);

    const std::vector<std::wstring> colors = hc::Section(light, L"Colors");
    EXPECT_EQ(hc::Value(light, L"Colors", L"BackColor"), Dec(RGB(0x1E, 0x1E, 0x2E)));
    EXPECT_EQ(hc::Value(light, L"Colors", L"BackColor2"), Dec(RGB(0x1E, 0x1E, 0x2E)));
    // The mark as the host gets it: the selection colour made readable on
    // the background (#445566 reads at 2.3:1 there).
    EXPECT_EQ(hc::Value(light, L"Colors", L"MarkColor"),
              Dec(ReadableMarkColor(RGB(0x44, 0x55, 0x66), RGB(0x1E, 0x1E, 0x2E), RGB(0xD0, 0xD0, 0xD0),
                                    kDefaultMinimumContrast)));
    // Makes sure the comparison above says something: if ReadableMarkColor returned its input, an
    // application that writes the raw selection colour would pass it.
    EXPECT_NE(hc::Value(light, L"Colors", L"MarkColor"), Dec(RGB(0x44, 0x55, 0x66)));
    EXPECT_TRUE(HasFilterLayout(colors, UserPatterns(3)));
    EXPECT_EQ(hc::WithoutKeys(NonFilterEntries(colors), kBaseKeys),
              hc::WithoutKeys(NonFilterEntries(before.at(L"colors")), kBaseKeys));
    // The theme's saved set is the host's section.
    EXPECT_EQ(hc::Section(host.ActiveIni(L"Dusk"), L"ColorFilters"), colors);
    // Outside the redirect, the configuration is untouched.
    EXPECT_EQ(hc::Without(hc::Snapshot(host.ini), {L"Colors"}), hc::Without(before, {L"Colors"}));
}

TEST(ApplyTheme, DarkModeSendsOnlyTheBaseColoursToTheDarkFile) {
    Host host(3, true);
    const hc::IniSnapshot before = hc::Snapshot(host.ini);
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");
    host.Apply(light, L"Dusk");

    // The test composes this path itself, so the redirect is checked first; otherwise the values
    // below could come from a file the host does not use.
    const std::wstring dark = host.dir / L"color_dark.ini";
    EXPECT_EQ(hc::Value(host.ini, L"ColorsDark", L"RedirectSection"), L"color_dark.ini");
    EXPECT_EQ(hc::Value(dark, L"ColorsDark", L"BackColor"), Dec(RGB(0x1E, 0x1E, 0x2E)));
    EXPECT_EQ(hc::Value(dark, L"ColorsDark", L"CursorColor"), Dec(RGB(0xFF, 0xAA, 0x00)));
    EXPECT_EQ(hc::Value(dark, L"ColorsDark", L"ColorFilter1"), L"*.dark;");  // the host's own dark filter stays
    // The light file keeps the user's base colours and gets the filters.
    EXPECT_EQ(hc::Value(light, L"Colors", L"BackColor"), L"16777215");
    EXPECT_TRUE(HasFilterLayout(hc::Section(light, L"Colors"), UserPatterns(3)));
    EXPECT_EQ(hc::Without(hc::Snapshot(host.ini), {L"Colors", L"ColorsDark"}),
              hc::Without(before, {L"Colors", L"ColorsDark"}));
}

TEST(ApplyTheme, NoColourFileWritesNothing) {
    Host host;
    const hc::IniSnapshot before = hc::Snapshot(host.ini);
    // An empty path stands for no colour file, and the theme does not exist either. The theme is
    // still loaded, which gives one warning for each of its 20 colours, and the exact count shows
    // that no contrast note is added when nothing is written.
    const auto warnings = host.Apply(L"", L"Missing");
    EXPECT_EQ(warnings.size(), 20u);  // every colour falls back
    EXPECT_EQ(hc::Snapshot(host.ini), before);
    EXPECT_FALSE(testhost::FileExists(host.dir / L"color.ini"));
}

TEST(ApplyTheme, MissingColourFileBehindARedirectIsMadeAfresh) {
    Host host;
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");
    // Deleted only after resolving, so the configuration keeps a redirect to a file that is gone.
    // Resolving again must still give the same path.
    DeleteFileW(light.c_str());
    const hc::IniSnapshot before = hc::Snapshot(host.ini);
    ASSERT_EQ(ResolveLightColorsFile(host.ini, L""), light);
    host.Apply(light, L"Dusk");
    EXPECT_EQ(hc::Value(light, L"Colors", L"BackColor"), Dec(RGB(0x1E, 0x1E, 0x2E)));
    // The user's filters were in the deleted file, so none are expected and the generated ones are
    // numbered from 1.
    EXPECT_TRUE(HasFilterLayout(hc::Section(light, L"Colors"), {}));
    EXPECT_EQ(hc::Snapshot(host.ini), before);
}

TEST(ApplyTheme, NameThatCannotBeAFileWritesNothing) {
    Host host;
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");
    const hc::IniSnapshot before = hc::Snapshot(light);
    // The name would lead out of the themes folder. The light path passed along is a valid one, so
    // the name alone is what keeps the file unchanged.
    host.Apply(light, L"..\\Dusk");
    EXPECT_EQ(hc::Snapshot(light), before);
}

TEST(ApplyTheme, ThemeFileOfRandomBytesFallsBackAndDamagesNothing) {
    Host host;
    std::string noise(4096, '\0');
    // A linear congruential generator with a fixed seed gives the same noise on every run, so a
    // failure can be repeated. The unsigned arithmetic wraps by definition, and the byte is taken
    // from bit 16 upwards because the low bits of such a generator repeat after short periods.
    unsigned state = 12345;
    for (char& c : noise) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 16);
    }
    testhost::WriteBytes(host.pluginDir + L"\\themes\\Noise.json", noise);
    const hc::IniSnapshot before = hc::Snapshot(host.ini);
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");

    const auto warnings = host.Apply(light, L"Noise");
    // At least 20, one for each colour that falls back. The count is left open upwards because
    // other warnings, such as the contrast note, may join them.
    EXPECT_GE(warnings.size(), 20u);
    EXPECT_EQ(hc::Value(light, L"Colors", L"BackColor"), Dec(GetFactoryFallbackFor(L"background")));
    EXPECT_TRUE(HasFilterLayout(hc::Section(light, L"Colors"), UserPatterns(3)));
    EXPECT_EQ(hc::Without(hc::Snapshot(host.ini), {L"Colors"}), hc::Without(before, {L"Colors"}));
    EXPECT_EQ(testhost::ReadBytes(host.pluginDir + L"\\themes\\Noise.json"), noise);
}

TEST(ApplyTheme, ContrastNoteOnlyWhenFilterColoursWereMoved) {
    // Without user filters, the contrast note can only come from the theme's own colours, which
    // keeps the counts below predictable.
    Host host(0);
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");
    // Dusk's black (#101010) sits on a dark background: moved, and noted last.
    auto warnings = host.Apply(light, L"Dusk");
    ASSERT_FALSE(warnings.empty());
    EXPECT_EQ(warnings.back().key, L"ColorFilter-Kontrast");
    EXPECT_NE(warnings.back().rawValue, L"0");
    EXPECT_EQ(warnings.back().reason,
              L"Farbfilter mit zu wenig Kontrast (unter 3:1) automatisch in der Helligkeit verschoben");

    // Every colour reads: the mark too, and it stands apart from the text.
    std::wstring json = L"{\"background\": \"#000000\", \"foreground\": \"#FFFFFF\", \"cursorColor\": \"#FFFFFF\", "
                        L"\"selectionBackground\": \"#FFB000\"";
    // Gives the remaining colours one light grey, which reads at about 9.7:1 on black and so never
    // has to move. The closing brace is left off and added at each use, so that the same text can
    // be altered for the next theme.
    for (const TermColorField& f : GetTermColorFields()) {
        const std::wstring key = f.jsonKey;
        if (key != L"background" && key != L"foreground" && key != L"cursorColor" && key != L"selectionBackground")
            json += L", \"" + key + L"\": \"#B0B0B0\"";
    }
    testhost::WriteUtf8(host.pluginDir + L"\\themes\\Clear.json", json + L"}");
    warnings = host.Apply(light, L"Clear");
    EXPECT_TRUE(warnings.empty());

    // Only the mark unreadable (black on black): the note counts it.
    std::wstring unmarked = json;
    // Both colour strings are 7 characters long, so exactly the one value is exchanged and the
    // text around it stays intact.
    unmarked.replace(unmarked.find(L"#FFB000"), 7, L"#000000");
    testhost::WriteUtf8(host.pluginDir + L"\\themes\\Unmarked.json", unmarked + L"}");
    warnings = host.Apply(light, L"Unmarked");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].key, L"ColorFilter-Kontrast");
    EXPECT_EQ(warnings[0].rawValue, L"1");
}

// ColorBlindSafe=1: the generated filters' red and green, alike in
// lightness and so alike to a red-green blind eye, come out far enough
// apart, in every filter of their categories (the backup-marked copies
// following); the user's own filters are not touched. 0, or a value that is
// no switch (warned about), writes what the default writes; applying twice
// writes the same as once.
TEST(ApplyTheme, ColorBlindSafeKeepsTheCategoryColoursApart) {
    Host host(2);
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");
    const wchar_t* palette[][2] = {
        {L"background", L"#1E1E2E"}, {L"foreground", L"#D0D0D0"},  {L"cursorColor", L"#FFAA00"},
        {L"selectionBackground", L"#8090A0"}, {L"red", L"#D06050"}, {L"green", L"#80A040"},
        {L"yellow", L"#D0B050"},     {L"blue", L"#6090E0"},         {L"purple", L"#B070D0"},
        {L"cyan", L"#50B0B0"},       {L"white", L"#E0E0E0"},        {L"black", L"#606060"},
        {L"brightRed", L"#F08070"},  {L"brightGreen", L"#A0C060"},  {L"brightYellow", L"#F0D070"},
        {L"brightBlue", L"#80B0FF"}, {L"brightPurple", L"#D090F0"}, {L"brightCyan", L"#70D0D0"},
        {L"brightWhite", L"#FFFFFF"}, {L"brightBlack", L"#808080"},
    };
    std::wstring json = L"{";
    // The text starts as "{" alone, so a length above 1 means an entry is already there and a
    // comma has to come first.
    for (const auto& entry : palette)
        json += std::wstring(json.size() > 1 ? L", " : L"") + L"\"" + entry[0] + L"\": \"" + entry[1] + L"\"";
    testhost::WriteUtf8(host.pluginDir + L"\\themes\\Murky.json", json + L"}");
    // Guards the premise: if this red and green were already far enough apart, nothing would have
    // to move and the checks further down would prove nothing.
    ASSERT_LT(RedGreenBlindDifference(RGB(0xD0, 0x60, 0x50), RGB(0x80, 0xA0, 0x40)), 10.0) << "the fixture";

    // The colour of each category's filters in the written section (all of
    // a category's filters share it: -1 where they do not).
    auto categoryColours = [&] {
        // Built in two passes: the section is split into masks and colours by filter key, then
        // each mask is looked up in the pattern table to find its category. Filters are recognised
        // by their masks and not by their numbers, which shift with the count of user filters.
        std::map<ExtCategory, long long> colours;
        const std::vector<std::wstring> section = hc::Section(light, L"Colors");
        std::map<std::wstring, std::wstring> masksOf, colourOf;
        for (const std::wstring& e : section) {
            const ProfileEntry p = SplitProfileEntry(e);
            // The suffix has to be tested first, since ColorFilter12Color also begins with
            // ColorFilter and would be taken for a mask line. Cutting the 5 characters of "Color"
            // leaves ColorFilter12, the key of its mask. A base key such as BackColor may land in
            // colourOf as well, which does no harm because only keys from masksOf are looked up
            // there.
            if (EndsWithColorSuffix(p.key)) colourOf[p.key.substr(0, p.key.size() - 5)] = p.value;
            else if (IsFilterEntry(p.key)) masksOf[p.key] = p.value;
        }
        std::map<std::wstring, ExtCategory> categoryOf;
        for (const ExtPattern& row : GetExtPatternTable()) categoryOf.emplace(row.pattern, row.category);
        for (const auto& [key, masks] : masksOf) {
            const auto row = categoryOf.find(masks);
            if (row == categoryOf.end()) continue;  // the user's own
            // A mask without a colour line yields an empty string here, on which stoll throws, so
            // an incomplete filter fails the test instead of being passed over.
            const long long colour = std::stoll(colourOf[key]);
            // emplace leaves an existing entry alone and returns it, so the first filter of a
            // category sets the colour and later ones are compared with it. Once at -1, the entry
            // stays there, because no decimal colour equals -1.
            auto [at, fresh] = colours.emplace(row->second, colour);
            if (!fresh && at->second != colour) at->second = -1;
        }
        return colours;
    };
    // Null leaves the settings file as it is, which at the first call means the key is absent. A
    // value once written stays for later applications. The return value holds just the warning
    // keys, enough to see whether the setting was reported.
    auto applyWith = [&](const wchar_t* setting) {
        if (setting) {
            EXPECT_TRUE(WriteProfileValue(host.pluginIni, L"Kolorix", L"ColorBlindSafe", setting));
        }
        const std::vector<InvalidEntry> warnings = host.Apply(light, L"Murky");
        std::vector<std::wstring> keys;
        for (const InvalidEntry& w : warnings) keys.push_back(w.key);
        return keys;
    };
    auto has = [](const std::vector<std::wstring>& keys, const wchar_t* key) {
        return std::find(keys.begin(), keys.end(), key) != keys.end();
    };

    // The order matters: the run without the key comes first and provides both the bytes and the
    // category colours that the later runs are measured against.
    EXPECT_FALSE(has(applyWith(nullptr), L"ColorBlindSafe"));
    const std::string byDefault = testhost::ReadBytes(light);
    const std::map<ExtCategory, long long> plain = categoryColours();
    EXPECT_FALSE(has(applyWith(L"0"), L"ColorBlindSafe"));
    EXPECT_EQ(testhost::ReadBytes(light), byDefault);
    EXPECT_TRUE(has(applyWith(L"yes"), L"ColorBlindSafe")) << "a value that is no switch is reported";
    EXPECT_EQ(testhost::ReadBytes(light), byDefault);

    const std::vector<std::wstring> keys = applyWith(L"1");
    const std::map<ExtCategory, long long> apart = categoryColours();
    for (const auto& [category, colour] : apart) EXPECT_NE(colour, -1) << "a category's filters differ";
    const COLORREF red = static_cast<COLORREF>(apart.at(ExtCategory::VideoClean));
    const COLORREF green = static_cast<COLORREF>(apart.at(ExtCategory::SourceCode));
    EXPECT_NE(plain, apart);
    // The target distance may be out of reach within the limits on moving a colour; then a warning
    // under the setting's name has to say so. In either case the next check requires the pair to
    // be further apart than by default.
    EXPECT_TRUE(RedGreenBlindDifference(red, green) >= kColorBlindTarget || has(keys, L"ColorBlindSafe"));
    EXPECT_GT(RedGreenBlindDifference(red, green),
              RedGreenBlindDifference(static_cast<COLORREF>(plain.at(ExtCategory::VideoClean)),
                                      static_cast<COLORREF>(plain.at(ExtCategory::SourceCode))));
    for (ExtCategory category : {ExtCategory::VideoClean, ExtCategory::SourceCode}) {
        // Separating the colours is bounded on two sides: neither may drift further than
        // kColorBlindMostMove from its default, and both must still reach 3:1 on the theme's
        // background.
        EXPECT_LE(OklabDistance(static_cast<COLORREF>(apart.at(category)), static_cast<COLORREF>(plain.at(category))),
                  kColorBlindMostMove);
        EXPECT_GE(ContrastRatio(static_cast<COLORREF>(apart.at(category)), RGB(0x1E, 0x1E, 0x2E)), 3.0);
    }
    // The backup-marked video copies follow red's move.
    if (apart.at(ExtCategory::VideoClean) != plain.at(ExtCategory::VideoClean)) {
        EXPECT_NE(apart.at(ExtCategory::VideoBackupMarked), plain.at(ExtCategory::VideoBackupMarked));
    }
    // The user's own filters (first, numbered from 1) keep their colours.
    for (int i = 1; i <= 2; ++i) {
        // The sample gives user filter i the colour 1000 + i. 1001 is 0x3E9, red 233 and green 3,
        // which reads at about 3.5:1 on this background, so the contrast repair has no reason to
        // move it either.
        const std::wstring key = L"ColorFilter" + std::to_wstring(i);
        EXPECT_EQ(hc::Value(light, L"Colors", key), L"*.user" + std::to_wstring(i) + L";");
        EXPECT_EQ(hc::Value(light, L"Colors", key + L"Color"), std::to_wstring(1000 + i));
    }

    const std::string once = testhost::ReadBytes(light);
    applyWith(L"1");
    EXPECT_EQ(testhost::ReadBytes(light), once) << "applying twice differs from once";
}

// MinimumContrast in the settings: the ratio every filter colour reaches on
// the background; 1 leaves the colours as they are; a value that is no
// ratio of 1 to 21 counts as 3 and is reported.
TEST(ApplyTheme, MinimumContrastSetsTheRatioTheFilterColoursReach) {
    Host host(0);
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");
    const COLORREF background = RGB(0x1E, 0x1E, 0x2E);
    const COLORREF black = RGB(0x10, 0x10, 0x10);  // Dusk's black: 1.1:1 on its background
    // Point and comma both serve as the decimal sign, and blanks and a comment behind a semicolon
    // are ignored. An empty value means 3 without a report, while "4.5x" is not read as 4.5 but
    // falls back to 3 with one.
    const struct {
        const wchar_t* value;
        double ratio;
        bool reported;
    } cases[] = {
        {L"4.5", 4.5, false}, {L"4,5", 4.5, false}, {L" 7 ; body text", 7.0, false}, {L"1", 1.0, false},
        {L"", 3.0, false},    {L"0.5", 3.0, true},  {L"22", 3.0, true},  {L"hoch", 3.0, true},
        {L"4.5x", 3.0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testhost::WideToUtf8(c.value));
        ASSERT_TRUE(WriteProfileValue(host.pluginIni, L"Kolorix", L"MinimumContrast", c.value));
        // All cases share one light file, so each application has to start from the theme's
        // colours and not from those moved before. The case "1" follows the case 7, and the
        // theme's black must be back in it.
        const std::vector<InvalidEntry> warnings = host.Apply(light, L"Dusk");
        bool reported = false;
        for (const InvalidEntry& w : warnings) reported = reported || w.key == L"MinimumContrast";
        EXPECT_EQ(reported, c.reported);
        int filters = 0;
        bool blackKept = false;
        for (const std::wstring& entry : hc::Section(light, L"Colors")) {
            const ProfileEntry e = SplitProfileEntry(entry);
            // Only the colour lines are examined. ColorFilter1 ends in "lter1" and is skipped,
            // ColorFilter1Color passes. The size test comes before substr, where a shorter key
            // would make the subtraction wrap.
            if (e.key.rfind(L"ColorFilter", 0) != 0 || e.key.size() < 6 || e.key.substr(e.key.size() - 5) != L"Color")
                continue;
            ++filters;
            const COLORREF color = static_cast<COLORREF>(std::stoul(e.value));
            blackKept = blackKept || color == black;
            if (c.ratio > 1) {
                EXPECT_GE(ContrastRatio(color, background), c.ratio) << testhost::WideToUtf8(entry);
            }
        }
        // Without a minimum count, the loop would also pass on a section that has lost its
        // filters.
        EXPECT_GT(filters, 90);
        // Black survives only at ratio 1. At every other ratio it must be gone, which shows that
        // it was really moved and not just absent from the checks.
        EXPECT_EQ(blackKept, c.ratio == 1.0);
    }
}

TEST(ApplyTheme, HandMadeFiltersComeBackFromTheThemesSavedSet) {
    Host host;
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");
    EnsureActiveIniExists(host.pluginDir, L"Dusk");
    // The BackColor line is a decoy: only filter entries may come back from a saved set, so the
    // theme's own background has to win below.
    ReplaceProfileSection(host.ActiveIni(L"Dusk"), L"ColorFilters",
                        {L"BackColor=1", L"ColorFilter1=*.saved;", L"ColorFilter1Color=16744576"});
    host.Apply(light, L"Dusk", false);
    EXPECT_EQ(hc::Value(light, L"Colors", L"ColorFilter1"), L"*.saved;");
    EXPECT_EQ(hc::Value(light, L"Colors", L"ColorFilter1Color"), L"16744576");  // readable on Dusk: kept
    // The saved set is laid over the host's section key by key. It names only filter 1, so the
    // host's second filter stays.
    EXPECT_EQ(hc::Value(light, L"Colors", L"ColorFilter2"), L"*.user2;");
    EXPECT_EQ(hc::Value(light, L"Colors", L"BackColor"), Dec(RGB(0x1E, 0x1E, 0x2E)));
    // After the restore, the finished section is copied back, so the saved set grows from one
    // filter to all that the host now has.
    EXPECT_EQ(hc::Section(host.ActiveIni(L"Dusk"), L"ColorFilters"), hc::Section(light, L"Colors"));
}

TEST(ApplyTheme, LockedColourFileIsReportedAndNothingElseIsDamaged) {
    Host host;
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");
    // A first, successful application fills the colour file and the saved set, so that the locked
    // attempt has something it could damage.
    host.Apply(light, L"Dusk");
    const hc::IniSnapshot iniBefore = hc::Snapshot(host.ini);
    const std::vector<std::wstring> savedBefore = hc::Section(host.ActiveIni(L"Dusk"), L"ColorFilters");
    const std::string lightBytes = testhost::ReadBytes(light);
    {
        hc::FileLock lock(light);
        ASSERT_TRUE(lock.ok());
        const ApplyOutcome outcome = host.Applied(light, L"Dusk");
        EXPECT_FALSE(outcome.applied);
        EXPECT_EQ(outcome.failure, ApplyFailure::SectionUnreadable);
        EXPECT_TRUE(HadFileFailure());
    }
    // Read only after the block above has ended, because the lock is released there.
    EXPECT_EQ(testhost::ReadBytes(light), lightBytes);
    EXPECT_EQ(hc::Snapshot(host.ini), iniBefore);
    EXPECT_EQ(hc::Section(host.ActiveIni(L"Dusk"), L"ColorFilters"), savedBefore);
}

// Move, several themes, a filter of the user's own added in between, and the
// great reset: nothing of the user's is lost at any step, at any size.
static void RunLifecycle(int userFilters) {
    Host host(userFilters);
    // Taken before anything is resolved. At the end the numbered backup must equal these bytes,
    // which shows that it was made before the redirect was written.
    const std::string originalBytes = testhost::ReadBytes(host.ini);
    const hc::IniSnapshot original = hc::Snapshot(host.ini);
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");
    ASSERT_EQ(light, host.dir / L"color.ini");
    ASSERT_EQ(hc::Section(light, L"Colors"), original.at(L"colors"));

    // Dusk comes twice, so the last round returns to a theme that already has a saved set and
    // meets the filters of another theme in the file.
    for (const wchar_t* theme : {L"Dusk", L"Dawn", L"Slate", L"Dusk"}) {
        SetTcTitleBarTheme(host.ini, theme);
        host.Apply(ResolveLightColorsFile(host.ini, L""), theme);
        const std::vector<std::wstring> colors = hc::Section(light, L"Colors");
        ASSERT_TRUE(HasFilterLayout(colors, UserPatterns(userFilters))) << testhost::WideToUtf8(theme);
        EXPECT_EQ(hc::WithoutKeys(NonFilterEntries(colors), kBaseKeys),
                  hc::WithoutKeys(NonFilterEntries(original.at(L"colors")), kBaseKeys));
        hc::IniSnapshot now = hc::Snapshot(host.ini);
        // The title text is the one change to the configuration, apart from the colour section,
        // that applying a theme may leave behind; it is taken out before the comparison.
        now[L"configuration"] = hc::WithoutKeys(now[L"configuration"], {L"TitleExtraText"});
        EXPECT_EQ(hc::Without(now, {L"Colors"}), hc::Without(original, {L"Colors"}));
    }

    // The user adds a filter of their own in the host, behind the others.
    const int late = userFilters + 96;
    WriteProfileValue(light, L"Colors", L"ColorFilter" + std::to_wstring(late), L"*.late;");
    WriteProfileValue(light, L"Colors", L"ColorFilter" + std::to_wstring(late) + L"Color", L"4242");
    EXPECT_EQ(PerformGreatReset(host.ini, host.pluginIni), GreatResetResult::ColorsRestored);

    const hc::IniSnapshot after = hc::Snapshot(host.ini);
    // The backup's section with the user's filters at their own colours
    // (whatever the contrast repair moved for the dark themes), then the
    // filter the user added since, under its own number.
    std::vector<std::wstring> expectedColors = original.at(L"colors");
    expectedColors.push_back(L"ColorFilter" + std::to_wstring(late) + L"=*.late;");
    expectedColors.push_back(L"ColorFilter" + std::to_wstring(late) + L"Color=4242");
    EXPECT_EQ(after.at(L"colors"), expectedColors);
    EXPECT_EQ(after.at(L"colorsdark"), original.at(L"colorsdark"));
    EXPECT_EQ(hc::Without(after, {L"Colors"}), hc::Without(original, {L"Colors"}));  // title text gone too
    // The backups it restored from are kept under numbered names.
    EXPECT_FALSE(testhost::FileExists(host.ini + L".bak-kolorix"));
    EXPECT_EQ(testhost::ReadBytes(host.ini + L".bak-kolorix.1"), originalBytes);
    EXPECT_TRUE(testhost::FileExists(light + L".bak-kolorix.1"));
}

TEST(Lifecycle, MoveThemesAndResetKeepEveryUserEntry) { RunLifecycle(3); }

TEST(Lifecycle, SectionsBeyond64KCharactersSurviveWhole) {
    // 2500 filters of the user's: about 110,000 characters of section.
    RunLifecycle(2500);
}

TEST(Corpus, EverySchemeAppliesWithoutLosingAUserEntry) {
    const std::wstring corpus = HUE_CORPUS_DIR;
    // One known scheme stands for the whole corpus: where it is absent, the test is skipped and
    // not failed.
    if (!testhost::FileExists(corpus + L"\\0x96f.json")) GTEST_SKIP() << "corpus not found: " << testhost::WideToUtf8(corpus);
    Host host(5);
    const int copied = testhost::CopyFolderFiles(corpus, host.pluginDir + L"\\themes", L"*.json");
    // The exact number is pinned so that a partial copy, or a corpus that has changed, is noticed
    // at once. The loop below must arrive at the same number.
    ASSERT_EQ(copied, 605);
    const hc::IniSnapshot original = hc::Snapshot(host.ini);
    const std::wstring light = ResolveLightColorsFile(host.ini, L"");

    WIN32_FIND_DATAW fd;
    // The listing runs over the corpus and not over the plugin's themes folder, so the three
    // themes the fixture wrote are not counted.
    HANDLE h = FindFirstFileW((corpus + L"\\*.json").c_str(), &fd);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int applied = 0;
    do {
        std::wstring name = fd.cFileName;
        // Cuts off the 5 characters of ".json", as a theme is applied by its bare name.
        name.resize(name.size() - 5);
        // Every scheme goes onto the same host, so each one starts from what the one before left.
        // A user entry lost once, or a filter left behind, shows in the next layout check.
        host.Apply(light, name);
        const std::vector<std::wstring> colors = hc::Section(light, L"Colors");
        ASSERT_TRUE(HasFilterLayout(colors, UserPatterns(5))) << testhost::WideToUtf8(name);
        ASSERT_EQ(hc::WithoutKeys(NonFilterEntries(colors), kBaseKeys),
                  hc::WithoutKeys(NonFilterEntries(original.at(L"colors")), kBaseKeys))
            << testhost::WideToUtf8(name);
        ++applied;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    EXPECT_EQ(applied, 605);
    EXPECT_EQ(hc::Without(hc::Snapshot(host.ini), {L"Colors"}), hc::Without(original, {L"Colors"}));
}

// ---- core start-up ----------------------------------------------------------

namespace {
// A host with the given settings, ready for the start-up. InitializeKolorix works once per
// process, and all tests here share one process, so the flag is cleared on construction and again
// on destruction; otherwise the outcome of a test would depend on those run before it.
struct StartupHost : Host {
    explicit StartupHost(const std::wstring& kolorix) : Host(3) {
        hc::WriteIni(pluginIni, L"[Kolorix]\n" + kolorix);
        g_kolorixInitDone = 0;
    }
    ~StartupHost() { g_kolorixInitDone = 0; }
    std::vector<InvalidEntry> Init() { return InitializeKolorix(pluginDir, pluginIni, ini).warnings; }
};
}  // namespace

TEST(CoreStartup, ReappliesTheActiveThemeOncePerProcess) {
    // The text behind the semicolon is a comment and must not become part of the theme name.
    StartupHost host(L"ActiveTheme=Dusk ; my favourite\n");
    host.Init();
    const std::wstring light = host.dir / L"color.ini";
    EXPECT_EQ(hc::Value(light, L"Colors", L"BackColor"), Dec(RGB(0x1E, 0x1E, 0x2E)));
    EXPECT_EQ(hc::Value(host.ini, L"Configuration", L"TitleExtraText"), L"$Dusk");
    EXPECT_TRUE(testhost::FileExists(host.pluginDir + L"\\themes\\active\\Slate.ico"));  // the pool was prepared

    // A value no theme here would write. If the second start-up applied the theme again, the
    // background would replace it.
    WriteProfileValue(light, L"Colors", L"BackColor", L"1");
    EXPECT_TRUE(host.Init().empty());
    EXPECT_EQ(hc::Value(light, L"Colors", L"BackColor"), L"1");
}

TEST(CoreStartup, NoActiveThemeLeavesTheHostAlone) {
    StartupHost host(L"AutoColorFilters=1\n");
    const hc::IniSnapshot before = hc::Snapshot(host.ini);
    EXPECT_TRUE(host.Init().empty());
    EXPECT_EQ(hc::Snapshot(host.ini), before);
    // Without a theme to apply, the start-up does not even move the colours into a file of their
    // own.
    EXPECT_FALSE(testhost::FileExists(host.dir / L"color.ini"));
}

TEST(CoreStartup, GreatResetConsumesTheStartup) {
    StartupHost host(L"ActiveTheme=Dusk\nGreatReset=1\n");
    const hc::IniSnapshot before = hc::Snapshot(host.ini);
    EXPECT_TRUE(host.Init().empty());
    // The request is cleared together with the active theme, so the next start neither resets
    // again nor brings the theme back. An empty value and "<missing>" are different results:
    // ActiveTheme is still there but empty, the title text does not exist.
    EXPECT_EQ(hc::Value(host.pluginIni, L"Kolorix", L"GreatReset"), L"0");
    EXPECT_EQ(hc::Value(host.pluginIni, L"Kolorix", L"ActiveTheme"), L"");
    EXPECT_EQ(hc::Value(host.ini, L"Configuration", L"TitleExtraText"), L"<missing>");
    // Before any theme, the reset gives back what was there and applies
    // nothing.
    EXPECT_EQ(hc::Snapshot(host.ini), before);
    EXPECT_EQ(hc::Value(host.ini, L"Colors", L"BackColor"), L"16777215");
}

TEST(CoreStartup, PendingThemeResetAppliesTheThemeUnbrightened) {
    StartupHost host(L"ActiveTheme=Dusk\nResetTheme=1\n");
    EnsureActiveIniExists(host.pluginDir, L"Dusk");
    // If the theme were applied before the reset took effect, the background would come out
    // brightened and the last check would fail.
    WriteProfileValue(host.ActiveIni(L"Dusk"), L"Kolorix", L"BackgroundBrightness", L"3");
    host.Init();
    EXPECT_EQ(hc::Value(host.ActiveIni(L"Dusk"), L"Kolorix", L"BackgroundBrightness"), L"0");
    EXPECT_EQ(hc::Value(host.pluginIni, L"Kolorix", L"ResetTheme"), L"0");
    EXPECT_EQ(hc::Value(host.dir / L"color.ini", L"Colors", L"BackColor"), Dec(RGB(0x1E, 0x1E, 0x2E)));
}

TEST(CoreStartup, HandMadeFilterEditsSurviveTheReapply) {
    StartupHost host(L"ActiveTheme=Dusk\nAutoColorFilters=0\n");
    host.Init();
    const std::wstring light = host.dir / L"color.ini";
    // In the host the user recolours a filter and adds one.
    WriteProfileValue(light, L"Colors", L"ColorFilter1Color", L"16777215");
    WriteProfileValue(light, L"Colors", L"ColorFilter4", L"*.new;");
    WriteProfileValue(light, L"Colors", L"ColorFilter4Color", L"16777215");

    // Without this, the second start-up would return at once and the edits would survive for the
    // wrong reason.
    g_kolorixInitDone = 0;  // the next process
    host.Init();
    EXPECT_EQ(hc::Value(light, L"Colors", L"ColorFilter1Color"), L"16777215");
    EXPECT_EQ(hc::Value(light, L"Colors", L"ColorFilter4"), L"*.new;");
    EXPECT_EQ(hc::Value(host.ActiveIni(L"Dusk"), L"ColorFilters", L"ColorFilter1Color"), L"16777215");
}

// Everything an application needs is read before anything is written: with
// the light colour file held locked, neither a theme in dark mode nor a
// light/dark pair changes the dark colour set on its way to the failure.
TEST(ApplyTheme, ALockedLightFileStopsThemeAndPairBeforeTheDarkSetIsWritten) {
    for (const bool pair : {false, true}) {
        SCOPED_TRACE(pair ? "pair" : "theme in dark mode");
        // The single theme runs in dark mode, because only there do its base colours go to the
        // dark file. The pair runs in light mode, since it fills both sets in either mode.
        Host host(3, !pair);
        testhost::WriteUtf8(host.pluginDir + L"\\themes\\Twilight.json", L"{\"light\": \"Dawn\", \"dark\": \"Slate\"}");
        const std::wstring light = ResolveLightColorsFile(host.ini, L"");
        // Creates the dark file and gives it known contents. The locked attempt below uses other
        // colours, so a write to the dark set would change its bytes.
        ASSERT_TRUE(host.Applied(light, pair ? L"Twilight" : L"Dusk").applied);
        const std::wstring dark = host.dir / L"color_dark.ini";
        const std::string darkBytes = testhost::ReadBytes(dark);
        const std::string lightBytes = testhost::ReadBytes(light);
        // The pair's dark member changes: its colours would go into the dark set.
        testhost::WriteUtf8(host.pluginDir + L"\\themes\\Twilight.json", L"{\"light\": \"Dawn\", \"dark\": \"Dusk\"}");
        // Drops anything recorded so far, so that the failure checked after the block can only
        // come from the locked attempt.
        ClearFileFailures();
        {
            hc::FileLock lock(light);
            ASSERT_TRUE(lock.ok());
            const ApplyOutcome outcome = host.Applied(light, pair ? L"Twilight" : L"Dawn");
            EXPECT_FALSE(outcome.applied);
            EXPECT_EQ(outcome.failure, ApplyFailure::SectionUnreadable);
            // Tells the two failures apart: the application stopped at reading the section and did
            // not fail while writing base colours.
            EXPECT_FALSE(outcome.baseColorsFailed);
        }
        EXPECT_TRUE(HadFileFailure());
        EXPECT_EQ(testhost::ReadBytes(dark), darkBytes);
        EXPECT_EQ(testhost::ReadBytes(light), lightBytes);
    }
}
