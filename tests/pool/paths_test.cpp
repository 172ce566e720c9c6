// The plug-in settings file's start-up subset.
#include <gtest/gtest.h>
#include "core/plugin/plugin_paths.h"
#include "pool_fixture.h"

// Checks two things the plug-in needs at start-up: the values read from the [Kolorix] section of
// its settings file, and the folder, settings path and module handle the core works out for
// itself. The first part rewrites one temporary file for each case; the second compares with the
// real place of the running test program.
TEST(StartupState, DefaultsCommentsAndFlags) {
    testhost::TempDir tmp;
    const std::wstring ini = tmp / L"Hueport.ini";
    // No file has been written yet, so these are the values for a missing one: colour filters are
    // on, the rest is empty or false.
    const PluginSettings none = ReadPluginSettings(ini);
    EXPECT_EQ(none.activeTheme, L"");
    EXPECT_FALSE(none.resetRequested);
    EXPECT_FALSE(none.greatResetRequested);
    EXPECT_TRUE(none.autoColorFilters);
    EXPECT_EQ(none.colorIniPathOverride, L"");

    struct Case { const char* text; const wchar_t* active; bool reset, great, filters; const wchar_t* overridePath; };
    // The flags GreatReset=2 and AutoColorFilters=7 count as set just as 1 does. Tabs around Dune
    // Sea are cut, its inner space stays.
    const Case cases[] = {
        {"ActiveTheme=Harbor   ; chosen last week\r\nAutoColorFilters=0\r\n", L"Harbor", false, false, false, L""},
        {"ActiveTheme=\tDune Sea\t\r\nResetTheme=1\r\nGreatReset=2\r\nAutoColorFilters=7\r\n"
         "ColorIniPathOverride= D:\\Tools\\FileManager\\color.ini ;mine\r\n",
         L"Dune Sea", true, true, true, L"D:\\Tools\\FileManager\\color.ini"},
        {"ActiveTheme=;only a remark\r\nResetTheme=0\r\nAutoColorFilters=1\r\n", L"", false, false, true, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Same file rewritten between reads: the reader must drop the cache.
        testhost::WriteBytes(ini, std::string("[Kolorix]\r\n") + c.text);
        const PluginSettings s = ReadPluginSettings(ini);
        EXPECT_EQ(s.activeTheme, c.active);
        EXPECT_EQ(s.resetRequested, c.reset);
        EXPECT_EQ(s.greatResetRequested, c.great);
        EXPECT_EQ(s.autoColorFilters, c.filters);
        EXPECT_EQ(s.colorIniPathOverride, c.overridePath);
    }
}

TEST(PluginPaths, FolderOfThisModule) {
    // In the test program the core's own module is the program itself.
    EXPECT_EQ(GetOwnModuleDirectory(), testhost::ExeDir());
    // ExeDir ends with a backslash and GetPluginDir does not, hence the added separator.
    EXPECT_EQ(GetPluginDir() + L"\\", testhost::ExeDir());
    EXPECT_EQ(GetPluginIniPath(), testhost::ExeDir() + L"Hueport.ini");
    EXPECT_EQ(GetOwnModuleHandle(), GetModuleHandleW(nullptr));
}
