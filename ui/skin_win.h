// The control skin: flat frames in a scheme colour over the standard controls
// of the window thread (ui/skin_win.cpp says how). Window thread only.
#pragma once

#include <windows.h>

namespace yz::ui {

// 1, 2 or 3 switches the skin on with that frame colour scheme for every
// window of the thread, existing and created later; any other number switches
// it off and gives every window its own drawing back.
bool SwitchSkin(int scheme);
COLORREF SkinFrameColour(int scheme);

}  // namespace yz::ui
