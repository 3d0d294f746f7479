// Opening the clipboard, which another program may hold for a moment.
#pragma once

#include <windows.h>

namespace yz::ui {

// Opens the clipboard for owner (nullptr: the thread), trying again for
// about 100 ms while another program holds it (Wine's clipboard manager does
// for a moment). True when it is open; the caller closes it.
bool OpenClipboardWithRetry(HWND owner);

}  // namespace yz::ui
