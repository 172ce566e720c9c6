// Colour editing through the viewer window: a click on a card opens the
// colour picker (answered from a second thread, as a user would), Ctrl+S
// writes the colours into the theme's file in the pool.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/color/readable_colors.h"
#include "huelens/viewer_log.h"
#include "viewer_fixture.h"

using namespace viewertest;
using testhost::FolderFiles;

namespace {

constexpr RECT kStatusLine{20, 38, 740, 58};

COLORREF SwatchColour(HWND viewer, const std::wstring& key) {
    const testhost::Picture picture = testhost::CaptureWindow(viewer, true);
    if (picture.empty()) return CLR_INVALID;
    const POINT p = SwatchPoint(CardRect(picture.width, FieldIndex(key)));
    return picture.At(p.x, p.y);
}

FILETIME LastWriteTime(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

// The status line asks to save in the attention colour.
bool ShowsUnsaved(HWND viewer) {
    return CountNear(testhost::CaptureWindow(viewer, true), kStatusLine, kAttention, 30) > 20;
}

}  // namespace

class ViewerColours : public ViewerTest {};

TEST_F(ViewerColours, PickedColourIsSavedIntoThePoolFileWithABackupMadeOnce) {
    JsonEntries entries = HarborEntries();
    SetValue(entries, L"brightRed", Quoted(L"#12345"));  // malformed: five digits
    RemoveKey(entries, L"brightCyan");
    const std::wstring original = ThemeText(entries);
    HWND viewer = OpenTheme(L"Harbor", original);
    ASSERT_NE(viewer, nullptr);
    const std::string originalBytes = testhost::ReadBytes(PoolFile(L"Harbor"));
    EXPECT_FALSE(ShowsUnsaved(viewer));
    EXPECT_EQ(SwatchColour(viewer, L"brightRed"), GetFactoryFallbackFor(L"brightRed"));

    ASSERT_TRUE(PickColour(viewer, L"red", RGB(0x12, 0x34, 0x56))) << "no colour picker opened";
    UpdateWindow(viewer);
    // Too dark for the background: the card shows it as the contrast repair
    // applies it; the theme keeps the colour picked.
    const COLORREF applied = ReadableColor(RGB(0x12, 0x34, 0x56), RGB(0x10, 0x20, 0x30), kDefaultMinimumContrast);
    ASSERT_NE(applied, RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(SwatchColour(viewer, L"red"), applied);
    EXPECT_TRUE(ShowsUnsaved(viewer));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor")), originalBytes) << "picking alone wrote the file";

    testhost::PressKey(viewer, 'S', true);
    UpdateWindow(viewer);
    // Only the picked colour: the malformed value and the missing key stay
    // as the user wrote them, the other values keep their spelling.
    JsonEntries expected = entries;
    SetValue(expected, L"red", Quoted(L"#123456"));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor")), testhost::WideToUtf8(ThemeText(expected)));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor") + L".bak-huelens"), originalBytes);
    EXPECT_FALSE(ShowsUnsaved(viewer));
    // The copy the host handed over is left as it is.
    EXPECT_EQ(testhost::ReadBytes(hostDir() + L"\\Harbor.hpjson"), originalBytes);

    // Ctrl+S without a change writes nothing: the file keeps its time.
    const FILETIME savedAt = LastWriteTime(PoolFile(L"Harbor"));
    Sleep(20);
    testhost::PressKey(viewer, 'S', true);
    UpdateWindow(viewer);
    const FILETIME after = LastWriteTime(PoolFile(L"Harbor"));
    EXPECT_EQ(CompareFileTime(&savedAt, &after), 0) << "a save without a change wrote";

    // A second change and save: the backup still holds the first version.
    ASSERT_TRUE(PickColour(viewer, L"blue", RGB(0xAB, 0xCD, 0xEF)));
    testhost::PressKey(viewer, 'S', true);
    SetValue(expected, L"blue", Quoted(L"#ABCDEF"));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor")), testhost::WideToUtf8(ThemeText(expected)));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor") + L".bak-huelens"), originalBytes);
    EXPECT_EQ(FolderFiles(GetThemesPoolDir(pluginDir())),
              (std::vector<std::wstring>{L"Harbor.json", L"Harbor.json.bak-huelens"}));

    // What the theme reader makes of the saved file.
    std::vector<InvalidEntry> invalid;
    const TermColors saved = ParseTermColors(ReadFileAsUtf8(PoolFile(L"Harbor")), invalid);
    EXPECT_EQ(saved.red, RGB(0x12, 0x34, 0x56));
    EXPECT_EQ(saved.blue, RGB(0xAB, 0xCD, 0xEF));
    ASSERT_EQ(invalid.size(), 2u);
    EXPECT_EQ(invalid[0].key, L"brightRed");  // still malformed, still the fallback
    EXPECT_EQ(invalid[1].key, L"brightCyan");  // still missing
    Close(viewer);
}

// A least ratio of 1 in Hueport's settings turns the repair off: the cards
// show the theme's colours as they are.
TEST_F(ViewerColours, WithoutTheContrastRepairTheCardsShowTheThemesColours) {
    JsonEntries entries = HarborEntries();
    SetValue(entries, L"blue", Quoted(L"#0000A3"));
    for (const wchar_t* setting : {L"3", L"1"}) {
        ASSERT_TRUE(WritePrivateProfileStringW(L"Kolorix", L"MinimumContrast", setting,
                                               (pluginDir() + L"\\Hueport.ini").c_str()));
        HWND viewer = OpenTheme(L"Harbor", ThemeText(entries));
        ASSERT_NE(viewer, nullptr);
        const COLORREF own = RGB(0x00, 0x00, 0xA3);
        EXPECT_EQ(SwatchColour(viewer, L"blue"),
                  std::wstring(setting) == L"1" ? own : ReadableColor(own, RGB(0x10, 0x20, 0x30), 3.0))
            << testhost::WideToUtf8(setting);
        Close(viewer);
    }
}

TEST_F(ViewerColours, ConfirmingTheSameColourCountsAsAChangeCancellingDoesNot) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(PickColour(viewer, L"green", RGB(0x11, 0x22, 0x33), false));
    UpdateWindow(viewer);
    EXPECT_FALSE(ShowsUnsaved(viewer));
    EXPECT_EQ(SwatchColour(viewer, L"green"), RGB(0xA6, 0xE3, 0xA1));
    testhost::PressKey(viewer, 'S', true);
    EXPECT_FALSE(testhost::FileExists(PoolFile(L"Harbor") + L".bak-huelens")) << "a save without a change";

    ASSERT_TRUE(PickColour(viewer, L"green", RGB(0xA6, 0xE3, 0xA1)));
    UpdateWindow(viewer);
    EXPECT_TRUE(ShowsUnsaved(viewer));
    testhost::PressKey(viewer, 'S', true);
    EXPECT_TRUE(testhost::FileExists(PoolFile(L"Harbor") + L".bak-huelens"));
    Close(viewer);
}

TEST_F(ViewerColours, ClicksOffTheCardsOpenNothing) {
    HWND viewer = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    ASSERT_NE(viewer, nullptr);
    const RECT left = CardRect(kClientWidth, 0);
    const RECT below = CardRect(kClientWidth, 19);
    const POINT misses[] = {
        {left.right + 4, (left.top + left.bottom) / 2},  // between the columns
        {left.left + 30, left.bottom + 4},              // between the rows
        {left.left + 30, below.bottom + 20},             // under the last row
        {30, 20},                                        // the title
    };
    for (const POINT& p : misses) {
        const bool opened = testhost::AnswerDialog(
            GetCurrentThreadId(), [&] { testhost::Click(viewer, p.x, p.y); },
            [](HWND dialog) { SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); }, 300);
        EXPECT_FALSE(opened) << p.x << "," << p.y;
    }
    Close(viewer);
}

namespace {

// The texts of a message box and whether it offers Cancel.
struct Asked {
    std::wstring text;
    bool offersCancel = false;
};

// Runs `trigger` (a host call into the viewer) and answers the question it
// asks with `button`; false when no question appeared.
bool AnswerQuestion(const std::function<void()>& trigger, int button, Asked& asked) {
    return testhost::AnswerDialog(GetCurrentThreadId(), trigger, [&](HWND dialog) {
        // Found as soon as it exists; its message comes with its
        // initialisation.
        for (int i = 0; i < 200 && asked.text.find(L'?') == std::wstring::npos; ++i) {
            if (i) Sleep(10);
            asked.text.clear();
            for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t text[256] = {};
                GetWindowTextW(child, text, 256);
                asked.text += std::wstring(text) + L"|";
            }
        }
        const HWND cancel = GetDlgItem(dialog, IDCANCEL);
        asked.offersCancel = cancel && IsWindowVisible(cancel);
        PressMessageBoxButton(dialog, button);
    });
}

}  // namespace

// Colours picked but not saved are not dropped without a word: loading the
// next file asks Yes / No / Cancel (Cancel refuses the call and keeps them),
// closing the window asks Yes / No.
TEST_F(ViewerColours, UnsavedColoursAreAskedForBeforeTheNextFileOrClosing) {
    const std::wstring text = ThemeText(HarborEntries());
    const std::string saved = testhost::WideToUtf8(text);
    struct Case {
        bool close;
        int button;
    };
    for (const Case c : {Case{false, IDYES}, Case{false, IDNO}, Case{false, IDCANCEL}, Case{true, IDYES},
                         Case{true, IDNO}}) {
        SCOPED_TRACE(std::to_string(c.close) + " " + std::to_string(c.button));
        HWND viewer = OpenTheme(L"Harbor", text);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(PickColour(viewer, L"red", RGB(0x12, 0x34, 0x56)));
        std::wstring next = hostDir() + L"\\Harbor.hpjson";
        int result = LISTPLUGIN_OK;
        Asked asked;
        const bool appeared = AnswerQuestion(
            [&] {
                if (c.close) {
                    // Not Close(): it answers the question itself.
                    api.closeWindow(viewer);
                } else {
                    result = api.loadNextW(parent(), viewer, next.data(), 0);
                }
            },
            c.button, asked);
        ASSERT_TRUE(appeared) << "no question";
        EXPECT_NE(asked.text.find(L"Save the changes to Harbor?"), std::wstring::npos) << testhost::WideToUtf8(asked.text);
        EXPECT_EQ(asked.offersCancel, !c.close);
        const std::string now = testhost::ReadBytes(PoolFile(L"Harbor"));
        if (c.button == IDYES) {
            EXPECT_NE(now.find("\"red\": \"#123456\""), std::string::npos);
        } else {
            EXPECT_EQ(now, saved);
        }
        if (!c.close) {
            EXPECT_EQ(result, c.button == IDCANCEL ? LISTPLUGIN_ERROR : LISTPLUGIN_OK);
            UpdateWindow(viewer);
            // Cancel keeps the picked colour, still unsaved.
            EXPECT_EQ(ShowsUnsaved(viewer), c.button == IDCANCEL);
            if (c.button == IDCANCEL) {
                testhost::PressKey(viewer, 'S', true);
                EXPECT_NE(testhost::ReadBytes(PoolFile(L"Harbor")).find("\"red\": \"#123456\""), std::string::npos);
            }
            Asked none;  // nothing unsaved: no question
            EXPECT_FALSE(AnswerQuestion([&] { api.closeWindow(viewer); }, IDNO, none));
        } else {
            EXPECT_FALSE(IsWindow(viewer));
        }
        ASSERT_TRUE(testhost::WriteUtf8(PoolFile(L"Harbor"), text));
    }
}

// A save writes the picked values into the file's own bytes, in the file's
// own encoding; nothing else changes, and no byte-order mark is added.
TEST_F(ViewerColours, ASaveKeepsTheFilesEncodingAndEveryOtherByte) {
    // "Café Crème" and a comment with "für", in each encoding.
    const std::wstring text = L"// Farben f\u00FCr den Hafen\r\n" + ThemeText(HarborEntries());
    std::wstring named = text;
    named.replace(named.find(L"\"Harbor\""), 8, L"\"Caf\u00E9 Cr\u00E8me\"");
    const auto utf16 = [](const std::wstring& w, bool le) {
        std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
        for (const wchar_t c : w) {
            const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
            out += le ? lo : hi;
            out += le ? hi : lo;
        }
        return out;
    };
    const auto ansi = [](const std::wstring& w) {
        std::string out;
        for (const wchar_t c : w) out += static_cast<char>(c);  // Latin-1 letters are 1252's
        return out;
    };
    std::wstring changed = named;
    changed.replace(changed.find(L"#f38ba8"), 7, L"#123456");
    struct Case {
        const char* what;
        std::string before;
        std::string after;
    };
    const std::vector<Case> cases = {
        {"ANSI", ansi(named), ansi(changed)},
        {"UTF-8", testhost::WideToUtf8(named), testhost::WideToUtf8(changed)},
        {"UTF-8 with BOM", Utf8Bom() + testhost::WideToUtf8(named), Utf8Bom() + testhost::WideToUtf8(changed)},
        {"UTF-16 LE", utf16(named, true), utf16(changed, true)},
        {"UTF-16 BE", utf16(named, false), utf16(changed, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(testhost::WriteBytes(PoolFile(L"Cafe"), c.before));
        const std::wstring copy = hostDir() + L"\\Cafe.hpjson";
        ASSERT_TRUE(testhost::WriteBytes(copy, c.before));
        HWND viewer = Open(copy);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(PickColour(viewer, L"red", RGB(0x12, 0x34, 0x56)));
        testhost::PressKey(viewer, 'S', true);
        UpdateWindow(viewer);
        EXPECT_FALSE(ShowsUnsaved(viewer));
        EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Cafe")), c.after);
        Close(viewer);
        DeleteFileW((PoolFile(L"Cafe") + L".bak-huelens").c_str());
    }
}

TEST_F(ViewerColours, FailedSavesLeaveTheThemeFileWholeAndTheChangePending) {
    EnableLog();
    const std::wstring text = ThemeText(HarborEntries());
    HWND viewer = OpenTheme(L"Harbor", text);
    ASSERT_NE(viewer, nullptr);
    const std::string originalBytes = testhost::ReadBytes(PoolFile(L"Harbor"));
    ASSERT_TRUE(PickColour(viewer, L"red", RGB(0x12, 0x34, 0x56)));

    // Another program holds the theme file open without sharing.
    HANDLE lock = CreateFileW(PoolFile(L"Harbor").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    testhost::PressKey(viewer, 'S', true);
    CloseHandle(lock);
    UpdateWindow(viewer);
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor")), originalBytes);
    EXPECT_TRUE(ShowsUnsaved(viewer));
    EXPECT_EQ(FolderFiles(GetThemesPoolDir(pluginDir())), (std::vector<std::wstring>{L"Harbor.json"}))
        << "a failed save left a file behind";

    // The change is still pending: the next Ctrl+S saves it.
    testhost::PressKey(viewer, 'S', true);
    UpdateWindow(viewer);
    EXPECT_FALSE(ShowsUnsaved(viewer));
    EXPECT_NE(testhost::ReadBytes(PoolFile(L"Harbor")).find("\"red\": \"#123456\""), std::string::npos);
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor") + L".bak-huelens"), originalBytes);

    // The theme file was removed from the pool: nothing is created.
    ASSERT_TRUE(PickColour(viewer, L"red", RGB(0x65, 0x43, 0x21)));
    ASSERT_TRUE(DeleteFileW(PoolFile(L"Harbor").c_str()));
    testhost::PressKey(viewer, 'S', true);
    UpdateWindow(viewer);
    EXPECT_FALSE(testhost::FileExists(PoolFile(L"Harbor")));
    EXPECT_TRUE(ShowsUnsaved(viewer));
    // The log says why.
    EXPECT_EQ(CountOccurrences(Log(), kLogThemeFileGone), 1u);
    Close(viewer);
}

TEST_F(ViewerColours, ThemeNameComesFromTheCopysFileName) {
    // The name keeps its inner dots; only the last extension goes.
    const std::wstring text = ThemeText(HarborEntries());
    HWND viewer = OpenTheme(L"One.Dark", text);
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(PickColour(viewer, L"red", RGB(0x12, 0x34, 0x56)));
    testhost::PressKey(viewer, 'S', true);
    EXPECT_NE(testhost::ReadBytes(PoolFile(L"One.Dark")).find("\"red\": \"#123456\""), std::string::npos);
    EXPECT_EQ(FolderFiles(GetThemesPoolDir(pluginDir())),
              (std::vector<std::wstring>{L"One.Dark.json", L"One.Dark.json.bak-huelens"}));
    Close(viewer);
}

TEST_F(ViewerColours, ValuesAreWrittenWhereTheReaderFindsThem) {
    // A picked colour whose key holds null gets a string in its place; a
    // colour key whose name first stands as a value ("name": "green") is
    // found where it is a key, so the name survives.
    JsonEntries entries = HarborEntries();
    SetValue(entries, L"red", L"null");
    SetValue(entries, L"name", Quoted(L"green"));
    HWND viewer = OpenTheme(L"Odd", ThemeText(entries));
    ASSERT_NE(viewer, nullptr);
    ASSERT_TRUE(PickColour(viewer, L"black", RGB(0x12, 0x34, 0x56)));
    ASSERT_TRUE(PickColour(viewer, L"red", RGB(0x65, 0x43, 0x21)));
    ASSERT_TRUE(PickColour(viewer, L"green", RGB(0xAB, 0xCD, 0xEF)));
    testhost::PressKey(viewer, 'S', true);
    JsonEntries expected = entries;
    SetValue(expected, L"black", Quoted(L"#123456"));
    SetValue(expected, L"red", Quoted(L"#654321"));
    SetValue(expected, L"green", Quoted(L"#ABCDEF"));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Odd")), testhost::WideToUtf8(ThemeText(expected)));
    Close(viewer);
}

TEST_F(ViewerColours, ASaveChangesOnlyThePickedValueAndReadsShortFormsAndComments) {
    // A hand-written theme: short forms, a comment that holds a key, a URL
    // with "//" in a string. The viewer shows what the theme reader reads,
    // and a save changes the one picked value, nothing else.
    JsonEntries entries = HarborEntries();
    SetValue(entries, L"foreground", Quoted(L"#abc"));
    SetValue(entries, L"name", Quoted(L"Harbor, from https://example.invalid/a//b"));
    std::wstring text = ThemeText(entries);
    text.insert(2, L"  // \"red\": \"#FF0000\", an older try\n  /* \"blue\": \"#0000FF\" */\n");
    HWND viewer = OpenTheme(L"Harbor", text);
    ASSERT_NE(viewer, nullptr);
    const std::string originalBytes = testhost::ReadBytes(PoolFile(L"Harbor"));
    EXPECT_EQ(SwatchColour(viewer, L"foreground"), RGB(0xAA, 0xBB, 0xCC));
    EXPECT_EQ(SwatchColour(viewer, L"red"), RGB(0xF3, 0x8B, 0xA8));
    EXPECT_EQ(SwatchColour(viewer, L"blue"), RGB(0x89, 0xB4, 0xFA));

    ASSERT_TRUE(PickColour(viewer, L"red", RGB(0x12, 0x34, 0x56)));
    testhost::PressKey(viewer, 'S', true);
    std::wstring expected = text;
    expected.replace(expected.find(L"\"#f38ba8\""), 9, L"\"#123456\"");
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor")), testhost::WideToUtf8(expected));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor") + L".bak-huelens"), originalBytes);
    Close(viewer);
}

TEST_F(ViewerColours, AMissingKeyIsAddedAndAnUnwritableOneFailsTheSave) {
    JsonEntries withoutCursor = HarborEntries();
    RemoveKey(withoutCursor, L"cursorColor");
    const std::wstring lf = ThemeText(withoutCursor);
    std::wstring crlfWithNote = lf;
    for (size_t at = crlfWithNote.find(L'\n'); at != std::wstring::npos; at = crlfWithNote.find(L'\n', at + 2))
        crlfWithNote.insert(at++, L"\r");
    crlfWithNote.insert(crlfWithNote.rfind(L"\r\n}"), L"  // the last one");
    JsonEntries objectCursor = HarborEntries();
    SetValue(objectCursor, L"cursorColor", L"{\"dark\": \"#000000\"}");

    struct Case {
        const wchar_t* name;
        std::wstring text;
        std::wstring saved;  // empty: the save must fail and leave the file alone
    } cases[] = {
        {L"Lines", lf,
         lf.substr(0, lf.size() - 3) + L",\n  \"cursorColor\": \"#123456\"\n}\n"},
        {L"WindowsLines", crlfWithNote,
         crlfWithNote.substr(0, crlfWithNote.rfind(L"  // the last one")) +
             L",  // the last one\r\n  \"cursorColor\": \"#123456\"\r\n}\r\n"},
        {L"OneLine", L"{\"name\": \"x\", \"background\": \"#102030\"}",
         L"{\"name\": \"x\", \"background\": \"#102030\", \"cursorColor\": \"#123456\"}"},
        {L"TrailingComma", L"{\n\t\"background\": \"#102030\",\n}\n",
         L"{\n\t\"background\": \"#102030\",\n\t\"cursorColor\": \"#123456\"\n}\n"},
        {L"CursorIsAnObject", ThemeText(objectCursor), L""},
        {L"NoObject", L"[\"background\", \"#102030\"]", L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testhost::WideToUtf8(c.name));
        HWND viewer = OpenTheme(c.name, c.text);
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(PickColour(viewer, L"cursorColor", RGB(0x12, 0x34, 0x56)));
        testhost::PressKey(viewer, 'S', true);
        UpdateWindow(viewer);
        if (c.saved.empty()) {
            EXPECT_EQ(testhost::ReadBytes(PoolFile(c.name)), testhost::WideToUtf8(c.text));
            EXPECT_TRUE(ShowsUnsaved(viewer)) << "a save that wrote nothing was shown as done";
        } else {
            EXPECT_EQ(testhost::ReadBytes(PoolFile(c.name)), testhost::WideToUtf8(c.saved));
            EXPECT_FALSE(ShowsUnsaved(viewer));
        }
        Close(viewer);
    }
}

TEST_F(ViewerColours, TwoWindowsOnOneThemeKeepEachOthersSavedColours) {
    const JsonEntries entries = HarborEntries();
    AddPoolTheme(L"Harbor", ThemeText(entries));
    const std::wstring copy = AddCopy(L"Harbor.hpjson", ThemeText(entries));
    HWND first = Open(copy);
    HWND second = Open(copy);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(PickColour(first, L"red", RGB(0x11, 0x11, 0x11)));
    ASSERT_TRUE(PickColour(second, L"blue", RGB(0x22, 0x22, 0x22)));
    testhost::PressKey(first, 'S', true);
    testhost::PressKey(second, 'S', true);
    JsonEntries expected = entries;
    SetValue(expected, L"red", Quoted(L"#111111"));
    SetValue(expected, L"blue", Quoted(L"#222222"));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor")), testhost::WideToUtf8(ThemeText(expected)));

    // A later save of the first window writes its new change only, over the
    // file as the second window left it; the user's own edit in between
    // stays too.
    const std::wstring edited = ThemeText(expected) + L"// checked by hand\n";
    ASSERT_TRUE(testhost::WriteUtf8(PoolFile(L"Harbor"), edited));
    ASSERT_TRUE(PickColour(first, L"green", RGB(0x33, 0x33, 0x33)));
    testhost::PressKey(first, 'S', true);
    SetValue(expected, L"green", Quoted(L"#333333"));
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor")),
              testhost::WideToUtf8(ThemeText(expected) + L"// checked by hand\n"));
    Close(second);
    Close(first);
}

TEST_F(ViewerColours, CustomColoursAreSharedByAllViewerWindows) {
    HWND first = OpenTheme(L"Harbor", ThemeText(HarborEntries()));
    HWND second = OpenTheme(L"Other", ThemeText(HarborEntries()));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    constexpr COLORREF kStored = RGB(0x12, 0xEF, 0x34);
    // The colour as it shows in the picker's row of custom colours.
    auto customInk = [&](HWND viewer) {
        int ink = -1;
        const POINT p = Centre(CardRect(kClientWidth, 0));
        testhost::AnswerDialog(
            GetCurrentThreadId(), [&] { testhost::Click(viewer, p.x, p.y); },
            [&](HWND dialog) {
                HWND row = GetDlgItem(dialog, COLOR_CUSTOM1);
                RECT r{};
                GetWindowRect(row ? row : dialog, &r);
                MapWindowPoints(HWND_DESKTOP, dialog, reinterpret_cast<POINT*>(&r), 2);
                ink = CountNear(testhost::CaptureWindow(dialog, true), r, kStored, 0);
                SendMessageW(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
            });
        return ink;
    };
    EXPECT_EQ(customInk(second), 0);
    ASSERT_TRUE(PickColour(first, L"red", kStored, true, true));
    EXPECT_GT(customInk(second), 20) << "the custom colour stored in one window is not offered in the other";
    Close(second);
    Close(first);
}

TEST_F(ViewerColours, CopyNamesThatAreNoPlainFileNameWriteNothing) {
    // A drive-relative copy name: its theme name would carry the drive's
    // colon into the pool. The save and the editor both leave the pool alone.
    const std::wstring text = ThemeText(HarborEntries());
    AddPoolTheme(L"Harbor", text);
    AddCopy(L"Harbor.hpjson", text);
    wchar_t old[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, old);
    ASSERT_TRUE(SetCurrentDirectoryW(hostDir().c_str()));
    const std::wstring drive = hostDir().substr(0, 2);  // "C:"
    HWND viewer = Open(drive + L"Harbor.hpjson");
    ASSERT_NE(viewer, nullptr);
    UpdateWindow(viewer);
    const bool picked = PickColour(viewer, L"red", RGB(0x12, 0x34, 0x56));
    testhost::PressKey(viewer, 'S', true);
    testhost::Click(viewer, kClientWidth - 30, 80);
    testhost::PressKey(viewer, 'S', true);
    SetCurrentDirectoryW(old);
    EXPECT_TRUE(picked);
    EXPECT_EQ(FolderFiles(GetThemesPoolDir(pluginDir())), std::vector<std::wstring>{L"Harbor.json"});
    EXPECT_EQ(testhost::ReadBytes(PoolFile(L"Harbor")), testhost::WideToUtf8(text));
    EXPECT_FALSE(testhost::FileExists(GetActiveDir(pluginDir())));
    Close(viewer);
}

// ColorBlindSafe=1 in the plug-in's settings: the cards of the colours the
// colour-blind step moves show the colour written, marked with the theme's
// own value.
TEST_F(ViewerColours, ColorBlindSafeCardsShowTheColoursWrittenAndSaySo) {
    ASSERT_TRUE(testhost::WriteBytes(pluginDir() + L"\\Hueport.ini", "[Kolorix]\r\nColorBlindSafe=1\r\n"));
    JsonEntries entries = HarborEntries();
    // Red and green alike in lightness: alike to a red-green blind eye.
    SetValue(entries, L"red", Quoted(L"#d06050"));
    SetValue(entries, L"green", Quoted(L"#80a040"));
    HWND viewer = OpenTheme(L"Murky", ThemeText(entries));
    ASSERT_NE(viewer, nullptr);
    UpdateWindow(viewer);
    const COLORREF background = RGB(0x10, 0x20, 0x30);
    std::vector<std::pair<std::wstring, COLORREF>> moves;
    for (const auto& [key, own] : {std::pair<std::wstring, COLORREF>{L"red", RGB(0xD0, 0x60, 0x50)},
                                   std::pair<std::wstring, COLORREF>{L"green", RGB(0x80, 0xA0, 0x40)}}) {
        SCOPED_TRACE(testhost::WideToUtf8(key));
        const COLORREF shown = SwatchColour(viewer, key);
        if (shown == ReadableColor(own, background, kDefaultMinimumContrast)) continue;
        moves.push_back({key, own});
        EXPECT_GE(ContrastRatio(shown, background), kDefaultMinimumContrast);
        EXPECT_LE(OklabDistance(shown, ReadableColor(own, background, kDefaultMinimumContrast)), 0.1);
    }
    // In a narrow window the cards' marks are cut: their tooltips hold them.
    parentWindow().SetClientSize(360, 900);
    MoveWindow(viewer, 0, 0, 360, 900, TRUE);
    UpdateWindow(viewer);
    for (const auto& [key, own] : moves) {
        SendMessageW(viewer, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
        const HWND tooltip = Tooltip();
        ASSERT_NE(tooltip, nullptr);
        const std::wstring tip = ToolText(tooltip, viewer, 1 + static_cast<UINT>(FieldIndex(key)));
        EXPECT_NE(tip.find(L"for colour-blind safety, was " + ColorToHex(own)), std::wstring::npos)
            << testhost::WideToUtf8(tip);
    }
    const int moved = static_cast<int>(moves.size());
    EXPECT_GT(moved, 0);
    Close(viewer);
}
