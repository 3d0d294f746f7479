// The windows at other DPIs and on other Windows: the GB2312 font rule (run
// in code page 936 and, as a second ctest entry, in 1252) and a change of DPI (WM_DPICHANGED, sent here inside the process:
// Wine passes its rectangle between processes as a bare address).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <map>
#include <string>

#include "app/help_window_win.h"
#include "app/program.h"
#include "app/program_texts.h"
#include "app/window_tables.h"
#include "tests/win/gdi_count_win.h"
#include "tests/win/win_test_support.h"
#include "text/fault_points.h"
#include "ui/dpi_win.h"
#include "ui/runtime.h"
#include "ui/skin_win.h"
#include "ui/text_box_model.h"
#include "ui/window_dpi_win.h"

using namespace yz;
using namespace yz::ui;
using namespace yz::app;
using yz::test::GdiCount;
using yz::test::Pump;

namespace {

LOGFONTW FontOf(HWND h) {
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)), sizeof lf, &lf);
    return lf;
}

LOGFONTW StockGuiFont() {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    return lf;
}

// The character set of the face the system really draws the font with.
int DrawnCharset(HFONT font) {
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    const int charset = GetTextCharset(dc);
    SelectObject(dc, old);
    DeleteDC(dc);
    return charset;
}

bool ChineseWindows() { return GetACP() == 936; }

// What a control of the table is asked to draw with at dpi: the default GUI font's size and weight, GB2312, and 宋体 where the
// GUI font is not a GB2312 face; for the help text 16 pixels at 96 DPI.
LOGFONTW ExpectedFont(const ControlSpec& c, int dpi) {
    LOGFONTW lf = StockGuiFont();
    if (std::string_view(c.name) == kHelpText) {
        lf = LOGFONTW{};
        lf.lfHeight = -MulDiv(16, dpi, 96);
        lf.lfWeight = FW_NORMAL;
    } else {
        // Wine sizes the stock font for the DPI the process started at.
        lf.lfHeight = MulDiv(lf.lfHeight, dpi, SystemDpi());
    }
    lf.lfCharSet = GB2312_CHARSET;
    if (!ChineseWindows()) std::wcscpy(lf.lfFaceName, L"宋体");
    return lf;
}

void ExpectFont(HWND h, const ControlSpec& c, int dpi) {
    SCOPED_TRACE(c.id);
    const LOGFONTW want = ExpectedFont(c, dpi), got = FontOf(h);
    EXPECT_EQ(got.lfHeight, want.lfHeight);
    EXPECT_EQ(got.lfWeight, want.lfWeight);
    EXPECT_EQ(got.lfCharSet, GB2312_CHARSET);
    EXPECT_EQ(std::wstring(got.lfFaceName), std::wstring(want.lfFaceName));
    EXPECT_EQ(DrawnCharset(reinterpret_cast<HFONT>(SendMessageW(h, WM_GETFONT, 0, 0))), GB2312_CHARSET)
        << "drawn by a Chinese face";
}

bool HasFont(const ControlSpec& c) { return c.kind != Kind::DropObject && c.kind != Kind::ProgressBar; }

RECT RectInParent(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, GetParent(h), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

template <std::size_t N>
void ExpectLayout(const ControlSpec (&table)[N], int dpi) {
    for (const ControlSpec& c : table) {
        if (c.kind == Kind::DropObject) continue;
        SCOPED_TRACE(c.id);
        const RECT r = RectInParent(WindowNamed(c.name));
        EXPECT_EQ(r.left, MulDiv(c.x, dpi, 96));
        EXPECT_EQ(r.top, MulDiv(c.y, dpi, 96));
        EXPECT_EQ(r.right - r.left, MulDiv(c.width, dpi, 96));
        EXPECT_EQ(r.bottom - r.top, MulDiv(c.height, dpi, 96));
        if (HasFont(c)) ExpectFont(WindowNamed(c.name), c, dpi);
    }
}

// Windows' suggestion for a window moved to a monitor of dpi: its top-left
// corner kept, the size it asked for in WM_GETDPISCALEDSIZE.
RECT Suggested(HWND window, int dpi) {
    SIZE size{};
    EXPECT_TRUE(SendMessageW(window, WM_GETDPISCALEDSIZE, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&size)));
    RECT r;
    GetWindowRect(window, &r);
    return {r.left, r.top, r.left + size.cx, r.top + size.cy};
}

void ChangeDpi(HWND window, int dpi) {
    RECT suggested = Suggested(window, dpi);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));
    Pump();
    RECT r;
    GetWindowRect(window, &r);
    // A window no larger than the system lets one be: 192 DPI on this
    // 1280 x 1024 screen is taller than that (a 200 % monitor is larger).
    if (suggested.bottom - suggested.top <= GetSystemMetrics(SM_CYMAXTRACK)) {
        EXPECT_TRUE(EqualRect(&r, &suggested)) << "the window takes the rectangle Windows suggests";
    }
    EXPECT_EQ(r.left, suggested.left);
    EXPECT_EQ(r.top, suggested.top);
}

// A column box's lines, caret and scroll bar at the height of its font; the
// caret widened by whole pixels with the DPI.
void ExpectTextBoxFollowsFont(HWND box, int dpi) {
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(box, WM_GETFONT, 0, 0)));
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    std::wstring lines = L"a";
    for (int i = 0; i < 99; ++i) lines += L"\r\nb";
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lines.c_str()));
    const int line = HIWORD(SendMessageW(box, EM_POSFROMCHAR, 3, 0)) - HIWORD(SendMessageW(box, EM_POSFROMCHAR, 0, 0));
    EXPECT_EQ(line, tm.tmHeight);
    SetFocus(box);
    GUITHREADINFO gui{};
    gui.cbSize = sizeof gui;
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &gui));
    EXPECT_EQ(gui.hwndCaret, box);
    EXPECT_EQ(gui.rcCaret.bottom - gui.rcCaret.top, tm.tmHeight);
    DWORD caretWidth = 1;
    SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &caretWidth, 0);
    EXPECT_EQ(gui.rcCaret.right - gui.rcCaret.left, std::max(1, static_cast<int>(caretWidth) * dpi / 96));
    RECT client;
    GetClientRect(box, &client);
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_PAGE;
    GetScrollInfo(box, SB_VERT, &si);
    EXPECT_EQ(static_cast<int>(si.nPage), (client.bottom - 2) / tm.tmHeight) << "a page of whole lines";
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L""));
}

// The window's small icon as wide as the system's small icons at dpi.
void ExpectSmallIcon(HWND window, int dpi) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_SMALL, 0));
    ICONINFO info{};
    ASSERT_TRUE(icon && GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    using ForDpi = int(WINAPI*)(int, UINT);
    const auto forDpi = reinterpret_cast<ForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    ASSERT_TRUE(forDpi);
    EXPECT_EQ(bm.bmWidth, forDpi(SM_CXSMICON, static_cast<UINT>(dpi)));
}

COLORREF PixelOf(HWND h, int x, int y) {
    RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_FRAME);
    Pump();
    HDC dc = GetDC(h);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}

// The skin's frame around a check box's square, which the control draws
// 12 * DPI / 96 + 1 pixels wide without a theme.
void ExpectCheckBoxFrame(HWND box, int dpi) {
    const int size = MulDiv(12, dpi, 96) + 1;
    RECT client;
    GetClientRect(box, &client);
    const int room = client.bottom - size, top = room - room / 2 - 1;
    const COLORREF frame = SkinFrameColour(3);
    EXPECT_EQ(PixelOf(box, 0, top), frame);
    EXPECT_EQ(PixelOf(box, size - 1, top + size - 1), frame) << "the frame's far corner at " << dpi << " DPI";
}

class WindowDpiTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { InitRuntime(app::kMessageTexts); }
    void SetUp() override {
        baseline_ = GdiCount::Live();
        main_ = app::LoadMainWindow();
        ASSERT_NE(main_, nullptr);
        SetForegroundWindow(main_);
        Pump();
    }
    void TearDown() override {
        for (HWND h : {help_, main_})
            if (h && IsWindow(h)) DestroyWindow(h);
        Pump();
        EXPECT_EQ(GdiCount::Live(), baseline_) << "closing the windows lets go of every object they made";
    }
    HWND OpenHelp() {
        app::OpenHelpWindow(0);
        Pump();
        help_ = FindWindowW(nullptr, L"说明");
        return help_;
    }
    HWND main_ = nullptr;
    HWND help_ = nullptr;
    std::map<DWORD, int> baseline_;
};

TEST_F(WindowDpiTest, EveryControlAsksForGb2312AndAChineseWindowsKeepsTodaysFont) {
    ASSERT_TRUE(OpenHelp());
    ExpectLayout(kMainControls, SystemDpi());
    ExpectLayout(kHelpControls, SystemDpi());
    if (ChineseWindows()) {
        // Exactly the font of before: the default GUI font itself.
        for (const ControlSpec& c : kMainControls) {
            if (!HasFont(c)) continue;
            EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(WindowNamed(c.name), WM_GETFONT, 0, 0)),
                      GetStockObject(DEFAULT_GUI_FONT))
                << c.id;
        }
    }
}

TEST_F(WindowDpiTest, DpiChangeLaysEverythingOutAgainAndLeavesNoObjectBehind) {
    ASSERT_TRUE(OpenHelp());
    {   // The counting itself works.
        const int before = GdiCount::Live()[OBJ_FONT];
        LOGFONTW lf = StockGuiFont();
        HFONT f = CreateFontIndirectW(&lf);
        EXPECT_EQ(GdiCount::Live()[OBJ_FONT], before + 1);
        DeleteObject(f);
        EXPECT_EQ(GdiCount::Live()[OBJ_FONT], before);
    }
    const auto atStart = GdiCount::Live();
    for (int dpi : {144, 96, 120, 192, SystemDpi()}) {
        SCOPED_TRACE(dpi);
        ChangeDpi(main_, dpi);
        ChangeDpi(help_, dpi);
        ExpectLayout(kMainControls, dpi);
        ExpectLayout(kHelpControls, dpi);
        ExpectTextBoxFollowsFont(WindowNamed(kColumn1Edit), dpi);
        ExpectTextBoxFollowsFont(WindowNamed(kResultBox), dpi);
        ExpectCheckBoxFrame(WindowNamed(kColumn1Check), dpi);
        ExpectSmallIcon(main_, dpi);
        ExpectSmallIcon(help_, dpi);
    }
    EXPECT_EQ(GdiCount::Live(), atStart) << "back at the DPI it started at: no font, brush, pen, bitmap or DC left";
}

// A text box that memory runs out for while it lays its text out in the new
// font keeps its old font; that font stays until the box takes a successor,
// and then goes like the rest.
TEST_F(WindowDpiTest, ABoxThatCannotTakeTheNewFontKeepsTheOldOneAlive) {
    std::wstring words = L"词";
    for (int i = 0; i < 300; ++i) words += L"\r\n词语组合";
    for (const char* column : {kColumn1Edit, kColumn2Edit, kColumn3Edit, kColumn4Edit, kResultBox})
        SendMessageW(WindowNamed(column), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(words.c_str()));
    const auto atStart = GdiCount::Live();
    const int start = SystemDpi(), other = start == 144 ? 96 : 144;
    ChangeDpi(main_, other);   // fonts made for this window, not the stock one
    {
        yz::test::MessageBoxCloser closer;   // the failure may be told here and now
        ArmFault(FaultPoint::TextBoxGrowth, 0);
        ChangeDpi(main_, start);
        DisarmFault(FaultPoint::TextBoxGrowth);
        Pump();
    }
    int kept = 0;
    for (const ControlSpec& c : kMainControls) {
        if (!HasFont(c)) continue;
        const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(WindowNamed(c.name), WM_GETFONT, 0, 0));
        EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT)) << c.id << ": a font that still exists";
        if (FontOf(WindowNamed(c.name)).lfHeight == ExpectedFont(c, other).lfHeight) ++kept;
    }
    EXPECT_EQ(kept, 1) << "one box kept the font it had";
    ChangeDpi(main_, other);
    ExpectLayout(kMainControls, other);
    ChangeDpi(main_, start);
    ExpectLayout(kMainControls, start);
    EXPECT_EQ(GdiCount::Live(), atStart) << "the kept font went once no box used it";
}

}  // namespace
