#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>
#include "core/apply/applied_colors.h"
#include "core/filters/filter_sections.h"
#include "core/filters/filter_generation.h"
#include "core/filters/saved_filters.h"
#include "core/filters/filter_contrast.h"
#include "core/text/ini_helpers.h"
#include "core/filters/base_colors.h"
#include "core/plugin/plugin_paths.h"
#include "core/apply/theme_apply.h"
#include "core/plugin/theme_pool.h"
#include <cwchar>
#include "filters_test_util.h"
#include "testhost.h"

using filterstest::DistinctColors;
using filterstest::Gray;
using filterstest::SectionOf;
using Entries = std::vector<std::wstring>;

namespace {

// The repair with every colour taken as the user's own and no records kept;
// count receives the number of colours moved.
std::vector<std::wstring> RepairWithoutRecords(const std::vector<std::wstring>& entries, COLORREF background,
                                               int& count, double minRatio = kDefaultMinimumContrast) {
    const ContrastRepair repair = RepairLowContrastEntries(entries, background, {}, nullptr, nullptr, nullptr, minRatio);
    count = repair.movedCount;
    return repair.entries;
}

// The generated tail for the plain pattern table, numbered from firstNumber.
Entries GeneratedTail(int firstNumber, const TermColors& colors) {
    Entries tail;
    int n = firstNumber;
    for (const ExtPattern& row : GetExtPatternTable()) {
        tail.push_back(L"ColorFilter" + std::to_wstring(n) + L"=" + row.pattern);
        tail.push_back(L"ColorFilter" + std::to_wstring(n) + L"Color=" +
                       std::to_wstring(ResolveExtCategoryColor(row.category, colors)));
        ++n;
    }
    return tail;
}

Entries Head(const Entries& entries, size_t count) {
    return Entries(entries.begin(), entries.begin() + std::min(count, entries.size()));
}

Entries Concat(Entries a, const Entries& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const wchar_t kRow31[] = L"*.bak;*.tmp;Test*.;*.vspscc;*.vssscc;*.dmp;*.map;*.sym;tmp;*.bash;";

}  // namespace

TEST(ColorFilterKeys, Recognition) {
    const struct {
        const wchar_t* key;
        bool isFilterKey;
        const wchar_t* number;
        bool isColor;
    } cases[] = {
        {L"ColorFilter1", true, L"1", false},
        {L"ColorFilter12Color", true, L"12", true},
        {L"ColorFilter05", true, L"5", false},
        {L"ColorFilter000Color", true, L"0", true},
        {L"ColorFilter123456789012345678901234567890", true, L"123456789012345678901234567890", false},
        {L"ColorFilter", false, L"", false},
        {L"ColorFilterX", false, L"", false},
        {L"ColorFilterColor", false, L"", false},
        {L"ColorFilter3Colour", false, L"", false},
        {L"ColorFilter3color", true, L"3", true},
        {L"colorfilter3", true, L"3", false},
        {L"COLORFILTER04COLOR", true, L"4", true},
        {L"ColorFilter3Color2", false, L"", false},
        {L"ColorFilter3 ", false, L"", false},
        {L"XColorFilter3", false, L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testhost::WideToUtf8(c.key));
        EXPECT_EQ(IsOwnColorFilterKey(c.key), c.isFilterKey);
        std::wstring number;
        bool isColor = false;
        ASSERT_EQ(ParseColorFilterKey(c.key, number, isColor), c.isFilterKey);
        if (c.isFilterKey) {
            EXPECT_EQ(number, c.number);
            EXPECT_EQ(isColor, c.isColor);
        }
    }
}

// The parsed section every step of an application works on: each entry
// back as text byte for byte, however odd, and a filter known by its key
// only where the entry has "=".
TEST(ColorFilterKeys, ParsedSectionKeepsEveryEntry) {
    const struct {
        const wchar_t* text;
        const wchar_t* key;
        const wchar_t* value;
        bool hasEquals;
        const wchar_t* number;  // null: no filter entry
        bool isColor;
    } cases[] = {
        {L"ColorFilter1=*.txt;", L"ColorFilter1", L"*.txt;", true, L"1", false},
        {L"colorfilter007COLOR=255", L"colorfilter007COLOR", L"255", true, L"7", true},
        {L"ColorFilter1=*.a=b;", L"ColorFilter1", L"*.a=b;", true, L"1", false},  // "=" in the masks
        {L"ColorFilter1", L"ColorFilter1", L"", false, nullptr, false},        // no "=": no filter
        {L"ColorFilter2 =x", L"ColorFilter2 ", L"x", true, nullptr, false},     // a blank keeps it apart
        {L"  BackColor = 5 ", L"  BackColor ", L" 5 ", true, nullptr, false},
        {L"=orphan", L"", L"orphan", true, nullptr, false},
        {L"Key=", L"Key", L"", true, nullptr, false},
        {L"; a comment", L"; a comment", L"", false, nullptr, false},
    };
    Entries texts;
    for (const auto& c : cases) texts.push_back(c.text);
    texts.push_back(L"ColorFilter1=*.dup;");  // a key twice stays twice
    const ColorSection section = ParseColorSection(texts);
    EXPECT_EQ(ColorSectionText(section), texts);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        const SectionEntry& e = section[i];
        SCOPED_TRACE(testhost::WideToUtf8(c.text));
        EXPECT_EQ(e.Key(), c.key);
        EXPECT_EQ(e.Value(), c.value);
        EXPECT_EQ(e.HasEquals(), c.hasEquals);
        EXPECT_EQ(e.isFilter, c.number != nullptr);
        if (c.number) {
            EXPECT_EQ(e.number, c.number);
            EXPECT_EQ(e.isColorEntry, c.isColor);
        }
    }
    // The filters as the host reads them: the first masks entry of a
    // number wins, leading zeros and letter case aside.
    const std::vector<SectionFilterView> filters = SectionFilters(section);
    ASSERT_EQ(filters.size(), 1u);
    EXPECT_EQ(filters[0].number, L"1");
    EXPECT_EQ(filters[0].pattern, L"*.txt;");
    EXPECT_FALSE(filters[0].hasColor);
}

TEST(ColorFilterKeys, GeneratedPatternsAreExactTableRowsOrExtras) {
    const Entries extras = {L"*.cpp;*.h;"};
    EXPECT_TRUE(IsKnownGeneratedPattern(L">Directories", nullptr));
    EXPECT_TRUE(IsKnownGeneratedPattern(kRow31, nullptr));
    EXPECT_FALSE(IsKnownGeneratedPattern(L">directories", nullptr));
    EXPECT_FALSE(IsKnownGeneratedPattern(L"*.wma;", nullptr));  // the row has no final ";"
    EXPECT_FALSE(IsKnownGeneratedPattern(L"*.cpp;*.h;", nullptr));
    EXPECT_TRUE(IsKnownGeneratedPattern(L"*.cpp;*.h;", &extras));
    EXPECT_TRUE(IsKnownGeneratedPattern(L"*.wma", &extras));
}

TEST(AutoColorFilters, UserFiltersFirstThenGeneratedInTableOrder) {
    const TermColors colors = DistinctColors();
    const EffectiveColorFilters plain = BuildEffectiveColorFilters({});
    const size_t rows = GetExtPatternTable().size();
    ASSERT_EQ(plain.entries.size(), rows);
    EXPECT_TRUE(plain.ownOverridePatterns.empty());

    const struct {
        const char* name;
        Entries section;
        Entries expectedHead;  // before the generated tail
        int firstGenerated;    // number of the first generated filter
    } cases[] = {
        {"table row dropped, colour without masks dropped",
         {L"BackColor=0", L"ColorFilter3=*.foo;", L"ColorFilter3Color=255", std::wstring(L"ColorFilter7=") + kRow31,
          L"ColorFilter7Color=1", L"ColorFilter9Color=65280"},
         {L"BackColor=0", L"ColorFilter1=*.foo;", L"ColorFilter1Color=255"},
         2},
        {"renumbered in the order of the old numbers",
         {L"ColorFilter12=*.b;", L"ColorFilter12Color=2", L"ColorFilter3=*.a;", L"ColorFilter3Color=1"},
         {L"ColorFilter1=*.a;", L"ColorFilter1Color=1", L"ColorFilter2=*.b;", L"ColorFilter2Color=2"},
         3},
        {"leading zeros and repeats: the first entry wins, as the host reads it",
         {L"ColorFilter10=*.ten;", L"ColorFilter05=*.five;", L"ColorFilter5=*.five-later;", L"ColorFilter5Color=7",
          L"ColorFilter005Color=8"},
         {L"ColorFilter1=*.five;", L"ColorFilter1Color=7", L"ColorFilter2=*.ten;"},
         3},
        {"numbers beyond any integer keep their place",
         {L"ColorFilter99999999999999999999=*.huge;", L"ColorFilter2=*.two;", L"ColorFilter4294967297=*.big;"},
         {L"ColorFilter1=*.two;", L"ColorFilter2=*.big;", L"ColorFilter3=*.huge;"},
         4},
        {"entries without = are dropped, other entries stay in place",
         {L"Junk", L"ColorFilter1=*.a;", L"ForeColor=1", L"ColorFilterX=keep", L"ColorFilter2Colour=keep"},
         {L"ForeColor=1", L"ColorFilterX=keep", L"ColorFilter2Colour=keep", L"ColorFilter1=*.a;"},
         2},
        {"a colour value is carried over exactly as it was",
         {L"ColorFilter1=*.a;", L"ColorFilter1Color=0x00FF"},
         {L"ColorFilter1=*.a;", L"ColorFilter1Color=0x00FF"},
         2},
        {"empty section", {}, {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BuildAutoColorFilterSection(c.section, plain, colors),
                  Concat(c.expectedHead, GeneratedTail(c.firstGenerated, colors)));
    }

    // The example in full: the generated filters are numbered from 2, the
    // long-standing 95 as 2 to 96, then the rows added for more types.
    const Entries out = BuildAutoColorFilterSection(cases[0].section, plain, colors);
    ASSERT_EQ(out.size(), 3u + 2u * rows);
    EXPECT_EQ(out[3], L"ColorFilter2=*+*.;*up.;*#.;");
    EXPECT_EQ(out[4], L"ColorFilter2Color=" + std::to_wstring(colors.black));
    EXPECT_EQ(out[191], L"ColorFilter96=>Directories");
    EXPECT_EQ(out[192], L"ColorFilter96Color=" + std::to_wstring(colors.white));
    // A second run over its own output changes nothing.
    EXPECT_EQ(BuildAutoColorFilterSection(out, plain, colors), out);
}

TEST(AutoColorFilters, OverrideReplacesTheCategoryRowsAtItsFirstRow) {
    const TermColors colors = DistinctColors();
    const ExtCategoryOverrides overrides = {{ExtCategory::SourceCode, SplitAndValidateExtensionList(L"cpp;h")}};
    const EffectiveColorFilters effective = BuildEffectiveColorFilters(overrides);
    // Its nineteen long-standing rows and the two added for more types.
    ASSERT_EQ(effective.entries.size(), GetExtPatternTable().size() - 21u + 1u);
    EXPECT_EQ(effective.ownOverridePatterns, Entries{L"*.cpp;*.h;"});
    const std::vector<ExtPattern>& table = GetExtPatternTable();
    for (size_t i = 0; i < 25; ++i) EXPECT_EQ(effective.entries[i].pattern, table[i].pattern);
    EXPECT_EQ(effective.entries[25].pattern, L"*.cpp;*.h;");
    EXPECT_EQ(effective.entries[25].category, ExtCategory::SourceCode);
    EXPECT_EQ(effective.entries[26].pattern, table[26].pattern);  // row 27, a text documents row
    for (size_t i = 26; i < effective.entries.size(); ++i)
        EXPECT_NE(effective.entries[i].category, ExtCategory::SourceCode);

    const Entries first = BuildAutoColorFilterSection({L"ColorFilter1=*.mine;"}, effective, colors);
    ASSERT_EQ(first.size(), 1u + 2u * effective.entries.size());
    EXPECT_EQ(first[1 + 2 * 25], L"ColorFilter27=*.cpp;*.h;");
    EXPECT_EQ(first[2 + 2 * 25], L"ColorFilter27Color=" + std::to_wstring(colors.green));
    // The next run knows its own override filter and writes it once again.
    EXPECT_EQ(BuildAutoColorFilterSection(first, effective, colors), first);
}

TEST(AutoColorFilters, EmptyOverrideWritesNoFilterForTheCategory) {
    const EffectiveColorFilters effective = BuildEffectiveColorFilters({{ExtCategory::AudioClean, {}}});
    // Its six long-standing rows and the one added for more types.
    EXPECT_EQ(effective.entries.size(), GetExtPatternTable().size() - 7u);
    EXPECT_TRUE(effective.ownOverridePatterns.empty());
    for (const ExtPattern& e : effective.entries) EXPECT_NE(e.category, ExtCategory::AudioClean);
}

TEST(AutoColorFilters, DiagnosticText) {
    EXPECT_EQ(BuildExtensionOverrideDiagnostic({}, L"C:\\p\\themes\\active\\X.active.ini"),
              L"kein [ExtensionCategories]-Abschnitt gefunden (oder komplett leer) in C:\\p\\themes\\active\\X.active.ini");
    EXPECT_EQ(BuildExtensionOverrideDiagnostic(
                  {{ExtCategory::SourceCode, {L"*.cpp", L"*.h"}}, {ExtCategory::AudioClean, {}}}, L"x.ini"),
              L"2 Kategorie(n) ueberschrieben: AudioClean=[] SourceCode=[*.cpp;*.h] ");
}

TEST(AutoColorFilters, TokenSharedByTwoCategoriesWarnsOnce) {
    const std::wstring reason =
        L"Endung auch in \"TextDocuments\" vergeben - TC verwendet vermutlich nur die zuerst genannte Kategorie "
        L"(\"SourceCode\"), die zweite Zuordnung bleibt wirkungslos";
    const std::vector<InvalidEntry> shared = FindSharedOverrideTokens(
        {{ExtCategory::SourceCode, {L"*.txt", L"*.c"}}, {ExtCategory::TextDocuments, {L"*.txt", L"*.doc"}}});
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].key, L"*.txt");
    EXPECT_EQ(shared[0].rawValue, L"SourceCode");
    EXPECT_EQ(shared[0].reason, reason);

    EXPECT_TRUE(FindSharedOverrideTokens({{ExtCategory::SourceCode, {L"*.txt"}}}).empty());
    EXPECT_TRUE(FindSharedOverrideTokens({{ExtCategory::SourceCode, {L"*.txt"}}, {ExtCategory::AudioClean, {}}})
                    .empty());
    // A third category meets it again: one more warning, naming the first.
    const std::vector<InvalidEntry> three =
        FindSharedOverrideTokens({{ExtCategory::AudioClean, {L"*.txt"}},
                                  {ExtCategory::SourceCode, {L"*.txt"}},
                                  {ExtCategory::TextDocuments, {L"*.txt"}}});
    ASSERT_EQ(three.size(), 2u);
    EXPECT_EQ(three[1].rawValue, L"AudioClean");
}

TEST(SavedColorFilters, MirrorLeavesOutEveryRedirect) {
    EXPECT_EQ(SelectMirroredEntries({L"RedirectSection=x.ini", L"BackColor=1", L"redirectsection=y", L"REDIRECTSECTION",
                                     L"Junk", L"ColorFilter1=*.a;", L"RedirectSectionX=keep"}),
              (Entries{L"BackColor=1", L"Junk", L"ColorFilter1=*.a;", L"RedirectSectionX=keep"}));
    EXPECT_TRUE(SelectMirroredEntries({L"RedirectSection=x"}).empty());
}

TEST(SavedColorFilters, MergeLaysTheSavedCopyOverTheTarget) {
    const Entries allBase = {L"BackColor=1", L"ForeColor=2", L"MarkColor=3",
                             L"CursorColor=4", L"CursorText=5", L"BackColor2=6", L"Junk"};
    EXPECT_FALSE(MergeSavedColorEntries(allBase, {L"ColorFilter1=*.a;"}).has_value());
    EXPECT_FALSE(MergeSavedColorEntries({}, {L"ColorFilter1=*.a;"}).has_value());

    const auto merged = MergeSavedColorEntries(
        {L"BackColor=9", L"ColorFilter1=*.a;", L"ColorFilter1Color=5", L"Junk", L"ColorFilter7=*.x;", L"K=3"},
        {L"BackColor=1", L"ColorFilter1=*.old;", L"ColorFilter1Color=1", L"Stray", L"ColorFilter2=*.keep;",
         L"colorfilter7=*.lower;", L"K=1", L"K=2"});
    ASSERT_TRUE(merged.has_value());
    // Only filters come back, matched without regard to letter case: the
    // section's other keys are the user's now.
    EXPECT_EQ(*merged, (Entries{L"BackColor=1", L"ColorFilter1=*.a;", L"ColorFilter1Color=5", L"ColorFilter2=*.keep;",
                                L"colorfilter7=*.x;", L"K=1", L"K=2"}));
    EXPECT_FALSE(MergeSavedColorEntries({L"InverseCursor=1", L"K=3"}, {L"InverseCursor=0"}).has_value());
}

TEST(ContrastRepair, MovesColoursBelowTheRatio) {
    const std::wstring black = Gray(0);
    const std::wstring white = std::to_wstring(static_cast<unsigned long>(RGB(255, 255, 255)));
    const struct {
        const char* name;
        COLORREF background;
        std::wstring entry;
        bool changed;
    } cases[] = {
        {"same colour as the background", RGB(0, 0, 0), L"ColorFilter1Color=" + black, true},
        {"just below 3:1 (2.998)", RGB(0, 0, 0), L"ColorFilter1Color=" + Gray(89), true},
        {"just above 3:1", RGB(0, 0, 0), L"ColorFilter1Color=" + Gray(90), false},
        {"light background, below", RGB(255, 255, 255), L"ColorFilter2Color=" + Gray(149), true},
        {"light background, above", RGB(255, 255, 255), L"ColorFilter2Color=" + Gray(148), false},
        // The mirror left these as they were (lightness 0.5 either way).
        {"red on mid grey", RGB(128, 128, 128), L"ColorFilter1Color=255", true},
        {"dull red on mid grey", RGB(128, 128, 128),
         L"ColorFilter1Color=" + std::to_wstring(static_cast<unsigned long>(RGB(0x99, 0x66, 0x66))), true},
        {"mid grey on itself", RGB(128, 128, 128), L"ColorFilter1Color=" + Gray(128), true},
        {"any key ending in Color", RGB(0, 0, 0), L"SomethingColor=" + black, true},
        {"Color alone", RGB(0, 0, 0), L"Color=" + black, true},
        {"base key", RGB(0, 0, 0), L"BackColor=" + black, false},
        {"base key", RGB(0, 0, 0), L"CursorColor=" + black, false},
        {"masks entry", RGB(0, 0, 0), L"ColorFilter1=0", false},
        {"key case ignored, as the host reads keys", RGB(0, 0, 0), L"ColorFilter1color=0", true},
        {"hexadecimal", RGB(0, 0, 0), L"ColorFilter1Color=0x0", false},
        {"blank after the digits", RGB(0, 0, 0), L"ColorFilter1Color=0 ", false},
        {"sign", RGB(0, 0, 0), L"ColorFilter1Color=-1", false},
        {"beyond 32 bits", RGB(0, 0, 0), L"ColorFilter1Color=4294967296", false},
        {"empty value", RGB(0, 0, 0), L"ColorFilter1Color=", false},
        {"no =", RGB(0, 0, 0), L"ColorFilter1Color", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int count = -1;
        const Entries out = RepairWithoutRecords({c.entry}, c.background, count);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(count, c.changed ? 1 : 0);
        if (!c.changed) {
            EXPECT_EQ(out[0], c.entry);
            continue;
        }
        const ProfileEntry before = SplitProfileEntry(c.entry);
        const ProfileEntry after = SplitProfileEntry(out[0]);
        EXPECT_EQ(after.key, before.key);
        const COLORREF own = static_cast<COLORREF>(std::stoul(before.value));
        const COLORREF moved = static_cast<COLORREF>(std::stoul(after.value));
        EXPECT_EQ(moved, ReadableColor(own, c.background, kDefaultMinimumContrast));
        EXPECT_GE(ContrastRatio(moved, c.background), 3.0);
        // At 4.5 (the level for body text) it moves further; at 1 not at all.
        int stricter = 0;
        const COLORREF further =
            static_cast<COLORREF>(std::stoul(SplitProfileEntry(RepairWithoutRecords({c.entry}, c.background, stricter,
                                                                                       4.5)[0]).value));
        EXPECT_GE(ContrastRatio(further, c.background), 4.5);
        int none = -1;
        EXPECT_EQ(RepairWithoutRecords({c.entry}, c.background, none, 1.0)[0], c.entry);
        EXPECT_EQ(none, 0);
    }
    int count = 0;
    const Entries mixed = {L"BackColor=0", L"Junk", L"ColorFilter1Color=0", L"ColorFilter2Color=" + white,
                           L"ColorFilter3Color=" + Gray(20)};
    const Entries fixed = RepairWithoutRecords(mixed, RGB(0, 0, 0), count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Head(fixed, 2), Head(mixed, 2));
    EXPECT_EQ(fixed[3], mixed[3]);
}

TEST(ContrastRepair, StartsFromTheUsersOwnColour) {
    const std::wstring own = Gray(40);  // too dark for a dark background, fine on a light one
    const COLORREF dark = RGB(0, 0, 0), light = RGB(255, 255, 255);
    const Entries section = {L"ColorFilter1=*.mine;", L"ColorFilter1Color=" + own, L"PaneColor=" + own};

    ContrastRepair onDark = RepairLowContrastEntries(section, dark, {}, nullptr);
    EXPECT_EQ(onDark.movedCount, 2);
    const std::wstring moved = SplitProfileEntry(onDark.entries[1]).value;
    ASSERT_NE(moved, own);
    ASSERT_EQ(onDark.records.size(), 2u);
    EXPECT_EQ(onDark.records[0].identity, L"filter:*.mine;");  // named by its masks, not its number
    EXPECT_EQ(onDark.records[1].identity, L"key:PaneColor");

    // Again on the dark background: nothing to change, nothing counted.
    ContrastRepair again = RepairLowContrastEntries(onDark.entries, dark, onDark.records, nullptr);
    EXPECT_FALSE(again.changed);
    EXPECT_EQ(again.movedCount, 0);
    // Renumbered, on a light background: the user's own colour comes back.
    const Entries renumbered = {L"ColorFilter7=*.mine;", L"ColorFilter7Color=" + moved, L"PaneColor=" + moved};
    ContrastRepair onLight = RepairLowContrastEntries(renumbered, light, again.records, nullptr);
    EXPECT_EQ(onLight.entries, (Entries{L"ColorFilter7=*.mine;", L"ColorFilter7Color=" + own, L"PaneColor=" + own}));
    EXPECT_EQ(onLight.movedCount, 0);
    // A value no record wrote is the user's new own colour, and the old
    // records stop speaking for it.
    const Entries changed = {L"ColorFilter1=*.mine;", L"ColorFilter1Color=" + Gray(200)};
    ContrastRepair mine = RepairLowContrastEntries(changed, light, onDark.records, nullptr);
    EXPECT_EQ(mine.entries[1], L"ColorFilter1Color=" + std::to_wstring(static_cast<unsigned long>(
                                                           ReadableColor(RGB(200, 200, 200), light, 3.0))));
    ASSERT_EQ(mine.records.size(), 2u);
    EXPECT_EQ(mine.records[0].identity, L"key:PaneColor");  // not in this section: kept
    EXPECT_EQ(mine.records[1].ownValue, Gray(200));
    // The theme's own filters are repaired but never remembered.
    const std::vector<std::wstring> extras = {L"*.mine;"};
    EXPECT_TRUE(RepairLowContrastEntries(section, dark, {}, &extras).records.size() == 1);
}

// ---- On real files -----------------------------------------------------------

// A theme of the distinct colours in a plug-in folder, applied through the
// one application step to a colour file of its own (the host in light mode).
class ColorFilterFiles : public ::testing::Test {
protected:
    testhost::TempDir dir;
    std::wstring pluginDir = dir / L"plugin";
    std::wstring colorIni = dir / L"color.ini";
    std::wstring wincmd = dir / L"wincmd.ini";
    std::wstring activeIni;
    std::wstring pluginIni;
    TermColors colors = DistinctColors();
    ApplyOutcome last;

    void SetUp() override {
        CreateDirectoryW(pluginDir.c_str(), nullptr);
        CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
        std::wstring json = L"{";
        for (const TermColorField& field : GetTermColorFields()) {
            const COLORREF c = colors.*(field.member);
            wchar_t hex[8];
            std::swprintf(hex, 8, L"#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
            json += std::wstring(json.size() > 1 ? L"," : L"") + L"\"" + field.jsonKey + L"\": \"" + hex + L"\"";
        }
        testhost::WriteUtf8(pluginDir + L"\\themes\\Theme.json", json + L"}");
        activeIni = GetActiveIniPath(pluginDir, L"Theme");
        pluginIni = PluginIniPathIn(pluginDir);
        // A theme is active, with no record of its filters yet (as kept
        // before the record): the generated filters are known by their masks.
        WriteProfileValue(pluginIni, L"Kolorix", L"ActiveTheme", L"Old");
        WriteProfileValue(wincmd, L"Configuration", L"DarkMode", L"0");
    }
    // No contrast repair: the filters keep the theme's colours.
    double minRatio = kDefaultMinimumContrast;
    void WithoutRepair() {
        WriteProfileValue(pluginIni, L"Kolorix", L"MinimumContrast", L"1");
        minRatio = 1;
    }
    std::vector<InvalidEntry> Apply(bool autoFilters = true) {
        last = ApplyThemeColors(pluginDir, colorIni, L"Theme", wincmd, autoFilters);
        EXPECT_TRUE(last.applied);
        std::vector<InvalidEntry> out;
        for (const InvalidEntry& w : last.warnings)
            if (w.key != kContrastNoteKey) out.push_back(w);  // the distinct colours are no readable theme
        return out;
    }
    // The six base entries as written: the mark and the cursor bar readable
    // (marksMoved, when given, counts those two moved).
    Entries Base(int* marksMoved = nullptr) const {
        const TermColors written = ReadableLook(ThemeLook(colors), minRatio, marksMoved).light;
        Entries base;
        size_t count = 0;
        const BaseColorKey* keys = GetBaseColorKeys(count);
        for (size_t i = 0; i < count; ++i)
            base.push_back(std::wstring(keys[i].hostKey) + L"=" + std::to_wstring(written.*keys[i].member));
        return base;
    }
};

TEST_F(ColorFilterFiles, GeneratedFiltersFollowTheUsersAndKeepOtherSections) {
    WithoutRepair();
    ASSERT_TRUE(ReplaceProfileSection(colorIni, L"Colors",
                                      {L"BackColor=0", L"ColorFilter3=*.foo;", L"ColorFilter3Color=255",
                                       L"ColorFilter7=*.wma", L"ColorFilter9Color=65280"}));
    ASSERT_TRUE(ReplaceProfileSection(colorIni, L"ColorsDark", {L"BackColor=5", L"ColorFilter1=*.dark;"}));
    ASSERT_TRUE(WriteProfileValue(colorIni, L"Other", L"a", L"1"));
    EnsureActiveIniExists(pluginDir, L"Theme");
    ASSERT_TRUE(ReplaceProfileSection(activeIni, L"ExtensionCategories",
                                      {L"SourceCode=cpp;txt", L"TextDocuments=txt", L"AudioClean="}));

    const std::vector<InvalidEntry> warnings = Apply();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].key, L"*.txt");
    EXPECT_EQ(last.extensionDiagnostic,
              L"3 Kategorie(n) ueberschrieben: AudioClean=[] SourceCode=[*.cpp;*.txt] TextDocuments=[*.txt] ");

    const Entries written = SectionOf(colorIni, L"Colors");
    const EffectiveColorFilters effective = BuildEffectiveColorFilters(LoadExtensionCategoryOverrides(activeIni));
    EXPECT_EQ(written.size(), 8u + 2u * effective.entries.size());
    EXPECT_EQ(Head(written, 8), Concat(Base(), {L"ColorFilter1=*.foo;", L"ColorFilter1Color=255"}));
    EXPECT_NE(std::find(written.begin(), written.end(), L"ColorFilter27=*.cpp;*.txt;"), written.end());
    EXPECT_EQ(SectionOf(colorIni, L"ColorsDark"), (Entries{L"BackColor=5", L"ColorFilter1=*.dark;"}));
    EXPECT_EQ(ReadProfileString(colorIni, L"Other", L"a"), L"1");
    EXPECT_EQ(SectionOf(activeIni, L"ColorFilters"), written);

    Apply();
    EXPECT_EQ(SectionOf(colorIni, L"Colors"), written);
}

TEST_F(ColorFilterFiles, MissingFilesAndSections) {
    WithoutRepair();
    const std::wstring missing = dir / L"missing.ini";
    MirrorColorFilters(missing, false, activeIni);
    EXPECT_FALSE(testhost::FileExists(missing));
    EXPECT_FALSE(testhost::FileExists(activeIni));

    // No colour file yet: the base colours and the generated filters make it.
    EXPECT_TRUE(Apply().empty());
    EXPECT_EQ(SectionOf(colorIni, L"Colors"), Concat(Base(), GeneratedTail(1, colors)));
}

TEST_F(ColorFilterFiles, MirrorAndRestoreRoundTrip) {
    WithoutRepair();
    EnsureActiveIniExists(pluginDir, L"Theme");
    // A mask outside the ANSI code page survives only because the host's file
    // is Unicode and the new per-theme file is created as Unicode too.
    ASSERT_TRUE(EnsureUnicodeProfileFile(colorIni));
    ASSERT_TRUE(ReplaceProfileSection(colorIni, L"Colors",
                                      {L"RedirectSection=elsewhere.ini", L"BackColor=1", L"ColorFilter1=*.Ω;",
                                       L"ColorFilter1Color=255", L"ColorFilter2=*.b;"}));
    MirrorColorFilters(colorIni, false, activeIni);
    const Entries saved = {L"BackColor=1", L"ColorFilter1=*.Ω;", L"ColorFilter1Color=255", L"ColorFilter2=*.b;"};
    EXPECT_EQ(SectionOf(activeIni, L"ColorFilters"), saved);

    // An empty host section leaves the saved copy alone.
    MirrorColorFilters(dir / L"empty.ini", false, activeIni);
    EXPECT_EQ(SectionOf(activeIni, L"ColorFilters"), saved);

    // With filters by hand the saved filters come back over the section;
    // its other keys stay the section's (the base colours the theme's).
    ASSERT_TRUE(ReplaceProfileSection(colorIni, L"Colors",
                                      {L"BackColor=7", L"ColorFilter1=*.other;", L"ColorFilter3=*.kept;"}));
    Apply(false);
    const Entries base = Base();
    EXPECT_EQ(SectionOf(colorIni, L"Colors"),
              Concat(Concat({base[0], L"ColorFilter1=*.Ω;", L"ColorFilter3=*.kept;"}, Entries(base.begin() + 1, base.end())),
                     {L"ColorFilter1Color=255", L"ColorFilter2=*.b;"}));
    EXPECT_TRUE(SectionOf(colorIni, L"ColorsDark").empty());

    // A copy of base colours only brings nothing back: the six values are
    // written where they stand.
    ASSERT_TRUE(ReplaceProfileSection(activeIni, L"ColorFilters", {L"BackColor=3", L"ForeColor=4"}));
    ASSERT_TRUE(ReplaceProfileSection(colorIni, L"Colors", {L"ColorFilter1=*.x;"}));
    Apply(false);
    EXPECT_EQ(SectionOf(colorIni, L"Colors"), Concat({L"ColorFilter1=*.x;"}, base));
}

TEST_F(ColorFilterFiles, ContrastRepairWritesOnlyWhenSomethingChanged) {
    ASSERT_TRUE(ReplaceProfileSection(colorIni, L"Colors",
                                      {L"BackColor=0", L"ColorFilter1=*.a;", L"ColorFilter1Color=0",
                                       L"ColorFilter2=*.b;", L"ColorFilter2Color=16777215"}));
    // Filters by hand, no saved set: only the repair changes the filters.
    std::vector<InvalidEntry> warnings = Apply(false);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].key, L"ColorFilter-Kontrast");
    // The one filter and the theme's mark and cursor colours, which the
    // distinct colours leave unreadable.
    int marksMoved = 0;
    const Entries base = Base(&marksMoved);
    EXPECT_EQ(warnings[0].rawValue, std::to_wstring(1 + marksMoved));
    EXPECT_EQ(SectionOf(colorIni, L"Colors"),
              Concat(Entries{base[0], L"ColorFilter1=*.a;",
                             L"ColorFilter1Color=" + std::to_wstring(static_cast<unsigned long>(
                                                         ReadableColor(RGB(0, 0, 0), colors.background, 3.0))),
                             L"ColorFilter2=*.b;", L"ColorFilter2Color=16777215"},
                     Entries(base.begin() + 1, base.end())));
    // Again: the filter reads now and stays; the theme's colours are
    // moved as before (and noted), the file keeps its bytes.
    const std::string bytes = testhost::ReadBytes(colorIni);
    warnings = Apply(false);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rawValue, std::to_wstring(marksMoved));
    EXPECT_EQ(testhost::ReadBytes(colorIni), bytes);
}

TEST_F(ColorFilterFiles, LongSectionLosesNothing) {
    // Thousands of user filters, far beyond 65536 characters, with gaps in
    // their numbers; every one must survive each rewrite, in order.
    const int userFilters = 3000;
    Entries section = {L"BackColor=0", L"ForeColor=16777215"};
    Entries expectedUser;
    for (int i = 0; i < userFilters; ++i) {
        const std::wstring oldKey = L"ColorFilter" + std::to_wstring(2 * i + 5);
        const std::wstring newKey = L"ColorFilter" + std::to_wstring(i + 1);
        const std::wstring pattern = L"*.user" + std::to_wstring(i) + L";";
        const std::wstring color = std::to_wstring(i % 2 ? 0x000010u : 0xF0F0F0u);
        section.push_back(oldKey + L"=" + pattern);
        section.push_back(oldKey + L"Color=" + color);
        expectedUser.push_back(newKey + L"=" + pattern);
        expectedUser.push_back(newKey + L"Color=" + color);
    }
    size_t chars = 0;
    for (const std::wstring& e : section) chars += e.size() + 1;
    ASSERT_GT(chars, 70000u);
    ASSERT_TRUE(ReplaceProfileSection(colorIni, L"Colors", section));
    ASSERT_EQ(SectionOf(colorIni, L"Colors"), section);

    // Against the theme's dark background the dark user colours move, and
    // so do the generated ones (the theme's colours are all dark); nothing
    // goes, and the theme keeps the section as written.
    const std::vector<InvalidEntry> warnings = Apply();
    ASSERT_EQ(warnings.size(), 1u);
    int marksMoved = 0;
    Base(&marksMoved);
    const int generated = static_cast<int>(GetExtPatternTable().size());
    EXPECT_EQ(warnings[0].rawValue, std::to_wstring(userFilters / 2 + generated + marksMoved));
    const Entries written = SectionOf(colorIni, L"Colors");
    const Entries expected = Concat(Concat(Base(), Entries(expectedUser)), GeneratedTail(userFilters + 1, colors));
    ASSERT_EQ(written.size(), expected.size());
    int differing = 0;
    for (size_t i = 0; i < written.size(); ++i) {
        if (written[i] == expected[i]) continue;
        ++differing;
        EXPECT_EQ(SplitProfileEntry(written[i]).key, SplitProfileEntry(expected[i]).key);
    }
    EXPECT_EQ(differing, userFilters / 2 + generated);
    EXPECT_EQ(SectionOf(activeIni, L"ColorFilters"), written);

    // The saved set comes back whole over a section the user emptied.
    ASSERT_TRUE(ReplaceProfileSection(colorIni, L"Colors", {L"BackColor=1"}));
    Apply(false);
    const Entries restored = SectionOf(colorIni, L"Colors");
    EXPECT_EQ(restored.size(), written.size());
    EXPECT_EQ(Head(restored, 6), Base());
    EXPECT_EQ(Entries(restored.begin() + 6, restored.end()), Entries(written.begin() + 6, written.end()));
}
