/*
 * Writes small theme files into a temporary plugin folder, runs the pair check on them and
 * compares the fault it returns with the two texts made from it. The German log text and the
 * English window text both come from that one fault value, so each case pins kind, role, member
 * and both wordings together. A sound pair at the end must give no fault and two empty texts.
 */
#include <gtest/gtest.h>

#include "core/plugin/theme_pairs.h"
#include "dashboard/pair_notice.h"
#include "testhost.h"

// Each way a pair's member can fail, found once by the pool check, and said
// in the log's words and in the windows' words as the system always said it.
TEST(PairNotice, OneFaultValueTwoTexts) {
    testhost::TempDir plugin;
    const std::wstring pool = plugin / L"themes";
    ASSERT_TRUE(CreateDirectoryW(pool.c_str(), nullptr));
    // Day is a plain theme and Other is itself a pair, which the last case needs for its light
    // member.
    ASSERT_TRUE(testhost::WriteUtf8(pool + L"\\Day.json", L"{\"name\": \"Day\", \"background\": \"#ffffff\"}"));
    ASSERT_TRUE(testhost::WriteUtf8(pool + L"\\Other.json", L"{\"light\": \"Day\", \"dark\": \"Day\"}"));

    // `log` and `window` hold only the part that varies; the fixed words around them are added in
    // the comparisons. BROKEN differs from the file name Broken in case alone and still counts as
    // the pair itself. In the last case both members are bad, and the light one is reported.
    const struct {
        const wchar_t* pair;
        PairFault fault;
        const wchar_t* log;
        const wchar_t* window;
    } cases[] = {
        {L"{\"light\": \"Day\", \"dark\": \"Gone\"}",
         {PairFaultKind::Missing, PairRole::Dark, L"Gone"},
         L"dunkles Mitglied \"Gone\" fehlt im Theme-Ordner (keine Datei Gone.json)",
         L"the dark member \"Gone\" is missing from the themes folder (no file Gone.json)."},
        {L"{\"light\": \"..\\\\Day\", \"dark\": \"Day\"}",
         {PairFaultKind::NotPlainName, PairRole::Light, L"..\\Day"},
         L"helles Mitglied \"..\\Day\" ist kein einfacher Dateiname (leer, \\, /, :, ?, *, \", <, >, | oder "
         L"Steuerzeichen)",
         L"the light member \"..\\Day\" is no plain file name."},
        {L"{\"light\": \"Day\", \"dark\": \"BROKEN\"}",
         {PairFaultKind::IsThePair, PairRole::Dark, L"BROKEN"},
         L"dunkles Mitglied \"BROKEN\" ist das Paar selbst",
         L"the dark member \"BROKEN\" is the pair itself."},
        {L"{\"light\": \"Other\", \"dark\": \"Gone\"}",
         {PairFaultKind::IsAPair, PairRole::Light, L"Other"},
         L"helles Mitglied \"Other\" ist selbst ein Theme-Paar",
         L"the light member \"Other\" is a pair itself, not a theme."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testhost::WideToUtf8(c.pair));
        // Each case overwrites the same file, so the pair is called Broken throughout.
        ASSERT_TRUE(testhost::WriteUtf8(pool + L"\\Broken.json", c.pair));
        const ThemePairCheck check = CheckThemePair(plugin.path(), L"Broken");
        ASSERT_TRUE(check.isPair);
        EXPECT_FALSE(check.ok);
        EXPECT_EQ(check.fault.kind, c.fault.kind);
        EXPECT_EQ(check.fault.role, c.fault.role);
        EXPECT_EQ(check.fault.member, c.fault.member);
        EXPECT_EQ(PairFaultLogText(L"Broken", check.fault),
                  std::wstring(L"Theme-Paar \"Broken\" abgelehnt: ") + c.log + L" - es wird nichts geschrieben.");
        EXPECT_EQ(DescribeBrokenPair(check.fault), std::wstring(L"Light/dark pair: ") + c.window);
    }
    // Both roles may name the same theme.
    ASSERT_TRUE(testhost::WriteUtf8(pool + L"\\Broken.json", L"{\"light\": \"Day\", \"dark\": \"Day\"}"));
    const ThemePairCheck fine = CheckThemePair(plugin.path(), L"Broken");
    EXPECT_TRUE(fine.ok);
    EXPECT_EQ(fine.fault.kind, PairFaultKind::None);
    EXPECT_EQ(PairFaultLogText(L"Broken", fine.fault), L"");
    EXPECT_EQ(DescribeBrokenPair(fine.fault), L"");
}
