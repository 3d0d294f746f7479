// The system DPI and what follows from it. The control tables give pixels at
// 96 DPI (100 %); the program declares itself DPI aware, per monitor where
// Windows can, so at 120, 144 or 192 DPI it lays its windows out itself,
// scaled, instead of letting Windows stretch a blurred bitmap of them. At 96
// DPI every size is the table's.
#pragma once

#include <windows.h>

namespace yz::ui {

int SystemDpi();                 // 96 = 100 %
int ScaleToDpi(int pixels96);    // at the system DPI, rounded to the nearest pixel
int ScaleForDpi(int pixels96, int dpi);
// The outer size (frame and title bar included) that a window of this style
// needs at the system DPI (or at dpi) so that its client area is the one a
// window of outer size width96 x height96 has at 96 DPI, scaled.
SIZE OuterSizeForDpi(int width96, int height96, DWORD style, DWORD exStyle);
SIZE OuterSizeForDpi(int width96, int height96, DWORD style, DWORD exStyle, int dpi);
// The DPI of the monitor that holds the point (Windows 8.1 and later, the
// program being aware of each monitor's); the system DPI elsewhere.
int MonitorDpiAt(POINT screenPoint);
// The DPI Windows gives the window (Windows 10 1607 and later); the system
// DPI elsewhere.
int SystemWindowDpi(HWND hwnd);

}  // namespace yz::ui
