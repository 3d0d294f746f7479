// The window-and-control runtime: windows built from control tables
// (ui/control_spec.h), controls looked up by name, events dispatched to plain
// handler procedures through each window's event table, and property reads
// and writes by name. It knows nothing of the program: every control, every
// event and every handler comes from the tables it is given.
//
// Threads: every function here runs on the window thread (the thread that
// initialised the runtime), except OnWindowThread and IsWindowThread. A
// worker that needs a control goes through OnWindowThread, the one crossing;
// a property call from another thread is a fault (asserted in debug builds).
//
// Texts crossing this interface are GBK bytes; the runtime converts them with
// code page 936 where they meet a window, whatever the machine's ANSI code
// page is.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "ui/control_spec.h"

namespace yz::ui {

// Handlers take nothing and give nothing; they read what they need from the
// controls, so one signature serves every event.
using Handler = void (*)();

// One row of a window's event table: this event of this control runs this
// handler, on the window thread, before the runtime goes on. Rows run in
// table order when several match. These are the only ways a control's event
// reaches the program; each event exists because a handler needs it:
struct EventBinding {
    const char* control;   // nullptr: the window itself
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
};

// --- Start-up and shutdown ---
// OleInitialize, the program's directory as the current directory, common
// controls. Returns false when OLE could not be initialised.
bool InitRuntime();
// Exit routines run once, in registration order, after the message loop;
// registering one twice adds it once. The program's one list of what must
// happen at its end.
void RegisterExitRoutine(Handler routine);
void RunExitRoutines();
// Creates a top-level window from its table, centred on the full screen
// (moved only so far that its title bar stays in the work area),
// raises its Created event, shows it. nullptr on failure. The window's
// events are the rows of `events`; the tables must outlive the window.
// keepTabOrder: Tab and Shift+Tab cycle through the controls that take the
// focus in table order (the overload below names the cycle instead).
HWND LoadWindow(const WindowSpec& window, const ControlSpec* controls, int count,
                const EventBinding* events, int eventCount, bool keepTabOrder);
HWND LoadWindow(const WindowSpec& window, const ControlSpec* controls, int count,
                const EventBinding* events, int eventCount,
                const char* const* tabOrder, int tabCount);
// Dispatches messages until the last window of the program is gone.
// Returns the quit code.
int RunMessageLoop();
// The program's directory (GBK), fixed by InitRuntime.
const std::string& ProgramDirectory();
HWND MainWindow();
// Windows that LoadWindow made and that still exist.
int OpenWindowCount();
// Handles a key press before the focused control sees it (Tab, Shift+Tab,
// Esc, Enter, F1); true when the message was taken. RunMessageLoop calls it,
// a test or a modal loop of the program's own may too.
bool PreTranslateKey(MSG& msg);

// --- Controls by name ---
// A name that no loaded table has is a typo: asserted in debug builds, and
// otherwise treated as a control that is gone (reads give nothing, writes do
// nothing). The window handle, nullptr when the control is gone or is not a
// window (a drop object).
HWND Window(std::string_view name);
std::string GetText(std::string_view name);          // whole text, GBK
// Writes an edit box's whole text. Its TextChanged handlers run exactly
// once, before this returns, also when the text is unchanged.
void SetText(std::string_view name, std::string_view text);
// The same, taking the string over: a dropped file of megabytes goes into
// the program's own box without another copy.
void TakeText(std::string_view name, std::string text);
void SetCaption(std::string_view name, std::string_view text);
bool GetChecked(std::string_view name);
void SetChecked(std::string_view name, bool checked);
// A progress bar's range is 0 to maximum (32-bit).
void SetProgressMax(std::string_view name, int maximum);
void SetProgressPos(std::string_view name, int position);
// Reads an edit box's whole text into `out`, reusing the buffers of earlier
// calls: the column change handling reads megabytes on every keystroke.
void ReadText(std::string_view name, std::string& out);
// Length of the text in UTF-16 units, 0 for an empty box.
int Utf16Length(std::string_view name);

// --- The one crossing between threads ---
// Runs fn on the window thread and returns when it has run; a worker thread
// reads and writes controls only inside it. On the window thread it runs at
// once. Returns false when the window is gone (fn did not run).
bool OnWindowThread(const std::function<void()>& fn);
bool IsWindowThread();

// --- Text meets window ---
std::wstring WideFromGbk(std::string_view gbk);
std::string GbkFromWide(std::wstring_view wide);

// Opens the clipboard for owner (nullptr: the thread), trying again for
// about 100 ms while another program holds it (Wine's clipboard manager does
// for a moment). True when it is open; the caller closes it.
bool OpenClipboardWithRetry(HWND owner);

// --- Control skin (window thread) ---
// 1, 2 or 3 switches the skin on with that frame colour scheme for every
// window of the thread, existing and created later; any other number switches
// it off and gives every window its own drawing back.
bool SwitchSkin(int scheme);
int SkinScheme();   // 0 when off
COLORREF SkinFrameColour(int scheme);

// A plain message box: OK only, no icon, no owner, task-modal, titled with
// the program's kMessageTitle (ui/guard_win.h). Window thread only.
void ShowMessage(std::string_view text);

}  // namespace yz::ui
