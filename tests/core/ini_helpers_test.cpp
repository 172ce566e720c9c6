/*
 * Checks reading and writing INI files by section and by key, and packing entries into a
 * NUL-separated buffer and back. The tests that touch a file work in a folder of their own, write
 * through the helpers and read back through them. Two also compare raw bytes, which pins down the
 * encoding on disk.
 */
#include <gtest/gtest.h>

#include "core/text/ini_helpers.h"
#include "testhost.h"

using testhost::TempDir;

TEST(IniHelpers, SectionBufferRoundTrip) {
    const std::vector<std::wstring> entries = {L"a=1", L"b=", L"bare", L"c=x=y"};
    const std::wstring buffer = BuildSectionBuffer(entries);
    // The length must be given because the text holds NULs: 4 + 3 + 5 + 6 characters for the
    // entries with their terminators, plus one NUL that ends the list.
    EXPECT_EQ(buffer, std::wstring(L"a=1\0b=\0bare\0c=x=y\0\0", 19));
    EXPECT_EQ(ParseSectionBuffer(buffer.data(), buffer.size()), entries);
    EXPECT_TRUE(ParseSectionBuffer(L"\0\0", 0).empty());
}

TEST(IniHelpers, MissingFileReadsDefaults) {
    TempDir dir;
    const std::wstring ini = dir / L"none.ini";
    EXPECT_EQ(ReadProfileString(ini, L"S", L"k", L"(nicht gefunden)", 32), L"(nicht gefunden)");
    EXPECT_EQ(ReadProfileInt(ini, L"S", L"k", 1), 1);
    EXPECT_TRUE(ReadProfileSection(ini, L"S").empty());
    EXPECT_FALSE(testhost::FileExists(ini));
}

TEST(IniHelpers, WholeSectionWhateverItsSize) {
    TempDir dir;
    const std::wstring ini = dir / L"big.ini";
    std::vector<std::wstring> entries;
    for (int i = 1; i <= 6000; ++i)
        entries.push_back(L"ColorFilter" + std::to_wstring(i) + L"=>*.user" + std::to_wstring(i) + L"ext");
    // Counts each entry with its NUL: 25 characters for the first, 183786 in all. A limit of 256
    // thus has room for about ten entries, under the 30 checked below.
    size_t chars = 0;
    for (const auto& e : entries) chars += e.size() + 1;
    ASSERT_GT(chars, 70000u);
    ASSERT_TRUE(ReplaceProfileSection(ini, L"Colors", entries));
    WriteProfileValue(ini, L"Other", L"k", L"v");
    FlushProfileCache(ini);
    EXPECT_EQ(ReadProfileSection(ini, L"Colors"), entries);
    // The limited read is cut like the platform's own.
    EXPECT_LT(ReadProfileSectionLimited(ini, L"Colors", 256).size(), 30u);
    EXPECT_EQ(ReadProfileString(ini, L"Other", L"k"), L"v");
}

TEST(IniHelpers, NegativeNumbersAndDeletes) {
    TempDir dir;
    const std::wstring ini = dir / L"n.ini";
    WriteProfileValue(ini, L"Kolorix", L"FontBrightness", L"-2");
    WriteProfileValue(ini, L"Kolorix", L"Empty", L"");
    // The default differs from the stored -2, so neither a missed key nor a lost sign can pass.
    EXPECT_EQ(ReadProfileInt(ini, L"Kolorix", L"FontBrightness", 0), -2);
    // A stored empty value counts as present and beats the default; only after the key is deleted
    // does the same read give x.
    EXPECT_EQ(ReadProfileString(ini, L"Kolorix", L"Empty", L"x"), L"");
    DeleteProfileKey(ini, L"Kolorix", L"Empty");
    EXPECT_EQ(ReadProfileString(ini, L"Kolorix", L"Empty", L"x"), L"x");
    DeleteProfileSection(ini, L"Kolorix");
    EXPECT_TRUE(ReadProfileSection(ini, L"Kolorix").empty());
}

TEST(IniHelpers, UnicodeProfileFileKeepsEveryCharacter) {
    TempDir dir;
    const std::wstring ini = dir / L"\u0398\u03AD\u03BC\u03B1.ini";
    // This must come before the first write: the profile service writes UTF-16 only into a file
    // that already is UTF-16.
    ASSERT_TRUE(EnsureUnicodeProfileFile(ini));
    EXPECT_EQ(testhost::ReadBytes(ini), "\xFF\xFE");
    const std::wstring name = L"\u03A9mega \u6F22\u5B57 \u2713";
    WriteProfileValue(ini, L"Kolorix", L"ActiveTheme", name);
    FlushProfileCache(ini);
    EXPECT_EQ(ReadProfileString(ini, L"Kolorix", L"ActiveTheme"), name);
    // An existing file is left alone.
    EXPECT_TRUE(EnsureUnicodeProfileFile(ini));
    FlushProfileCache(ini);
    EXPECT_EQ(ReadProfileString(ini, L"Kolorix", L"ActiveTheme"), name);
}

TEST(IniHelpers, SplitProfileEntry) {
    const ProfileEntry a = SplitProfileEntry(L"ColorFilter1=*.txt=x");
    EXPECT_EQ(a.key, L"ColorFilter1");
    EXPECT_EQ(a.value, L"*.txt=x");
    EXPECT_TRUE(a.hasEquals);
    // Without an equals sign the whole text is the key, and hasEquals is false.
    const ProfileEntry b = SplitProfileEntry(L"bare");
    EXPECT_EQ(b.key, L"bare");
    EXPECT_FALSE(b.hasEquals);
}

// A new settings file written in one go must be the file the profile service
// itself leaves after a section write, and read back the same.
TEST(IniHelpers, UnicodeProfileFileInOneWriteEqualsTheProfileServicesFile) {
    testhost::TempDir tmp;
    const std::vector<std::wstring> entries = {L"FontBrightness=0", L"BackgroundBrightness=0", L"Name=Ω ✓"};
    const std::wstring viaService = tmp / L"service.ini";
    ASSERT_TRUE(EnsureUnicodeProfileFile(viaService));
    ASSERT_TRUE(ReplaceProfileSection(viaService, L"Kolorix", entries));
    const std::wstring direct = tmp / L"direct.ini";
    ASSERT_TRUE(CreateUnicodeProfileFile(direct, L"Kolorix", entries));
    // Equal bytes also cover the byte-order mark and line ends, which equal parsed entries would
    // not prove.
    EXPECT_EQ(testhost::ReadBytes(direct), testhost::ReadBytes(viaService));
    FlushProfileCache(direct);
    EXPECT_EQ(ReadProfileSection(direct, L"Kolorix"), entries);

    // Never over an existing file.
    EXPECT_FALSE(CreateUnicodeProfileFile(direct, L"Other", {L"A=1"}));
    EXPECT_EQ(ReadProfileSection(direct, L"Kolorix"), entries);
}
