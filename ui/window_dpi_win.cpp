// Each top-level window's DPI, and the window laid out again when it changes.
#include "ui/window_dpi_win.h"

#include <map>
#include <string>
#include <utility>

#include "ui/dpi_win.h"
#include "ui/fonts_win.h"

namespace yz::ui {
namespace {

// What each top-level window passed to BeginWindowDpi keeps: the DPI it is laid out for and its
// outer size at 96 DPI, from which every later size is scaled.
struct WindowDpiState {
    int dpi;
    int width96, height96;
    std::wstring icon;             // the icon resource; empty: none
    // Handles made by RemakeIcons. They are destroyed when replaced or by EndWindowDpi; the
    // resource's own icons are never stored here.
    HICON big = nullptr, small = nullptr;   // made at a change of DPI, owned
};

std::map<HWND, WindowDpiState> g_windows;   // window thread only

// Returns a pointer into the map. It stays valid until that window's entry is erased.
WindowDpiState* StateOf(HWND window) {
    auto it = g_windows.find(window);
    return it == g_windows.end() ? nullptr : &it->second;
}

// Reads the window's current style and extended style on every call, so a style change after
// BeginWindowDpi is taken into account.
SIZE OuterSize(HWND window, const WindowDpiState& s, int dpi) {
    return OuterSizeForDpi(s.width96, s.height96, static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)),
                           static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)), dpi);
}

int MetricForDpi(int index, int dpi) {
    // Looked up once per process. Where user32 lacks the function, the system metric is scaled by
    // dpi over the system DPI: an icon metric of 32 at system DPI 96 gives 48 at dpi 144.
    static const auto forDpi = reinterpret_cast<int(WINAPI*)(int, UINT)>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    return forDpi ? forDpi(index, static_cast<UINT>(dpi)) : MulDiv(GetSystemMetrics(index), dpi, SystemDpi());
}

void DestroyIcons(WindowDpiState& s) {
    if (s.big) DestroyIcon(s.big);
    if (s.small) DestroyIcon(s.small);
    // Nulled so that a second call destroys nothing twice.
    s.big = s.small = nullptr;
}

// The window's icons made anew at the icon sizes of the new DPI from the
// program's image, instead of the old ones stretched.
void RemakeIcons(HWND window, WindowDpiState& s, int dpi) {
    // With no icon resource, the window keeps whatever icons it already has.
    if (s.icon.empty()) return;
    HINSTANCE inst = GetModuleHandleW(nullptr);
    const auto load = [&](int cx, int cy) {
        return static_cast<HICON>(
            LoadImageW(inst, s.icon.c_str(), IMAGE_ICON, MetricForDpi(cx, dpi), MetricForDpi(cy, dpi), 0));
    };
    const HICON big = load(SM_CXICON, SM_CYICON), small = load(SM_CXSMICON, SM_CYSMICON);
    // The new icon is set before the old one is destroyed, so the window never holds a destroyed
    // handle. A load that fails keeps the old icon and its ownership.
    if (big) SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small) SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small));
    if (big && s.big) DestroyIcon(s.big);
    if (small && s.small) DestroyIcon(s.small);
    if (big) s.big = big;
    if (small) s.small = small;
}

}  // namespace

int DpiForNewWindow() {
    return MonitorDpiAt({GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2});
}

int WindowDpi(HWND hwnd) {
    // A control resolves to its root window. A window never registered here falls back to the DPI
    // the system reports.
    HWND top = hwnd ? GetAncestor(hwnd, GA_ROOT) : nullptr;
    if (const WindowDpiState* s = top ? StateOf(top) : nullptr) return s->dpi;
    return SystemWindowDpi(top);
}

void BeginWindowDpi(HWND window, int dpi, int width96, int height96, std::wstring icon) {
    // Icons start as none; the first owned ones are made at a change of DPI.
    g_windows[window] = {dpi, width96, height96, std::move(icon)};
}

void EndWindowDpi(HWND window) {
    ReleaseWindowFonts(window);
    // Icons are destroyed before the entry is erased, since erasing loses their handles.
    if (WindowDpiState* s = StateOf(window)) DestroyIcons(*s);
    g_windows.erase(window);
}

void EnableNonClientScaling(HWND window) {
    using ContextFn = DPI_AWARENESS_CONTEXT(WINAPI*)();
    using EqualFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT, DPI_AWARENESS_CONTEXT);
    using EnableFn = BOOL(WINAPI*)(HWND);
    static const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    static const auto context = reinterpret_cast<ContextFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetThreadDpiAwarenessContext")));
    static const auto equal = reinterpret_cast<EqualFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "AreDpiAwarenessContextsEqual")));
    static const auto enable = reinterpret_cast<EnableFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    // Does nothing when any of the three functions is missing, or when the thread is not
    // per-monitor (v1) aware.
    if (context && equal && enable && equal(context(), DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE)) enable(window);
}

bool DpiScaledSize(HWND window, int dpi, SIZE& size) {
    const WindowDpiState* s = StateOf(window);
    if (!s) return false;
    size = OuterSize(window, *s, dpi);
    return true;
}

void FollowDpiChange(HWND window, int dpi, const RECT* suggested, const std::vector<PlacedControl>& controls) {
    WindowDpiState* s = StateOf(window);
    // An unregistered window or a DPI of zero or less leaves everything as it was.
    if (!s || dpi <= 0) return;
    s->dpi = dpi;
    // Fonts first: a control sized next lays its text out once more at most.
    RemakeWindowFonts(window, dpi);
    RemakeIcons(window, *s, dpi);
    for (const PlacedControl& c : controls) {
        const ControlSpec& spec = *c.spec;
        // Controls move without redrawing. The RedrawWindow at the end paints the frame and all
        // children once.
        SetWindowPos(c.hwnd, nullptr, ScaleForDpi(spec.x, dpi), ScaleForDpi(spec.y, dpi),
                     ScaleForDpi(spec.width, dpi), ScaleForDpi(spec.height, dpi),
                     SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    RECT r;
    if (suggested) {
        r = *suggested;
    } else {
        // With no suggestion, the current top-left corner is kept and the size is the table's size
        // at the new DPI.
        GetWindowRect(window, &r);
        const SIZE size = OuterSize(window, *s, dpi);
        r.right = r.left + size.cx;
        r.bottom = r.top + size.cy;
    }
    SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

}  // namespace yz::ui
