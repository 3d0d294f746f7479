// Where a window opens: centred on the (primary) screen, and moved, only where
// that is needed, so that its top-left corner lies in the work area of the
// monitor it opens on. A window taller than the screen (655 x 780 at 125 % on
// a 1366 x 768 laptop) would otherwise open with its title bar above the
// screen, where it cannot be grabbed; where it fits, it opens where it always
// did.
#pragma once

#include <windows.h>

namespace yz::ui {

// The top-left corner of a window of this outer size.
POINT PlaceOnScreen(SIZE outer);
// The rule itself, given the screen's size and the work area of the monitor
// the window opens on.
POINT PlaceInWorkArea(SIZE outer, SIZE screen, const RECT& workArea);

}  // namespace yz::ui
