// The viewer showing a real scheme, saved as pictures beside the test
// program (viewer-dashboard.png, viewer-editor.png) for a person to look at.
#include <gtest/gtest.h>

#include "core/apply/applied_colors.h"
#include "core/color/readable_colors.h"
#include "viewer_fixture.h"

using namespace viewertest;

namespace {
constexpr wchar_t kScheme[] = L"Catppuccin Mocha";
constexpr COLORREF kPage = RGB(0x0F, 0x20, 0x3F);
}  // namespace

class ViewerPictures : public ViewerTest {};

TEST_F(ViewerPictures, DashboardAndEditorOfARealScheme) {
    const std::string bytes = testhost::ReadBytes(std::wstring(HUE_CORPUS_DIR) + L"\\" + kScheme + L".json");
    if (bytes.empty()) GTEST_SKIP() << "corpus not found at " << testhost::WideToUtf8(HUE_CORPUS_DIR);
    ASSERT_TRUE(testhost::WriteBytes(PoolFile(kScheme), bytes));
    const std::wstring copy = hostDir() + L"\\" + kScheme + L".hpjson";
    ASSERT_TRUE(testhost::WriteBytes(copy, bytes));
    parentWindow().SetClientSize(760, 680);
    HWND viewer = Open(copy);
    ASSERT_NE(viewer, nullptr);
    UpdateWindow(viewer);

    const testhost::Picture dashboard = testhost::CaptureWindow(viewer, true);
    ASSERT_FALSE(dashboard.empty());
    EXPECT_TRUE(testhost::SavePicture(dashboard, testhost::ExeDir() + L"viewer-dashboard.png"));
    std::vector<InvalidEntry> invalid;
    const TermColors colors = ParseTermColors(testhost::Utf8ToWide(bytes), invalid);
    EXPECT_TRUE(invalid.empty());
    const auto& fields = GetTermColorFields();
    // Every colour as the host gets it: the file-type colours (after the
    // four interface colours) as the contrast repair applies them, the mark
    // and the cursor bar readable.
    const TermColors interfaceApplied = ReadableLook(ThemeLook(colors), kDefaultMinimumContrast).light;
    int moved = 0;
    for (size_t i = 0; i < fields.size(); ++i) {
        const POINT p = SwatchPoint(CardRect(dashboard.width, static_cast<int>(i)));
        const COLORREF own = colors.*fields[i].member;
        const COLORREF applied = i >= 4 ? ReadableColor(own, colors.background, kDefaultMinimumContrast)
                                        : interfaceApplied.*fields[i].member;
        if (applied != own) ++moved;
        EXPECT_EQ(dashboard.At(p.x, p.y), applied) << testhost::WideToUtf8(fields[i].jsonKey);
    }
    EXPECT_GT(moved, 0);  // its blacks lie close to its background
    EXPECT_EQ(dashboard.At(5, 5), kPage);
    // No warning line for a clean scheme.
    EXPECT_EQ(CountNear(dashboard, RECT{20, 631, 740, 655}, kAttention, 30), 0);

    // "Edit file extensions »" at the right end (the page, higher than the
    // window with the panel preview, takes a scroll bar's width).
    testhost::Click(viewer, testhost::ClientSize(viewer).cx - 30, 80);
    UpdateWindow(viewer);
    testhost::PumpMessages();
    const testhost::Picture editor = testhost::CaptureWindow(viewer, true);
    ASSERT_FALSE(editor.empty());
    EXPECT_TRUE(testhost::SavePicture(editor, testhost::ExeDir() + L"viewer-editor.png"));
    // Each row: the edit's white field at its right end (below the text,
    // which may reach that far), the page beside the label's end.
    for (int row = 0; row < 16; ++row) {
        const int y = 112 + 34 * row + 18;
        EXPECT_EQ(editor.At(730, y), GetSysColor(COLOR_WINDOW)) << "row " << row;
        EXPECT_EQ(editor.At(205, y), kPage) << "row " << row;
    }
    api.closeWindow(viewer);
}
