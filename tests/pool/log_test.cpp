// The file-system plug-in's buffered log, compiled into this program so its
// process-wide state can be reset between cases.
#include <gtest/gtest.h>
#include <regex>
#include <thread>
#include <vector>
#include "hueport/debug_log.cpp"
#include "pool/pool_listing.h"
#include "pool_fixture.h"

namespace {

class HueportLog : public ::testing::Test {
protected:
    void SetUp() override {
        g_debugLoggingChecked = false;
        g_debugLoggingEnabled = false;
        g_debugTimingEnabled = false;
        g_logPath.clear();
        g_logBuffer.clear();
    }
    void TearDown() override { SetUp(); }
    void Init(const char* iniText) {
        if (iniText) testhost::WriteBytes(ini(), iniText);
        EnsureDebugLoggingState(ini(), log());
    }
    std::wstring ini() { return tmp / L"Hueport.ini"; }
    std::wstring log() { return tmp / L"Hueport_debug.log"; }
    testhost::TempDir tmp;
};

}  // namespace

TEST_F(HueportLog, DefaultsLogWithoutTimingAndLinesBeforeTheSwitchesAreLost) {
    DebugLog("lost %d", 1);
    Init(nullptr);
    EXPECT_TRUE(g_debugLoggingEnabled);
    EXPECT_FALSE(g_debugTimingEnabled);
    DebugLog("Build #%d (%s)", 85, "x");
    LogElapsed("FsInit", StartTimer());
    FlushDebugLog();
    EXPECT_EQ(testhost::ReadBytes(log()), "Build #85 (x)\r\n");
    FlushDebugLog();  // nothing new: nothing appended
    DebugLog("second");
    FlushDebugLog();
    EXPECT_EQ(testhost::ReadBytes(log()), "Build #85 (x)\r\nsecond\r\n");
}

TEST_F(HueportLog, SwitchesFromTheSettingsFile) {
    Init("[Kolorix]\r\nDebugLogging=0\r\nDebugTiming=1\r\n");
    DebugLog("off");
    FlushDebugLog();
    EXPECT_FALSE(testhost::FileExists(log()));
    // Read once: a changed file is not looked at again.
    testhost::WriteBytes(ini(), "[Kolorix]\r\nDebugLogging=1\r\n");
    EnsureDebugLoggingState(ini(), log());
    EXPECT_FALSE(g_debugLoggingEnabled);
}

TEST_F(HueportLog, TimingLineFormat) {
    Init("[Kolorix]\r\nDebugTiming=1\r\n");
    LARGE_INTEGER start = StartTimer();
    Sleep(5);
    LogElapsed("ListAvailableThemes", start);
    FlushDebugLog();
    const std::string text = testhost::ReadBytes(log());
    EXPECT_TRUE(std::regex_match(text, std::regex(R"(\[Timing\] ListAvailableThemes: [0-9]+\.[0-9]{2} ms\r\n)")))
        << text;
}

TEST_F(HueportLog, LongLinesAreCutAndPercentSignsInValuesStay) {
    Init(nullptr);
    DebugLog("%s", std::string(1500, 'x').c_str());
    DebugLogW(L"prefix 100%: ", L"%s %d %n");
    DebugLogW(L"Name: ", L"\u0398\u00E9");  // Greek outside cp1252, é inside
    FlushDebugLog();
    EXPECT_EQ(testhost::ReadBytes(log()),
              std::string(1023, 'x') + "\r\nprefix 100%: %s %d %n\r\nName: ?\xE9\r\n");
    EXPECT_EQ(ToAnsi(L""), "");
    EXPECT_EQ(ToAnsi(L"\uFF0F"), "?");  // fullwidth solidus: no best-fit "/"
}

TEST_F(HueportLog, UnwritableFileDropsTheBufferedLines) {
    Init(nullptr);
    testhost::WriteBytes(log(), "");
    HANDLE lock = CreateFileW(log().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    DebugLog("dropped");
    FlushDebugLog();
    CloseHandle(lock);
    EXPECT_TRUE(g_logBuffer.empty());
    DebugLog("kept");
    FlushDebugLog();
    EXPECT_EQ(testhost::ReadBytes(log()), "kept\r\n");
}

// The listing's worker threads may log while another thread flushes: no
// line is lost or torn.
TEST_F(HueportLog, LinesFromManyThreadsAllArriveWhole) {
    Init(nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 2000; ++i) {
                DebugLog("thread %d line %d", t, i);
                if (i % 100 == 0) FlushDebugLog();
            }
        });
    }
    for (std::thread& t : threads) t.join();
    FlushDebugLog();
    const std::string text = testhost::ReadBytes(log());
    const std::regex whole("thread [0-3] line [0-9]+");
    size_t lines = 0, torn = 0;
    for (size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
        ++lines;
        if (!std::regex_match(text.substr(at, end - at), whole)) ++torn;
    }
    EXPECT_EQ(lines, 8000u);
    EXPECT_EQ(torn, 0u);
}

// Past 1 MB the file becomes ".1" after the flush that took it there (the
// lines of that call whole in it), and the next flush starts a new file;
// also while a listing holds the file open.
TEST_F(HueportLog, ALogPast1MBBecomesDot1WithTheWholeCall) {
    Init(nullptr);
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held);
        const std::string filler(1024 * 1024 - 10, 'f');
        testhost::WriteBytes(log(), filler);
        testhost::WriteBytes(log() + L".1", "older");
        if (held) HoldDebugLogOpen();
        DebugLog("first of the call");
        DebugLog("second of the call");
        FlushDebugLog();
        EXPECT_EQ(testhost::ReadBytes(log() + L".1"), filler + "first of the call\r\nsecond of the call\r\n");
        DebugLog("next call");
        FlushDebugLog();
        if (held) ReleaseDebugLog();
        EXPECT_EQ(testhost::ReadBytes(log()), "next call\r\n");
        DeleteFileW(log().c_str());
    }
}
