// DPI scaling of the control tables' geometry and of the default GUI font.
#include "ui/dpi_win.h"

#include <algorithm>

namespace yz::ui {
namespace {

// Windows 10 1607 and later; looked up so the program still starts on older
// systems, which then fall back to scaling the whole frame.
using AdjustForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);

AdjustForDpi AdjustWindowRectForDpi() {
    static const auto fn = reinterpret_cast<AdjustForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "AdjustWindowRectExForDpi")));
    return fn;
}

SIZE FrameOf(DWORD style, DWORD exStyle, int dpi) {
    RECT r{0, 0, 0, 0};
    if (dpi == SystemDpi()) {
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    } else if (AdjustForDpi fn = AdjustWindowRectForDpi()) {
        fn(&r, style, FALSE, exStyle, static_cast<UINT>(dpi));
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

int ScaleToDpi(int pixels96) { return SystemDpi() == 96 ? pixels96 : MulDiv(pixels96, SystemDpi(), 96); }

SIZE OuterSizeForDpi(int width96, int height96, DWORD style, DWORD exStyle) {
    if (SystemDpi() == 96) return {width96, height96};
    // The frame and title bar follow the system's metrics; the client area
    // follows the table.
    const SIZE frame96 = FrameOf(style, exStyle, 96), frame = FrameOf(style, exStyle, SystemDpi());
    return {ScaleToDpi(width96 - frame96.cx) + frame.cx, ScaleToDpi(height96 - frame96.cy) + frame.cy};
}

HFONT GuiFont() {
    static const HFONT font = [] {
        const auto stock = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        if (SystemDpi() == 96) return stock;
        LOGFONTW lf{};
        if (!GetObjectW(stock, sizeof lf, &lf)) return stock;
        // Windows keeps the stock font at its 96-DPI size; some systems (Wine)
        // size it for the DPI already, as they do the message font.
        NONCLIENTMETRICSW ncm{};
        ncm.cbSize = sizeof ncm;
        if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0) &&
            ncm.lfMessageFont.lfHeight == lf.lfHeight)
            return stock;
        lf.lfHeight = MulDiv(lf.lfHeight, SystemDpi(), 96);
        lf.lfWidth = MulDiv(lf.lfWidth, SystemDpi(), 96);
        const HFONT scaled = CreateFontIndirectW(&lf);
        return scaled ? scaled : stock;
    }();
    return font;
}

}  // namespace yz::ui
