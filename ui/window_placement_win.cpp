// Centred on the screen, its top-left corner kept in the work area.
#include "ui/window_placement_win.h"

#include <algorithm>

namespace yz::ui {

POINT PlaceInWorkArea(SIZE outer, SIZE screen, const RECT& workArea) {
    const POINT centred{(screen.cx - outer.cx) / 2, (screen.cy - outer.cy) / 2};
    if (workArea.right <= workArea.left || workArea.bottom <= workArea.top) return centred;
    return {std::clamp<LONG>(centred.x, workArea.left, workArea.right - 1),
            std::clamp<LONG>(centred.y, workArea.top, workArea.bottom - 1)};
}

POINT PlaceOnScreen(SIZE outer) {
    const SIZE screen{GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    const POINT centred{(screen.cx - outer.cx) / 2, (screen.cy - outer.cy) / 2};
    // The monitor that most of the centred window lies on.
    const RECT r{centred.x, centred.y, centred.x + outer.cx, centred.y + outer.cy};
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTOPRIMARY), &mi)) return centred;
    return PlaceInWorkArea(outer, screen, mi.rcWork);
}

}  // namespace yz::ui
