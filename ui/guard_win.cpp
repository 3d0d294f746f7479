// Failures caught at the program's entries, told to the user.
#include "ui/guard_win.h"

#include <atomic>

namespace yz::ui {

namespace {

enum State { kIdle, kWaiting, kShowing };

// Any thread reads and writes the atomics; the texts are set before any
// window exists.
struct Guard {
    std::atomic<int> state{kIdle};
    std::atomic<Failure> failure{Failure::Other};
    std::atomic<HWND> window{nullptr};
    std::atomic<DWORD> windowThread{0};
    MessageTexts texts;
};
Guard g;

void Tell(Failure failure) {
    MessageBoxW(nullptr, failure == Failure::OutOfMemory ? g.texts.outOfMemory : g.texts.failed, g.texts.title,
                MB_OK | MB_TASKMODAL);
}

}  // namespace

void SetMessageTexts(const MessageTexts& texts) { g.texts = texts; }
const MessageTexts& Texts() { return g.texts; }

UINT ShowFailureMessage() {
    static const UINT registered = RegisterWindowMessageW(L"YanzhouCombiner.ShowFailure.1");
    return registered;
}

void ReportFailure(Failure failure) {
    int idle = kIdle;
    if (!g.state.compare_exchange_strong(idle, kWaiting)) return;
    g.failure.store(failure);
    HWND main = g.window.load();
    if (main && ShowFailureMessage() && PostMessageW(main, ShowFailureMessage(), 0, 0)) return;
    // No main window to carry it: only the window thread may still tell.
    if (GetCurrentThreadId() == g.windowThread.load()) Tell(failure);
    g.state.store(kIdle);
}

void TellFailuresThrough(HWND window) {
    g.windowThread.store(GetCurrentThreadId());
    g.window.store(window);
    // A failure waiting for a window that goes is forgotten with it.
    int waiting = kWaiting;
    if (!window) g.state.compare_exchange_strong(waiting, kIdle);
}

void ShowReportedFailure() {
    int waiting = kWaiting;
    if (!g.state.compare_exchange_strong(waiting, kShowing)) return;
    Tell(g.failure.load());
    g.state.store(kIdle);
}

}  // namespace yz::ui
