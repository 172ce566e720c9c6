/*
 * Checks blank trimming, file reading with its decoding by byte-order mark, and the cutting of ini
 * comments, each on small literal inputs.
 */
#include <gtest/gtest.h>

#include "core/text/ini_helpers.h"
#include "core/text/text_files.h"
#include "testhost.h"

using testhost::TempDir;
using testhost::WriteBytes;

TEST(TextFiles, Trim) {
    EXPECT_EQ(TrimWs(L" \t\r\nab c\n\r\t "), L"ab c");
    EXPECT_EQ(TrimWs(L" \t\r\n"), L"");
}

TEST(TextFiles, ReadFileAsUtf8) {
    TempDir dir;
    // The literal is split before "B" because B is a hex digit and would join the \xFF escape. The
    // lone FF byte is not UTF-8 and turns into one U+FFFD.
    WriteBytes(dir / L"bom.txt", "\xEF\xBB\xBF" "A\xC3\xA9\xFF" "B");
    EXPECT_EQ(ReadFileAsUtf8(dir / L"bom.txt"), L"A\u00E9\uFFFDB");
    WriteBytes(dir / L"empty.txt", "");
    EXPECT_EQ(ReadFileAsUtf8(dir / L"empty.txt"), L"");
    EXPECT_EQ(ReadFileAsUtf8(dir / L"missing.txt"), L"");
    // UTF-16 by its byte-order mark, either byte order.
    WriteBytes(dir / L"u16.txt", std::string("\xFF\xFE" "A\0\xE9\0", 6));
    EXPECT_EQ(ReadFileAsUtf8(dir / L"u16.txt"), L"A\u00E9");
    // The explicit length 6 is needed: without it the string would end at the first zero byte.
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
    for (const auto& c : cases) EXPECT_EQ(TrimIniInlineComment(c.in), c.out) << c.in;
}
