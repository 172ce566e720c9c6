// The settings table: its readers per kind, and the README's settings
// tables held against it (a default or range changed in one place only
// fails here).
#include <gtest/gtest.h>

#include <cwchar>
#include "core/text/ini_helpers.h"
#include "core/plugin/plugin_settings.h"
#include "core/theme/theme_colors.h"
#include "testhost.h"

namespace {

std::wstring DefaultText(const SettingRow& row) {
    if (row.kind == SettingKind::Text || row.kind == SettingKind::Path) return L"empty";
    wchar_t text[32];
    std::swprintf(text, 32, L"%g", row.defaultValue);
    return text;
}

std::wstring RangeText(const SettingRow& row) {
    wchar_t text[64];
    std::swprintf(text, 64, row.least < 0 ? L"%g to %+g" : L"%g to %g", row.least, row.most);
    return text;
}

// The cells of a Markdown table row ("| a | b |" -> a, b), trimmed.
std::vector<std::wstring> Cells(const std::wstring& line) {
    std::vector<std::wstring> cells;
    size_t at = 1;
    for (size_t bar; (bar = line.find(L'|', at)) != std::wstring::npos; at = bar + 1) {
        std::wstring cell = line.substr(at, bar - at);
        while (!cell.empty() && cell.front() == L' ') cell.erase(0, 1);
        while (!cell.empty() && cell.back() == L' ') cell.pop_back();
        cells.push_back(cell);
    }
    return cells;
}

}  // namespace

TEST(SettingsTable, RowsInTheOrderOfTheirNames) {
    const std::vector<SettingRow>& rows = SettingsTable();
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(static_cast<size_t>(rows[i].id), i) << rows[i].key;
}

TEST(SettingsTable, ReadersByKind) {
    testhost::TempDir dir;
    const std::wstring ini = dir / L"Hueport.ini";
    struct Case {
        const char* text;  // the [Kolorix] section's lines
        Setting setting;
        const wchar_t* expected;  // as text: flags and numbers as digits, ratios with %g
        bool warns;
    };
    const Case cases[] = {
        {"", Setting::AutoColorFilters, L"1", false},
        {"AutoColorFilters=0\r\n", Setting::AutoColorFilters, L"0", false},
        {"AutoColorFilters=7\r\n", Setting::AutoColorFilters, L"1", false},
        {"", Setting::ColorFilterReloadMethod, L"1", false},
        {"ColorFilterReloadMethod=2 ; bounce\r\n", Setting::ColorFilterReloadMethod, L"2", false},
        {"", Setting::ColorIniPathOverride, L"", false},
        {"ColorIniPathOverride= D:\\Colors\\mine.ini ; my own colours\r\n", Setting::ColorIniPathOverride,
         L"D:\\Colors\\mine.ini", false},
        // Text is the profile service's value: a ";" may belong to it.
        {"WindowTitleBase=Files; left and right\r\n", Setting::WindowTitleBase, L"Files; left and right", false},
        {"", Setting::MinimumContrast, L"3", false},
        {"MinimumContrast=4,5 ; body text\r\n", Setting::MinimumContrast, L"4.5", false},
        {"MinimumContrast=21\r\n", Setting::MinimumContrast, L"21", false},
        {"MinimumContrast=0.5\r\n", Setting::MinimumContrast, L"3", true},
        {"MinimumContrast=high\r\n", Setting::MinimumContrast, L"3", true},
        // Only a decimal number is a ratio: no hex, exponent or infinity.
        {"MinimumContrast=0x10\r\n", Setting::MinimumContrast, L"3", true},
        {"MinimumContrast=1e1\r\n", Setting::MinimumContrast, L"3", true},
        {"MinimumContrast=inf\r\n", Setting::MinimumContrast, L"3", true},
        {"MinimumContrast=4.5.1\r\n", Setting::MinimumContrast, L"3", true},
        {"MinimumContrast=7.\r\n", Setting::MinimumContrast, L"7", false},
        {"FontBrightness=-2\r\n", Setting::FontBrightness, L"-2", false},
        {"", Setting::ColorBlindSafe, L"0", false},
        {"ColorBlindSafe=1 ; for my eyes\r\n", Setting::ColorBlindSafe, L"1", false},
        {"ColorBlindSafe=0\r\n", Setting::ColorBlindSafe, L"0", false},
        {"ColorBlindSafe=yes\r\n", Setting::ColorBlindSafe, L"0", true},
        {"ColorBlindSafe=2\r\n", Setting::ColorBlindSafe, L"0", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        testhost::WriteBytes(ini, std::string("[Kolorix]\r\n") + c.text);
        FlushProfileCache(ini);
        const SettingRow& row = SettingRowOf(c.setting);
        std::wstring got;
        InvalidEntry problem;
        switch (row.kind) {
            case SettingKind::Flag: got = ReadSettingFlag(ini, c.setting) ? L"1" : L"0"; break;
            case SettingKind::Number:
            case SettingKind::Step: got = std::to_wstring(ReadSettingNumber(ini, c.setting)); break;
            case SettingKind::Text:
            case SettingKind::Path: got = ReadSettingText(ini, c.setting); break;
            case SettingKind::Switch: got = ReadSettingSwitch(ini, c.setting, &problem) ? L"1" : L"0"; break;
            case SettingKind::Ratio: {
                wchar_t text[32];
                std::swprintf(text, 32, L"%g", ReadSettingRatio(ini, c.setting, &problem));
                got = text;
                break;
            }
        }
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(!problem.key.empty(), c.warns);
        if (c.warns) {
            EXPECT_EQ(problem.key, row.key);
        }
    }
}

TEST(SettingsTable, BrightnessStepsOfAThemeFile) {
    testhost::TempDir dir;
    const std::wstring ini = dir / L"Harbor.active.ini";
    EXPECT_EQ(ReadBrightnessSteps(L"").font, 0);
    EXPECT_EQ(ReadBrightnessSteps(ini).background, 0);
    testhost::WriteBytes(ini, "[Kolorix]\r\nFontBrightness=2\r\nBackgroundBrightness=-5\r\n");
    const BrightnessSteps steps = ReadBrightnessSteps(ini);
    EXPECT_EQ(steps.font, 2);
    EXPECT_EQ(steps.background, -5);
    // Edited by hand while loaded: read afresh.
    testhost::WriteBytes(ini, "[Kolorix]\r\nFontBrightness=1\r\n");
    EXPECT_EQ(ReadBrightnessSteps(ini).font, 1);
}

TEST(SettingsTable, TheReadmeTablesAgree) {
    // The sample themes' folder sits at the top of the source tree, beside
    // the README.
    const std::string bytes = testhost::ReadBytes(std::wstring(HUE_THEMES_DIR) + L"\\..\\README.md");
    ASSERT_FALSE(bytes.empty());
    const std::wstring text = testhost::Utf8ToWide(bytes);
    const size_t settings = text.find(L"\n## Settings");
    ASSERT_NE(settings, std::wstring::npos);
    const size_t end = text.find(L"\n## ", settings + 1);

    // key -> cells of its row; the plug-in's table has the key first, the
    // theme file's table the section first.
    std::map<std::wstring, std::vector<std::wstring>> pluginRows, themeRows;
    size_t at = settings;
    while (at < end) {
        const size_t next = text.find(L'\n', at + 1);
        const std::wstring line = text.substr(at + 1, next - at - 1);
        at = next;
        if (line.rfind(L"| `", 0) != 0) continue;
        const std::vector<std::wstring> cells = Cells(line);
        if (cells.size() == 3) pluginRows[cells[0]] = cells;
        if (cells.size() == 4 && cells[0] == L"`[Kolorix]`") themeRows[cells[1]] = {cells[1], cells[2], cells[3]};
    }

    size_t pluginCount = 0, themeCount = 0;
    for (const SettingRow& row : SettingsTable()) {
        SCOPED_TRACE(testhost::WideToUtf8(row.key));
        auto& readme = row.file == SettingsFile::Plugin ? pluginRows : themeRows;
        (row.file == SettingsFile::Plugin ? pluginCount : themeCount)++;
        auto found = readme.find(L"`" + std::wstring(row.key) + L"`");
        ASSERT_NE(found, readme.end());
        EXPECT_EQ(found->second[1], DefaultText(row));
        if (row.kind == SettingKind::Ratio || row.kind == SettingKind::Step) {
            EXPECT_NE(found->second[2].find(RangeText(row)), std::wstring::npos)
                << testhost::WideToUtf8(found->second[2]);
        }
    }
    // No key in the README that the table lacks.
    EXPECT_EQ(pluginRows.size(), pluginCount);
    EXPECT_EQ(themeRows.size(), themeCount);
}

// A section read once gives every key as the profile service gives it on
// its own: the settings come from one read of each file, so any difference
// here would be a setting read otherwise than the user wrote it.
TEST(SettingsSection, EachKeyReadsAsTheProfileServiceReadsIt) {
    testhost::TempDir dir;
    const std::wstring ini = dir / L"values.ini";
    const std::wstring longValue(300, L'x');
    const std::vector<std::wstring> values = {
        L"5",     L"  7  ",  L"\"q 1\"",  L"'x'",     L"\"unclosed", L"\"\"",   L"'",       L"0x1F",  L"0o17",
        L"0b101", L"-3",     L"+2",       L"12abc",   L"abc",        L"",       L"a\"b\"",  L"1 ; note", L"99999999999",
        L"0X10",  L"\"-2\"", longValue,   L"\"" + longValue + L"\""};
    std::wstring text = L"[Kolorix]\r\nBare\r\nDup=first\r\ndup=second\r\n";
    for (size_t i = 0; i < values.size(); ++i) text += L"Key" + std::to_wstring(i) + L"=" + values[i] + L"\r\n";
    testhost::WriteUtf8(ini, text);
    FlushProfileCache(ini);
    const SettingsSection section = ReadSettingsSection(ini);
    ASSERT_FALSE(section.unreadable);
    std::vector<std::wstring> keys = {L"Bare", L"Dup", L"DUP", L"Missing"};
    for (size_t i = 0; i < values.size(); ++i) keys.push_back(L"key" + std::to_wstring(i));
    for (const std::wstring& key : keys) {
        for (const size_t chars : {size_t{4}, size_t{30}, size_t{260}}) {
            EXPECT_EQ(ProfileStringIn(section.entries, key, chars),
                      ReadProfileString(ini, L"Kolorix", key, L"", chars))
                << "key " << testhost::WideToUtf8(key) << ", " << chars << " characters";
        }
        // Prefixed, negative and overflowing numbers read differently on
        // Wine and Windows (Windows documents 0 for a negative value, Wine
        // gives it back): the number forms compared are those both read alike.
        const std::wstring value = ProfileStringIn(section.entries, key, 260);
        const bool formsDiffer = (value.size() > 1 && value[0] == L'0' && iswalpha(value[1])) ||
                                 (!value.empty() && value[0] == L'-') || value.size() > 10;
        if (formsDiffer) continue;
        EXPECT_EQ(ProfileIntIn(section.entries, key, -7), ReadProfileInt(ini, L"Kolorix", key, -7))
            << "key " << testhost::WideToUtf8(key);
    }
}
