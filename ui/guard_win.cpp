// Failures caught at the program's entries, told to the user.
#include "ui/guard_win.h"

#include <atomic>

#include "ui/runtime.h"

namespace yz::ui {

namespace {

std::atomic<bool> g_pending{false};

void Tell(Failure failure) {
    MessageBoxW(nullptr, failure == Failure::OutOfMemory ? kOutOfMemoryText : kFailedText, L"提示",
                MB_OK | MB_TASKMODAL);
}

}  // namespace

UINT ShowFailureMessage() {
    static const UINT registered = RegisterWindowMessageW(L"YanzhouCombiner.ShowFailure.1");
    return registered;
}

void ReportFailure(Failure failure) {
    if (g_pending.exchange(true)) return;
    HWND main = MainWindow();
    if (main && ShowFailureMessage() && PostMessageW(main, ShowFailureMessage(), static_cast<WPARAM>(failure), 0)) return;
    // No main window to carry it: only the window thread may still tell.
    if (IsWindowThread()) Tell(failure);
    g_pending.store(false);
}

void ShowReportedFailure(WPARAM failure) {
    // Only a failure this program reported is told, and only as one of ours.
    if (!g_pending.load()) return;
    Tell(failure == static_cast<WPARAM>(Failure::OutOfMemory) ? Failure::OutOfMemory : Failure::Other);
    g_pending.store(false);
}

}  // namespace yz::ui
