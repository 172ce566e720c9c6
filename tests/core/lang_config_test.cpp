/*
 * Checks how one section of a language file becomes a table of strings, and how a lookup falls
 * back when the table has no text to give. Most tests write exact bytes to a temporary file and
 * load them, so encoding, line ends and stray blanks are part of the input. The trimming,
 * unescaping and decoding steps are also tested alone.
 */
#include <gtest/gtest.h>

#include "core/ini_helpers.h"
#include "core/lang_config.h"
#include "testhost.h"

using testhost::TempDir;
using testhost::WriteBytes;

TEST(LangConfig, EmptyPathGivesEmptyTableAndFallbacks) {
    const LangStrings lang = LoadLanguageSection(L"", L"deu");
    EXPECT_TRUE(lang.empty());
    const wchar_t* fallback = L"(fehlt)";
    // Both sides are pointers, so this compares addresses: the caller's own fallback must come
    // back, not a copy.
    EXPECT_EQ(KolorixTr(lang, L"KolorixValueMissing", fallback), fallback);
}

TEST(LangConfig, EmptyTextFallsBackToTheSamePointer) {
    TempDir dir;
    WriteBytes(dir / L"t.lng", "[deu]\nKolorixKeyNotFound=\n");
    const LangStrings lang = LoadLanguageSection(dir / L"t.lng", L"deu");
    // The key is in the table with an empty value, so the fallback below comes from the empty text
    // and not from a missing key.
    ASSERT_EQ(lang.count(L"KolorixKeyNotFound"), 1u);
    const wchar_t* fallback = L"Schluessel nicht gefunden";
    EXPECT_EQ(KolorixTr(lang, L"KolorixKeyNotFound", fallback), fallback);
}

TEST(LangConfig, FileFormat) {
    TempDir dir;
    // BOM, header in capitals, CR LF, blanks, second "=", ";" in a value,
    // escapes, a non-matching header with inner blanks, a repeated section.
    const std::string body =
        "[DEU]\r\n"
        "; a comment\r\n"
        "  Key One  =   a=b ; c  \r\n"
        "Esc=line1\\nline2 \\\\ \\t end\\\r\n"
        "=no key\r\n"
        "no equals here\r\n"
        "[ deu ]\r\n"
        "Hidden=1\r\n"
        "[eng]\r\n"
        "Other=x\r\n"
        "[deu]\r\n"
        "Key One=later\r\n"
        "Two=2\r\r\n";
    WriteBytes(dir / L"bom.lng", "\xEF\xBB\xBF" + body);
    WriteBytes(dir / L"plain.lng", body);
    std::string lf = body;
    // Each pass restarts the search, so the double CR after "Two=2" loses both its CRs. That
    // file's table therefore differs from the others in Two, and only Key One is compared for it.
    for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.erase(p, 1);
    WriteBytes(dir / L"lf.lng", lf);

    const LangStrings lang = LoadLanguageSection(dir / L"bom.lng", L"deu");
    EXPECT_EQ(lang, LoadLanguageSection(dir / L"plain.lng", L"deu"));
    ASSERT_EQ(lang.size(), 3u);
    // The repeated section adds to the first: its Key One wins, while Esc stays from the earlier
    // part.
    EXPECT_EQ(lang.at(L"Key One"), L"later");
    // An escaped n becomes CR LF and a doubled backslash one; an unknown escape and a backslash at
    // the end stay as written.
    EXPECT_EQ(lang.at(L"Esc"), L"line1\r\nline2 \\ \\t end\\");
    EXPECT_EQ(lang.at(L"Two"), L"2\r");  // one CR is removed, the other stays in the value
    EXPECT_EQ(lang.count(L"Hidden"), 0u);

    // First occurrence alone keeps the untrimmed tail of the value.
    WriteBytes(dir / L"one.lng", "[deu]\n  Key One  =   a=b ; c  \n");
    EXPECT_EQ(LoadLanguageSection(dir / L"one.lng", L"deu").at(L"Key One"), L"a=b ; c  ");
    EXPECT_EQ(LoadLanguageSection(dir / L"lf.lng", L"deu").at(L"Key One"), L"later");
}

TEST(LangConfig, HeaderEdgeCases) {
    TempDir dir;
    WriteBytes(dir / L"h.lng", "[\nA=1\n[]\nB=2\n");
    EXPECT_TRUE(LoadLanguageSection(dir / L"h.lng", L"deu").empty());
    // An empty name matches "[]" but not the unclosed "[", so A is left out.
    const LangStrings empty = LoadLanguageSection(dir / L"h.lng", L"");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty.at(L"B"), L"2");
}

TEST(LangConfig, TrimAndUnescape) {
    EXPECT_EQ(TrimWs(L" \t\r\nab c\n\r\t "), L"ab c");
    EXPECT_EQ(TrimWs(L" \t\r\n"), L"");
    // The doubled backslash is consumed as a pair, so the c after it is plain text.
    EXPECT_EQ(UnescapeValue(L"a\\nb\\\\c\\xd\\"), L"a\r\nb\\c\\xd\\");
}

TEST(LangConfig, ReadFileAsUtf8) {
    TempDir dir;
    // The literals are split because a hex escape would swallow a following A or B as another
    // digit. The lone FF is invalid UTF-8 and becomes U+FFFD without spoiling the rest.
    WriteBytes(dir / L"bom.txt", "\xEF\xBB\xBF" "A\xC3\xA9\xFF" "B");
    EXPECT_EQ(ReadFileAsUtf8(dir / L"bom.txt"), L"A\u00E9\uFFFDB");
    WriteBytes(dir / L"empty.txt", "");
    EXPECT_EQ(ReadFileAsUtf8(dir / L"empty.txt"), L"");
    EXPECT_EQ(ReadFileAsUtf8(dir / L"missing.txt"), L"");
    // UTF-16 by its byte-order mark, either byte order.
    WriteBytes(dir / L"u16.txt", std::string("\xFF\xFE" "A\0\xE9\0", 6));
    // The explicit 6 keeps the zero bytes, at which a plain literal would end.
    EXPECT_EQ(ReadFileAsUtf8(dir / L"u16.txt"), L"A\u00E9");
    WriteBytes(dir / L"u16be.txt", std::string("\xFE\xFF\0A\0\xE9", 6));
    EXPECT_EQ(ReadFileAsUtf8(dir / L"u16be.txt"), L"A\u00E9");
}

TEST(IniHelpers, TrimIniInlineComment) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {
        {L"Harbor   ; picked on Monday", L"Harbor"},
        {L"; all comment", L""},
        {L"\"a;b\"", L"\"a"},
        {L" \tplain\t ", L"plain"},
        {L"x # not a comment", L"x # not a comment"},
    };
    // The cut falls at the first semicolon, even inside quotes, and the blanks before it go too.
    for (const auto& c : cases) EXPECT_EQ(TrimIniInlineComment(c.in), c.out) << c.in;
}
