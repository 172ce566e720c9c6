// File types through a whole application: a theme is opened as the host
// opens it, and files of many types are matched against the written colour
// section as the host matches them (first filter wins).
#include <gtest/gtest.h>

#include <map>
#include "commands_fixture.h"
#include "core/apply/panel_preview.h"
#include "core/theme/ext_categories.h"
#include "core/theme/theme_colors.h"

using namespace cmdtest;

namespace {

struct FileType {
    std::wstring extension;
    std::wstring list;            // "common" or "windows"
    std::wstring categoryBefore;  // the key name of the category that coloured it before; empty: none
};

std::vector<FileType> ReadFileTypes() {
    const std::string bytes = testhost::ReadBytes(std::wstring(HUE_FIXTURES_DIR) + L"\\file_types.tsv");
    std::vector<FileType> types;
    size_t start = 0;
    const std::wstring text = testhost::Utf8ToWide(bytes);
    while (start < text.size()) {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos) end = text.size();
        std::wstring line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        if (line.empty() || line[0] == L'#') continue;
        const size_t tab1 = line.find(L'\t');
        const size_t tab2 = line.find(L'\t', tab1 + 1);
        types.push_back({line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1), line.substr(tab2 + 1)});
    }
    return types;
}

class FileTypesTest : public HostTest {
protected:
    // Every category's colour is told apart: the theme's sixteen colours
    // differ, and no repair moves one.
    void SetUp() override {
        HostTest::SetUp();
        AddTheme(L"Dusk");
        SetSetting(L"MinimumContrast", L"1");
    }
    TermColors Colors() const {
        std::vector<InvalidEntry> invalid;
        return ParseTermColors(ThemeJson(L"#1E1E2E", L"#CDD6F4"), invalid);
    }
    std::vector<std::wstring> Filters() { return Section(ColorIni(), L"Colors"); }
    // The category whose colour the host gives a file sample<ext>; empty
    // where no filter colours it or the colour is none of the categories'.
    std::wstring CategoryOf(const std::vector<std::wstring>& section, const std::wstring& extension) {
        COLORREF color = 0;
        if (!FilterColorForName(section, L"sample" + extension, false, color)) return L"";
        for (ExtCategory c : GetAllExtCategories()) {
            if (ResolveExtCategoryColor(c, Colors()) == color) return ExtCategoryToKeyName(c);
        }
        return L"?";
    }
};

TEST_F(FileTypesTest, EveryTypeColouredBeforeKeepsItsColourAndNineInTenOfEachListAreColoured) {
    LoadAndInit();
    ASSERT_EQ(Open(L"Dusk"), FS_EXEC_OK);
    const std::vector<std::wstring> section = Filters();
    const std::vector<FileType> types = ReadFileTypes();
    ASSERT_GT(types.size(), 800u);

    std::map<std::wstring, size_t> total, coloured;
    for (const FileType& type : types) {
        SCOPED_TRACE(testhost::WideToUtf8(type.extension));
        const std::wstring now = CategoryOf(section, type.extension);
        if (!type.categoryBefore.empty()) {
            EXPECT_EQ(now, type.categoryBefore);
        }
        EXPECT_NE(now, L"?");
        ++total[type.list];
        if (!now.empty()) ++coloured[type.list];
    }
    for (const wchar_t* list : {L"common", L"windows"}) {
        SCOPED_TRACE(testhost::WideToUtf8(list));
        ASSERT_GT(total[list], 0u);
        EXPECT_GE(coloured[list] * 10, total[list] * 9) << coloured[list] << " of " << total[list];
    }

    // Within the host's count of filters, and each no longer than the
    // system writes one.
    size_t filters = 0;
    for (const std::wstring& entry : section) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (e.key.rfind(L"ColorFilter", 0) != 0 || e.key.find(L"Color", 11) != std::wstring::npos) continue;
        ++filters;
        EXPECT_LE(e.value.size(), kMaxFilterValueLength) << testhost::WideToUtf8(e.key);
    }
    EXPECT_LE(filters, 2 + 110u);  // the sample host's own two, then ours
}

// Types a user looks for in a category: each coloured there.
TEST_F(FileTypesTest, SampledTypesTakeTheColourOfTheirCategory) {
    LoadAndInit();
    ASSERT_EQ(Open(L"Dusk"), FS_EXEC_OK);
    const std::vector<std::wstring> section = Filters();
    const struct {
        const wchar_t* category;
        std::vector<const wchar_t*> extensions;
    } cases[] = {
        {L"AudioClean", {L".m4a", L".opus", L".aac", L".mid", L".aiff"}},
        {L"SystemBinaries", {L".so", L".dylib", L".efi", L".scr", L".vhdx", L".ps1", L".mui", L".wim"}},
        {L"ConfigLogsProject", {L".json", L".yaml", L".toml", L".evtx", L".lock", L".plist", L".sqlite", L".admx"}},
        {L"VideoClean", {L".m4v", L".ogv", L".vtt", L".ass", L".divx"}},
        {L"Assets3DShaders", {L".stl", L".fbx", L".usdz", L".spv", L".wgsl"}},
        {L"FontsResources", {L".otf", L".woff2", L".ttc"}},
        {L"SourceCode", {L".kt", L".kts", L".rs", L".go", L".tsx", L".twig", L".xaml", L".vbproj", L".pyc"}},
        {L"TextDocuments", {L".docx", L".xlsx", L".pptx", L".csv", L".epub", L".tex", L".rst"}},
        {L"PhotosClean", {L".webp", L".heic", L".dng", L".avif", L".cr2", L".emf", L".jxr"}},
        {L"ArchivesCommon", {L".jar", L".deb", L".msix", L".nupkg", L".vsix", L".apk"}},
        {L"ArchivesLegacy", {L".xz", L".zst", L".lzma", L".bz", L".cpio"}},
    };
    for (const auto& c : cases) {
        for (const wchar_t* extension : c.extensions) {
            SCOPED_TRACE(testhost::WideToUtf8(extension));
            EXPECT_EQ(CategoryOf(section, extension), c.category);
            // Letter case as the host ignores it.
            std::wstring upper = extension;
            for (wchar_t& ch : upper) ch = static_cast<wchar_t>(towupper(ch));
            EXPECT_EQ(CategoryOf(section, upper), c.category);
        }
    }
}

// A theme's own list of a category stands for the whole grown list: the
// built-in list handed back with one more type keeps every type in its
// category, in filters of the usual length, and the same application again
// writes the same section; a short list drops the grown types.
TEST_F(FileTypesTest, AnOverrideReplacesTheWholeGrownList) {
    LoadAndInit();
    ASSERT_EQ(Open(L"Dusk"), FS_EXEC_OK);
    std::vector<std::wstring> grown = GetDefaultExtensionsForCategory(ExtCategory::SourceCode);
    grown.push_back(L"*.hue");
    ASSERT_GT(ExtensionListText(grown).size(), kMaxFilterValueLength);
    ASSERT_TRUE(SaveExtensionCategoryOverrides(ActiveIni(L"Dusk"), {{ExtCategory::SourceCode, grown}}));

    ASSERT_EQ(Open(L"Dusk"), FS_EXEC_OK);
    const std::vector<std::wstring> once = Filters();
    for (const wchar_t* extension : {L".hue", L".cpp", L".kts", L".rs", L".xaml"}) {
        SCOPED_TRACE(testhost::WideToUtf8(extension));
        EXPECT_EQ(CategoryOf(once, extension), L"SourceCode");
    }
    EXPECT_EQ(CategoryOf(once, L".heic"), L"PhotosClean");
    size_t sourceFilters = 0;
    for (const std::wstring& entry : once) {
        const ProfileEntry e = SplitProfileEntry(entry);
        if (e.key.rfind(L"ColorFilter", 0) != 0 || e.key.find(L"Color", 11) != std::wstring::npos) continue;
        EXPECT_LE(e.value.size(), kMaxFilterValueLength);
        if (e.value.find(L"*.hue;") != std::wstring::npos || e.value.find(L"*.cpp;") != std::wstring::npos) {
            ++sourceFilters;
        }
    }
    EXPECT_EQ(sourceFilters, 2u);  // "*.cpp" in the first of the category's filters, "*.hue" in its last
    ASSERT_EQ(Open(L"Dusk"), FS_EXEC_OK);
    EXPECT_EQ(Filters(), once);

    ASSERT_TRUE(SaveExtensionCategoryOverrides(ActiveIni(L"Dusk"), {{ExtCategory::SourceCode, {L"*.kt"}}}));
    ASSERT_EQ(Open(L"Dusk"), FS_EXEC_OK);
    const std::vector<std::wstring> shortList = Filters();
    EXPECT_EQ(CategoryOf(shortList, L".kt"), L"SourceCode");
    EXPECT_EQ(CategoryOf(shortList, L".rs"), L"");
    EXPECT_EQ(CategoryOf(shortList, L".cpp"), L"");
}

}  // namespace
