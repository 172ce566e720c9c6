// The plug-ins' resources, read from the built files: Hueport's dialog
// template and module icon, and both plug-ins' version information.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "hue_version.h"
#include "testhost.h"

namespace {

// The tests check resources by their raw bytes. The fixture maps one built plug-in afresh for each
// test, Resource copies a resource out as a string, and Reader steps through that string field by
// field. Since Reader keeps a running offset, the reads must follow the binary layout in exact
// order and width; one wrong width shifts every later field. The version test maps each plug-in
// itself, because it covers two of them.
class PluginResources : public ::testing::Test {
protected:
    void SetUp() override {
        // Mapped as data, the plug-in's DllMain does not run and its imports are not resolved, so
        // only the resources are exercised.
        module = LoadLibraryExW(testhost::BuiltPluginPath(L"Hueport").c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    // The bytes of one resource in US English.
    std::string Resource(LPCWSTR type, LPCWSTR name) const {
        HRSRC info = FindResourceExW(module, type, name, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        if (!info) return {};
        HGLOBAL data = LoadResource(module, info);
        // The length is passed explicitly because resources contain zero bytes, and the copy stays
        // valid after the module is freed.
        return std::string(static_cast<const char*>(LockResource(data)), SizeofResource(module, info));
    }
    HMODULE module = nullptr;
};

// Reads the fields of an extended dialog template in order.
struct Reader {
    const std::string& bytes;
    size_t at = 0;
    template <typename T> T Next() {
        T value{};
        // A read past the end yields zero yet still advances, so a truncated resource shows up as
        // wrong values instead of an out-of-bounds access. memcpy also copes with unaligned
        // fields.
        if (at + sizeof(T) <= bytes.size()) std::memcpy(&value, bytes.data() + at, sizeof(T));
        at += sizeof(T);
        return value;
    }
    std::wstring NextString() {
        std::wstring text;
        // The terminator is consumed too: "AB" advances three 16-bit units, 6 bytes. Past the end
        // Next returns 0, which also stops the loop.
        for (wchar_t c; (c = static_cast<wchar_t>(Next<uint16_t>())) != 0 && at <= bytes.size();) text += c;
        return text;
    }
};

TEST_F(PluginResources, DetailsDialogTemplate) {
    const std::string bytes = Resource(RT_DIALOG, MAKEINTRESOURCEW(101));
    ASSERT_FALSE(bytes.empty()) << "no US English dialog 101";
    Reader r{bytes};
    EXPECT_EQ(r.Next<uint16_t>(), 1);  // extended template
    EXPECT_EQ(r.Next<uint16_t>(), 0xFFFF);
    EXPECT_EQ(r.Next<uint32_t>(), 0u);  // help id
    EXPECT_EQ(r.Next<uint32_t>(), 0u);  // extended style
    EXPECT_EQ(r.Next<uint32_t>(), 0x80CC00C0u);
    EXPECT_EQ(r.Next<uint16_t>(), 0);  // no controls
    EXPECT_EQ(r.Next<int16_t>(), 0);
    EXPECT_EQ(r.Next<int16_t>(), 0);
    EXPECT_EQ(r.Next<int16_t>(), 600);
    EXPECT_EQ(r.Next<int16_t>(), 290);
    // Menu and class have variable length; a zero word is the whole field when there is none, so
    // one read passes each.
    EXPECT_EQ(r.Next<uint16_t>(), 0);  // no menu
    EXPECT_EQ(r.Next<uint16_t>(), 0);  // the standard dialog class
    EXPECT_EQ(r.NextString(), L"Hueport - Theme Details");
    EXPECT_EQ(r.Next<uint16_t>(), 9);  // points
    EXPECT_EQ(r.Next<uint16_t>(), 0);  // weight
    EXPECT_EQ(r.Next<uint8_t>(), 0);   // not italic
    EXPECT_EQ(r.Next<uint8_t>(), 1);   // character set
    EXPECT_EQ(r.NextString(), L"Cascadia Code");
}

TEST_F(PluginResources, ModuleIconHasSevenSizes) {
    const std::string group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(100));
    // The group header is three 16-bit words, 6 bytes, with the image count last.
    ASSERT_GE(group.size(), 6u);
    Reader r{group};
    r.Next<uint16_t>();
    EXPECT_EQ(r.Next<uint16_t>(), 1);  // icons
    const int count = r.Next<uint16_t>();
    ASSERT_EQ(count, 7);
    std::string sizes;
    for (int i = 0; i < count; ++i) {
        const int width = r.Next<uint8_t>();
        r.at += 13;  // height .. id of the group entry (14 bytes each)
        // The width is a single byte, so 256 is stored as 0. Joining the widths also pins their
        // order.
        sizes += std::to_string(width == 0 ? 256 : width) + " ";
    }
    EXPECT_EQ(sizes, "16 24 32 48 64 128 256 ");
    // The directory only lists images; loading them proves that an icon can really be made at
    // these sizes.
    for (int size : {16, 32, 48, 256}) {
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(100), IMAGE_ICON, size, size, 0));
        EXPECT_NE(icon, nullptr) << size;
        if (icon) DestroyIcon(icon);
    }
}

// Both plug-ins carry the project's version (the same number the release
// archive is named after) and their product name.
TEST(PluginVersion, BothPluginsCarryTheProjectVersion) {
    for (const wchar_t* name : {L"Hueport", L"Huelens"}) {
        SCOPED_TRACE(testhost::WideToUtf8(name));
        HMODULE module = LoadLibraryExW(testhost::BuiltPluginPath(name).c_str(), nullptr,
                                        LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
        HRSRC info = FindResourceExW(module, RT_VERSION, MAKEINTRESOURCEW(1), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
        const std::string bytes = info ? std::string(static_cast<const char*>(LockResource(LoadResource(module, info))),
                                                     SizeofResource(module, info))
                                       : std::string();
        // Freed before the assertions, which may leave the test early; bytes already holds its own
        // copy.
        FreeLibrary(module);
        ASSERT_FALSE(bytes.empty());
        const std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
        auto value = [&](const std::wstring& key) {
            // The terminator is part of the search, so a longer key that merely starts with this
            // one does not match.
            const size_t at = text.find(key + L'\0');
            if (at == std::wstring::npos) return std::wstring();
            // For "FileVersion" this is 11 + 1 = 12 units past the match, where the padding or the
            // value begins.
            size_t v = at + key.size() + 1;
            while (v < text.size() && text[v] == L'\0') ++v;  // padding to 32 bits
            return std::wstring(text.c_str() + v);
        };
        EXPECT_EQ(value(L"ProductName"), name);
        EXPECT_EQ(value(L"FileVersion"), testhost::Utf8ToWide(HUE_FILE_VERSION_TEXT));
        EXPECT_EQ(value(L"ProductVersion"), testhost::Utf8ToWide(HUE_VERSION_TEXT));
        EXPECT_NE(value(L"FileDescription").find(name), std::wstring::npos);
        // The fixed part: signature, then file version major.minor and patch.build.
        const uint32_t signature = 0xFEEF04BD;
        const size_t fixed = bytes.find(std::string(reinterpret_cast<const char*>(&signature), 4));
        ASSERT_NE(fixed, std::string::npos);
        uint32_t ms = 0, ls = 0;
        // The signature and the structure version take 4 bytes each, so the file version's two
        // halves lie at offsets 8 and 12.
        std::memcpy(&ms, bytes.data() + fixed + 8, 4);
        std::memcpy(&ls, bytes.data() + fixed + 12, 4);
        // Version 1.2.3 would give 0x00010002 here and 0x00030000 below, so the build number must
        // be 0.
        EXPECT_EQ(ms, static_cast<uint32_t>(HUE_VERSION_MAJOR << 16 | HUE_VERSION_MINOR));
        EXPECT_EQ(ls, static_cast<uint32_t>(HUE_VERSION_PATCH << 16));
    }
}

}  // namespace
