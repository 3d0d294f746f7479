/*
 * Opens the clipboard, retrying briefly while another program holds it.
 */
#include "ui/clipboard_win.h"

namespace yz::ui {

bool OpenClipboardWithRetry(HWND owner) {
    constexpr int kAttempts = 6;
    for (int i = 0; i < kAttempts; ++i) {
        if (OpenClipboard(owner)) return true;
        // No wait after the sixth try, so five 20 ms pauses come to about 100 ms.
        if (i + 1 < kAttempts) Sleep(20);
    }
    return false;
}

}  // namespace yz::ui
