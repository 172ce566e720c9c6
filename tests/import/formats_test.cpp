// The format readers as pure conversions: every corpus file against its
// Windows Terminal twin, small files for what the corpus lacks, and refusals.
#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include "core/formats/scheme_formats.h"
#include "core/formats/scheme_import.h"
#include "import_util.h"

using namespace importtest;

namespace {

struct CorpusCase {
    const wchar_t* folder;
    const wchar_t* format;  // the table row that must claim every file
    TwinRule rule;
    int files;
    int withoutTwin;  // schemes the collection publishes in this format only
};

class CorpusConversion : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusConversion, EverySchemeEqualsItsTwinByTheCorpusRule) {
    const CorpusCase& c = GetParam();
    const std::wstring dir = CorpusFolder(c.folder);
    const std::vector<std::wstring> files = testhost::FolderFiles(dir);
    ASSERT_EQ(static_cast<int>(files.size()), c.files);
    int compared = 0, noTwin = 0, raised = 0, schemesRaised = 0, modes = 0, rounded = 0;
    std::set<std::wstring> binary;
    for (const std::wstring& file : files) {
        const std::string bytes = testhost::ReadBytes(dir + L"\\" + file);
        if (bytes.compare(0, 8, "bplist00") == 0) binary.insert(file);
        const SchemeFormat* format = FindSchemeFormat(file, bytes);
        ASSERT_NE(format, nullptr) << Narrow(file);
        EXPECT_STREQ(format->name, c.format) << Narrow(file);
        const std::wstring stem = file.rfind(L'.') != std::wstring::npos && std::wstring(c.folder) != L"ghostty"
                                      ? file.substr(0, file.rfind(L'.'))
                                      : file;
        const FormatReadResult read = format->read(bytes, stem);
        ASSERT_TRUE(read.refusal.empty()) << Narrow(file) << ": " << Narrow(read.refusal);
        ASSERT_FALSE(read.schemes.empty()) << Narrow(file);
        TermColors twin;
        if (!Twin(stem, twin)) {
            ++noTwin;
            continue;
        }
        bool found = false;
        for (const ForeignScheme& s : read.schemes) {
            if (s.name != stem) {
                // An appearance of a dual-mode file: "<name> (Dark)" / "(Light)".
                EXPECT_TRUE(s.name == stem + L" (Dark)" || s.name == stem + L" (Light)") << Narrow(s.name);
                ++modes;
                continue;
            }
            found = true;
            int r = 0;
            const std::vector<std::wstring> bad = Differences(s.colors, twin, c.rule, &r, &rounded);
            for (const std::wstring& b : bad) ADD_FAILURE() << Narrow(file) << ": " << Narrow(b);
            raised += r;
            schemesRaised += r > 0;
        }
        EXPECT_TRUE(found) << Narrow(file);
        ++compared;
    }
    EXPECT_EQ(noTwin, c.withoutTwin);
    EXPECT_EQ(compared, 605);
    if (c.rule == TwinRule::Iterm) {
        // The corpus README's figures: the raises, three binary lists, and
        // eleven files made for both appearances.
        EXPECT_EQ(raised, 315);
        EXPECT_EQ(schemesRaised, 178);
        EXPECT_EQ(binary.size(), 3u);
        EXPECT_EQ(modes, 22);
        EXPECT_EQ(rounded, 12);
    } else {
        EXPECT_EQ(raised, 0);
        EXPECT_EQ(modes, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Corpus, CorpusConversion,
    ::testing::Values(CorpusCase{L"schemes", L"iTerm2", TwinRule::Iterm, 605, 0},
                      CorpusCase{L"alacritty", L"Alacritty", TwinRule::Equal, 605, 0},
                      CorpusCase{L"kitty", L"kitty", TwinRule::KittySelection, 605, 0},
                      CorpusCase{L"ghostty", L"Ghostty", TwinRule::Equal, 606, 1},
                      CorpusCase{L"wezterm", L"WezTerm", TwinRule::Equal, 605, 0}),
    [](const ::testing::TestParamInfo<CorpusCase>& info) { return Narrow(info.param.folder); });

// --- small files: what the corpus does not show --------------------------------

// A scheme of our own, in base16 terms (base00..base0F), used by the YAML cases.
const char kBase16Current[] =
    "# a comment line\n"
    "system: \"base16\"\n"
    "name: \"Harbor Dusk\"\n"
    "author: \"Hueport tests\"  # trailing comment\n"
    "variant: \"dark\"\n"
    "palette:\n"
    "  base00: \"1b2430\"\n"
    "  base01: \"243040\"\n"
    "  base02: '#34445a'\n"
    "  base03: 5a6b80\n"
    "  base04: \"8a9aae\"\n"
    "  base05: \"d0d8e2\"\n"
    "  base06: \"e4eaf0\"\n"
    "  base07: \"f4f8fb\"\n"
    "  base08: \"e06c6c\"\n"
    "  base09: \"e0956c\"\n"
    "  base0A: \"e0c96c\"\n"
    "  base0B: \"8cc87a\"\n"
    "  base0C: \"6cc8c0\"\n"
    "  base0D: \"6c9ee0\"\n"
    "  base0E: \"b08ce0\"\n"
    "  base0F: \"a07060\"\n";

const char kBase16Legacy[] =
    "scheme: \"Harbor Dusk Legacy\"\n"
    "author: \"Hueport tests\"\n"
    "base00: \"1b2430\"\nbase01: \"243040\"\nbase02: \"34445a\"\nbase03: \"5a6b80\"\n"
    "base04: \"8a9aae\"\nbase05: \"d0d8e2\"\nbase06: \"e4eaf0\"\nbase07: \"f4f8fb\"\n"
    "base08: \"e06c6c\"\nbase09: \"e0956c\"\nbase0a: \"e0c96c\"\nbase0b: \"8cc87a\"\n"
    "base0c: \"6cc8c0\"\nbase0d: \"6c9ee0\"\nbase0e: \"b08ce0\"\nbase0f: \"a07060\"\n";

std::string Base24() {
    return std::string(kBase16Current) +
           "  base10: \"141b24\"\n  base11: \"0d1218\"\n  base12: \"ff8080\"\n  base13: \"fff080\"\n"
           "  base14: \"a0f090\"\n  base15: \"80f0e8\"\n  base16: \"80b8ff\"\n  base17: \"d0a8ff\"\n";
}

std::string Hex(COLORREF c) { return Narrow(ColorToHex(c)); }

TEST(Formats, Base16AndBase24FollowTheTerminalTemplates) {
    for (const std::string& text : {std::string(kBase16Current), std::string(kBase16Legacy)}) {
        const SchemeFormat* f = FindSchemeFormat(L"harbor.yaml", text);
        ASSERT_NE(f, nullptr);
        EXPECT_STREQ(f->name, L"base16");
        const FormatReadResult r = f->read(text, L"harbor");
        ASSERT_EQ(r.schemes.size(), 1u) << Narrow(r.refusal);
        const TermColors& c = r.schemes[0].colors;
        EXPECT_EQ(Hex(c.background), "#1B2430");
        EXPECT_EQ(Hex(c.black), "#1B2430");
        EXPECT_EQ(Hex(c.foreground), "#D0D8E2");
        EXPECT_EQ(Hex(c.white), "#D0D8E2");
        EXPECT_EQ(Hex(c.cursorColor), "#D0D8E2");
        EXPECT_EQ(Hex(c.selectionBackground), "#34445A");
        EXPECT_EQ(Hex(c.red), "#E06C6C");
        EXPECT_EQ(Hex(c.green), "#8CC87A");
        EXPECT_EQ(Hex(c.yellow), "#E0C96C");
        EXPECT_EQ(Hex(c.blue), "#6C9EE0");
        EXPECT_EQ(Hex(c.purple), "#B08CE0");
        EXPECT_EQ(Hex(c.cyan), "#6CC8C0");
        EXPECT_EQ(Hex(c.brightBlack), "#5A6B80");
        EXPECT_EQ(Hex(c.brightWhite), "#F4F8FB");
        EXPECT_EQ(c.brightRed, c.red);  // base16: brights are the normal colours
        EXPECT_EQ(c.brightCyan, c.cyan);
    }
    EXPECT_EQ(ReadBase16Yaml(kBase16Current, L"x").schemes[0].name, L"Harbor Dusk");
    EXPECT_EQ(ReadBase16Yaml(kBase16Legacy, L"x").schemes[0].name, L"Harbor Dusk Legacy");

    const std::string b24 = Base24();
    const SchemeFormat* f = FindSchemeFormat(L"harbor.yml", b24);
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(f->name, L"base24");
    const TermColors c = f->read(b24, L"h").schemes.at(0).colors;
    EXPECT_EQ(Hex(c.brightRed), "#FF8080");
    EXPECT_EQ(Hex(c.brightYellow), "#FFF080");
    EXPECT_EQ(Hex(c.brightGreen), "#A0F090");
    EXPECT_EQ(Hex(c.brightCyan), "#80F0E8");
    EXPECT_EQ(Hex(c.brightBlue), "#80B8FF");
    EXPECT_EQ(Hex(c.brightPurple), "#D0A8FF");
}

// The other formats' value syntax, each in a minimal file.
struct SyntaxCase {
    const char* label;
    const wchar_t* fileName;
    std::string text;
    const char* background;  // expected
    const char* cursor;
    const char* selection;
};

const char kAnsiToml[] =
    "ansi = [\"#000000\",\"#aa0000\",\"#00aa00\",\"#aaaa00\",\"#0000aa\",\"#aa00aa\",\"#00aaaa\",\"#aaaaaa\"]\n";

std::vector<SyntaxCase> SyntaxCases() {
    std::string kittyColors, ghosttyColors, alacrittyNormal = "[colors.normal]\n";
    const char* names[] = {"black", "red", "green", "yellow", "blue", "magenta", "cyan", "white"};
    for (int i = 0; i < 8; ++i) {
        kittyColors += "color" + std::to_string(i) + " #1" + std::to_string(i) + "2233\n";
        ghosttyColors += "palette = " + std::to_string(i) + "=1" + std::to_string(i) + "2233\n";
        alacrittyNormal += std::string(names[i]) + " = '0x1" + std::to_string(i) + "2233'\n";
    }
    return {
        {"wezterm #rgb is X11 (high nibble)", L"a.toml",
         std::string("[colors]\nbackground = \"#123\"\nforeground = \"#fff\"\n") + kAnsiToml, "#102030", "#F0F0F0",
         "#F0F0F0"},
        {"wezterm rgb() and rgba() with percentages", L"a.toml",
         std::string("[metadata]\nname = \"W\"\n[colors]\nbackground = \"rgb(10, 20, 30)\"\n"
                     "foreground = \"rgba(100%, 50%, 0%, 0.5)\"\ncursor_bg = \"rgb(0 0 255)\"\n") +
             kAnsiToml,
         "#0A141E", "#0000FF", "#FF8000"},
        {"alacritty 0x values, CellForeground / CellBackground", L"a.toml",
         "[colors.primary]\nbackground = '0x101010'\nforeground = '#e0e0e0'\n"
         "[colors.cursor]\ncursor = 'CellForeground'\n[colors.selection]\nbackground = 'CellBackground'\n" +
             alacrittyNormal,
         "#101010", "#E0E0E0", "#101010"},
        {"kitty none and #rgb doubled", L"a.conf",
         "# comment\nbackground #123\nforeground #eeeeee\ncursor none\nselection_background #404040\n" + kittyColors,
         "#112233", "#EEEEEE", "#404040"},
        {"ghostty bare hex and palette entries beyond 15", L"Some Scheme",
         "background = 282828\nforeground = #ebdbb2\ncursor-color = fe8019\npalette = 200=#ffffff\n" + ghosttyColors,
         "#282828", "#FE8019", "#EBDBB2"},
    };
}

TEST(Formats, ValueSyntaxOfEachFormat) {
    for (const SyntaxCase& c : SyntaxCases()) {
        SCOPED_TRACE(c.label);
        const SchemeFormat* f = FindSchemeFormat(c.fileName, c.text);
        ASSERT_NE(f, nullptr);
        const FormatReadResult r = f->read(c.text, L"stem");
        ASSERT_EQ(r.schemes.size(), 1u) << Narrow(r.refusal);
        EXPECT_EQ(Hex(r.schemes[0].colors.background), c.background);
        EXPECT_EQ(Hex(r.schemes[0].colors.cursorColor), c.cursor);
        EXPECT_EQ(Hex(r.schemes[0].colors.selectionBackground), c.selection);
        EXPECT_EQ(Hex(r.schemes[0].colors.brightRed), Hex(r.schemes[0].colors.red));
    }
    EXPECT_EQ(ReadWezTermToml(SyntaxCases()[1].text, L"stem").schemes.at(0).name, L"W");
}

TEST(Formats, SettingsFileWithCommentsAndTrailingCommasGivesEachScheme) {
    const std::vector<std::wstring> names = {L"0x96f", L"Dracula", L"Ubuntu"};
    const std::string text = SettingsJson(names);
    EXPECT_TRUE(HasSchemesArray(text));
    const FormatReadResult r = FindSchemeFormat(L"settings.json", text)->read(text, L"settings");
    ASSERT_EQ(r.schemes.size(), 3u) << Narrow(r.refusal);
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(r.schemes[i].name, names[i]);
        TermColors twin;
        ASSERT_TRUE(Twin(names[i], twin));
        EXPECT_TRUE(Differences(r.schemes[i].colors, twin, TwinRule::Equal).empty());
    }
    // A single theme never counts as a settings file, even naming the word.
    EXPECT_FALSE(HasSchemesArray("{ \"name\": \"schemes\", \"background\": \"#000000\" }"));
    EXPECT_FALSE(HasSchemesArray("{ \"schemes\": \"none\" }"));
}

TEST(Formats, SettingsFileSchemesMayNameThePurplesMagenta) {
    std::string text = SettingsJson({L"Dracula"});
    for (const char* key : {"\"brightPurple\"", "\"purple\""}) {
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, std::strlen(key), std::string(key) == "\"purple\"" ? "\"magenta\"" : "\"brightMagenta\"");
    }
    const FormatReadResult r = FindSchemeFormat(L"settings.json", text)->read(text, L"settings");
    ASSERT_EQ(r.schemes.size(), 1u) << Narrow(r.refusal);
    TermColors twin;
    ASSERT_TRUE(Twin(L"Dracula", twin));
    EXPECT_TRUE(Differences(r.schemes[0].colors, twin, TwinRule::Equal).empty());
}

// Files that must be refused, with the place named.
struct BadCase {
    const char* label;
    const wchar_t* fileName;
    std::string text;
    const wchar_t* reasonHas;
};

std::string Deep(const char* open, const char* close, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    for (int i = 0; i < n; ++i) s += close;
    return s;
}

std::string RandomBytes(unsigned seed, size_t n) {
    std::string s(n, '\0');
    for (char& c : s) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(seed >> 16);
    }
    return s;
}

// A binary list whose dictionaries name the next one at every entry: a
// few hundred bytes that would unfold to 14^16 objects.
std::string BinaryPlistBomb() {
    std::string b = "bplist00";
    std::vector<size_t> offsets;
    offsets.push_back(b.size());
    b += "\x51k";  // object 0: the string "k"
    const int levels = 16, n = 14;
    for (int i = 1; i <= levels; ++i) {
        offsets.push_back(b.size());
        b += static_cast<char>(0xD0 | n);
        b += std::string(n, '\0');  // keys: object 0
        b += std::string(n, static_cast<char>(i < levels ? i + 1 : 0));
    }
    const size_t table = b.size();
    for (size_t o : offsets) {
        b += static_cast<char>(o >> 8);
        b += static_cast<char>(o & 0xFF);
    }
    b += std::string(6, '\0');
    b += "\x02\x01";  // offsets of 2 bytes, references of 1
    auto be64 = [&](uint64_t v) {
        for (int k = 7; k >= 0; --k) b += static_cast<char>((v >> (8 * k)) & 0xFF);
    };
    be64(offsets.size());
    be64(1);
    be64(table);
    return b;
}

TEST(Formats, BrokenFilesAreRefusedWithTheirPlace) {
    const std::string plist = testhost::ReadBytes(CorpusFolder(L"schemes") + L"\\0x96f.itermcolors");
    std::string yamlMissing = kBase16Current;
    yamlMissing.erase(yamlMissing.find("  base0B"), std::string("  base0B: \"8cc87a\"\n").size());
    const std::vector<BadCase> cases = {
        {"truncated XML", L"a.itermcolors", plist.substr(0, plist.size() / 2), L"XML"},
        {"XML nested deeper than a scheme", L"a.itermcolors",
         "<?xml version=\"1.0\"?><plist><dict><key>a</key>" + Deep("<dict><key>k</key>", "</dict>", 5000) +
             "</dict></plist>",
         L"XML"},
        {"binary list cut short", L"a.itermcolors", "bplist00\xd1\x01\x02", L"binaer"},
        {"binary list of endlessly shared objects", L"a.itermcolors", BinaryPlistBomb(), L"zu viele Objekte"},
        {"TOML syntax error", L"a.toml", "[colors.primary]\nbackground = '#000000\n", L"Zeile 2"},
        {"TOML nested too deep", L"a.toml", "a = " + Deep("[", "]", 5000), L"TOML"},
        {"YAML missing a colour", L"a.yaml", yamlMissing, L"base0B"},
        {"YAML list", L"a.yaml", "palette:\n  - base00\n", L"Zeile 2"},
        {"kitty bad value", L"a.conf", "background #12345\n", L"Zeile 1"},
        {"JSON syntax error", L"a.theme", "{\n \"background\": \"#000000\"\n \"foreground\": 1\n}", L"Zeile 3"},
        {"JSON nested too deep", L"a.theme", Deep("[", "]", 100000), L"verschachtelt"},
        {"JSON scheme without its reds", L"a.theme",
         "{\"background\":\"#000000\",\"foreground\":\"#ffffff\",\"black\":\"#000000\"}", L"red"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        const SchemeFormat* f = FindSchemeFormat(c.fileName, c.text);
        ASSERT_NE(f, nullptr);
        const FormatReadResult r = f->read(c.text, L"a");
        EXPECT_TRUE(r.schemes.empty());
        EXPECT_NE(r.refusal.find(c.reasonHas), std::wstring::npos) << Narrow(r.refusal);
    }
    // Random bytes under every extension: refused or not claimed, never a scheme.
    for (const wchar_t* name : {L"r.itermcolors", L"r.yaml", L"r.yml", L"r.toml", L"r.conf", L"r.theme", L"r"}) {
        for (unsigned seed = 1; seed <= 20; ++seed) {
            std::string bytes = RandomBytes(seed, 4000);
            if (seed % 2) bytes = "bplist00" + bytes;
            const SchemeFormat* f = FindSchemeFormat(name, bytes);
            if (!f) continue;
            const FormatReadResult r = f->read(bytes, L"r");
            EXPECT_TRUE(r.schemes.empty()) << Narrow(name);
            EXPECT_FALSE(r.refusal.empty()) << Narrow(name);
        }
    }
}

TEST(Formats, NamesBecomePlainFileNames) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"Builtin Solarized Dark", L"Builtin Solarized Dark"},
        {L"a/b\\c:d*e?f\"g<h>i|j", L"a_b_c_d_e_f_g_h_i_j"},
        {L"Trailing dots... ", L"Trailing dots"},
        // A device name before the first dot, in any letter case, with the
        // superscript digits too, gets "_" before that dot.
        {L"CON", L"CON_"},
        {L"nul.theme", L"nul_.theme"},
        {L"NUL.dark.blue", L"NUL_.dark.blue"},
        {L"COM1", L"COM1_"},
        {L"lpt9.a", L"lpt9_.a"},
        {L"COM\u00B2", L"COM\u00B2_"},
        {L"LPT\u00B9.b", L"LPT\u00B9_.b"},
        {L"CONIN$", L"CONIN$_"},
        {L"AUX .x", L"AUX_ .x"},
        {L"CONSOLE", L"CONSOLE"},
        {L"x.CON", L"x.CON"},
        {L"Com10", L"Com10"},
        {L"NULL", L"NULL"},
        {L"...", L"Import"},
        {L"", L"Import"},
        {L"tab\there", L"tab_here"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakePlainThemeName(c.in), c.out) << Narrow(c.in);
}

TEST(Formats, DisplayP3PrimariesLandOnTheSrgbGamutEdge) {
    // P3 white stays white; P3 pure red lies outside sRGB and is clamped to it.
    double r = 1, g = 1, b = 1;
    DisplayP3ToSrgb(r, g, b);
    EXPECT_NEAR(r, 1.0, 1e-6);
    EXPECT_NEAR(g, 1.0, 1e-6);
    EXPECT_NEAR(b, 1.0, 1e-6);
    r = 1, g = 0, b = 0;
    DisplayP3ToSrgb(r, g, b);
    EXPECT_NEAR(r, 1.0, 1e-6);
    EXPECT_NEAR(g, 0.0, 1e-6);
    EXPECT_NEAR(b, 0.0, 1e-6);
    // A mid grey is the same in both spaces.
    r = g = b = 0.5;
    DisplayP3ToSrgb(r, g, b);
    EXPECT_NEAR(r, 0.5, 1e-6);
    EXPECT_NEAR(b, 0.5, 1e-6);
}

}  // namespace
