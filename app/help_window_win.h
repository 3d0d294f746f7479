// The help window (说明), opened from the main window's help link.
#pragma once

namespace yz::app {

// Opens it, or brings the one already open to the front.
void OpenHelpWindow(int);

}  // namespace yz::app
