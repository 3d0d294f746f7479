// Each top-level window's DPI and how the window follows a change of it.
//
// The program is aware of each monitor's DPI (per monitor v2 from Windows 10
// 1703, v1 on Windows 8.1 and 10 1607, the system DPI on Windows 7 and 8). A
// window opens laid out for the DPI of the monitor it opens on; when it is
// moved to a monitor of another scale (or the scale changes), Windows sends
// WM_DPICHANGED and the window lays itself out again from its table at the
// new DPI: every control's place and size, the fonts (ui/fonts_win.h) and
// through them the text boxes' line height and caret, and the icons; the
// skin's frames read the window's DPI when they draw. The window takes the
// rectangle Windows suggests, which WM_GETDPISCALEDSIZE has made the table's
// size, scaled.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ui/control_spec.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif
#ifndef WM_GETDPISCALEDSIZE
#define WM_GETDPISCALEDSIZE 0x02E4
#endif

namespace yz::ui {

// The DPI of the monitor a window centred on the (primary) screen opens on.
int DpiForNewWindow();
// The DPI the window (for a control: its top-level window) is laid out for;
// for a window not laid out here, the DPI Windows gives it.
int WindowDpi(HWND hwnd);

// The window was created for dpi from a table whose outer size at 96 DPI is
// width96 x height96; icon names its icon resource (empty: none).
void BeginWindowDpi(HWND window, int dpi, int width96, int height96, std::wstring icon);
// The window is gone (WM_NCDESTROY): its DPI, fonts and icons are let go.
void EndWindowDpi(HWND window);

// WM_NCCREATE: the frame and title bar of a window of a per-monitor v1
// program follow the DPI too (Windows 10 1607; v2 does it by itself).
void EnableNonClientScaling(HWND window);
// WM_GETDPISCALEDSIZE: the outer size the window wants at dpi; false for a
// window not laid out here.
bool DpiScaledSize(HWND window, int dpi, SIZE& size);

struct PlacedControl {
    HWND hwnd;
    const ControlSpec* spec;   // its place and size at 96 DPI
};
// WM_DPICHANGED: fonts, controls and the window itself at the new DPI;
// suggested is the rectangle Windows proposes (nullptr: keep the top-left
// corner and take the table's size).
void FollowDpiChange(HWND window, int dpi, const RECT* suggested, const std::vector<PlacedControl>& controls);

}  // namespace yz::ui
