// The viewer's immediate log. Both plug-ins' logs share their names (each
// lives in its own module); here the viewer's are renamed so both can be
// compiled into one test program.
#include <gtest/gtest.h>
#define g_debugLoggingEnabled g_viewerDebugLoggingEnabled
#define g_logPath g_viewerLogPath
#define DebugLog ViewerDebugLog
#define InitDebugLogging ViewerInitDebugLogging
#define InitDebugLoggingIn ViewerInitDebugLoggingIn
#include "huelens/viewer_log.cpp"
#undef g_debugLoggingEnabled
#undef g_logPath
#undef DebugLog
#undef InitDebugLogging
#undef InitDebugLoggingIn
#include "pool_fixture.h"

TEST(ViewerLog, OffByDefaultOnBySwitchFollowsTheSwitchAtEachInit) {
    testhost::TempDir tmp;
    const std::wstring logFile = tmp / L"Huelens_debug.log";
    ViewerInitDebugLoggingIn(tmp.path());
    EXPECT_FALSE(g_viewerDebugLoggingEnabled);
    ViewerDebugLog("not written");
    EXPECT_FALSE(testhost::FileExists(logFile));

    testhost::WriteBytes(tmp / L"Huelens.ini", "[Huelens]\r\nDebugLogging=1\r\n");
    ViewerInitDebugLoggingIn(tmp.path());
    ViewerDebugLog("ListLoadW: %s", "a.hpjson");
    // Written at once, without a length limit.
    EXPECT_EQ(testhost::ReadBytes(logFile), "ListLoadW: a.hpjson\r\n");
    ViewerDebugLog("%s", std::string(3000, 'y').c_str());
    EXPECT_EQ(testhost::ReadBytes(logFile), "ListLoadW: a.hpjson\r\n" + std::string(3000, 'y') + "\r\n");

    testhost::WriteBytes(tmp / L"Huelens.ini", "[Huelens]\r\nDebugLogging=0\r\n");
    ViewerInitDebugLoggingIn(tmp.path());
    ViewerDebugLog("off again");
    EXPECT_EQ(testhost::ReadBytes(logFile).find("off again"), std::string::npos);
    g_viewerDebugLoggingEnabled = false;
}

// Past 1 MB the file becomes ".1" (an older ".1" replaced) with the line that
// took it there, and the next line starts a new file.
TEST(ViewerLog, ALogPast1MBBecomesDot1AndANewOneStarts) {
    testhost::TempDir tmp;
    const std::wstring logFile = tmp / L"Huelens_debug.log";
    testhost::WriteBytes(tmp / L"Huelens.ini", "[Huelens]\r\nDebugLogging=1\r\n");
    const std::string filler(1024 * 1024 - 10, 'f');
    testhost::WriteBytes(logFile, filler);
    testhost::WriteBytes(logFile + L".1", "older");
    ViewerInitDebugLoggingIn(tmp.path());
    ViewerDebugLog("below the limit");
    EXPECT_EQ(testhost::ReadBytes(logFile + L".1"), filler + "below the limit\r\n");
    EXPECT_FALSE(testhost::FileExists(logFile));
    ViewerDebugLog("next");
    EXPECT_EQ(testhost::ReadBytes(logFile), "next\r\n");
    g_viewerDebugLoggingEnabled = false;
}
