// The file-system plug-in's buffered log, compiled into this program so its
// process-wide state can be reset between cases.
#include <gtest/gtest.h>
#include <regex>
#include "hueport/debug_log.cpp"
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
