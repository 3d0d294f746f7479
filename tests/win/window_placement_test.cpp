// Where a window opens: centred on the screen, its top-left corner kept in
// the work area of its monitor.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/help_window_win.h"
#include "app/program.h"
#include "app/program_texts.h"
#include "app/window_tables.h"
#include "tests/win/win_test_support.h"
#include "ui/dpi_win.h"
#include "ui/runtime.h"
#include "ui/window_placement_win.h"

using namespace yz;
using namespace yz::ui;
using namespace yz::app;

namespace {

constexpr DWORD kFrameStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr DWORD kFrameExStyle = WS_EX_APPWINDOW;

TEST(WindowPlacement, CentredWithTheTopLeftCornerInTheWorkArea) {
    const SIZE at120 = OuterSizeForDpi(kMainWindow.width, kMainWindow.height, kFrameStyle, kFrameExStyle, 120);
    const struct {
        const char* what;
        SIZE outer, screen;
        RECT work;
        POINT expected;
    } kCases[] = {
        // Where it fits, exactly the place of before.
        {"96 DPI, 1280 x 1024", {525, 638}, {1280, 1024}, {0, 0, 1280, 984}, {377, 193}},
        {"help window, 96 DPI", {313, 229}, {1280, 1024}, {0, 0, 1280, 984}, {483, 397}},
        // Taller than the screen: the title bar stays on it.
        {"125 % on a 1366 x 768 laptop (Windows' frame)", {655, 780}, {1366, 768}, {0, 0, 1366, 728}, {355, 0}},
        {"125 % on 1366 x 768 (this system's frame)", at120, {1366, 768}, {0, 0, 1366, 728},
         {(1366 - at120.cx) / 2, 0}},
        {"taskbar at the top", {655, 780}, {1366, 768}, {0, 40, 1366, 768}, {355, 40}},
        {"taskbar at the left, wider than the screen", {1100, 780}, {1024, 768}, {62, 0, 1024, 768}, {62, 0}},
        {"no work area known: centred", {655, 780}, {1366, 768}, {0, 0, 0, 0}, {355, -6}},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.what);
        const POINT p = PlaceInWorkArea(c.outer, c.screen, c.work);
        EXPECT_EQ(p.x, c.expected.x);
        EXPECT_EQ(p.y, c.expected.y);
    }
    EXPECT_GT(at120.cy, 768) << "the case that moves: taller than a 768-pixel screen";
}

// Both windows on this screen at this DPI: centred where they fit, their
// title bars in the work area where they do not. The ctest entry
// win_tests_small_screen runs it at 120 DPI on a 1366 x 768 screen,
// win_tests_144dpi at 144 DPI.
TEST(WindowPlacement, BothWindowsOpenWithTheirTitleBarsOnThisScreen) {
    InitRuntime(app::kMessageTexts);
    HWND main = app::LoadMainWindow();
    ASSERT_TRUE(main);
    app::OpenHelpWindow(0);
    yz::test::Pump();
    HWND help = FindWindowW(nullptr, L"说明");
    ASSERT_TRUE(help);
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
    for (HWND window : {main, help}) {
        MONITORINFO mi{};
        mi.cbSize = sizeof mi;
        ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTOPRIMARY), &mi));
        RECT r;
        GetWindowRect(window, &r);
        const int width = r.right - r.left, height = r.bottom - r.top;
        SCOPED_TRACE(testing::Message() << width << " x " << height << " at " << SystemDpi() << " DPI on "
                                        << screenWidth << " x " << screenHeight);
        EXPECT_EQ(r.left, (screenWidth - width) / 2);
        const int centred = (screenHeight - height) / 2;
        EXPECT_EQ(r.top, std::max<int>(centred, mi.rcWork.top))
            << (centred >= mi.rcWork.top ? "where it fits, where it always opened" : "the title bar on the screen");
    }
    DestroyWindow(help);
    DestroyWindow(main);
    yz::test::Pump();
}

}  // namespace
