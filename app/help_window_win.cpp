// The help window: a window of its own, modeless and without an owner, with
// one label of fixed text. The runtime builds it from its table and counts it
// among the program's windows, so the program ends only when both the main
// window and this one are gone.
#include <windows.h>

#include <iterator>

#include "app/help_window_win.h"
#include "app/window_tables.h"
#include "ui/fonts_win.h"
#include "ui/runtime.h"

namespace yz::app {

namespace {

// The one help window that is open, if any; let go when it is destroyed, so
// that a later window reusing the handle is never mistaken for it.
HWND g_helpWindow = nullptr;

// Runs when the window and its label exist, before the window is first
// shown: the label gets its own, larger font (character height 16 at 96 DPI,
// normal weight, GB2312), which the window keeps and makes anew at every DPI.
void PrepareHelpWindow(int) {
    HWND label = ui::Window(IdOf(kHelpText));
    if (!label) return;
    if (HFONT font = ui::WindowFont(GetAncestor(label, GA_ROOT), 16, FW_NORMAL))
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void HelpWindowDestroyed(int) { g_helpWindow = nullptr; }

constexpr ui::EventBinding kHelpEvents[] = {
    {nullptr, ui::EventBinding::Created, PrepareHelpWindow},
    {nullptr, ui::EventBinding::Destroyed, HelpWindowDestroyed},
};

}  // namespace

void OpenHelpWindow(int) {
    if (g_helpWindow && IsWindow(g_helpWindow)) {
        if (IsIconic(g_helpWindow)) ShowWindow(g_helpWindow, SW_RESTORE);
        SetForegroundWindow(g_helpWindow);
        return;
    }
    // Built anew from its table at every opening: centred on the screen, no
    // owner, its own taskbar button.
    HWND window = ui::LoadWindow(kHelpWindow, kHelpControls, static_cast<int>(std::size(kHelpControls)),
                                 kHelpEvents, static_cast<int>(std::size(kHelpEvents)));
    if (window) g_helpWindow = window;  // a failure is not reported; the program goes on
}

}  // namespace yz::app
