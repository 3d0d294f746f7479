// DPI scaling of the control tables' geometry, and the DPIs that Windows
// reports where it has the functions for them.
#include "ui/dpi_win.h"

#include "ui/system_library_win.h"

namespace yz::ui {
namespace {

// Windows 10 1607 and later, Windows 8.1 and later: looked up so the program
// still starts on older systems, which then fall back to the system DPI.
template <class Fn>
Fn User32Function(const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

SIZE FrameOf(DWORD style, DWORD exStyle, int dpi) {
    static const auto adjustForDpi = User32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
    RECT r{0, 0, 0, 0};
    if (dpi == SystemDpi()) {
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    } else if (adjustForDpi) {
        adjustForDpi(&r, style, FALSE, exStyle, static_cast<UINT>(dpi));
    } else {
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
        r = {MulDiv(r.left, dpi, SystemDpi()), MulDiv(r.top, dpi, SystemDpi()), MulDiv(r.right, dpi, SystemDpi()),
             MulDiv(r.bottom, dpi, SystemDpi())};
    }
    return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

int SystemDpi() {
    static const int dpi = [] {
        HDC screen = GetDC(nullptr);
        const int d = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
        if (screen) ReleaseDC(nullptr, screen);
        return d > 0 ? d : 96;
    }();
    return dpi;
}

int ScaleForDpi(int pixels96, int dpi) { return dpi == 96 ? pixels96 : MulDiv(pixels96, dpi, 96); }

int ScaleToDpi(int pixels96) { return ScaleForDpi(pixels96, SystemDpi()); }

SIZE OuterSizeForDpi(int width96, int height96, DWORD style, DWORD exStyle, int dpi) {
    if (dpi == 96 && SystemDpi() == 96) return {width96, height96};
    // The frame and title bar follow the system's metrics; the client area
    // follows the table.
    const SIZE frame96 = FrameOf(style, exStyle, 96), frame = FrameOf(style, exStyle, dpi);
    return {ScaleForDpi(width96 - frame96.cx, dpi) + frame.cx, ScaleForDpi(height96 - frame96.cy, dpi) + frame.cy};
}

SIZE OuterSizeForDpi(int width96, int height96, DWORD style, DWORD exStyle) {
    return OuterSizeForDpi(width96, height96, style, exStyle, SystemDpi());
}

int MonitorDpiAt(POINT screenPoint) {
    // shcore.dll: Windows 8.1 and later; MDT_EFFECTIVE_DPI is 0.
    using GetDpiForMonitorFn = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static const auto getDpiForMonitor = SystemFunction<GetDpiForMonitorFn>(L"shcore.dll", "GetDpiForMonitor");
    UINT x = 0, y = 0;
    if (getDpiForMonitor &&
        SUCCEEDED(getDpiForMonitor(MonitorFromPoint(screenPoint, MONITOR_DEFAULTTOPRIMARY), 0, &x, &y)) && y > 0)
        return static_cast<int>(y);
    return SystemDpi();
}

int SystemWindowDpi(HWND hwnd) {
    static const auto getDpiForWindow = User32Function<UINT(WINAPI*)(HWND)>("GetDpiForWindow");
    const UINT dpi = getDpiForWindow && hwnd ? getDpiForWindow(hwnd) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}

}  // namespace yz::ui
