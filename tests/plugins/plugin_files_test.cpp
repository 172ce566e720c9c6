// The built plug-ins as files: undecorated exports that resolve by their bare
// names, and imports of system DLLs only — for the x64 and the x86 build.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "testhost.h"

using namespace testhost;

namespace {
// Checks the built plug-ins as files and as loaded modules. BuiltPlugins pairs each binary it
// finds on disk with the set of names it may export, and the first test holds its export and
// import tables against these sets. The second loads the two plug-ins by name and looks up what
// their export tables list. The last test covers the test host's own ScopedEnv.
const std::set<std::string> kHueportExports = {
    "FsInit", "FsInitW", "FsFindFirst", "FsFindFirstW", "FsFindNext", "FsFindNextW", "FsFindClose",
    "FsExecuteFile", "FsExecuteFileW", "FsExtractCustomIcon", "FsExtractCustomIconW", "FsGetFile", "FsGetFileW"};
const std::set<std::string> kHuelensExports = {"ListGetDetectString", "ListLoad", "ListLoadW", "ListLoadNext",
                                               "ListLoadNextW", "ListCloseWindow"};
// DLLs every Windows has.
const std::set<std::string> kSystemDlls = {"kernel32.dll", "user32.dll", "gdi32.dll", "comdlg32.dll",
                                           "advapi32.dll", "shell32.dll", "msvcrt.dll", "ole32.dll",
                                           "comctl32.dll", "uxtheme.dll"};

// Import tables spell DLL names in any case, such as KERNEL32.dll, while kSystemDlls is lower
// case. The unsigned char keeps tolower defined for bytes above 127.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(tolower(c)); });
    return s;
}

struct Built {
    std::wstring path;
    // Points at one of the two sets above, which live as long as the program; not owned.
    const std::set<std::string>* interfaceNames;
};

// This preset's plug-ins, and the other preset's when it was built too.
std::vector<Built> BuiltPlugins() {
    // The program runs from <build>\<preset>\bin\: go up two folders.
    std::wstring presetsDir = ExeDir();
    for (int up = 0; up < 3; ++up) presetsDir = presetsDir.substr(0, presetsDir.find_last_of(L'\\'));
    std::vector<Built> out;
    const std::pair<const wchar_t*, const std::set<std::string>*> files[] = {
        {L"\\win64\\bin\\Hueport.wfx64", &kHueportExports}, {L"\\win64\\bin\\Huelens.wlx64", &kHuelensExports},
        {L"\\win32\\bin\\Hueport.wfx", &kHueportExports},   {L"\\win32\\bin\\Huelens.wlx", &kHuelensExports}};
    for (const auto& f : files)
        if (FileExists(presetsDir + f.first)) out.push_back({presetsDir + f.first, f.second});
    return out;
}
}  // namespace

TEST(PluginFiles, ExportsAreBareInterfaceNamesAndImportsAreSystemDlls) {
    const auto plugins = BuiltPlugins();
    // With an empty list the loop below would pass without checking anything.
    ASSERT_GE(plugins.size(), 2u) << "own preset's plug-ins not found";
    for (const auto& p : plugins) {
        SCOPED_TRACE(WideToUtf8(p.path));
        for (const auto& name : ExportNames(p.path)) {
            // The 12 is the byte count of DllMain's three 4-byte parameters in 32-bit stdcall
            // decoration.
            if (name == "DllMain" || name == "DllMain@12") continue;
            EXPECT_EQ(name.find('@'), std::string::npos) << name;
            EXPECT_TRUE(p.interfaceNames->count(name)) << "unexpected export " << name;
        }
        const auto imports = ImportedDlls(p.path);
        EXPECT_FALSE(imports.empty());
        for (const auto& dll : imports) EXPECT_TRUE(kSystemDlls.count(Lower(dll))) << "imports " << dll;
    }
}

TEST(PluginFiles, EveryExportResolvesByItsBareName) {
    TempDir dir;
    for (const wchar_t* name : {L"Hueport", L"Huelens"}) {
        LoadedPlugin plugin(name, dir / name);
        ASSERT_TRUE(plugin.ok()) << WideToUtf8(name);
        for (const auto& exp : ExportNames(plugin.dllPath())) EXPECT_NE(plugin.raw(exp.c_str()), nullptr) << exp;
        // The counter-check: raw must give null for an unknown name, or the line above would prove
        // nothing.
        EXPECT_EQ(plugin.raw("NoSuchExport"), nullptr);
    }
}

TEST(TestHost, ScopedEnvRestoresTheOldValue) {
    SetEnvironmentVariableW(L"COMMANDER_PATH", nullptr);
    {
        ScopedEnv a(L"COMMANDER_PATH", L"C:\\Tools\\FileManager");
        wchar_t buf[64];
        ASSERT_GT(GetEnvironmentVariableW(L"COMMANDER_PATH", buf, 64), 0u);
        EXPECT_STREQ(buf, L"C:\\Tools\\FileManager");
    }
    // An empty but existing variable would give 1, room for its terminator; 0 means it is gone.
    EXPECT_EQ(GetEnvironmentVariableW(L"COMMANDER_PATH", nullptr, 0), 0u);
}
