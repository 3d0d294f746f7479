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

// The title of every message the program shows (ShowMessage too).
inline constexpr wchar_t kMessageTitle[] = L"提示";
// What the user is told. Wide, so that telling it needs no memory.
inline constexpr wchar_t kOutOfMemoryText[] = L"内存不足，此操作未完成";
inline constexpr wchar_t kFailedText[] = L"出现意外错误，此操作未完成";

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
// The main window is going: a failure waiting for it is not shown, and the
// next one reported is.
void ForgetWaitingFailure();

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
