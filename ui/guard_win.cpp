// Failures caught at the program's entries, told to the user.
#include "ui/guard_win.h"

#include <atomic>

#include "ui/runtime.h"

namespace yz::ui {

namespace {

enum State { kIdle, kWaiting, kShowing };
std::atomic<int> g_state{kIdle};
std::atomic<Failure> g_failure{Failure::Other};

void Tell(Failure failure) {
    MessageBoxW(nullptr, failure == Failure::OutOfMemory ? kOutOfMemoryText : kFailedText, kMessageTitle,
                MB_OK | MB_TASKMODAL);
}

}  // namespace

UINT ShowFailureMessage() {
    static const UINT registered = RegisterWindowMessageW(L"YanzhouCombiner.ShowFailure.1");
    return registered;
}

void ReportFailure(Failure failure) {
    int idle = kIdle;
    if (!g_state.compare_exchange_strong(idle, kWaiting)) return;
    g_failure.store(failure);
    HWND main = MainWindow();
    if (main && ShowFailureMessage() && PostMessageW(main, ShowFailureMessage(), 0, 0)) return;
    // No main window to carry it: only the window thread may still tell.
    if (IsWindowThread()) Tell(failure);
    g_state.store(kIdle);
}

void ForgetWaitingFailure() {
    int waiting = kWaiting;
    g_state.compare_exchange_strong(waiting, kIdle);
}

void ShowReportedFailure() {
    int waiting = kWaiting;
    if (!g_state.compare_exchange_strong(waiting, kShowing)) return;
    Tell(g_failure.load());
    g_state.store(kIdle);
}

}  // namespace yz::ui
