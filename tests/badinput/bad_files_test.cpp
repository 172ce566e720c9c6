// Bad theme files in the pool, all at once, the way a user's download folder
// might fill it: every one is listed, applied, shown in the details dialog
// and in the viewer, and every one yields twenty colours: its own where the
// file holds a readable "#RRGGBB" value, the fallback everywhere else.
#include "badinput_util.h"

#include <cstdlib>
#include <random>
#include <set>

#include "core/plugin/theme_pool.h"

using namespace badinput;

namespace {

constexpr unsigned kDefaultSeed = 20261215;

unsigned Seed() {
    const char* text = std::getenv("HUE_BADINPUT_SEED");
    return text && *text ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : kDefaultSeed;
}

std::string RandomBytes(std::mt19937& rng, size_t count) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::string out(count, '\0');
    for (char& c : out) c = static_cast<char>(byte(rng));
    return out;
}

std::string Utf8(const std::wstring& text) { return testhost::WideToUtf8(text); }

std::string Utf16Le(const std::wstring& text, bool bom) {
    std::string out = bom ? std::string("\xFF\xFE", 2) : std::string();
    for (wchar_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>((c >> 8) & 0xFF);
    }
    return out;
}

std::string Utf16BeWithBom(const std::wstring& text) {
    std::string out("\xFE\xFF", 2);
    for (wchar_t c : text) {
        out += static_cast<char>((c >> 8) & 0xFF);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

// The scheme every readable case starts from, and its colours.
std::wstring HarborText() { return viewertest::ThemeText(viewertest::HarborEntries()); }

Palette HarborPalette() {
    Palette p;
    for (const viewertest::JsonEntry& e : viewertest::HarborEntries()) {
        if (e.key != L"name") p[e.key] = HexColor(e.value.substr(1, 7));
    }
    return p;
}

struct BadFile {
    std::wstring name;
    std::string bytes;
    std::set<std::wstring> kept;  // keys whose own colour survives; the rest fall back
    bool viewerRefuses = false;   // an empty copy is no file to show
};

std::set<std::wstring> AllKeys() {
    std::set<std::wstring> keys;
    for (const TermColorField& f : GetTermColorFields()) keys.insert(f.jsonKey);
    return keys;
}

// Keys whose whole "key": "#rrggbb" line made it into the text.
std::set<std::wstring> WholeLinesIn(const std::wstring& text) {
    std::set<std::wstring> keys;
    for (const viewertest::JsonEntry& e : viewertest::HarborEntries()) {
        if (e.key != L"name" && text.find(L"\"" + e.key + L"\": " + e.value) != std::wstring::npos) keys.insert(e.key);
    }
    return keys;
}

std::vector<BadFile> MakeBadFiles(unsigned seed) {
    std::mt19937 rng(seed);
    const std::wstring harbor = HarborText();
    std::vector<BadFile> files;

    files.push_back({L"random-bytes", RandomBytes(rng, 64 * 1024), {}});
    files.push_back({L"theme-inside-random-bytes", RandomBytes(rng, 4096) + "\n" + Utf8(harbor) + "\n" +
                                                       RandomBytes(rng, 4096),
                     AllKeys()});

    // Cut inside the value of "blue": the keys before it survive.
    const std::wstring cut = harbor.substr(0, harbor.find(L"#89b4fa") + 4);
    files.push_back({L"truncated", Utf8(cut), WholeLinesIn(cut)});

    // UTF-16 reads by its byte-order mark (the viewer saves such a theme in
    // UTF-16 again); without one its bytes are no UTF-8 theme.
    files.push_back({L"utf16-le-bom", Utf16Le(harbor, true), AllKeys()});
    files.push_back({L"utf16-le-no-bom", Utf16Le(harbor, false), {}});
    files.push_back({L"utf16-be-bom", Utf16BeWithBom(harbor), AllKeys()});

    // NULs between all entries, and one inside the value of "red".
    std::string withNuls;
    for (char c : Utf8(harbor)) {
        withNuls += c;
        if (c == ',' || c == '\n') withNuls += std::string(3, '\0');
    }
    withNuls.replace(withNuls.find("#f38ba8"), 7, std::string("#f3\0" "8ba8", 8));
    std::set<std::wstring> notRed = AllKeys();
    notRed.erase(L"red");
    files.push_back({L"nul-bytes", withNuls, notRed});

    // 50 MB, nearly all of it the value of "background", which stands first
    // and so is the one read: a raw value that size travels into the
    // warnings, the log lines and the dialog.
    std::string big = "{\n  \"background\": \"#";
    big += std::string(50u * 1024 * 1024, 'f');
    big += "\",\n" + Utf8(harbor.substr(2));
    std::set<std::wstring> notBackground = AllKeys();
    notBackground.erase(L"background");
    files.push_back({L"fifty-megabytes", std::move(big), notBackground});

    std::string nested;
    for (int i = 0; i < 10000; ++i) nested += "{\"a\":";
    nested += Utf8(harbor);
    nested += std::string(10000, '}');
    files.push_back({L"nested-10000", std::move(nested), AllKeys()});

    // Every key twice: the first occurrence counts. Even rows of the field
    // table first carry a bad value, odd rows a good one.
    std::wstring repeated = L"{\n";
    std::set<std::wstring> oddRows;
    const auto& fields = GetTermColorFields();
    const Palette harborColors = HarborPalette();
    for (size_t i = 0; i < fields.size(); ++i) {
        std::wstring good;
        for (const viewertest::JsonEntry& e : viewertest::HarborEntries())
            if (e.key == fields[i].jsonKey) good = e.value;
        const std::wstring key = L"  \"" + std::wstring(fields[i].jsonKey) + L"\": ";
        const std::wstring bad = L"\"#GGHHII\"";
        repeated += key + (i % 2 ? good : bad) + L",\n" + key + (i % 2 ? bad : good) + L",\n";
        if (i % 2) oddRows.insert(fields[i].jsonKey);
    }
    repeated += L"  \"name\": \"repeated\"\n}\n";
    files.push_back({L"repeated-keys", Utf8(repeated), oddRows});

    files.push_back({L"\u03A9\u03BC\u03AD\u03B3\u03B1 \u03B8\u03AD\u03BC\u03B1", Utf8(harbor), AllKeys()});
    files.push_back({L"\u65E5\u672C\u8A9E\u30C6\u30FC\u30DE", Utf8(harbor), AllKeys()});
    files.push_back({L"empty", std::string(), {}, true});
    return files;
}

Palette Expected(const BadFile& file) {
    const Palette harbor = HarborPalette();
    Palette p;
    for (const TermColorField& f : GetTermColorFields()) {
        p[f.jsonKey] = file.kept.count(f.jsonKey) ? harbor.at(f.jsonKey) : GetFactoryFallbackFor(f.jsonKey);
    }
    return p;
}

class BadThemeFiles : public cmdtest::HostTest {};

}  // namespace

TEST_F(BadThemeFiles, AreListedAppliedAndShownWithTwentyColoursEach) {
    const unsigned seed = Seed();
    SCOPED_TRACE("seed " + std::to_string(seed) + " (set HUE_BADINPUT_SEED to replay)");
    Watchdog dog;
    UseRedirectedHost();

    const std::vector<BadFile> files = MakeBadFiles(seed);
    CreateDirectoryW((pluginDir + L"\\themes").c_str(), nullptr);
    for (const BadFile& f : files) ASSERT_TRUE(testhost::WriteBytes(ThemeFile(f.name), f.bytes));

    {
        auto g = dog.Watch("FsInitW");
        LoadAndInit();
    }
    testhost::LoadedPlugin huelens(L"Huelens", pluginDir);
    ASSERT_TRUE(huelens.ok());
    const testhost::ListerExports lister = testhost::GetListerExports(huelens);
    ASSERT_TRUE(lister.complete());
    testhost::ViewerParent viewerParent(760, 720);
    ASSERT_TRUE(viewerParent.get());
    const std::wstring hostTemp = root / L"_temp";
    CreateDirectoryW(hostTemp.c_str(), nullptr);

    // Listing: every file is an entry, behind "! Reset", with its icon.
    std::set<std::wstring> listed;
    {
        auto g = dog.Watch("FsFindFirstW/FsFindNextW");
        WIN32_FIND_DATAW fd{};
        std::wstring path = L"\\";
        HANDLE h = findFirstW(&path[0], &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        EXPECT_STREQ(fd.cFileName, L"! Reset");
        while (findNextW(h, &fd)) EXPECT_TRUE(listed.insert(fd.cFileName).second) << "listed twice";
        findClose(h);
    }
    int listedOk = 0, appliedOk = 0, dialogOk = 0, viewerOk = 0, loadedOk = 0;
    for (const BadFile& f : files) {
        const std::string label = testhost::WideToUtf8(f.name);
        SCOPED_TRACE(label);
        const Palette expected = Expected(f);
        const int fallbacks = static_cast<int>(expected.size() - f.kept.size());

        const bool isListed = listed.count(f.name) != 0;
        EXPECT_TRUE(isListed) << "not listed";
        HICON icon = nullptr;
        std::wstring remote = L"\\" + f.name;
        {
            auto g = dog.Watch("FsExtractCustomIconW " + label);
            EXPECT_EQ(iconW(&remote[0], 0, &icon), FS_ICON_EXTRACTED_DESTROY) << "no icon";
        }
        if (icon) DestroyIcon(icon);
        if (isListed && icon) ++listedOk;

        // What LoadTheme reads from the pool file.
        {
            auto g = dog.Watch("LoadTheme " + label);
            const LoadedTheme loaded = LoadTheme(pluginDir, f.name);
            bool same = true;
            for (const TermColorField& field : GetTermColorFields())
                same = same && loaded.colors.*field.member == expected.at(field.jsonKey);
            EXPECT_TRUE(same) << "LoadTheme's colours differ";
            int colourWarnings = 0;
            for (const InvalidEntry& w : loaded.invalidEntries) colourWarnings += expected.count(w.key) ? 1 : 0;
            EXPECT_EQ(colourWarnings, fallbacks);
            if (same && colourWarnings == fallbacks) ++loadedOk;
        }

        // Selecting it puts its six base colours into the host's colour file.
        MarkLog();
        {
            auto g = dog.Watch("FsExecuteFileW open " + label);
            EXPECT_EQ(Open(f.name), FS_EXEC_OK);
        }
        const struct {
            const wchar_t* hostKey;
            const wchar_t* jsonKey;
        } base[] = {{L"BackColor", L"background"},      {L"ForeColor", L"foreground"},
                    {L"MarkColor", L"selectionBackground"}, {L"CursorColor", L"cursorColor"},
                    {L"CursorText", L"background"},     {L"BackColor2", L"background"}};
        bool baseOk = true;
        for (const auto& b : base) {
            // The mark and the cursor bar as the host gets them (readable).
            const COLORREF value = AsTheHostGetsIt(expected, b.jsonKey, false);
            const std::wstring want = std::to_wstring(static_cast<unsigned long>(value));
            EXPECT_EQ(Value(ColorIni(), L"Colors", b.hostKey), want) << testhost::WideToUtf8(b.hostKey);
            baseOk = baseOk && Value(ColorIni(), L"Colors", b.hostKey) == want;
        }
        const auto log = NewLogLines();
        EXPECT_TRUE(cmdtest::AnyStartsWith(log, L"Farben angewendet. Warnungen: "));
        int loggedFallbacks = 0;
        for (const auto& [key, colour] : expected) {
            const bool logged = cmdtest::AnyStartsWith(log, L"  Warnung - " + key + L": ");
            loggedFallbacks += logged ? 1 : 0;
            EXPECT_EQ(logged, f.kept.count(key) == 0) << testhost::WideToUtf8(key);
        }
        if (baseOk && loggedFallbacks == fallbacks) ++appliedOk;

        // The details dialog: twenty cards in the expected colours.
        DialogShot shot;
        {
            auto g = dog.Watch("FsExecuteFileW properties " + label);
            shot = ShootDetailsDialog([&] { EXPECT_EQ(Exec(L"\\" + f.name, L"properties", window.hwnd()), FS_EXEC_OK); });
        }
        EXPECT_TRUE(shot.opened) << "no details dialog";
        EXPECT_FALSE(shot.timedOut) << "the dialog did not close";
        EXPECT_EQ(shot.picture.height,
                  DetailsPageHeight(fallbacks > 0, PreviewPoolTheme(pluginDir, env.wincmdIni(), f.name)));
        const std::wstring wrongInDialog = shot.picture.empty() ? L"no picture" : WrongSwatches(shot.picture, 107, expected);
        EXPECT_EQ(wrongInDialog, L"") << "dialog cards";
        if (shot.opened && !shot.timedOut && wrongInDialog.empty()) ++dialogOk;

        // The viewer, on the copy the host gets from FsGetFileW.
        WCHAR local[MAX_PATH] = {};
        (hostTemp + L"\\" + f.name + L".json").copy(local, MAX_PATH - 1);
        {
            auto g = dog.Watch("FsGetFileW " + label);
            ASSERT_EQ(getW(&remote[0], local, FS_COPYFLAGS_OVERWRITE, nullptr), FS_FILE_OK);
        }
        EXPECT_EQ(testhost::ReadBytes(local), f.bytes) << "the copy differs from the pool file";
        HWND viewer = nullptr;
        {
            auto g = dog.Watch("ListLoadW + paint " + label);
            viewer = lister.loadW(viewerParent.get(), local, 0);
            testhost::PumpMessages();
        }
        if (f.viewerRefuses) {
            EXPECT_EQ(viewer, nullptr) << "an empty copy was shown";
            if (!viewer) ++viewerOk;
            continue;
        }
        ASSERT_NE(viewer, nullptr) << "the viewer refused the copy";
        testhost::Picture picture;
        {
            auto g = dog.Watch("viewer capture " + label);
            picture = testhost::CaptureWindow(viewer, true);
        }
        const std::wstring wrongInViewer = picture.empty() ? L"no picture" : WrongSwatches(picture, 100, expected);
        EXPECT_EQ(wrongInViewer, L"") << "viewer cards";
        if (wrongInViewer.empty()) ++viewerOk;
        {
            auto g = dog.Watch("ListCloseWindow " + label);
            lister.closeWindow(viewer);
            testhost::PumpMessages();
        }
    }
    const int n = static_cast<int>(files.size());
    std::printf("bad theme files: %d kinds (seed %u), %d listed with icon, %d read as expected by LoadTheme, "
                "%d applied (6 base colours + warnings logged), %d shown in the dialog (20 cards), %d in the viewer "
                "(20 cards, empty copy refused), 0 crashes, 0 hangs (%d watched calls, slowest %s)\n",
                n, seed, listedOk, loadedOk, appliedOk, dialogOk, viewerOk, dog.calls(), dog.Longest().c_str());
    EXPECT_EQ(listed.size(), files.size()) << "entries besides the bad files";
}
