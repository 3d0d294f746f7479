// At 144 DPI (150 %) the program lays out its windows itself: the same layout
// as at 96 DPI, every place and size scaled by 1.5, the fonts too, while the
// frame and title bar keep the system's own size.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/driver.h"
#include "app/window_tables.h"

using namespace yz::e2e;
namespace ui = yz::ui;
using yz::ui::Kind;

namespace {

constexpr int kDpi = 144;
int Scaled(int pixels96) { return MulDiv(pixels96, kDpi, 96); }

// The prefix's DPI (HKCU\Control Panel\Desktop, LogPixels), which a program
// reads when it starts; the old setting comes back at the end of the test.
class SystemDpi {
public:
    explicit SystemDpi(DWORD dpi) {
        RegCreateKeyExW(HKEY_CURRENT_USER, L"Control Panel\\Desktop", 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                        &key_, nullptr);
        DWORD size = sizeof saved_;
        had_ = RegQueryValueExW(key_, L"LogPixels", nullptr, nullptr, reinterpret_cast<BYTE*>(&saved_), &size) ==
               ERROR_SUCCESS;
        RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&dpi), sizeof dpi);
    }
    ~SystemDpi() {
        if (had_)
            RegSetValueExW(key_, L"LogPixels", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&saved_), sizeof saved_);
        else
            RegDeleteValueW(key_, L"LogPixels");
        RegCloseKey(key_);
    }
    SystemDpi(const SystemDpi&) = delete;
    SystemDpi& operator=(const SystemDpi&) = delete;

private:
    HKEY key_ = nullptr;
    DWORD saved_ = 96;
    bool had_ = false;
};

// The frame and title bar of a window of the program at a DPI.
SIZE Frame(HWND window, UINT dpi) {
    using Adjust = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
    const auto adjust = reinterpret_cast<Adjust>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    RECT r{};
    if (adjust)
        adjust(&r, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), FALSE,
               static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), dpi);
    return {r.right - r.left, r.bottom - r.top};
}

// The height of a font of the given character height, in pixels.
int CellHeight(LONG lfHeight) {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    lf.lfHeight = lfHeight;
    HFONT font = CreateFontIndirectW(&lf);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return tm.tmHeight;
}

void ExpectScaledWindow(HWND window, int width96, int height96) {
    const SIZE frame96 = Frame(window, 96), frame = Frame(window, kDpi);
    ASSERT_GT(frame.cy, frame96.cy) << "the title bar grows with the DPI";
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, Scaled(width96 - frame96.cx));
    EXPECT_EQ(client.bottom, Scaled(height96 - frame96.cy));
    RECT outer;
    GetWindowRect(window, &outer);
    EXPECT_EQ(outer.left, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2) << "still centred";
    EXPECT_EQ(outer.top, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2);
}

}  // namespace

TEST(HighDpi, WindowsKeepTheirLayoutScaledAt144Dpi) {
    const SystemDpi dpi(kDpi);
    App app;
    ExpectScaledWindow(app.hwnd(), yz::app::kMainWindow.width, yz::app::kMainWindow.height);
    for (const auto& c : yz::app::kMainControls) {
        if (c.kind == Kind::DropObject) continue;
        SCOPED_TRACE(c.id);
        const RECT r = app.RectInParent(c.name);
        EXPECT_EQ(r.left, Scaled(c.x));
        EXPECT_EQ(r.top, Scaled(c.y));
        EXPECT_EQ(r.right - r.left, Scaled(c.width));
        EXPECT_EQ(r.bottom - r.top, Scaled(c.height));
    }
    // The default GUI font at 144 DPI, half as tall again as this process's
    // (which started at 96 DPI): the lines of a column are as high as its cells.
    LOGFONTW gui96{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof gui96, &gui96);
    app.SetText(yz::app::kColumn1Edit, "a\r\nb");
    HWND column = app.Control(yz::app::kColumn1Edit);
    const int lineHeight = HIWORD(app.Send(column, EM_POSFROMCHAR, 3)) - HIWORD(app.Send(column, EM_POSFROMCHAR, 0));
    EXPECT_EQ(lineHeight, CellHeight(Scaled(gui96.lfHeight)));
    EXPECT_GT(lineHeight, CellHeight(gui96.lfHeight));

    app.LeftButtonDown(yz::app::kHelpLink);
    HWND help = app.FindWindowByCaption("说明");
    ASSERT_TRUE(help);
    ExpectScaledWindow(help, yz::app::kHelpWindow.width, yz::app::kHelpWindow.height);
    const auto& label = yz::app::kHelpControls[0];
    const RECT r = app.RectInParent(label.name, help);
    EXPECT_EQ(r.left, Scaled(label.x));
    EXPECT_EQ(r.top, Scaled(label.y));
    EXPECT_EQ(r.right - r.left, Scaled(label.width));
    EXPECT_EQ(r.bottom - r.top, Scaled(label.height));
}
