// What the viewer tells the user, driven as a user would (clicks and keys
// sent to the window, the picker answered from a second thread): failed and
// refused saves on the status line, two windows on one theme, the pair's
// member link by keyboard, a broken pair, replaced colours, the editor on a
// new file and in a narrow window.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/theme/ext_categories.h"
#include "huelens/viewer_layout.h"
#include "viewer_fixture.h"

using namespace viewertest;
using testhost::PressKey;

namespace {

// The status line: the viewer window's text is what the line shows.
std::wstring Status(HWND viewer) {
    UpdateWindow(viewer);
    wchar_t text[512] = {};
    GetWindowTextW(viewer, text, 512);
    return text;
}

COLORREF SwatchColour(HWND viewer, const std::wstring& key) {
    UpdateWindow(viewer);
    const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
    if (picture.empty()) return CLR_INVALID;
    const POINT p = SwatchPoint(CardRect(picture.width, FieldIndex(key)));
    return picture.At(p.x, p.y);
}

// EnumThreadWindows: the first visible dialog box of the thread.
BOOL CALLBACK FindVisibleDialog(HWND w, LPARAM found) {
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (wcscmp(cls, L"#32770") != 0 || !IsWindowVisible(w)) return TRUE;
    *reinterpret_cast<HWND*>(found) = w;
    return FALSE;
}

// A key that must open no picker (a picker that opened is cancelled).
bool OpensAPicker(const std::function<void()>& trigger) {
    return testhost::AnswerDialog(
        GetCurrentThreadId(), trigger,
        [](HWND dialog) { SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); }, 300);
}

std::wstring TextOf(HWND edit) {
    wchar_t text[4096] = {};
    GetWindowTextW(edit, text, 4096);
    return text;
}

}  // namespace

class ViewerOutcomes : public ViewerTest {
protected:
    void AddPairMembers() {
        JsonEntries day = HarborEntries();
        SetValue(day, L"background", Quoted(L"#F4F0E8"));
        SetValue(day, L"foreground", Quoted(L"#202020"));
        AddPoolTheme(L"Day", ThemeText(day));
        AddPoolTheme(L"Night", ThemeText(HarborEntries()));
    }
    HWND OpenPair(const std::wstring& text) {
        AddPoolTheme(L"Both", text);
        return Open(AddCopy(L"Both.hpjson", text));
    }
};

// Every save that cannot happen says why, changes nothing, and the save
// goes through once the cause is gone.
TEST_F(ViewerOutcomes, AFailingSaveSaysWhyAndLeavesTheFileAsItWas) {
    const struct {
        const char* what;
        std::function<void(const std::wstring& file)> cause;
        std::function<void(const std::wstring& file)> undo;
        const wchar_t* status;
    } cases[] = {
        {"file gone", [](const std::wstring& f) { ASSERT_TRUE(DeleteFileW(f.c_str())); },
         [&](const std::wstring&) { AddPoolTheme(L"Harbor", ThemeText(HarborEntries())); },
         L"Could not save: the theme file is gone"},
        {"read-only",
         [](const std::wstring& f) { ASSERT_TRUE(SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_READONLY)); },
         [](const std::wstring& f) { ASSERT_TRUE(SetFileAttributesW(f.c_str(), FILE_ATTRIBUTE_NORMAL)); },
         L"Could not save: the theme file is read-only"},
        {"held open", nullptr, nullptr, L"Could not save: the theme file cannot be replaced (is it open elsewhere?)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
        ASSERT_NE(viewer, nullptr);
        const std::wstring file = PoolFile(L"Harbor");
        const std::wstring backup = file + L".bak-huelens";
        DeleteFileW(backup.c_str());
        ASSERT_TRUE(PickColour(viewer, L"foreground", RGB(0xFF, 0, 0)));
        EXPECT_EQ(Status(viewer), L"Unsaved changes - press Ctrl+S to save");
        HANDLE lock = INVALID_HANDLE_VALUE;
        if (c.cause) {
            c.cause(file);
        } else {
            // Another program reads the file and shares neither writing nor
            // deleting: the move over it fails.
            lock = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
            ASSERT_NE(lock, INVALID_HANDLE_VALUE);
        }
        const std::string before = testhost::ReadBytes(file);
        const DWORD attributes = GetFileAttributesW(file.c_str());
        PressKey(viewer, 'S', true);
        EXPECT_EQ(Status(viewer), c.status);
        EXPECT_EQ(testhost::ReadBytes(file), before);
        EXPECT_EQ(GetFileAttributesW(file.c_str()), attributes);
        EXPECT_EQ(SwatchColour(viewer, L"foreground"), RGB(0xFF, 0, 0)) << "the picked colour is kept";
        if (c.cause) {
            EXPECT_FALSE(testhost::FileExists(backup)) << "a backup of a theme that was not saved";
            c.undo(file);
        } else {
            CloseHandle(lock);
        }
        // The cause gone, the same key saves.
        PressKey(viewer, 'S', true);
        EXPECT_EQ(Status(viewer), L"Saved to the theme file");
        EXPECT_EQ(FieldColor(FileColours(file), L"foreground"), RGB(0xFF, 0, 0));
        EXPECT_TRUE(testhost::FileExists(backup));
        EXPECT_FALSE(GetFileAttributesW(backup.c_str()) & FILE_ATTRIBUTE_READONLY);
        Close(viewer);
    }
}

// Viewers A and B on one theme: B's saved colour is not overwritten by A
// without a word, and after each save both show what the file holds.
TEST_F(ViewerOutcomes, TwoWindowsOnOneThemeShowWhatTheFileHolds) {
    const std::wstring file = PoolFile(L"Harbor");
    HWND a = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(a, nullptr);
    // The host's second copy of the same theme, in a folder of its own.
    ASSERT_TRUE(CreateDirectoryW((hostDir() + L"\\second").c_str(), nullptr));
    HWND b = Open(AddCopy(L"second\\Harbor.hpjson", ThemeText(HarborEntries())));
    ASSERT_NE(b, nullptr);

    ASSERT_TRUE(PickColour(a, L"foreground", RGB(0xFF, 0x00, 0x00)));
    ASSERT_TRUE(PickColour(b, L"foreground", RGB(0x12, 0x34, 0x56)));
    // A red readable on the theme's background: the swatch shows the colour
    // as applied, which the contrast repair would move otherwise.
    ASSERT_TRUE(PickColour(b, L"red", RGB(0xF0, 0xA0, 0x80)));
    PressKey(b, 'S', true);
    EXPECT_EQ(Status(b), L"Saved to the theme file");
    EXPECT_EQ(Status(a), L"Unsaved changes - press Ctrl+S to save");
    // A shows B's red (not picked in A), and keeps its own foreground.
    EXPECT_EQ(SwatchColour(a, L"red"), RGB(0xF0, 0xA0, 0x80));
    EXPECT_EQ(SwatchColour(a, L"foreground"), RGB(0xFF, 0x00, 0x00));

    // A's save would overwrite B's foreground: refused once, with a word.
    PressKey(a, 'S', true);
    EXPECT_EQ(Status(a), L"Not saved: Foreground was saved from another window since - Ctrl+S again overwrites it");
    EXPECT_EQ(FieldColor(FileColours(file), L"foreground"), RGB(0x12, 0x34, 0x56));
    PressKey(a, 'S', true);
    EXPECT_EQ(Status(a), L"Saved to the theme file");
    EXPECT_EQ(FieldColor(FileColours(file), L"foreground"), RGB(0xFF, 0x00, 0x00));
    EXPECT_EQ(FieldColor(FileColours(file), L"red"), RGB(0xF0, 0xA0, 0x80));
    // B no longer claims its colour was saved: it shows the file.
    EXPECT_EQ(Status(b), L"Another window saved this theme - the colors show the file as it is now");
    EXPECT_EQ(SwatchColour(b, L"foreground"), RGB(0xFF, 0x00, 0x00));
    Close(b);
    Close(a);
}

// A window closed with colours another window saved since: it cannot be
// told to press Ctrl+S again, so its one question names them, and the
// answer decides what the file holds. No second question follows.
TEST_F(ViewerOutcomes, ClosingWithAColourSavedElsewhereAsksOnceNamingIt) {
    // The message text of a box, once it shows.
    const auto messageOf = [](HWND dialog) {
        WaitUntilMessageBoxReady(dialog);
        std::wstring text;
        for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            wchar_t part[512] = {};
            GetWindowTextW(child, part, 512);
            if (wcschr(part, L'?')) text = part;
        }
        return text;
    };
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDYES ? "overwrite" : "keep the other window's colour");
        const std::wstring file = PoolFile(L"Harbor");
        ASSERT_TRUE(testhost::WriteUtf8(file, ThemeText(HarborEntries())));
        HWND a = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
        ASSERT_NE(a, nullptr);
        const std::wstring second = L"second" + std::to_wstring(answer);
        ASSERT_TRUE(CreateDirectoryW((hostDir() + L"\\" + second).c_str(), nullptr));
        HWND b = Open(AddCopy(second + L"\\Harbor.hpjson", ThemeText(HarborEntries())));
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(PickColour(a, L"red", RGB(0xF0, 0xA0, 0x80)));
        ASSERT_TRUE(PickColour(a, L"green", RGB(0x80, 0xF0, 0x80)));
        ASSERT_TRUE(PickColour(b, L"red", RGB(0xE0, 0x90, 0xF0)));
        PressKey(b, 'S', true);
        ASSERT_EQ(FieldColor(FileColours(file), L"red"), RGB(0xE0, 0x90, 0xF0));

        std::wstring question;
        std::vector<std::wstring> more;
        const DWORD ui = GetCurrentThreadId();
        ASSERT_TRUE(testhost::AnswerDialog(ui, [&] { api.closeWindow(a); }, [&](HWND first) {
            question = messageOf(first);
            PressMessageBoxButton(first, answer);
            // Any box after the first on the same thread is answered "No".
            for (int i = 0; i < 60; ++i) {
                Sleep(10);
                HWND next = nullptr;
                EnumThreadWindows(ui, FindVisibleDialog, reinterpret_cast<LPARAM>(&next));
                if (!next || next == first) continue;
                more.push_back(messageOf(next));
                PressMessageBoxButton(next, IDNO);
                first = next;
            }
        }));
        EXPECT_EQ(question,
                  L"Save the changes to Harbor?\nRed was saved from another window since: saving overwrites it "
                  L"with the color picked here.");
        EXPECT_TRUE(more.empty()) << more.size() << " further question(s)";
        EXPECT_FALSE(IsWindow(a));
        const TermColors saved = FileColours(file);
        EXPECT_EQ(FieldColor(saved, L"red"), answer == IDYES ? RGB(0xF0, 0xA0, 0x80) : RGB(0xE0, 0x90, 0xF0));
        EXPECT_EQ(FieldColor(saved, L"green"),
                  answer == IDYES ? RGB(0x80, 0xF0, 0x80) : RGB(0xA6, 0xE3, 0xA1));
        Close(b);
    }
}

// The pair's member link is a stop of the keyboard's order, after the
// text button; Enter and Space switch; unsaved colours keep the member and
// the status line says why.
TEST_F(ViewerOutcomes, ThePairsMemberLinkByKeyboard) {
    AddPairMembers();
    HWND viewer = OpenPair(L"{\"light\": \"Day\", \"dark\": \"Night\"}");
    ASSERT_NE(viewer, nullptr);
    SetFocus(viewer);
    PressKey(viewer, VK_TAB, false, true);  // from the first card back to the link
    PressKey(viewer, VK_RETURN);
    EXPECT_EQ(SwatchColour(viewer, L"background"), RGB(0x10, 0x20, 0x30)) << "Enter on the link";
    PressKey(viewer, VK_DOWN);  // the text button under it
    PressKey(viewer, VK_UP);    // and back
    PressKey(viewer, VK_SPACE);
    EXPECT_EQ(SwatchColour(viewer, L"background"), RGB(0xF4, 0xF0, 0xE8)) << "Space on the link";
    // Forward: the twenty cards, the text button, the link.
    PressKey(viewer, VK_HOME);
    for (int i = 0; i < 21; ++i) PressKey(viewer, VK_TAB);
    EXPECT_FALSE(OpensAPicker([&] { PressKey(viewer, VK_SPACE); })) << "Space on the link opened the picker";
    EXPECT_EQ(SwatchColour(viewer, L"background"), RGB(0x10, 0x20, 0x30));

    PressKey(viewer, VK_HOME);
    ASSERT_TRUE(PickWithKeys(viewer, VK_RETURN, RGB(0x12, 0x34, 0x56)));
    PressKey(viewer, VK_TAB, false, true);
    PressKey(viewer, VK_RETURN);
    EXPECT_EQ(Status(viewer), L"Unsaved changes - press Ctrl+S to save them before showing the light member");
    EXPECT_EQ(SwatchColour(viewer, L"background"), RGB(0x12, 0x34, 0x56));
    PressKey(viewer, 'S', true);
    PressKey(viewer, VK_RETURN);
    EXPECT_EQ(SwatchColour(viewer, L"background"), RGB(0xF4, 0xF0, 0xE8));
    EXPECT_EQ(FieldColor(FileColours(PoolFile(L"Night")), L"background"), RGB(0x12, 0x34, 0x56));
    Close(viewer);
}

// A pair the viewer cannot show is shown as what it is: a pair, which
// member is wrong and why; nothing on it can be picked or saved.
TEST_F(ViewerOutcomes, ABrokenPairSaysWhichMemberIsWrongAndWhy) {
    AddPairMembers();
    const struct {
        const wchar_t* text;
        const wchar_t* status;
    } cases[] = {
        {L"{\"light\": \"Day\", \"dark\": \"Nowhere\"}",
         L"Light/dark pair: the dark member \"Nowhere\" is missing from the themes folder (no file Nowhere.json)."},
        {L"{\"light\": \"..\\\\Day\", \"dark\": \"Night\"}",
         L"Light/dark pair: the light member \"..\\Day\" is no plain file name."},
        {L"{\"light\": \"Both\", \"dark\": \"Night\"}", L"Light/dark pair: the light member \"Both\" is the pair itself."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testhost::WideToUtf8(c.text));
        HWND viewer = OpenPair(c.text);
        ASSERT_NE(viewer, nullptr);
        EXPECT_EQ(Status(viewer), c.status);
        const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
        ASSERT_FALSE(picture.empty());
        EXPECT_EQ(CountNear(picture, CardRect(picture.width, 0), kCardFill, 0), 0) << "a card is drawn";
        // Nothing to pick, by mouse or keys.
        const POINT p = Centre(CardRect(picture.width, 0));
        EXPECT_FALSE(OpensAPicker([&] { testhost::Click(viewer, p.x, p.y); }));
        SetFocus(viewer);
        EXPECT_FALSE(OpensAPicker([&] { PressKey(viewer, VK_RETURN); }));
        testhost::Click(viewer, picture.width - 30, 80);  // where "Edit file extensions »" would be
        EXPECT_TRUE(Edits(viewer).empty() || !IsWindowVisible(Edits(viewer)[0]));
        api.closeWindow(viewer);
    }
}

// A colour the file does not hold is marked where the card says what it is
// used for; a picked colour loses the mark.
TEST_F(ViewerOutcomes, ReplacedColoursAreMarkedOnTheirCards) {
    JsonEntries entries = HarborEntries();
    SetValue(entries, L"red", Quoted(L"#F0"));
    HWND viewer = OpenTheme(L"Harbor", ThemeText(entries));
    ASSERT_NE(viewer, nullptr);
    UpdateWindow(viewer);
    const RECT red = CardRect(kClientWidth, FieldIndex(L"red"));
    const testhost::Picture before = testhost::CaptureWindow(viewer, true);
    // The fallback picked as the user's own colour: the card is the same
    // but for the mark.
    std::vector<InvalidEntry> invalid;
    const COLORREF fallback = FieldColor(ParseTermColors(ThemeText(entries), invalid), L"red");
    ASSERT_TRUE(PickColour(viewer, L"red", fallback));
    UpdateWindow(viewer);
    const testhost::Picture after = testhost::CaptureWindow(viewer, true);
    ASSERT_FALSE(before.empty());
    ASSERT_FALSE(after.empty());
    const RECT swatch = LayoutColorCard(red, true, false).swatch;
    int swatchDiffers = 0, rightDiffers = 0;
    // Inside the card's outline, which the keyboard focus thickens.
    for (int y = red.top + 4; y < red.bottom - 4; ++y) {
        for (int x = red.left + 4; x < red.right - 4; ++x) {
            if (before.At(x, y) == after.At(x, y)) continue;
            const POINT p{x, y};
            (PtInRect(&swatch, p) ? swatchDiffers : rightDiffers)++;
        }
    }
    EXPECT_EQ(swatchDiffers, 0);
    EXPECT_GT(rightDiffers, 50) << "the mark did not go with the pick";
    Close(viewer);
}

// The editor names the theme it edits; a new file in the window starts it
// afresh for that theme, and typed text is not dropped without a word.
TEST_F(ViewerOutcomes, TheEditorNamesItsThemeAndANewFileStartsItAfresh) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    SetFocus(viewer);
    PressKey(viewer, VK_TAB, false, true);
    PressKey(viewer, VK_RETURN);
    EXPECT_EQ(Status(viewer), L"Edit file extensions  \u2022  Harbor");
    std::vector<HWND> edits = Edits(viewer);
    ASSERT_EQ(edits.size(), 16u);
    const size_t sourceCode = static_cast<size_t>(ExtCategory::SourceCode);
    for (size_t i = 0; i < sourceCode; ++i) PressKey(GetFocus(), VK_TAB);
    ASSERT_EQ(GetFocus(), edits[sourceCode]);
    PressKey(GetFocus(), VK_END);
    Type(GetFocus(), L";zzq");

    // The host loads the next file: asked, "Yes" saves into Harbor's file.
    AddPoolTheme(L"Other", ThemeText(HarborEntries()));
    std::wstring next = AddCopy(L"Other.hpjson", ThemeText(HarborEntries()));
    int result = -1;
    std::wstring question;
    ASSERT_TRUE(testhost::AnswerDialog(
        GetCurrentThreadId(), [&] { result = api.loadNextW(parent(), viewer, next.data(), 0); },
        [&](HWND dialog) {
            WaitUntilMessageBoxReady(dialog);
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t text[256] = {};
                GetWindowTextW(child, text, 256);
                if (wcsstr(text, L"file extensions")) question = text;
            }
            PressMessageBoxButton(dialog, IDYES);
        }));
    EXPECT_EQ(result, LISTPLUGIN_OK);
    EXPECT_EQ(question, L"Save the file extensions you typed (Edit file extensions  \u2022  Harbor)?");
    FlushProfileCache(ActiveIni(L"Harbor"));
    EXPECT_NE(ReadProfileString(ActiveIni(L"Harbor"), L"ExtensionCategories", L"SourceCode", L"", 8192).find(L"*.zzq"),
              std::wstring::npos);

    // The editor now names the new theme, the keyboard is on its first field
    // and typing goes after the list, not in front of it.
    EXPECT_EQ(Status(viewer), L"Edit file extensions  \u2022  Other");
    edits = Edits(viewer);
    EXPECT_EQ(GetFocus(), edits[0]);
    const std::wstring first = TextOf(edits[0]);
    Type(GetFocus(), L";x");
    EXPECT_EQ(TextOf(edits[0]), first + L";x");

    // Closing asks too; "No" drops the typing, and nothing is written.
    std::wstring asked;
    ASSERT_TRUE(testhost::AnswerDialog(
        GetCurrentThreadId(), [&] { api.closeWindow(viewer); },
        [&](HWND dialog) {
            WaitUntilMessageBoxReady(dialog);
            asked = L"yes";
            PressMessageBoxButton(dialog, IDNO);
        }));
    EXPECT_EQ(asked, L"yes");
    EXPECT_FALSE(testhost::FileExists(ActiveIni(L"Other")));
}

// At 300 x 200 (and 400 x 300) and 144 DPI every field stands under its
// label, whole in the window's width, and the focused one is scrolled into
// view: typing and Ctrl+S never work blind.
TEST_F(ViewerOutcomes, TheEditorInANarrowWindowShowsTheFocusedField) {
    for (const SIZE size : {SIZE{300, 200}, SIZE{400, 300}}) {
        SCOPED_TRACE(std::to_string(size.cx) + "x" + std::to_string(size.cy));
        parentWindow().SetClientSize(size.cx, size.cy);
        HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
        ASSERT_NE(viewer, nullptr);
        SendMessageW(viewer, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
        SetFocus(viewer);
        PressKey(viewer, VK_TAB, false, true);
        PressKey(viewer, VK_RETURN);
        const std::vector<HWND> edits = Edits(viewer);
        ASSERT_EQ(edits.size(), 16u);
        const SIZE client = testhost::ClientSize(viewer);
        for (size_t i = 0; i < edits.size(); ++i) {
            ASSERT_EQ(GetFocus(), edits[i]);
            const RECT r = testhost::RectInParent(edits[i]);
            EXPECT_GE(r.left, 0) << i;
            EXPECT_LE(r.right, client.cx) << i;
            EXPECT_GE(r.right - r.left, client.cx / 2) << i;
            EXPECT_GE(r.top, 0) << i;
            EXPECT_LE(r.bottom, client.cy) << i;
            PressKey(GetFocus(), VK_TAB);
        }
        Close(viewer);
    }
}
