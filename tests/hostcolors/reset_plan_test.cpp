// The great reset's decisions from its readings alone, without a file: a
// table of what was found and what the reset must then write.
#include <gtest/gtest.h>

#include "core/apply/color_reset.h"

namespace {

const std::wstring kIni = L"C:\\tc\\wincmd.ini";
const std::wstring kColors = L"C:\\tc\\color.ini";
using Lines = std::vector<std::wstring>;

ResetFileReading Restored(const std::wstring& path, const Lines& backupColors, const Lines& nowColors) {
    ResetFileReading f;
    f.path = path;
    f.hasBackup = true;
    f.backupSections[0] = backupColors;
    f.nowSections[0] = nowColors;
    return f;
}

// A colour file with nothing of the user's beside the colours.
ResetFileReading OnlyColors(const std::wstring& path, const Lines& backupColors, const Lines& nowColors,
                            bool bytesReadable, bool sameBytes) {
    ResetFileReading f = Restored(path, backupColors, nowColors);
    f.onlyColorsChanged = true;
    f.backupBytesReadable = bytesReadable;
    f.sameBytes = sameBytes;
    return f;
}

// The configuration file redirects its light colours to color.ini, which
// holds them now.
ResetReadings Redirected(const ResetFileReading& colorFile, const Lines& lightNow) {
    ResetReadings r;
    r.configurationFile = kIni;
    r.activeTheme = L"Harbor";
    r.lightNow = kColors;
    r.lightSection = lightNow;
    r.generated.known = true;
    r.generated.stored = true;
    r.files = {Restored(kIni, {L"RedirectSection=color.ini"}, {L"RedirectSection=color.ini"}), colorFile};
    r.readAfter[0] = kColors;
    r.readAfter[1] = kIni;
    return r;
}

std::wstring Describe(const ResetPlan& plan) {
    std::wstring out;
    for (const std::wstring& f : plan.copies) out += L"copy " + f + L"\n";
    for (const ResetSectionWrite& w : plan.writes) {
        out += L"write " + w.file + L" [" + w.section + L"]";
        for (const std::wstring& e : w.entries) out += L" " + e;
        out += L"\n";
    }
    if (plan.title == ResetTitleStep::Write) out += L"title " + plan.titleText + L"\n";
    if (plan.title == ResetTitleStep::Remove) out += L"title removed\n";
    if (!plan.unreadableBackup.empty()) out += L"unreadable " + plan.unreadableBackup + L"\n";
    return out;
}

}  // namespace

TEST(ResetPlan, Table) {
    struct Case {
        const char* name;
        ResetReadings readings;
        std::wstring expected;
    };
    std::vector<Case> cases;
    {
        // The configuration file alone: its colours and the user's title
        // back from the backup; a section that holds its backup's entries
        // already is not written.
        ResetReadings r;
        r.configurationFile = kIni;
        r.lightNow = kIni;
        r.lightSection = {L"BackColor=2"};
        r.generated.known = true;
        r.files = {Restored(kIni, {L"BackColor=1"}, {L"BackColor=2"})};
        r.readAfter[0] = r.readAfter[1] = kIni;
        r.backupHasTitle = true;
        r.backupTitle = L"Mine";
        r.hasTitleNow = true;
        r.titleNow = L"$Harbor";
        cases.push_back({"configuration file", r, L"write " + kIni + L" [Colors] BackColor=1\ntitle Mine\n"});
        r.backupHasTitle = false;
        cases.push_back({"title the backup lacks", r, L"write " + kIni + L" [Colors] BackColor=1\ntitle removed\n"});
    }
    {
        // No backup at all: only the title this system wrote goes.
        ResetReadings r;
        r.configurationFile = kIni;
        r.activeTheme = L"Harbor";
        r.lightNow = kIni;
        ResetFileReading f;
        f.path = kIni;
        r.files = {f};
        r.readAfter[0] = r.readAfter[1] = kIni;
        r.hasTitleNow = true;
        r.titleNow = L" $Harbor ";
        cases.push_back({"no backup, our title", r, L"title removed\n"});
        r.titleNow = L"Mine";
        cases.push_back({"no backup, the user's title", r, L""});
    }
    // A colour file with nothing of the user's: its backup's bytes come back
    // whole, or nothing when they are there already.
    cases.push_back({"whole colour file", Redirected(OnlyColors(kColors, {L"BackColor=1"}, {L"BackColor=2"}, true, false), {L"BackColor=2"}),
                     L"copy " + kColors + L"\n"});
    cases.push_back({"whole colour file, same bytes",
                     Redirected(OnlyColors(kColors, {L"BackColor=1"}, {L"BackColor=1"}, true, true), {L"BackColor=1"}),
                     L""});
    cases.push_back({"whole colour file, backup unreadable",
                     Redirected(OnlyColors(kColors, {L"BackColor=1"}, {L"BackColor=2"}, false, false), {L"BackColor=2"}),
                     L"unreadable " + kColors + L".bak-kolorix\n"});
    {
        // The user's filter made since, whose colour the repair moved, and
        // a setting beside the colours: both stay, with the user's own
        // colour; the file then is no whole copy.
        ResetReadings r = Redirected(OnlyColors(kColors, {L"BackColor=1"}, {}, true, false),
                                     {L"BackColor=2", L"InverseCursor=1", L"ColorFilter1=*.keep", L"ColorFilter1Color=999"});
        r.moved = {{L"filter:*.keep", L"3158064", L"999"}};
        cases.push_back({"user filter and setting", r,
                         L"write " + kColors +
                             L" [Colors] BackColor=1 InverseCursor=1 ColorFilter1=*.keep ColorFilter1Color=3158064\n"});
        // Restored configuration file sends "Colors" to a file no backup
        // restores: the user's filters go there, onto what it holds now.
        r.files = {Restored(kIni, {L"RedirectSection=mine.ini"}, {L"RedirectSection=color.ini"})};
        r.readAfter[0] = L"C:\\tc\\mine.ini";
        r.readAfterLightNow = {L"BackColor=5"};
        cases.push_back({"filters into the file the restored redirect names", r,
                         L"write " + kIni + L" [Colors] RedirectSection=mine.ini\nwrite C:\\tc\\mine.ini [Colors] "
                                              L"BackColor=5 ColorFilter1=*.keep ColorFilter1Color=3158064\n"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Describe(PlanGreatReset(c.readings)), c.expected);
    }
}

// The user's filters come back as the user has them now: the backup only
// gives back what is not a filter.
TEST(ResetPlan, UsersLatestFiltersReplaceTheBackups) {
    const Lines backup = {L"BackColor=1",         L"ColorFilter1=*.log;*.tmp;*.bak", L"ColorFilter1Color=255",
                          L"InverseCursor=0",     L"ColorFilter2=*.old",            L"ColorFilter2Color=300",
                          L"ColorFilter3=*.keep", L"ColorFilter3Color=400"};
    // Generated filters (recorded) stand behind the user's in the section now.
    const Lines generatedRows = {L"ColorFilter9=*.exe", L"ColorFilter9Color=70", L"ColorFilter10=*.log",
                                 L"ColorFilter10Color=71"};
    struct Case {
        const char* name;
        Lines now;                // the user's filters in the section now
        std::vector<MovedColor> moved;
        bool recordKnown;
        Lines want;               // the restored section
    };
    const Case cases[] = {
        {"masks edited, a filter added behind, one deleted",
         {L"ColorFilter1=*.log;*.tmp", L"ColorFilter1Color=255", L"ColorFilter2=*.keep", L"ColorFilter2Color=400",
          L"ColorFilter11=*.bak", L"ColorFilter11Color=255"},
         {}, true,
         {L"BackColor=1", L"InverseCursor=0", L"ColorFilter1=*.log;*.tmp", L"ColorFilter1Color=255",
          L"ColorFilter2=*.keep", L"ColorFilter2Color=400", L"ColorFilter11=*.bak", L"ColorFilter11Color=255"}},
        {"order changed, colour picked, the moved colour given back",
         {L"ColorFilter1=*.keep", L"ColorFilter1Color=12345", L"ColorFilter2=*.old", L"ColorFilter2Color=999"},
         {{L"filter:*.old", L"300", L"999"}}, true,
         {L"BackColor=1", L"InverseCursor=0", L"ColorFilter1=*.keep", L"ColorFilter1Color=12345",
          L"ColorFilter2=*.old", L"ColorFilter2Color=300"}},
        {"every filter deleted", {}, {}, true, {L"BackColor=1", L"InverseCursor=0"}},
        // Known by masks only (*.log generated): the user's filters could be
        // among those, so the backup's come back with the user's laid over.
        {"record unknown",
         {L"ColorFilter1=*.keep", L"ColorFilter1Color=401"}, {}, false,
         {L"BackColor=1", L"ColorFilter1=*.log;*.tmp;*.bak", L"ColorFilter1Color=255", L"InverseCursor=0",
          L"ColorFilter2=*.old", L"ColorFilter2Color=300", L"ColorFilter3=*.keep", L"ColorFilter3Color=401"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetReadings r;
        r.configurationFile = kIni;
        r.lightNow = kIni;
        r.lightSection = {L"BackColor=7", L"InverseCursor=0"};
        r.lightSection.insert(r.lightSection.end(), c.now.begin(), c.now.end());
        if (c.recordKnown) r.lightSection.insert(r.lightSection.end(), generatedRows.begin(), generatedRows.end());
        r.generated.known = c.recordKnown;
        r.generated.stored = c.recordKnown;
        if (c.recordKnown) r.generated.filters = {{L"*.exe", L"70"}, {L"*.log", L"71"}};
        r.moved = c.moved;
        r.files = {Restored(kIni, backup, r.lightSection)};
        r.readAfter[0] = r.readAfter[1] = kIni;
        const ResetPlan plan = PlanGreatReset(r);
        ASSERT_EQ(plan.writes.size(), 1u);
        EXPECT_EQ(plan.writes[0].entries, c.want);
    }
    // A redirect comes back as it is: the filters belong into the file it names.
    const Lines redirect = {L"RedirectSection=mine.ini"};
    EXPECT_EQ(RestoreColorsWithUserFilters(redirect, {{L"1", L"*.z", true, L"3"}}), redirect);
}

TEST(ResetPlan, RetiresWhatItRestoresAndForgetsLostBackups) {
    ResetReadings r = Redirected(OnlyColors(kColors, {L"BackColor=1"}, {L"BackColor=2"}, true, false), {L"BackColor=2"});
    ResetFileReading lost;
    lost.path = L"C:\\tc\\old.ini";
    lost.backupLost = true;
    r.files.push_back(lost);
    const ResetPlan plan = PlanGreatReset(r);
    EXPECT_EQ(plan.restoredFiles, (Lines{kIni, kColors}));
    EXPECT_EQ(plan.lostFiles, (Lines{L"C:\\tc\\old.ini"}));
    // color.ini held the generated filters and comes back from its backup.
    EXPECT_TRUE(plan.clearGeneratedRecord);
    r.files.erase(r.files.begin() + 1);
    EXPECT_FALSE(PlanGreatReset(r).clearGeneratedRecord);
}
