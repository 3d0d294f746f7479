// The window-and-control runtime: windows built from control tables
// (ui/control_spec.h), controls reached by the id their table gives them,
// events dispatched to plain handler procedures through each window's event
// table, and property reads and writes by id. It knows nothing of the
// program: every control, every event, every handler and every text it shows
// comes from what it is given.
//
// Threads: every function here runs on the window thread (the thread that
// initialised the runtime). A worker never touches a control: it hands its
// work to the window thread through a hand-over of its own, which the window
// thread polls (generator/batch_handover.h). A property call from another
// thread is a fault (asserted in debug builds).
//
// Texts crossing this interface are GBK bytes; the runtime converts them with
// code page 936 where they meet a window (ui/gbk_win.h), whatever the
// machine's ANSI code page is.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "ui/control_spec.h"
#include "ui/guard_win.h"

namespace yz::ui {

// A handler is told the subject its event row names (a column's number, say),
// so that one procedure serves every control that does the same job; it reads
// what else it needs from the controls.
using Handler = void (*)(int subject);

// One row of a window's event table: this event of this control runs this
// handler with this subject, on the window thread, before the runtime goes
// on. Rows run in table order when several match. These are the only ways a
// control's event reaches the program; each event exists because a handler
// needs it:
struct EventBinding {
    const char* control;   // the control's table name; nullptr: the window itself
    enum Event {
        // The window: once, after all its controls exist and before it is
        // shown; what must be set up with the controls in place.
        Created,
        // An edit box's text changed: typing, a paste, a WM_SETTEXT from
        // anyone, SetText (exactly once, also when the text stays the same).
        // Whatever follows a box's text (a column's words and count) hangs
        // here.
        TextChanged,
        // A push button or check box was clicked (mouse, Space, BM_CLICK):
        // the user asked for something.
        Click,
        // A check box's ticked state changed, whoever changed it (a click,
        // Space, BM_SETCHECK, SetChecked), after the change. A click is not
        // enough for state mirrored outside the box, which another thread
        // reads without asking the window.
        CheckChanged,
        // A label was pressed with the left mouse button: a label has no
        // click of its own.
        LeftButtonDown,
        // The window or control is being destroyed; its window still exists.
        // What was bound to it from outside (a drop target, a font) is let go
        // here.
        Destroyed,
    } event;
    Handler handler;
    int subject = 0;       // handed to the handler
};

// --- Start-up and shutdown ---
// OleInitialize and common controls; the texts the runtime shows itself (a
// message's title, the failures the guard tells). Returns false when OLE
// could not be initialised.
bool InitRuntime(const MessageTexts& texts);
// Exit routines run once, in registration order, after the message loop;
// registering one twice adds it once. The program's one list of what must
// happen at its end.
using Routine = void (*)();
void RegisterExitRoutine(Routine routine);
void RunExitRoutines();
// Creates a top-level window from its table, centred on the full screen
// (moved only so far that its title bar stays in the work area),
// raises its Created event, shows it. nullptr on failure. The window's
// events are the rows of `events`; the tables must outlive the window.
// Tab and Shift+Tab cycle through the controls named in tabOrder; with none
// named, through the controls that take the focus, in table order.
HWND LoadWindow(const WindowSpec& window, const ControlSpec* controls, int count,
                const EventBinding* events, int eventCount,
                const char* const* tabOrder = nullptr, int tabCount = 0);
// Dispatches messages until the last window of the program is gone.
// Returns the quit code.
int RunMessageLoop();
// Handles a key press before the focused control sees it (Tab, Shift+Tab,
// Esc, Enter, F1); true when the message was taken. RunMessageLoop calls it,
// a test or a modal loop of the program's own may too.
bool PreTranslateKey(MSG& msg);
bool IsWindowThread();

// --- Controls ---
// The program reaches a control by the id its table row gives it (unique
// among the windows loaded). An id that no loaded table has is a typo:
// asserted in debug builds, and otherwise treated as a control that is gone
// (reads give nothing, writes do nothing).
HWND Window(int id);                    // nullptr when gone or not a window (a drop object)
// By its table name, for tests and tools that know the controls by name.
HWND WindowNamed(std::string_view name);

std::string GetText(int id);            // whole text, GBK
// Reads an edit box's whole text into `out`, reusing the buffers of earlier
// calls: the column change handling reads megabytes on every keystroke.
void ReadText(int id, std::string& out);
// Writes an edit box's whole text. Its TextChanged handlers run exactly
// once, before this returns, also when the text is unchanged.
void SetText(int id, std::string_view text);
// The same, taking the string over: a dropped file of megabytes goes into
// the program's own box without another copy.
void TakeText(int id, std::string text);
void SetCaption(int id, std::string_view text);
bool GetChecked(int id);
void SetChecked(int id, bool checked);
// A progress bar's range is 0 to maximum (32-bit). Its position paints with
// the next round of messages, never inside the call.
void SetProgressMax(int id, int maximum);
void SetProgressPos(int id, int position);

// A plain message box: OK only, no icon, no owner, task-modal, titled with
// the title InitRuntime was given. Window thread only.
void ShowMessage(std::string_view text);

}  // namespace yz::ui
