// The system DPI and what follows from it. The control tables give pixels at
// 96 DPI (100 %); the program declares itself DPI aware, so at 120, 144 or
// 192 DPI it lays its windows out itself, scaled, instead of letting Windows
// stretch a blurred bitmap of them. At 96 DPI every size is the table's.
#pragma once

#include <windows.h>

namespace yz::ui {

int SystemDpi();                 // 96 = 100 %
int ScaleToDpi(int pixels96);    // rounded to the nearest pixel
// The outer size (frame and title bar included) that a window of this style
// needs at the system DPI so that its client area is the one a window of
// outer size width96 x height96 has at 96 DPI, scaled.
SIZE OuterSizeForDpi(int width96, int height96, DWORD style, DWORD exStyle);
// The system's default GUI font at the system DPI: the stock object itself
// where the system already sizes it for the DPI (and at 96 DPI), otherwise a
// font made once from it and kept for the program's life.
HFONT GuiFont();

}  // namespace yz::ui
