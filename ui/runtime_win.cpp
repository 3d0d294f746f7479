// The window-and-control runtime over plain Win32: windows built from control
// tables, a registry of their controls by id, event dispatch and
// the message loop.
#include "ui/runtime.h"

#include <commctrl.h>
#include <ole2.h>

#include <atomic>
#include <cassert>
#include <map>
#include <set>
#include <tuple>
#include <vector>

#include "ui/dpi_win.h"
#include "ui/fonts_win.h"
#include "ui/gbk_win.h"
#include "ui/guard_win.h"
#include "ui/text_box_win.h"
#include "ui/window_dpi_win.h"
#include "ui/window_placement_win.h"

namespace yz::ui {
namespace {

// Class name that RegisterWindowClass registers and LoadWindow creates every top-level window
// with.
constexpr wchar_t kWindowClass[] = L"yz.ui.Window";
// Subclass id shared by SetWindowSubclass in CreateControl and RemoveWindowSubclass in
// ControlProc; the two must match, or the removal finds nothing to remove.
constexpr UINT_PTR kRuntimeSubclass = 0x595A0001;

struct WindowState;

// One per table row of a window. Pointers to it go into g.byId and into the control's subclass
// data, so its vector is sized once, before any pointer is taken, and never resized afterwards.
struct Control {
    const ControlSpec* spec = nullptr;
    HWND hwnd = nullptr;          // nullptr for a drop object
    WindowState* window = nullptr;
    // Set by TakeText around its own SetWindowTextW so the EN_CHANGE that write causes does not
    // raise TextChanged; TakeText raises it once itself.
    bool suppressChange = false;  // the runtime itself is writing the text
    // Starts from the table's checked value in CreateControl and is compared after every message
    // in ControlMessage, so CheckChanged fires only on a real change.
    bool lastChecked = false;     // check boxes: last state seen
};

// Allocated by LoadWindow, reached from the window through GWLP_USERDATA, and deleted at the
// window's WM_NCDESTROY, after all its controls are gone.
struct WindowState {
    HWND hwnd = nullptr;
    std::vector<Control> controls;           // table order
    std::vector<EventBinding> events;
    // Filled once in LoadWindow, from tabOrder or else from the WS_TABSTOP controls; MoveFocus and
    // FirstInCycle walk it.
    std::vector<HWND> tabCycle;
    // Saved when the window is deactivated and given the focus back on WM_SETFOCUS, so
    // reactivation returns to the same control.
    HWND lastFocus = nullptr;
};

// Everything the runtime keeps. Window thread only, except the atomics.
struct Runtime {
    // A later window with the same id overwrites the entry; Unregister drops a window's entries at
    // its WM_DESTROY, after which FindControl treats those ids as gone.
    std::map<int, Control*> byId;
#ifndef NDEBUG
    // Every id of every table loaded so far: an id outside it is a typo,
    // while an id in it whose control is gone is simply gone. Only the debug
    // build's assertion reads it.
    std::set<int> knownIds;
#endif
    // In load order. When it becomes empty while the loop runs, WM_DESTROY posts the quit message.
    std::vector<WindowState*> windows;
    // The first window loaded; failures are told through it until it is destroyed.
    std::atomic<HWND> mainWindow{nullptr};
    // 0 until InitRuntime or the first LoadWindow stores the current thread.
    std::atomic<DWORD> windowThread{0};
    // PostQuitMessage is only posted while RunMessageLoop is running.
    bool inLoop = false;
    std::vector<Routine> exitRoutines;
    bool exitRoutinesRan = false;
    std::wstring wideBuffer;   // ReadText's, reused
};
Runtime g;

// Null for messages sent during CreateWindowExW (before LoadWindow stores the pointer) and after
// WM_NCDESTROY clears it, hence the null checks in WindowMessage.
WindowState* StateOf(HWND hwnd) {
    return reinterpret_cast<WindowState*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Before any table is loaded knownIds is empty and the typo assertion does not fire.
Control* FindControl(int id) {
    assert((g.windowThread.load() == 0 || IsWindowThread()) && "controls are read and written on the window thread");
    assert((g.knownIds.empty() || g.knownIds.count(id)) && "no table loaded so far has a control of this id");
    auto it = g.byId.find(id);
    return it == g.byId.end() ? nullptr : it->second;
}

// A linear walk over every control of every loaded window.
Control* ControlOfHwnd(HWND hwnd) {
    for (WindowState* w : g.windows)
        for (Control& c : w->controls)
            if (c.hwnd == hwnd) return &c;
    return nullptr;
}

// Window rows (control nullptr) match only when spec is nullptr; control rows match by table name.
// Each matching row runs in table order, inside Guarded. Example: TextChanged of "colA" with rows
// {nullptr, Created} and {"colA", TextChanged, h, 2} runs h(2) only.
void RaiseEvent(const WindowState& w, const ControlSpec* spec, EventBinding::Event event) {
    for (const EventBinding& e : w.events) {
        if (e.event != event || !e.handler) continue;
        if ((spec == nullptr) != (e.control == nullptr)) continue;
        if (spec && std::string_view(e.control) != spec->name) continue;
        Guarded([&] { e.handler(e.subject); });
    }
}

// Only control rows count, so spec must not be null; unlike RaiseEvent it does not look at the
// handler.
bool HasEvent(const WindowState& w, const ControlSpec* spec, EventBinding::Event event) {
    for (const EventBinding& e : w.events)
        if (e.event == event && e.control && std::string_view(e.control) == spec->name) return true;
    return false;
}

// The runtime's own text box always counts; a system box counts when its class is Edit and it has
// ES_MULTILINE. A longer class name cut to 32 characters can never compare equal to Edit.
bool IsMultiLineEdit(HWND hwnd) {
    if (IsTextBox(hwnd)) return true;
    wchar_t cls[32];
    if (!GetClassNameW(hwnd, cls, 32) || lstrcmpiW(cls, L"Edit") != 0) return false;
    return (GetWindowLongW(hwnd, GWL_STYLE) & ES_MULTILINE) != 0;
}

bool CanTakeFocus(HWND hwnd) {
    return hwnd && IsWindow(hwnd) && IsWindowVisible(hwnd) && IsWindowEnabled(hwnd);
}

HWND FirstInCycle(const WindowState& w) {
    for (HWND h : w.tabCycle)
        if (CanTakeFocus(h)) return h;
    return nullptr;
}

// Tab / Shift+Tab: the next control of the cycle that can take the focus.
void MoveFocus(WindowState& w, HWND from, bool backward) {
    // at ends up at the last index holding from. With from outside the cycle, forward tries index
    // 0 first and backward index n-1. The double modulo keeps a negative sum in range: n=4, at=1,
    // backward step 2 gives ((1-2)%4+4)%4 = 3. At most n tries, the last being from itself.
    const int n = static_cast<int>(w.tabCycle.size());
    if (n == 0) return;
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (w.tabCycle[i] == from) at = i;
    for (int step = 1; step <= n; ++step) {
        int i;
        if (at < 0) i = backward ? n - step : step - 1;
        else i = ((at + (backward ? -step : step)) % n + n) % n;
        if (CanTakeFocus(w.tabCycle[i])) {
            SetFocus(w.tabCycle[i]);
            return;
        }
    }
}

// kTypedDigitsOnly: of the typed characters only digits and the minus sign
// pass; control characters (backspace, Ctrl+V) go through, pasted text is not
// filtered.
bool DigitFilterDrops(WPARAM ch) {
    // Codes below 32 (backspace, Ctrl+V's code) pass. Example: '7' and '-' pass, 'a' is dropped.
    return ch >= 32 && !(ch >= L'0' && ch <= L'9') && ch != L'-';
}

// A transparent label draws its text in its colour straight on its parent
// (WM_CTLCOLORSTATIC goes to the parent); 0 for any other child.
LRESULT ColourTransparentLabel(HDC dc, HWND child) {
    // The hollow brush is a stock object and is never deleted; a 0 result makes the caller go on
    // to the default handling.
    const Control* c = ControlOfHwnd(child);
    if (!c || c->spec->kind != Kind::TransparentLabel) return 0;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, static_cast<COLORREF>(c->spec->textColour));
    return reinterpret_cast<LRESULT>(GetStockObject(HOLLOW_BRUSH));
}

LRESULT ControlMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, DWORD_PTR ref) {
    // ref is the Control pointer CreateControl gave SetWindowSubclass.
    Control* c = reinterpret_cast<Control*>(ref);
    // The digit filter is checked before the kind, so kTypedDigitsOnly works on any control kind.
    if (msg == WM_CHAR && (c->spec->flags & kTypedDigitsOnly) && DigitFilterDrops(wp)) return 0;
    // Raised while the control still exists, before it goes.
    if (msg == WM_DESTROY) RaiseEvent(*c->window, c->spec, EventBinding::Destroyed);
    switch (c->spec->kind) {
    case Kind::TransparentLabel:
        // A static control reports itself transparent to hit-testing unless it has SS_NOTIFY, so
        // without HTCLIENT its clicks would go to the parent and LeftButtonDown would never be
        // raised.
        if (msg == WM_NCHITTEST) return HTCLIENT;
        if (msg == WM_SETCURSOR) {
            // Arrow cursor over the label; TRUE tells the system the cursor is set.
            SetCursor(LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)));
            return TRUE;
        }
        if (msg == WM_LBUTTONDOWN) {
            // The default handling runs first, so the handler sees the label after the press.
            LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
            RaiseEvent(*c->window, c->spec, EventBinding::LeftButtonDown);
            return r;
        }
        break;
    case Kind::GroupBox:
        // A group box paints only its frame; the window clips its children,
        // so the group box fills its own inside with the window's colour.
        if (msg == WM_ERASEBKGND) {
            RECT r;
            GetClientRect(hwnd, &r);
            FillRect(reinterpret_cast<HDC>(wp), &r, GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        // A transparent label inside draws its text on the group box.
        if (msg == WM_CTLCOLORSTATIC) {
            if (LRESULT brush = ColourTransparentLabel(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)))
                return brush;
        }
        break;
    case Kind::CheckBox:
        // BM_GETCHECK is left out because the state check below sends it through this same
        // subclass and would recurse; at WM_NCDESTROY the box is going and is not asked. Comparing
        // after each message catches a click, Space, or a BM_SETCHECK from anyone.
        if (msg != BM_GETCHECK && msg != WM_NCDESTROY) {
            LRESULT r = DefSubclassProc(hwnd, msg, wp, lp);
            bool now = SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
            if (now != c->lastChecked) {
                c->lastChecked = now;
                RaiseEvent(*c->window, c->spec, EventBinding::CheckChanged);
            }
            return r;
        }
        break;
    default:
        break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK ControlProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR ref) {
    // Removed at WM_NCDESTROY, before the Control it points to is deleted with the parent's state.
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, ControlProc, kRuntimeSubclass);
    // Guarded gives 0 as the result when the call does not return normally.
    return Guarded([&] { return ControlMessage(hwnd, msg, wp, lp, ref); }, LRESULT{0});
}

// After this the window's ids read as gone, and the window is no longer found by PreTranslateKey
// or ControlOfHwnd.
void Unregister(WindowState* w) {
    for (auto it = g.byId.begin(); it != g.byId.end();) {
        if (it->second->window == w) it = g.byId.erase(it);
        else ++it;
    }
    for (auto it = g.windows.begin(); it != g.windows.end(); ++it)
        if (*it == w) {
            g.windows.erase(it);
            break;
        }
}

LRESULT WindowMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    WindowState* w = StateOf(hwnd);
    // The failure message id comes from a function, not a constant, so it is compared before the
    // switch and cannot be a case label.
    if (msg == ShowFailureMessage()) {
        ShowReportedFailure();
        return 0;
    }
    switch (msg) {
    case WM_COMMAND:
        // lp is 0 for menu and accelerator commands; only commands from a control are dispatched.
        if (w && lp) {
            Control* c = ControlOfHwnd(reinterpret_cast<HWND>(lp));
            // The control must belong to this window, so one window never raises another window's
            // rows.
            if (c && c->window == w) {
                const WORD code = HIWORD(wp);
                // The runtime's own text box also reports WM_SETTEXT, whoever
                // sent it, so a handler follows every change of its text.
                if ((code == EN_CHANGE || code == kTextBoxTextSet) && !c->suppressChange)
                    RaiseEvent(*w, c->spec, EventBinding::TextChanged);
                else if (code == BN_CLICKED && (c->spec->kind == Kind::Button || c->spec->kind == Kind::CheckBox))
                    RaiseEvent(*w, c->spec, EventBinding::Click);
            }
        }
        return 0;
    case WM_ACTIVATE:
        // The focused child is remembered when the window loses activation.
        if (w && LOWORD(wp) == WA_INACTIVE) {
            HWND f = GetFocus();
            if (f && IsChild(hwnd, f)) w->lastFocus = f;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_SETFOCUS:
        if (w) {
            // The remembered child is used only if it is still a child that can take the focus;
            // otherwise the first usable one of the cycle.
            HWND target = CanTakeFocus(w->lastFocus) && IsChild(hwnd, w->lastFocus) ? w->lastFocus : FirstInCycle(*w);
            if (target) SetFocus(target);
        }
        return 0;
    case WM_CTLCOLORSTATIC:
        if (LRESULT brush = ColourTransparentLabel(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)))
            return brush;
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_NCCREATE:
        // Sent during CreateWindowExW, before the state pointer is stored.
        EnableNonClientScaling(hwnd);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_GETDPISCALEDSIZE:
        return DpiScaledSize(hwnd, LOWORD(wp), *reinterpret_cast<SIZE*>(lp));
    case WM_DPICHANGED:
        if (w) {
            // Drop objects have no window and are not moved.
            std::vector<PlacedControl> placed;
            for (const Control& c : w->controls)
                if (c.hwnd) placed.push_back({c.hwnd, c.spec});
            FollowDpiChange(hwnd, HIWORD(wp), reinterpret_cast<const RECT*>(lp), placed);
        }
        return 0;
    case WM_DESTROY:
        if (w) {
            // The parent gets WM_DESTROY before its children, so every control still exists while
            // window Destroyed handlers run.
            RaiseEvent(*w, nullptr, EventBinding::Destroyed);
            if (g.mainWindow.load() == hwnd) {
                g.mainWindow.store(nullptr);
                TellFailuresThrough(nullptr);  // a waiting message goes with it
            }
            Unregister(w);
            // The quit ends RunMessageLoop only after the last loaded window is gone.
            if (g.windows.empty() && g.inLoop) PostQuitMessage(0);
        }
        return 0;
    case WM_NCDESTROY:
        // The controls are gone by now; their subclasses pointed into w.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        delete w;
        // Pairs with BeginWindowDpi in LoadWindow.
        EndWindowDpi(hwnd);
        return DefWindowProcW(hwnd, msg, wp, lp);
    default:
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return Guarded([&] { return WindowMessage(hwnd, msg, wp, lp); }, LRESULT{0});
}

bool RegisterWindowClass() {
    // Registered once per process; later calls return at once.
    static ATOM atom = 0;
    if (atom) return true;
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = inst;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    // A system colour index plus one stands in for a brush, as window classes accept.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kWindowClass;
    atom = RegisterClassExW(&wc);
    return atom != 0;
}

struct ControlStyle {
    const wchar_t* cls;
    DWORD style;
    DWORD exStyle;
};

// The window's big and small icon from the program's resources.
void SetWindowIcons(HWND hwnd, const char* icon) {
    if (!icon) return;
    const std::wstring name = WideFromGbk(icon);
    HINSTANCE inst = GetModuleHandleW(nullptr);
    // Shared: loaded once, however many windows show it.
    for (const auto& [which, cx, cy] : {std::tuple{ICON_BIG, SM_CXICON, SM_CYICON},
                                        std::tuple{ICON_SMALL, SM_CXSMICON, SM_CYSMICON}}) {
        // LR_SHARED icons are owned by the system and are not destroyed here.
        HANDLE h = LoadImageW(inst, name.c_str(), IMAGE_ICON, GetSystemMetrics(cx), GetSystemMetrics(cy), LR_SHARED);
        if (h) SendMessageW(hwnd, WM_SETICON, which, reinterpret_cast<LPARAM>(h));
    }
}

// Drop objects get no class; LoadWindow never creates a window for them.
ControlStyle StyleOf(const ControlSpec& spec) {
    const DWORD base = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    switch (spec.kind) {
    case Kind::Edit:
        return {L"Edit", base | WS_TABSTOP | ES_LEFT | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE};
    case Kind::MultiEdit:
        return {L"Edit", base | WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL,
                WS_EX_CLIENTEDGE};
    case Kind::TextBox:
        return {kTextBoxClass,
                base | WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL |
                    ((spec.flags & kCrLfLines) ? kTextBoxCrLfLines : 0),
                WS_EX_CLIENTEDGE};
    case Kind::Label:
        return {L"Static", base | SS_LEFT | SS_CENTERIMAGE, 0};
    case Kind::TransparentLabel:
        // Without SS_CENTERIMAGE, which centres a single line vertically, a wrapped label keeps
        // its lines; SS_NOPREFIX shows '&' as written.
        if (spec.flags & kWrapped) return {L"Static", base | SS_LEFT | SS_NOPREFIX, WS_EX_TRANSPARENT};
        return {L"Static", base | SS_LEFT | SS_CENTERIMAGE, WS_EX_TRANSPARENT};
    case Kind::CheckBox:
        return {L"Button", base | WS_TABSTOP | BS_AUTOCHECKBOX | BS_MULTILINE | BS_LEFT | BS_VCENTER, 0};
    case Kind::Button:
        return {L"Button", base | WS_TABSTOP | BS_PUSHBUTTON | BS_MULTILINE | BS_CENTER | BS_VCENTER, 0};
    case Kind::ProgressBar:
        return {PROGRESS_CLASSW, base | PBS_SMOOTH, WS_EX_STATICEDGE};
    case Kind::GroupBox:
        return {L"Button", base | BS_GROUPBOX, 0};
    case Kind::DropObject:
        break;
    }
    return {nullptr, 0, 0};
}

bool CreateControl(WindowState& w, Control& c, HWND parent, HFONT font, int dpi) {
    const ControlSpec& s = *c.spec;
    const ControlStyle st = StyleOf(s);
    // Table positions and sizes are scaled to the window's DPI; the table id becomes the control
    // id.
    c.hwnd = CreateWindowExW(st.exStyle, st.cls, WideFromGbk(s.caption).c_str(), st.style, ScaleForDpi(s.x, dpi),
                             ScaleForDpi(s.y, dpi), ScaleForDpi(s.width, dpi), ScaleForDpi(s.height, dpi), parent,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(s.id)), GetModuleHandleW(nullptr), nullptr);
    if (!c.hwnd) return false;
    // Rows are topmost first: each new control goes below the ones before it.
    SetWindowPos(c.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // FALSE: no redraw, as the window is not shown yet.
    SendMessageW(c.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    switch (s.kind) {
    case Kind::TextBox:
        // Screen readers announce the box by its caption; its text is its value.
        if (s.accessibleName) SetTextBoxAccessibleName(c.hwnd, WideFromGbk(s.accessibleName));
        [[fallthrough]];
    case Kind::Edit:
    case Kind::MultiEdit:
        // For a system edit box, a limit of 0 raises it to its maximum.
        SendMessageW(c.hwnd, EM_SETLIMITTEXT, 0, 0);
        break;
    case Kind::CheckBox:
        SendMessageW(c.hwnd, BM_SETCHECK, s.checked ? BST_CHECKED : BST_UNCHECKED, 0);
        // Set together with the box's state, so the first message seen after subclassing does not
        // raise CheckChanged.
        c.lastChecked = s.checked;
        break;
    case Kind::ProgressBar:
        // A new bar runs 0 to 100 at position 0 until SetProgressMax and SetProgressPos change it.
        SendMessageW(c.hwnd, PBM_SETRANGE32, 0, 100);
        SendMessageW(c.hwnd, PBM_SETPOS, 0, 0);
        break;
    default:
        break;
    }
    // Subclassed last, so the setup messages above raise no events.
    SetWindowSubclass(c.hwnd, ControlProc, kRuntimeSubclass, reinterpret_cast<DWORD_PTR>(&c));
    (void)w;
    return true;
}

void ReadWide(HWND hwnd, std::wstring& buf) {
    const int len = static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
    // One more than the length, for the terminator WM_GETTEXT writes.
    buf.resize(static_cast<size_t>(len) + 1);
    const int got = static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, buf.size(), reinterpret_cast<LPARAM>(buf.data())));
    // WM_GETTEXT returns the characters copied without the terminator: length 5 gives a buffer of
    // 6, got 5, and a string of 5.
    buf.resize(got < 0 ? 0 : static_cast<size_t>(got));
}

}  // namespace

HWND LoadWindow(const WindowSpec& window, const ControlSpec* controls, int count, const EventBinding* events,
                int eventCount, const char* const* tabOrder, int tabCount) {
    if (!RegisterWindowClass() || !RegisterTextBoxClass()) return nullptr;
    // Covers a LoadWindow without InitRuntime.
    if (g.windowThread.load() == 0) g.windowThread.store(GetCurrentThreadId());

#ifndef NDEBUG
    for (int i = 0; i < count; ++i) g.knownIds.insert(controls[i].id);
#endif
    auto* w = new WindowState;
    // Sized before any pointer to an element is taken, never resized later.
    w->controls.resize(count);
    for (int i = 0; i < count; ++i) {
        w->controls[i].spec = &controls[i];
        w->controls[i].window = w;
    }
    // Only the rows are copied; the names they point to must outlive the window.
    w->events.assign(events, events + eventCount);

    constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
    constexpr DWORD kExStyle = WS_EX_APPWINDOW;
    const int dpi = DpiForNewWindow();
    const SIZE size = OuterSizeForDpi(window.width, window.height, kStyle, kExStyle, dpi);
    const POINT at = PlaceOnScreen(size);
    HWND hwnd = CreateWindowExW(kExStyle, kWindowClass, WideFromGbk(window.caption).c_str(), kStyle, at.x, at.y,
                                size.cx, size.cy, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!hwnd) {
        // No window owns w yet, so it is deleted here.
        delete w;
        return nullptr;
    }
    BeginWindowDpi(hwnd, dpi, window.width, window.height, window.icon ? WideFromGbk(window.icon) : std::wstring());
    w->hwnd = hwnd;
    // From here on, WindowMessage finds w.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(w));
    SetWindowIcons(hwnd, window.icon);
    g.windows.push_back(w);
    // The first window to load becomes the main window and carries the failure messages.
    if (!g.mainWindow.load()) {
        g.mainWindow.store(hwnd);
        TellFailuresThrough(hwnd);
    }

    HFONT font = WindowFont(hwnd);
    bool ok = true;
    // Controls of the window first (table order = z-order), then those that
    // live inside another control.
    for (int pass = 0; pass < 2 && ok; ++pass) {
        for (Control& c : w->controls) {
            if (c.spec->kind == Kind::DropObject || (c.spec->parent != nullptr) != (pass == 1)) continue;
            HWND parent = hwnd;
            if (c.spec->parent) {
                parent = nullptr;
                for (Control& p : w->controls)
                    if (std::string_view(p.spec->name) == c.spec->parent) parent = p.hwnd;
                if (!parent) {
                    ok = false;
                    break;
                }
            }
            if (!CreateControl(*w, c, parent, font, dpi)) ok = false;
        }
    }
    if (!ok) {
        // WM_DESTROY and WM_NCDESTROY unregister and delete w; byId is not filled yet, so no entry
        // points into it.
        DestroyWindow(hwnd);
        return nullptr;
    }
    // Filled only after every control exists; drop objects are entered too, with no window.
    for (Control& c : w->controls) g.byId[c.spec->id] = &c;
    if (tabOrder) {
        // The order follows tabOrder; names with no window are skipped.
        for (int i = 0; i < tabCount; ++i)
            for (Control& c : w->controls)
                if (std::string_view(c.spec->name) == tabOrder[i] && c.hwnd) w->tabCycle.push_back(c.hwnd);
    } else {
        for (Control& c : w->controls)
            if (c.hwnd && (GetWindowLongW(c.hwnd, GWL_STYLE) & WS_TABSTOP)) w->tabCycle.push_back(c.hwnd);
    }

    RaiseEvent(*w, nullptr, EventBinding::Created);
    // A Created handler may have destroyed the window.
    if (!IsWindow(hwnd)) return nullptr;
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    if (GetFocus() == nullptr || !IsChild(hwnd, GetFocus())) {
        HWND first = FirstInCycle(*w);
        // The focus is only set when this window is in the foreground.
        if (first && GetForegroundWindow() == hwnd) SetFocus(first);
    }
    return hwnd;
}

// --- Start-up and shutdown ---

bool InitRuntime(const MessageTexts& texts) {
    g.windowThread.store(GetCurrentThreadId());
    SetMessageTexts(texts);
    // Until a main window exists, this thread tells failures itself.
    TellFailuresThrough(nullptr);
    const HRESULT hr = OleInitialize(nullptr);
    if (FAILED(hr)) return false;

    // Without this, the progress bar class would not be available.
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS | ICC_WIN95_CLASSES};
    InitCommonControlsEx(&icc);
    return true;
}

void RegisterExitRoutine(Routine routine) {
    // A linear check keeps each routine once.
    for (auto r : g.exitRoutines)
        if (r == routine) return;
    g.exitRoutines.push_back(routine);
}

void RunExitRoutines() {
    // The flag makes any later call do nothing.
    if (g.exitRoutinesRan) return;
    g.exitRoutinesRan = true;
    for (auto r : g.exitRoutines) r();
}

bool PreTranslateKey(MSG& msg) {
    // Only key-downs are looked at; returning true also skips TranslateMessage, so no character
    // message follows.
    if (msg.message != WM_KEYDOWN) return false;
    // The key's window is matched to a loaded window through its top-level ancestor.
    HWND top = msg.hwnd ? GetAncestor(msg.hwnd, GA_ROOT) : nullptr;
    WindowState* w = nullptr;
    for (WindowState* s : g.windows)
        if (s->hwnd == top) w = s;
    if (!w) return false;
    // The high bit of GetKeyState, a negative value, means the key is down.
    const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0, alt = GetKeyState(VK_MENU) < 0;
    switch (msg.wParam) {
    case VK_TAB:
        // Alt+Tab is left to the system.
        if (alt) return false;
        // Ctrl+Tab would put a tab character into a multi-line box.
        if (!ctrl) MoveFocus(*w, GetFocus(), shift);
        return true;
    case VK_ESCAPE:
        if (ctrl || shift || alt) return false;
        // Posted, not sent: the window closes after the key is done.
        PostMessageW(w->hwnd, WM_CLOSE, 0, 0);
        return true;
    case VK_RETURN:
        // Enter reaches only multi-line boxes.
        return !IsMultiLineEdit(msg.hwnd);
    case VK_F1:
        // F1 is taken and does nothing.
        return true;
    default:
        return false;
    }
}

int RunMessageLoop() {
    // With no window loaded there is nothing to wait for.
    if (g.windows.empty()) return 0;
    g.inLoop = true;
    MSG msg;
    int code = 0;
    for (;;) {
        const BOOL r = GetMessageW(&msg, nullptr, 0, 0);
        // 0 is WM_QUIT; its wParam is the code PostQuitMessage was given.
        if (r == 0) {
            code = static_cast<int>(msg.wParam);
            break;
        }
        // -1 is a GetMessageW failure; the loop ends with code 0.
        if (r < 0) break;
        if (PreTranslateKey(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    g.inLoop = false;
    return code;
}

bool IsWindowThread() { return GetCurrentThreadId() == g.windowThread.load(); }

// --- Controls ---

HWND Window(int id) {
    // Drop objects and gone ids both give nullptr.
    const Control* c = FindControl(id);
    return c ? c->hwnd : nullptr;
}

// The first match in load order wins.
HWND WindowNamed(std::string_view name) {
    // Tests and tools only: a walk of the windows' tables, no registry of its own.
    for (const WindowState* w : g.windows)
        for (const Control& c : w->controls)
            if (name == c.spec->name) return c.hwnd;
    return nullptr;
}

std::string GetText(int id) {
    std::string out;
    ReadText(id, out);
    return out;
}

void ReadText(int id, std::string& out) {
    Control* c = FindControl(id);
    if (!c || !c->hwnd) {
        out.clear();
        return;
    }
    // The program's own box holds GBK already.
    if (const std::string* gbk = TextBoxText(c->hwnd)) {
        out.assign(*gbk);
        return;
    }
    // The wide buffer is shared across calls, so its memory is reused.
    ReadWide(c->hwnd, g.wideBuffer);
    GbkInto(g.wideBuffer, out);
}

// Copies the view and goes the TakeText way.
void SetText(int id, std::string_view text) { TakeText(id, std::string(text)); }

void TakeText(int id, std::string text) {
    Control* c = FindControl(id);
    if (!c || !c->hwnd) return;
    // The program's own box keeps the string itself and reports the write
    // (kTextBoxTextSet): that one notice runs the handling, also when the
    // text is unchanged.
    if (IsTextBox(c->hwnd)) {
        SetTextBoxText(c->hwnd, std::move(text));
        return;
    }
    // A system edit box's own notice (single-line boxes send one) is not
    // a change event: the handling runs once, here.
    c->suppressChange = true;
    SetWindowTextW(c->hwnd, WideFromGbk(text).c_str());
    c->suppressChange = false;
    // The one TextChanged for this write is raised here, after the text is in place.
    if (HasEvent(*c->window, c->spec, EventBinding::TextChanged))
        RaiseEvent(*c->window, c->spec, EventBinding::TextChanged);
}

void SetCaption(int id, std::string_view text) {
    Control* c = FindControl(id);
    if (!c || !c->hwnd) return;
    SetWindowTextW(c->hwnd, WideFromGbk(text).c_str());
    // The parent's area under the label is invalidated from the label's screen rectangle mapped to
    // the parent's client coordinates, two points of the RECT.
    if (c->spec->kind == Kind::TransparentLabel) {
        // Nothing of its own to erase the old text: the parent repaints.
        RECT r;
        GetWindowRect(c->hwnd, &r);
        HWND parent = GetParent(c->hwnd);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        InvalidateRect(parent, &r, TRUE);
    }
}

bool GetChecked(int id) {
    HWND h = Window(id);
    // A gone id reads as not checked.
    return h && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetChecked(int id, bool checked) {
    // Goes through the subclass, which raises CheckChanged when the state changes.
    if (HWND h = Window(id)) SendMessageW(h, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void SetProgressMax(int id, int maximum) {
    // PBM_SETRANGE32 takes the low end in wParam and the high end in lParam.
    if (HWND h = Window(id)) SendMessageW(h, PBM_SETRANGE32, 0, maximum);
}

void SetProgressPos(int id, int position) {
    HWND bar = Window(id);
    if (!bar) return;
    // A bar paints itself at once on a new position; painted with the next
    // round of messages instead, it never adds to a run's batch.
    SendMessageW(bar, WM_SETREDRAW, FALSE, 0);
    SendMessageW(bar, PBM_SETPOS, position, 0);
    SendMessageW(bar, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(bar, nullptr, FALSE);
}

void ShowMessage(std::string_view text) {
    // MB_TASKMODAL without an owner disables the thread's top-level windows while the box is
    // shown.
    MessageBoxW(nullptr, WideFromGbk(text).c_str(), Texts().title, MB_OK | MB_TASKMODAL);
}

}  // namespace yz::ui
