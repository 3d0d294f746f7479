// The fonts of the program's windows. Their texts are Chinese: every font asks
// for the GB2312 character set, and where the system's default GUI font is
// not a GB2312 face (a Windows of another language), for the face 宋体 too, so
// that Chinese is drawn by a Chinese face instead of whatever face font
// linking names first (often a Japanese one, with other glyph shapes and
// sizes). On a Chinese Windows this changes nothing: the controls get the
// default GUI font itself.
//
// Each top-level window keeps the fonts made for it at its DPI
// (ui/window_dpi_win.h); a change of DPI makes them anew, hands the new ones
// to the controls that had the old ones and deletes the old ones.
#pragma once

#include <windows.h>

namespace yz::ui {

// The rule: base with the GB2312 character set, and the face 宋体 where the
// default GUI font is not a GB2312 face.
LOGFONTW ChineseFont(LOGFONTW base);

// A font of the window (top-level) at its DPI, made once: characterHeight96 is
// the character height at 96 DPI (0: the default GUI font's size and
// weight). The window owns it; never delete it.
HFONT WindowFont(HWND window, int characterHeight96 = 0, int weight = FW_NORMAL);
// The window's fonts at a new DPI: made anew, handed to every control of the
// window that had an old one (WM_SETFONT, not redrawn), the old ones deleted.
void RemakeWindowFonts(HWND window, int dpi);
// Deletes the window's fonts; when it is gone.
void ReleaseWindowFonts(HWND window);

}  // namespace yz::ui
