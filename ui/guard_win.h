// Where exceptions stop. On this target an exception cannot unwind through
// the system's frames (a window procedure called by DispatchMessage, a COM
// method called by OLE, a thread started by CreateThread): the process would
// end. So every such entry of the program runs its body through Guarded,
// which keeps the exception on our side, tells the user that the action did
// not complete and gives the entry's fallback answer.
#pragma once

#include <windows.h>

#include <new>
#include <stdexcept>
#include <type_traits>

namespace yz::ui {

// The texts the window library shows on its own, given by the program at
// start-up. Wide, so that telling a failure needs no memory.
struct MessageTexts {
    const wchar_t* title = L"";        // of every message box (ShowMessage too)
    const wchar_t* outOfMemory = L"";  // an action stopped for want of memory
    const wchar_t* failed = L"";       // an action stopped for any other fault
};
void SetMessageTexts(const MessageTexts& texts);
const MessageTexts& Texts();

enum class Failure { OutOfMemory, Other };

// Any thread: the message is shown from the window thread's message loop (a
// message box opened deep inside a window procedure could run that procedure
// again). While one such message is waiting or shown, further ones are
// dropped: one failing action makes one message.
void ReportFailure(Failure failure);
// The runtime's windows call ShowReportedFailure for ShowFailureMessage(), a
// registered message: what to tell waits here, the message carries nothing,
// so one sent by another program shows nothing that was not reported.
UINT ShowFailureMessage();
void ShowReportedFailure();
// Window thread: the window whose thread tells the failures (the main
// window), or nullptr when it is going: a failure waiting for it is not
// shown, and the next one reported is told at once on the window thread.
void TellFailuresThrough(HWND window);

template <class F, class R = std::invoke_result_t<F&>>
R Guarded(F&& f, R fallback) noexcept {
    try {
        return f();
    } catch (const std::bad_alloc&) {
        ReportFailure(Failure::OutOfMemory);
    } catch (const std::length_error&) {  // a size past what a container can hold
        ReportFailure(Failure::OutOfMemory);
    } catch (...) {
        ReportFailure(Failure::Other);
    }
    return fallback;
}

template <class F>
void Guarded(F&& f) noexcept {
    Guarded([&] {
        f();
        return 0;
    }, 0);
}

}  // namespace yz::ui
