/*
 * Pins how theme text becomes a palette and how that palette is then judged and shifted. The field
 * table drives much of it: it names the JSON keys, points to the palette members and sets the
 * order in which the parser reports problems. Text goes through key lookup, then strict hex
 * parsing, then the palette with a fallback for what failed, and the tests check these stages
 * alone and together. The colour arithmetic is tested on single values and boundaries. The last
 * two tests run the same path over real files, a scheme corpus and the sample themes.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/theme/theme_colors.h"
#include "core/plugin/theme_pairs.h"
#include "corpus.h"
#include "testhost.h"

namespace {
// Builds an object with one line per table key, so a parse of it reports nothing. Tests edit this
// text by searching, so they rely on the layout: two blanks before a key, one key per line, a
// comma after each value. The closing name line takes no comma.
std::wstring AllKeysJson(const wchar_t* value = L"#102030") {
    std::wstring json = L"{\n";
    for (const auto& f : GetTermColorFields()) json += L"  \"" + std::wstring(f.jsonKey) + L"\": \"" + value + L"\",\n";
    return json + L"  \"name\": \"X\"\n}\n";
}
}  // namespace

TEST(ThemeColors, FieldTableOrderAndCategories) {
    const auto& fields = GetTermColorFields();
    ASSERT_EQ(fields.size(), 20u);
    EXPECT_STREQ(fields[0].jsonKey, L"background");
    EXPECT_STREQ(fields[1].jsonKey, L"selectionBackground");
    EXPECT_STREQ(fields[2].jsonKey, L"foreground");
    EXPECT_STREQ(fields[3].jsonKey, L"cursorColor");
    EXPECT_STREQ(fields[19].jsonKey, L"brightWhite");
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i].category, i < 2 ? BrightnessCategory::Background : BrightnessCategory::Font) << i;
    // The same address on a second call shows that the table is one shared object, not a copy made
    // per call.
    EXPECT_EQ(&GetTermColorFields(), &fields);
    // Every member is filled by exactly one row.
    TermColors t;
    // Writes 1 to 20 through the table's member pointers, then reads the struct as 20 adjacent
    // COLORREFs starting at background. If two rows pointed to the same member, the later number
    // would overwrite the earlier one and the sorted list would lack a value. A new member placed
    // between the colours breaks this read.
    for (size_t i = 0; i < fields.size(); ++i) t.*fields[i].member = static_cast<COLORREF>(i + 1);
    const COLORREF* raw = &t.background;
    std::vector<COLORREF> seen(raw, raw + 20);
    std::sort(seen.begin(), seen.end());
    for (size_t i = 0; i < 20; ++i) EXPECT_EQ(seen[i], i + 1);
}

// A key matches only as a whole, in its exact case and with a colon after it, which is why the
// value "red" is passed over in favour of the key "red". The value comes back raw: blanks inside
// the quotes stay, and so does the backslash of an escaped quote.
TEST(ThemeColors, ExtractJsonStringValue) {
    struct Case {
        const wchar_t* content;
        const wchar_t* key;
        bool found;
        const wchar_t* value;
    } cases[] = {
        {L"{\"background\" :\t \"#1e1e2e\"}", L"background", true, L"#1e1e2e"},
        {L"{\"background\"\n\n:\n\"#1e1e2e \"}", L"background", true, L"#1e1e2e "},
        {L"{\"selectionBackground\": \"#111111\"}", L"background", false, L""},
        {L"{\"Background\": \"#111111\"}", L"background", false, L""},
        // A value that is no string comes back as its token, not as the next
        // key's name.
        {L"{\"background\": null, \"foreground\": \"#ffffff\"}", L"background", true, L"null"},
        {L"{\"background\": , \"foreground\": \"#ffffff\"}", L"background", true, L""},
        {L"{\"name\": \"red\", \"red\": \"#ff0000\"}", L"red", true, L"#ff0000"},
        {L"{\"background\" \"#111111\"}", L"background", false, L""},
        {L"{\"background\": \"#11", L"background", false, L""},
        {L"{\"a\": \"x\\\"y\"}", L"a", true, L"x\\\"y"},
        // Comments are no keys; "//" inside a string is no comment.
        {L"{\n// \"background\": \"#ff0000\",\n\"background\": \"#102030\"}", L"background", true, L"#102030"},
        {L"{/* \"background\": \"#ff0000\",\n */ \"background\": \"#102030\"}", L"background", true, L"#102030"},
        {L"{\"name\": \"http://x.invalid/a\", \"background\": \"#102030\"}", L"background", true, L"#102030"},
        {L"{\"background\" /* note */ : // note\n \"#102030\"}", L"background", true, L"#102030"},
        {L"{\"name\": \"/* \", \"background\": \"#102030\" /* */}", L"background", true, L"#102030"},
        {L"{/* \"background\": \"#ff0000\"", L"background", false, L""},
    };
    for (const auto& c : cases) {
        // The preset text shows that a failed lookup leaves the output alone, while an empty value
        // that was found does overwrite it.
        std::wstring out = L"unchanged";
        EXPECT_EQ(ExtractJsonStringValue(c.content, c.key, out), c.found) << c.content;
        EXPECT_EQ(out, c.found ? c.value : L"unchanged") << c.content;
    }
}

// The short form doubles each digit, so #1a2 gives 11, AA, 22. Other lengths fail, and blanks are
// not trimmed, so a caller has to pass the bare value.
TEST(ThemeColors, ParseHexColorStrict) {
    struct Case {
        const wchar_t* v;
        bool ok;
        COLORREF c;
    } cases[] = {
        {L"#1e1e2e", true, RGB(0x1e, 0x1e, 0x2e)}, {L"#FF8000", true, RGB(0xFF, 0x80, 0x00)},
        {L"#aBcDeF", true, RGB(0xAB, 0xCD, 0xEF)}, {L"#FFF", true, RGB(0xFF, 0xFF, 0xFF)},
        {L"#1a2", true, RGB(0x11, 0xAA, 0x22)},    {L"#FF", false, 0},
        {L"#FFFF", false, 0},                      {L"#1G2", false, 0},
        {L"#FF800000", false, 0},                  {L"FF8000", false, 0},
        {L"red", false, 0},                        {L"#1e1e2e ", false, 0},
        {L" #1e1e2", false, 0},                    {L"#GG0000", false, 0},
        {L"", false, 0},
    };
    for (const auto& c : cases) {
        // The top byte of this preset is not zero, which no RGB value has, so an output written on
        // failure cannot go unnoticed.
        COLORREF out = 0x12345678;
        EXPECT_EQ(ParseHexColorStrict(c.v, out), c.ok) << c.v;
        EXPECT_EQ(out, c.ok ? c.c : 0x12345678u) << c.v;
    }
}

// Damages three entries in three different ways and expects one report for each, with the other
// colours still read from the text.
TEST(ThemeColors, ParseTermColorsWarnings) {
    std::wstring json = AllKeysJson();
    // Four digits for red, cursorColor removed, blank inside blue's quotes.
    json.replace(json.find(L"\"#102030\"", json.find(L"\"red\"")), 9, L"\"#FFFF\"");
    const size_t cursor = json.find(L"  \"cursorColor\"");
    // The length runs up to and including the line break, so the whole line goes and the
    // neighbouring entries stay intact.
    json.erase(cursor, json.find(L'\n', cursor) + 1 - cursor);
    json.replace(json.find(L"\"#102030\"", json.find(L"\"blue\"")), 9, L"\"#102030 \"");

    // The parser appends to the caller's list and does not clear it: one entry from before plus
    // three new ones makes the four expected below.
    std::vector<InvalidEntry> invalid = {{L"keep", L"me", L"first"}};
    const TermColors t = ParseTermColors(json, invalid);
    ASSERT_EQ(invalid.size(), 4u);
    EXPECT_EQ(invalid[0].key, L"keep");
    // Field-table order: cursorColor (row 4) before red (6) before blue (9).
    EXPECT_EQ(invalid[1].key, L"cursorColor");
    EXPECT_EQ(invalid[1].rawValue, L"(fehlt)");
    EXPECT_EQ(invalid[1].reason, L"Schluessel nicht gefunden");
    EXPECT_EQ(invalid[2].key, L"red");
    EXPECT_EQ(invalid[2].rawValue, L"#FFFF");
    EXPECT_EQ(invalid[2].reason, L"kein #RRGGBB-Format");
    EXPECT_EQ(invalid[3].key, L"blue");
    EXPECT_EQ(invalid[3].rawValue, L"#102030 ");
    // A failed key gets its own fallback colour, not a common one: black for the cursor, 0x80 red
    // and 0x80 blue here.
    EXPECT_EQ(t.cursorColor, RGB(0, 0, 0));
    EXPECT_EQ(t.red, RGB(0x80, 0, 0));
    EXPECT_EQ(t.blue, RGB(0, 0, 0x80));
    EXPECT_EQ(t.background, RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(t.brightWhite, RGB(0x10, 0x20, 0x30));
}

TEST(ThemeColors, MagentaStandsForPurpleWhereItIsMissing) {
    // Windows Terminal's other name for the two purples.
    std::wstring json = AllKeysJson();
    // Replaces everything from the key up to the line break, the old comma included, so the new
    // text has to bring its own comma. The quotes in the search keep "purple" from matching inside
    // a longer key.
    auto rename = [&json](const std::wstring& from, const std::wstring& to, const wchar_t* value) {
        const size_t at = json.find(L"\"" + from + L"\"");
        json.replace(at, json.find(L'\n', at) - at, L"\"" + to + L"\": \"" + value + L"\",");
    };
    rename(L"purple", L"magenta", L"#AA00AA");
    rename(L"brightPurple", L"brightMagenta", L"#FF55FF");
    std::vector<InvalidEntry> invalid;
    TermColors t = ParseTermColors(json, invalid);
    EXPECT_TRUE(invalid.empty());
    EXPECT_EQ(t.purple, RGB(0xAA, 0, 0xAA));
    EXPECT_EQ(t.brightPurple, RGB(0xFF, 0x55, 0xFF));

    // Where both stand, "purple" counts.
    json.insert(json.find(L"\"magenta\""), L"\"purple\": \"#112233\",\n  ");
    t = ParseTermColors(json, invalid);
    EXPECT_EQ(t.purple, RGB(0x11, 0x22, 0x33));
}

// With no keys at all, each table row yields one report in table order and one fallback colour, so
// an unreadable theme still gives a full palette.
TEST(ThemeColors, EmptyTextGivesTheFallbackPalette) {
    std::vector<InvalidEntry> invalid;
    const TermColors t = ParseTermColors(L"", invalid);
    ASSERT_EQ(invalid.size(), 20u);
    for (size_t i = 0; i < 20; ++i) {
        const auto& f = GetTermColorFields()[i];
        EXPECT_EQ(invalid[i].key, f.jsonKey);
        EXPECT_EQ(invalid[i].reason, L"Schluessel nicht gefunden");
        EXPECT_EQ(t.*f.member, GetFactoryFallbackFor(f.jsonKey));
    }
    EXPECT_EQ(t.background, RGB(255, 255, 255));
    EXPECT_EQ(t.selectionBackground, RGB(0xD0, 0xD0, 0xD0));
    EXPECT_EQ(t.yellow, RGB(0x80, 0x80, 0));
    EXPECT_EQ(t.brightCyan, RGB(0, 0xFF, 0xFF));
    // A key outside the table gets mid-grey. The lookup is case-sensitive, so "Background" counts
    // as unknown and does not get the white of "background".
    EXPECT_EQ(GetFactoryFallbackFor(L"name"), RGB(0x80, 0x80, 0x80));
    EXPECT_EQ(GetFactoryFallbackFor(L"Background"), RGB(0x80, 0x80, 0x80));
}

TEST(ThemeColors, NullBackgroundIsReportedAsItsOwnValue) {
    // Not as the next quoted text, which is the next key's name.
    const std::wstring json = L"{\"background\": null, \"foreground\": \"#ABCDEF\"}";
    std::vector<InvalidEntry> invalid;
    const TermColors t = ParseTermColors(json, invalid);
    // The text lacks most other keys too, but background is the first table row, so its report
    // comes first.
    EXPECT_EQ(invalid.front().key, L"background");
    EXPECT_EQ(invalid.front().rawValue, L"null");
    EXPECT_EQ(invalid.front().reason, L"kein #RRGGBB-Format");
    EXPECT_EQ(t.foreground, RGB(0xAB, 0xCD, 0xEF));
}

// Lightness is held between 0.05 and 0.95: black becomes 0.05 * 255 = 12.75, rounded to 0x0D, and
// white 242.25, rounded to 0xF2. A colour inside that range comes back unchanged at delta 0.
TEST(ColorMath, LightnessClampAndSteps) {
    EXPECT_EQ(AdjustLightness(RGB(0, 0, 0), 0), RGB(0x0D, 0x0D, 0x0D));
    EXPECT_EQ(AdjustLightness(RGB(255, 255, 255), 0), RGB(0xF2, 0xF2, 0xF2));
    EXPECT_EQ(AdjustLightness(RGB(0x80, 0x80, 0x80), 0), RGB(0x80, 0x80, 0x80));

    TermColors t;
    t.background = RGB(0, 0, 0);
    t.foreground = RGB(0x12, 0x34, 0x56);
    t.brightWhite = RGB(255, 255, 255);
    // With both steps at zero the palette is returned as it is, without the clamp, so pure black
    // and white survive.
    const TermColors same = ApplyBrightness(t, 0, 0);
    EXPECT_EQ(same.background, RGB(0, 0, 0));
    EXPECT_EQ(same.brightWhite, RGB(255, 255, 255));

    // The first step count moves the font colours, the second the backgrounds. As soon as one of
    // them is not zero, both groups go through the clamp.
    const TermColors lighter = ApplyBrightness(t, 1, 0);
    EXPECT_EQ(lighter.background, RGB(0x0D, 0x0D, 0x0D));  // delta 0, still clamped
    // One step adds 0.07 of lightness, here from about 0.204 to 0.274. The tolerance covers
    // rounding to 8-bit channels.
    EXPECT_NEAR(RgbToHsl(lighter.foreground).l, RgbToHsl(t.foreground).l + 0.07, 0.003);

    // Steps beyond 3 in either direction count as 3, so 10 and -7 must give the same palette as 3
    // and -3.
    const TermColors ten = ApplyBrightness(t, 10, -7);
    const TermColors three = ApplyBrightness(t, 3, -3);
    for (const auto& f : GetTermColorFields()) EXPECT_EQ(ten.*f.member, three.*f.member) << f.jsonKey;
    EXPECT_NEAR(RgbToHsl(three.foreground).l, RgbToHsl(t.foreground).l + 0.21, 0.003);
}

TEST(ColorMath, DarkAndContrastBoundaries) {
    // The two neighbouring greys have lightness 0.502 and 0.498, so the border of dark lies
    // between them.
    EXPECT_FALSE(ClassifyIsDark(RGB(0x80, 0x80, 0x80)));
    EXPECT_TRUE(ClassifyIsDark(RGB(0x7F, 0x7F, 0x7F)));
    // The WCAG 2 ratio of text on background, at least 3:1: black on
    // #595959 is 2.998:1, on #5A5A5A 3.04:1.
    TermColors t;
    t.foreground = RGB(0, 0, 0);
    t.background = RGB(0x59, 0x59, 0x59);
    EXPECT_FALSE(CheckContrastOk(t));
    t.background = RGB(0x5A, 0x5A, 0x5A);
    EXPECT_TRUE(CheckContrastOk(t));
    // Yellow on blue is 8:1 though both have HSL lightness 0.5.
    t.foreground = RGB(0xFF, 0xFF, 0x00);
    t.background = RGB(0x00, 0x00, 0xFF);
    EXPECT_TRUE(CheckContrastOk(t));
    t.foreground = RGB(0xFF, 0xFF, 0xFF);  // white on yellow is 1.07:1
    t.background = RGB(0xFF, 0xFF, 0x00);
    EXPECT_FALSE(CheckContrastOk(t));
}

TEST(ColorMath, HslKnownValues) {
    const HSL red = RgbToHsl(RGB(255, 0, 0));
    EXPECT_DOUBLE_EQ(red.h, 0);
    EXPECT_DOUBLE_EQ(red.s, 1);
    EXPECT_DOUBLE_EQ(red.l, 0.5);
    const HSL magenta = RgbToHsl(RGB(255, 0, 128));  // g < b: hue wraps
    // Hue is a fraction of a full turn. Here (g - b) / (max - min) is about -0.5, and adding 6
    // before dividing by 6 gives about 0.916 instead of a negative hue.
    EXPECT_GT(magenta.h, 0.9);
    EXPECT_EQ(HslToRgb({2.0 / 3, 1, 0.5}), RGB(0, 0, 255));
    EXPECT_NEAR(HueToRgbChannel(0.2, 0.8, -0.5), 0.8, 1e-12);  // wraps to 0.5 -> p + (q-p)*(2/3-0.5)*6
    // A COLORREF keeps red in its lowest byte, yet the text starts with red, and a channel below
    // 0x10 keeps its leading zero.
    EXPECT_EQ(ColorToHex(RGB(0x0a, 0xbc, 0xde)), L"#0ABCDE");
}

TEST(ColorMath, EveryColourSurvivesTheHslRoundTrip) {
    // All 16,777,216 colours: the lightness shifts rely on a lossless return.
    long mismatches = 0;
    // Plain numbers below 0x1000000 are exactly the valid COLORREFs. Mismatches are counted, so a
    // broken conversion gives one failure and not millions.
    for (COLORREF c = 0; c < 0x1000000; ++c)
        if (HslToRgb(RgbToHsl(c)) != c) ++mismatches;
    EXPECT_EQ(mismatches, 0);
}

TEST(ThemeColors, RealCorpusReadsWithoutWarnings) {
    const std::wstring dir = HUE_CORPUS_DIR;
    // A missing corpus folder skips the test, so a machine without it does not report a failure.
    if (!testhost::FileExists(dir)) GTEST_SKIP() << "corpus folder not found: " << testhost::WideToUtf8(dir);
    const std::vector<testhost::CorpusScheme> schemes = testhost::LoadCorpusSchemes(dir);
    for (const testhost::CorpusScheme& s : schemes) {
        EXPECT_TRUE(s.invalid.empty()) << testhost::WideToUtf8(s.file) << ": "
                                       << testhost::WideToUtf8(s.invalid.empty() ? L"" : s.invalid[0].key);
    }
    // The count is exact, so adding or removing a scheme file means changing this number as well.
    EXPECT_EQ(schemes.size(), 605u);

    // A few exact colours, taken from the files' own text.
    struct Known {
        const wchar_t* file;
        const wchar_t* key;
        COLORREF color;
    } known[] = {
        {L"Dracula.json", L"background", RGB(0x28, 0x2a, 0x36)},
        {L"Dracula.json", L"foreground", RGB(0xf8, 0xf8, 0xf2)},
        {L"3024 Day.json", L"background", RGB(0xf7, 0xf7, 0xf7)},
    };
    // Each colour is checked twice: by looking up and parsing the one key, then through the full
    // parser, which also proves that the table row leads to the right member.
    for (const auto& k : known) {
        const std::wstring text = ReadJsonFileAsUtf8(dir + L"\\" + k.file);
        std::wstring raw;
        ASSERT_TRUE(ExtractJsonStringValue(text, k.key, raw)) << testhost::WideToUtf8(k.file);
        COLORREF fromText = 0;
        ASSERT_TRUE(ParseHexColorStrict(raw, fromText));
        EXPECT_EQ(fromText, k.color) << testhost::WideToUtf8(k.file);
        std::vector<InvalidEntry> invalid;
        const TermColors t = ParseTermColors(text, invalid);
        for (const auto& f : GetTermColorFields()) {
            // The keys are wide C strings, so == would compare addresses and not their text.
            if (wcscmp(f.jsonKey, k.key) == 0) {
                EXPECT_EQ(t.*f.member, k.color);
            }
        }
    }
}

// The sample themes of the release: complete, light and dark ones, and
// exactly one ("Fog") of deliberately low contrast, so that its warning can
// be seen in the details window; beside them one light/dark pair of two of
// them, light member light and dark member dark.
TEST(ThemeColors, ShippedSampleThemesAreCompleteAndReadable) {
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((std::wstring(HUE_THEMES_DIR) + L"\\*.json").c_str(), &fd);
    // A failed search returns INVALID_HANDLE_VALUE, not null. Stopping here matters because the
    // loop body would otherwise read an unfilled fd.
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    int files = 0, dark = 0;
    std::vector<std::string> lowContrast;
    std::vector<ThemePairMembers> pairs;
    // FindFirstFileW has already delivered the first entry, so the body runs before the next one
    // is requested.
    do {
        const std::wstring text = ReadJsonFileAsUtf8(std::wstring(HUE_THEMES_DIR) + L"\\" + fd.cFileName);
        ThemePairMembers pair;
        // The pair check comes first and skips the rest, so a pair file is counted neither as a
        // theme nor as dark or light.
        if (ParseThemePair(text, pair)) {
            pairs.push_back(pair);
            continue;
        }
        std::vector<InvalidEntry> invalid;
        const TermColors t = ParseTermColors(text, invalid);
        EXPECT_TRUE(invalid.empty()) << testhost::WideToUtf8(fd.cFileName);
        if (!CheckContrastOk(t)) lowContrast.push_back(testhost::WideToUtf8(fd.cFileName));
        if (ClassifyIsDark(t.background)) ++dark;
        ++files;
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    EXPECT_GE(files, 6);
    EXPECT_LE(files, 8);
    EXPECT_GE(dark, 2);
    EXPECT_GE(files - dark, 2);
    // Comparing the whole list demands both the name and that no second theme falls below the
    // contrast limit.
    EXPECT_EQ(lowContrast, std::vector<std::string>{"Fog.json"});
    // This must stop the test on failure, since pairs[0] is read right after it.
    ASSERT_EQ(pairs.size(), 1u);
    const struct {
        // The names are references into pairs, which therefore must not change while members is in
        // use.
        const std::wstring& name;
        bool dark;
    } members[] = {{pairs[0].light, false}, {pairs[0].dark, true}};
    for (const auto& m : members) {
        std::vector<InvalidEntry> invalid;
        // A pair stores its members as names without extension, and both must be found in the same
        // folder. A wrong name shows up as reports in invalid.
        const TermColors t = ParseTermColors(
            ReadJsonFileAsUtf8(std::wstring(HUE_THEMES_DIR) + L"\\" + m.name + L".json"), invalid);
        EXPECT_TRUE(invalid.empty()) << testhost::WideToUtf8(m.name);
        EXPECT_EQ(ClassifyIsDark(t.background), m.dark) << testhost::WideToUtf8(m.name);
    }
}
