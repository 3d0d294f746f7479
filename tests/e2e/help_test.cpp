// The help window: opened by a press on the "说明" label, one at a time,
// modeless, counted among the program's windows.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/driver.h"
#include "app/window_tables.h"

using namespace yz::e2e;
namespace ui = yz::ui;

namespace {

// Every press in these tests targets this one label name, so each test opens the help window the
// same way.
constexpr const char* kLabel = yz::app::kHelpLink;

// Counts the program's top-level windows whose caption, turned into GBK, is exactly "说明". A longer
// caption cut to 63 characters by the buffer still cannot match.
int HelpWindowCount(const App& app) {
    int n = 0;
    for (HWND w : app.TopLevelWindows()) {
        wchar_t caption[64] = {};
        GetWindowTextW(w, caption, 64);
        if (Gbk(caption) == "说明") ++n;
    }
    return n;
}

// A button-down alone is enough because the window opens on the press. The result is null when no
// window with that caption turns up.
HWND OpenHelp(App& app) {
    app.LeftButtonDown(kLabel);
    return app.FindWindowByCaption("说明");
}

// Dark pixels on the screen inside the window's rectangle: the help text is
// black on the button face, so a label that was never drawn has none.
int DarkPixels(HWND w) {
    // Screen coordinates are used because BitBlt copies from the whole screen's DC, which captures
    // what is really shown rather than what the window would paint.
    RECT r;
    GetWindowRect(w, &r);
    const int width = r.right - r.left, height = r.bottom - r.top;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, width, height, screen, r.left, r.top, SRCCOPY);
    int dark = 0;
    for (int y = 0; y < height; y += 1)
        for (int x = 0; x < width; x += 1) {
            const COLORREF c = GetPixel(mem, x, y);
            // A pixel counts as dark when its three channels sum below 200. Black (0) counts; a
            // grey of 70,70,70 (210) does not.
            if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 200) ++dark;
        }
    // The old bitmap goes back into the memory DC before the new one is deleted, since a bitmap
    // still selected into a DC should not be deleted.
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return dark;
}

// Keys go through the program's message loop to the window that has them.
void PressKey(App& app, HWND window, UINT vk) {
    // The lParam holds a repeat count of 1 in bits 0–15 and the scan code in bits 16–23, so a scan
    // code of 0x1C gives 0x001C0001. The key-up adds bit 30 (key was down) and bit 31 (being
    // released).
    const LPARAM scan = LPARAM(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC)) << 16;
    app.Post(window, WM_KEYDOWN, vk, 1 | scan);
    app.Post(window, WM_KEYUP, vk, 1 | scan | (1u << 30) | (1u << 31));
    app.Settle();
}

}  // namespace

TEST(HelpWindow, PressOpensOneCentredWindowWithTheHelpText) {
    App app;
    // Moved main window: the help window is centred on the screen all the same.
    SetWindowPos(app.hwnd(), nullptr, 3, 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    HWND help = OpenHelp(app);
    ASSERT_TRUE(help) << "no help window";
    EXPECT_EQ(HelpWindowCount(app), 1);

    RECT r;
    GetWindowRect(help, &r);
    EXPECT_EQ(r.right - r.left, 313);
    EXPECT_EQ(r.bottom - r.top, 229);
    // Integer division: on a 1024×768 screen, left is (1024−313)/2 = 355 and top is (768−229)/2 =
    // 269.
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 313) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 229) / 2);

    const LONG style = GetWindowLongW(help, GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME) << "not resizable";
    // A null owner plus WS_EX_APPWINDOW make the help window a peer of the main window, not a
    // child of it.
    EXPECT_EQ(GetWindow(help, GW_OWNER), nullptr) << "no owner";
    EXPECT_TRUE(GetWindowLongW(help, GWL_EXSTYLE) & WS_EX_APPWINDOW) << "its own taskbar button";
    EXPECT_FALSE(GetWindowLongW(help, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_TRUE(IsWindowEnabled(app.hwnd())) << "modeless: the main window stays enabled";

    // The first entry of the help table is taken to be the text label, and its caption is the
    // expected text.
    const auto& spec = yz::app::kHelpControls[0];
    HWND label = app.Control(spec.name, help);
    EXPECT_EQ(app.Text(spec.name, help), spec.caption);
    RECT lr = app.RectInParent(spec.name, help);
    // At 8,16 with size 288×176, the label's right edge is at 296 and its bottom at 192.
    EXPECT_EQ(lr.left, 8);
    EXPECT_EQ(lr.top, 16);
    EXPECT_EQ(lr.right - lr.left, 288);
    EXPECT_EQ(lr.bottom - lr.top, 176);
    // Wrapped and top-aligned: a plain left-aligned static, not a one-line one.
    const LONG labelStyle = GetWindowLongW(label, GWL_STYLE);
    // SS_TYPEMASK isolates the type bits. SS_LEFT wraps words, while SS_CENTERIMAGE would centre a
    // single line vertically.
    EXPECT_EQ(labelStyle & SS_TYPEMASK, SS_LEFT);
    EXPECT_FALSE(labelStyle & SS_CENTERIMAGE);
    EXPECT_TRUE(GetWindowLongW(label, GWL_EXSTYLE) & WS_EX_TRANSPARENT);
    // The text is really drawn when the window first shows (the virtual
    // display has no other window above it).
    EXPECT_TRUE(WaitFor([&] { return DarkPixels(label) > 500; }, 3000)) << "the help text is not drawn";
}

TEST(HelpWindow, SecondPressMakesNoSecondWindowAndRestoresAMinimisedOne) {
    App app;
    HWND help = OpenHelp(app);
    ASSERT_TRUE(help);
    app.LeftButtonDown(kLabel);
    EXPECT_EQ(HelpWindowCount(app), 1);
    EXPECT_EQ(app.FindWindowByCaption("说明"), help) << "the same window, not a new one";

    // Minimising from the test process takes effect asynchronously, hence the polling wait.
    ShowWindow(help, SW_MINIMIZE);
    ASSERT_TRUE(WaitFor([&] { return IsIconic(help) != 0; }, 2000));
    app.LeftButtonDown(kLabel);
    EXPECT_TRUE(WaitFor([&] { return !IsIconic(help); }, 2000)) << "not restored";
    EXPECT_EQ(HelpWindowCount(app), 1);
}

TEST(HelpWindow, EscClosesItAndLeavesTheMainWindowOtherKeysDoNothing) {
    App app;
    HWND help = OpenHelp(app);
    ASSERT_TRUE(help);
    // None of these keys may close the window. The key code goes into the failure message so the
    // offending key is named.
    for (UINT vk : {VK_RETURN, VK_TAB, VK_F1}) {
        PressKey(app, help, vk);
        EXPECT_TRUE(IsWindow(help)) << "key " << vk;
    }
    PressKey(app, help, VK_ESCAPE);
    EXPECT_TRUE(WaitFor([&] { return !IsWindow(help); }, 3000)) << "Esc did not close it";
    EXPECT_TRUE(IsWindow(app.hwnd()));
    EXPECT_TRUE(app.Running());

    // Built anew, centred again, although the last one was moved.
    help = OpenHelp(app);
    ASSERT_TRUE(help);
    // The window is moved to the corner before closing, so a reopened window that were placed
    // where the last one was would fail the centring check.
    SetWindowPos(help, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    app.Post(help, WM_CLOSE);
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(help); }, 3000));
    help = OpenHelp(app);
    ASSERT_TRUE(help);
    RECT r;
    GetWindowRect(help, &r);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 313) / 2);
    EXPECT_TRUE(app.Running());
}

TEST(HelpWindow, MainWindowTakesInputWhileItIsOpen) {
    App app;
    ASSERT_TRUE(OpenHelp(app));
    // Two lines separated by CRLF, so the column's count label must read "2个".
    app.TypeAsUser(yz::app::kColumn1Edit, "甲\r\n乙");
    EXPECT_EQ(app.Text(yz::app::kColumn1Label), "2个");
    app.SetText(yz::app::kCountBox, "3");
    app.Click(yz::app::kGenerateButton);
    EXPECT_TRUE(WaitFor([&] { return app.ProgressPos() == 3; }, 10000)) << "the run did not finish";
    const std::string result = app.Text(yz::app::kResultBox);
    int lines = 0;
    // The search restarts two bytes past each CRLF found, so "a\r\nb\r\nc\r\n" counts 3. Three
    // generated lines must each end with one.
    for (std::size_t at = result.find("\r\n"); at != std::string::npos; at = result.find("\r\n", at + 2)) ++lines;
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(HelpWindowCount(app), 1);
}

TEST(HelpWindow, ProgramEndsWhenTheLastOfBothWindowsCloses) {
    App app;
    HWND help = OpenHelp(app);
    ASSERT_TRUE(help);
    app.Close();
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(app.hwnd()); }, 5000)) << "the main window did not close";
    // The pause gives the program time to end wrongly before Running is checked.
    Sleep(300);
    EXPECT_TRUE(app.Running()) << "the program ended with the help window open";
    EXPECT_TRUE(IsWindow(help));
    app.Post(help, WM_CLOSE);
    // WaitExit gives an empty optional when the program has not ended within 10000 ms.
    const auto code = app.WaitExit(10000);
    ASSERT_TRUE(code.has_value()) << "the program did not end";
    EXPECT_EQ(*code, 0u);
}
