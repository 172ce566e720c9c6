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
