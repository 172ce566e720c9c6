// The extension category editor inside the viewer window: opened by its
// text button, sixteen edit controls, saving into the theme's settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "core/theme/ext_categories.h"
#include "core/filters/filter_generation.h"
#include "huelens/viewer_layout.h"
#include "viewer_fixture.h"

using namespace viewertest;

namespace {

std::wstring DefaultText(ExtCategory category) { return ExtensionListText(GetDefaultExtensionsForCategory(category)); }

std::wstring TextOf(HWND edit) {
    wchar_t text[4096] = {};
    GetWindowTextW(edit, text, 4096);
    return text;
}

std::vector<std::wstring> VisibleTexts(HWND viewer) {
    std::vector<std::wstring> texts;
    for (HWND edit : Edits(viewer)) {
        if (IsWindowVisible(edit)) texts.push_back(TextOf(edit));
    }
    return texts;
}

std::vector<std::wstring> DefaultTexts() {
    std::vector<std::wstring> texts;
    for (ExtCategory c : GetAllExtCategories()) texts.push_back(DefaultText(c));
    return texts;
}

// The [ExtensionCategories] section as written, entry by entry.
std::vector<std::wstring> SavedSection(const std::wstring& activeIni) {
    FlushProfileCache(activeIni);
    return ReadProfileSection(activeIni, L"ExtensionCategories");
}

// The entry of one category's list as a save writes it.
std::wstring Entry(ExtCategory category, const std::wstring& list) {
    return std::wstring(ExtCategoryToKeyName(category)) + L"=" + list;
}

// Filters an application generates from the theme's settings file, in the
// host's order: pattern and category of each.
std::vector<std::pair<std::wstring, ExtCategory>> GeneratedFilters(const std::wstring& activeIni) {
    std::vector<std::pair<std::wstring, ExtCategory>> filters;
    for (const ExtPattern& p : BuildEffectiveColorFilters(LoadExtensionCategoryOverrides(activeIni)).entries) {
        filters.emplace_back(p.pattern, p.category);
    }
    return filters;
}

constexpr size_t kSourceCode = static_cast<size_t>(ExtCategory::SourceCode);

}  // namespace

class ViewerEditor : public ViewerTest {
protected:
    HWND OpenHarbor() {
        HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
        if (viewer) UpdateWindow(viewer);
        return viewer;
    }
    // The text button at the top right of either page.
    void ClickToggle(HWND viewer) {
        testhost::Click(viewer, testhost::ClientSize(viewer).cx - 30, 80);
        UpdateWindow(viewer);
    }
};

TEST_F(ViewerEditor, OpensWithSixteenEditsInCategoryOrderShowingTheDefaults) {
    HWND viewer = OpenHarbor();
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(Edits(viewer).empty()) << "the controls are made when the editor first opens";
    ClickToggle(viewer);
    const std::vector<HWND> edits = Edits(viewer);
    ASSERT_EQ(edits.size(), 16u);
    EXPECT_EQ(VisibleTexts(viewer), DefaultTexts());
    EXPECT_EQ(TextOf(edits[0]), L"*.;>Directories");
    for (size_t i = 0; i < edits.size(); ++i) {
        const RECT r = testhost::RectInParent(edits[i]);
        EXPECT_EQ(r.left, 210) << i;
        EXPECT_EQ(r.top, 112 + 34 * static_cast<int>(i)) << i;
        EXPECT_EQ(r.right, kClientWidth - 20) << i;
        EXPECT_EQ(r.bottom - r.top, 24) << i;
        EXPECT_TRUE(GetWindowLongPtrW(edits[i], GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
        EXPECT_EQ(GetWindowLongPtrW(edits[i], GWL_STYLE) & ES_MULTILINE, 0);
    }
    // Nothing is written by opening.
    EXPECT_TRUE(SavedSection(ActiveIni(L"Harbor")).empty());
    Close(viewer);
}

TEST_F(ViewerEditor, CtrlSInAnEditSavesTheChangedListsAndReturns) {
    HWND viewer = OpenHarbor();
    ASSERT_NE(viewer, nullptr);
    ClickToggle(viewer);
    std::vector<HWND> edits = Edits(viewer);
    ASSERT_EQ(edits.size(), 16u);
    SetWindowTextW(edits[kSourceCode], L"lua; sql ;*.inl;lua");
    SetWindowTextW(edits[static_cast<size_t>(ExtCategory::AudioClean)], L"");
    SetFocus(edits[kSourceCode]);
    testhost::PressKey(edits[kSourceCode], 'S', true);
    UpdateWindow(viewer);

    std::vector<std::wstring> expected = DefaultTexts();
    expected[kSourceCode] = L"*.lua;*.sql;*.inl";
    expected[static_cast<size_t>(ExtCategory::AudioClean)] = L"";
    // The fourteen lists not touched keep the built-in rows: no entry.
    EXPECT_EQ(SavedSection(ActiveIni(L"Harbor")),
              (std::vector<std::wstring>{Entry(ExtCategory::AudioClean, L""), Entry(ExtCategory::SourceCode, expected[kSourceCode])}));
    EXPECT_TRUE(VisibleTexts(viewer).empty()) << "the editor stayed open";
    // The keyboard went back to the viewer window with the editor.
    EXPECT_EQ(GetFocus(), viewer);

    // Reopened: the saved lists, also the empty one.
    ClickToggle(viewer);
    EXPECT_EQ(VisibleTexts(viewer), expected);
    Close(viewer);
}

TEST_F(ViewerEditor, EscAndTheBackButtonDiscardWhatWasTyped) {
    HWND viewer = OpenHarbor();
    ASSERT_NE(viewer, nullptr);
    const std::vector<std::wstring> defaults = DefaultTexts();
    // Esc in an edit, Esc in the window, the back button.
    const std::function<void(HWND, HWND)> leaves[] = {
        [](HWND, HWND edit) { testhost::PressKey(edit, VK_ESCAPE); },
        [](HWND window, HWND) { testhost::PressKey(window, VK_ESCAPE); },
        [this](HWND window, HWND) { ClickToggle(window); },
    };
    for (size_t i = 0; i < std::size(leaves); ++i) {
        ClickToggle(viewer);
        const std::vector<HWND> edits = Edits(viewer);
        ASSERT_EQ(edits.size(), 16u);
        SetWindowTextW(edits[kSourceCode], L"typed");
        leaves[i](viewer, edits[kSourceCode]);
        UpdateWindow(viewer);
        EXPECT_TRUE(VisibleTexts(viewer).empty()) << "way " << i;
        EXPECT_TRUE(SavedSection(ActiveIni(L"Harbor")).empty()) << "way " << i;
        ClickToggle(viewer);
        EXPECT_EQ(VisibleTexts(viewer), defaults) << "way " << i;
        testhost::PressKey(viewer, VK_ESCAPE);
    }
    Close(viewer);
}

TEST_F(ViewerEditor, CtrlSInTheWindowSavesOverridesAsShown) {
    // Existing overrides are shown as stored (read by the token rule); the
    // rest fall back to the defaults; a save keeps the stored lists and adds
    // the changed one.
    CreateDirectoryW(GetActiveDir(pluginDir()).c_str(), nullptr);
    EnsureUnicodeProfileFile(ActiveIni(L"Harbor"));
    ASSERT_TRUE(ReplaceProfileSection(ActiveIni(L"Harbor"), L"ExtensionCategories",
                                      {L"Folders=", L"TextDocuments=txt;md;\"readme\"", L"sourcecode=cpp"}));
    EnableLog();
    HWND viewer = OpenHarbor();
    ASSERT_NE(viewer, nullptr);
    ClickToggle(viewer);
    std::vector<std::wstring> expected = DefaultTexts();
    expected[static_cast<size_t>(ExtCategory::Folders)] = L"";
    expected[static_cast<size_t>(ExtCategory::TextDocuments)] = L"*.txt;*.md;\"readme\"";
    EXPECT_EQ(VisibleTexts(viewer), expected);
    SetWindowTextW(Edits(viewer)[static_cast<size_t>(ExtCategory::ArchivesLegacy)], L"lzh");
    SetFocus(viewer);
    testhost::PressKey(viewer, 'S', true);
    UpdateWindow(viewer);
    EXPECT_TRUE(VisibleTexts(viewer).empty());
    EXPECT_EQ(SavedSection(ActiveIni(L"Harbor")),
              (std::vector<std::wstring>{Entry(ExtCategory::Folders, L""),
                                         Entry(ExtCategory::TextDocuments, L"*.txt;*.md;\"readme\""),
                                         Entry(ExtCategory::ArchivesLegacy, L"*.lzh")}));
    EXPECT_EQ(LoadExtensionCategoryOverrides(ActiveIni(L"Harbor")).at(ExtCategory::TextDocuments),
              (std::vector<std::wstring>{L"*.txt", L"*.md", L"readme"}));
    EXPECT_EQ(CountOccurrences(Log(), "Endungs-Kategorien gespeichert."), 1u);

    // Ctrl+S on the dashboard now is a colour save (nothing changed: nothing written).
    testhost::PressKey(viewer, 'S', true);
    EXPECT_FALSE(testhost::FileExists(PoolFile(L"Harbor") + L".bak-huelens"));
    EXPECT_EQ(CountOccurrences(Log(), "Endungs-Kategorien gespeichert."), 1u);
    Close(viewer);
}

// Opening the editor and pressing Ctrl+S without typing changes no mask: the
// filters an application generates stay the same, with or without lists of
// the theme's own. The editor shows every built-in mask in a form that reads
// back as that mask; a token typed as a bare extension becomes "*.ext", a
// quoted name stays a name.
TEST_F(ViewerEditor, AnUntouchedSaveChangesNoMask) {
    for (const bool ownLists : {false, true}) {
        SCOPED_TRACE(ownLists ? "with lists of its own" : "built-in lists");
        const std::wstring theme = ownLists ? L"Own" : L"Harbor";
        if (ownLists) {
            CreateDirectoryW(GetActiveDir(pluginDir()).c_str(), nullptr);
            EnsureUnicodeProfileFile(ActiveIni(theme));
            ASSERT_TRUE(ReplaceProfileSection(ActiveIni(theme), L"ExtensionCategories",
                                              {L"SourceCode=cpp;\"src\";makefile*", L"AudioClean="}));
        }
        const std::vector<std::wstring> sectionBefore = SavedSection(ActiveIni(theme));
        const auto filtersBefore = GeneratedFilters(ActiveIni(theme));
        HWND viewer = OpenTheme(theme, ThemeText(HarborEntries()));
        ASSERT_NE(viewer, nullptr);
        SetFocus(viewer);
        testhost::PressKey(viewer, VK_TAB, false, true);  // to "Edit file extensions »"
        testhost::PressKey(viewer, VK_RETURN);
        ASSERT_EQ(Edits(viewer).size(), 16u);
        ASSERT_EQ(GetFocus(), Edits(viewer)[0]);
        // Each list as shown reads back as the masks in force.
        const ExtCategoryOverrides stored = LoadExtensionCategoryOverrides(ActiveIni(theme));
        for (ExtCategory c : GetAllExtCategories()) {
            SCOPED_TRACE(ExtCategoryToKeyName(c));
            std::vector<std::wstring> inForce =
                stored.count(c) ? stored.at(c) : GetDefaultExtensionsForCategory(c);
            std::vector<std::wstring> unique;
            for (const std::wstring& mask : inForce) {
                if (std::find(unique.begin(), unique.end(), mask) == unique.end()) unique.push_back(mask);
            }
            EXPECT_EQ(SplitAndValidateExtensionList(TextOf(Edits(viewer)[static_cast<size_t>(c)])), unique);
        }
        testhost::PressKey(GetFocus(), 'S', true);
        UpdateWindow(viewer);
        EXPECT_TRUE(VisibleTexts(viewer).empty()) << "the editor stayed open";
        EXPECT_EQ(SavedSection(ActiveIni(theme)), sectionBefore);
        EXPECT_EQ(GeneratedFilters(ActiveIni(theme)), filtersBefore);

        // Typed: a bare extension and a quoted folder name, after the list
        // (the keyboard is back on "Edit file extensions »").
        ASSERT_EQ(GetFocus(), viewer);
        testhost::PressKey(viewer, VK_RETURN);
        ASSERT_EQ(GetFocus(), Edits(viewer)[0]);
        HWND archives = Edits(viewer)[static_cast<size_t>(ExtCategory::ArchivesCommon)];
        SetFocus(archives);
        SendMessageW(archives, EM_SETSEL, GetWindowTextLengthW(archives), GetWindowTextLengthW(archives));
        Type(archives, L";lzh; \"downloads\"");
        testhost::PressKey(archives, 'S', true);
        const std::vector<std::wstring> archiveMasks =
            LoadExtensionCategoryOverrides(ActiveIni(theme)).at(ExtCategory::ArchivesCommon);
        ASSERT_GE(archiveMasks.size(), 2u);
        EXPECT_EQ(archiveMasks[archiveMasks.size() - 2], L"*.lzh");
        EXPECT_EQ(archiveMasks.back(), L"downloads");
        // The other categories still as before.
        ExtCategoryOverrides others = LoadExtensionCategoryOverrides(ActiveIni(theme));
        others.erase(ExtCategory::ArchivesCommon);
        ExtCategoryOverrides storedOthers = stored;
        storedOthers.erase(ExtCategory::ArchivesCommon);
        EXPECT_EQ(others, storedOthers);
        Close(viewer);
    }
}

// A field takes any length: a list cut short would end in another mask. Far
// beyond the edit control's default limit (30,000) too.
TEST_F(ViewerEditor, ListsOfAnyLengthAreSavedAndShownWhole) {
    HWND viewer = OpenHarbor();
    ASSERT_NE(viewer, nullptr);
    ClickToggle(viewer);
    std::vector<HWND> edits = Edits(viewer);
    ASSERT_EQ(edits.size(), 16u);
    std::wstring list;
    for (int i = 0; list.size() < 40000; ++i) list += (i ? L";*.e" : L"*.e") + std::to_wstring(i);
    list += L";*.ab";
    SetWindowTextW(edits[kSourceCode], list.c_str());
    testhost::PressKey(edits[kSourceCode], 'S', true);
    const std::vector<std::wstring> saved = SavedSection(ActiveIni(L"Harbor"));
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0], L"SourceCode=" + list);

    ClickToggle(viewer);
    const int length = GetWindowTextLengthW(Edits(viewer)[kSourceCode]);
    std::wstring shown(static_cast<size_t>(length) + 1, L'\0');
    shown.resize(static_cast<size_t>(GetWindowTextW(Edits(viewer)[kSourceCode], shown.data(), length + 1)));
    EXPECT_EQ(shown, list);
    // Typing goes on past the default limit.
    EXPECT_GT(SendMessageW(Edits(viewer)[kSourceCode], EM_GETLIMITTEXT, 0, 0), 1000000);
    Close(viewer);
}

// A save that Windows refuses (the settings file held open by another
// program) is no save: the editor stays open with what was typed, says so
// in attention colour, the log says so, and the next Ctrl+S saves.
TEST_F(ViewerEditor, AFailedSaveKeepsTheEditorOpenAndSaysSo) {
    EnableLog();
    HWND viewer = OpenHarbor();
    ASSERT_NE(viewer, nullptr);
    ClickToggle(viewer);
    SetWindowTextW(Edits(viewer)[kSourceCode], L"cpp");
    testhost::PressKey(Edits(viewer)[kSourceCode], 'S', true);  // creates the settings file
    const std::vector<std::wstring> before = SavedSection(ActiveIni(L"Harbor"));
    ASSERT_EQ(before, std::vector<std::wstring>{L"SourceCode=*.cpp"});

    ClickToggle(viewer);
    std::vector<HWND> edits = Edits(viewer);
    SetWindowTextW(edits[kSourceCode], L"zzq");
    HANDLE lock = CreateFileW(ActiveIni(L"Harbor").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    testhost::PressKey(edits[kSourceCode], 'S', true);
    UpdateWindow(viewer);
    const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
    CloseHandle(lock);

    EXPECT_EQ(SavedSection(ActiveIni(L"Harbor")), before);
    ASSERT_EQ(VisibleTexts(viewer).size(), 16u) << "the editor closed";
    EXPECT_EQ(VisibleTexts(viewer)[kSourceCode], L"zzq");
    EXPECT_GT(CountNear(picture, LayoutEditor(kClientWidth, 96).hint.box, kAttention, 30), 20);
    wchar_t status[256] = {};
    GetWindowTextW(viewer, status, 256);
    EXPECT_STREQ(status, L"Could not save the file extensions: the settings file could not be written");
    EXPECT_EQ(CountOccurrences(Log(), "Endungs-Kategorien gespeichert."), 1u);
    EXPECT_EQ(CountOccurrences(Log(), "Endungs-Kategorien NICHT gespeichert"), 1u);

    testhost::PressKey(edits[kSourceCode], 'S', true);
    EXPECT_TRUE(VisibleTexts(viewer).empty());
    EXPECT_EQ(SavedSection(ActiveIni(L"Harbor")), std::vector<std::wstring>{L"SourceCode=*.zzq"});
    Close(viewer);
}

// Beside their labels while a field keeps 160 pixels; on narrower windows
// each field goes under its label, as wide as the page.
TEST_F(ViewerEditor, LayoutFollowsTheWindowSizeAndNarrowWindowsStackTheFields) {
    HWND viewer = OpenHarbor();
    ASSERT_NE(viewer, nullptr);
    ClickToggle(viewer);
    const struct {
        int width;
        int editWidth;  // 0: stacked
    } sizes[] = {{1000, 770}, {400, 170}, {389, 0}, {281, 0}, {200, 0}, {760, 530}};
    for (const auto& s : sizes) {
        // The host sizes its child with itself.
        parentWindow().SetClientSize(s.width, 700);
        MoveWindow(viewer, 0, 0, s.width, 700, TRUE);
        testhost::PumpMessages();
        const int client = testhost::ClientSize(viewer).cx;  // a stacked page is higher: a scroll bar
        for (HWND edit : Edits(viewer)) {
            const RECT r = testhost::RectInParent(edit);
            if (s.editWidth) {
                EXPECT_EQ(r.left, 210) << s.width;
                EXPECT_EQ(r.right - r.left, s.editWidth) << s.width;
            } else {
                EXPECT_EQ(r.left, 20) << s.width;
                EXPECT_EQ(r.right, client - 20) << s.width;
            }
        }
    }
    Close(viewer);
}

TEST_F(ViewerEditor, CardsTakeNoClicksWhileTheEditorIsOpenAndColoursSurvive) {
    HWND viewer = OpenHarbor();
    ASSERT_NE(viewer, nullptr);
    ClickToggle(viewer);
    const POINT p = Centre(CardRect(kClientWidth, FieldIndex(L"red")));
    const bool opened = testhost::AnswerDialog(
        GetCurrentThreadId(), [&] { testhost::Click(viewer, p.x, p.y); },
        [](HWND dialog) { SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); }, 300);
    EXPECT_FALSE(opened);
    ClickToggle(viewer);  // back to colours
    EXPECT_TRUE(VisibleTexts(viewer).empty());
    const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
    const POINT swatch = SwatchPoint(CardRect(kClientWidth, FieldIndex(L"red")));
    EXPECT_EQ(picture.At(swatch.x, swatch.y), RGB(0xF3, 0x8B, 0xA8));
    Close(viewer);
}

TEST_F(ViewerEditor, NextFileWhileOpenShowsAndSavesTheNewThemesLists) {
    HWND viewer = OpenHarbor();
    ASSERT_NE(viewer, nullptr);
    ClickToggle(viewer);
    AddPoolTheme(L"Other", ThemeText(HarborEntries()));
    CreateDirectoryW(GetActiveDir(pluginDir()).c_str(), nullptr);
    EnsureUnicodeProfileFile(ActiveIni(L"Other"));
    ASSERT_TRUE(ReplaceProfileSection(ActiveIni(L"Other"), L"ExtensionCategories", {L"SourceCode=rs"}));
    std::wstring next = AddCopy(L"Other.hpjson", ThemeText(HarborEntries()));
    ASSERT_EQ(api.loadNextW(parent(), viewer, next.data(), 0), LISTPLUGIN_OK);
    std::vector<std::wstring> expected = DefaultTexts();
    expected[kSourceCode] = L"*.rs";
    EXPECT_EQ(VisibleTexts(viewer), expected);
    SetWindowTextW(Edits(viewer)[static_cast<size_t>(ExtCategory::ArchivesLegacy)], L"lzh");
    testhost::PressKey(viewer, 'S', true);
    EXPECT_EQ(SavedSection(ActiveIni(L"Other")),
              (std::vector<std::wstring>{L"SourceCode=*.rs", L"ArchivesLegacy=*.lzh"}));
    EXPECT_TRUE(SavedSection(ActiveIni(L"Harbor")).empty());
    Close(viewer);
}
