// The help window: a window of its own, modeless and without an owner, with
// one label of fixed text. The runtime builds it from its table and counts it
// among the program's windows, so the program ends only when both the main
// window and this one are gone.
#include <windows.h>

#include <iterator>

#include "app/help_window_win.h"
#include "app/window_tables.h"
#include "ui/dpi_win.h"
#include "ui/runtime.h"

namespace yz::app {

namespace {

// The one help window that is open, if any, and its label's font; both let
// go when it is destroyed, so that a later window reusing the handle is never
// mistaken for it.
struct HelpWindow {
    HWND window = nullptr;
    HFONT font = nullptr;
};
HelpWindow g_help;

// The system picks the face for the GB2312 character set.
HFONT HelpFont() {
    using ui::ScaleToDpi;
    LOGFONTW lf{};
    lf.lfHeight = -ScaleToDpi(16);  // character height, without the internal leading
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    return CreateFontIndirectW(&lf);
}

// Runs when the window and its label exist, before the window is first
// shown: the label gets its own, larger font.
void PrepareHelpWindow(int) {
    HWND label = ui::Window(IdOf(kHelpText));
    if (!label) return;
    g_help.font = HelpFont();
    if (g_help.font) SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(g_help.font), FALSE);
}

void HelpWindowDestroyed(int) {
    g_help.window = nullptr;
    if (g_help.font) DeleteObject(g_help.font);
    g_help.font = nullptr;
}

constexpr ui::EventBinding kHelpEvents[] = {
    {nullptr, ui::EventBinding::Created, PrepareHelpWindow},
    {nullptr, ui::EventBinding::Destroyed, HelpWindowDestroyed},
};

}  // namespace

void OpenHelpWindow(int) {
    if (g_help.window && IsWindow(g_help.window)) {
        if (IsIconic(g_help.window)) ShowWindow(g_help.window, SW_RESTORE);
        SetForegroundWindow(g_help.window);
        return;
    }
    // Built anew from its table at every opening: centred on the screen, no
    // owner, its own taskbar button.
    HWND window = ui::LoadWindow(kHelpWindow, kHelpControls, static_cast<int>(std::size(kHelpControls)),
                                 kHelpEvents, static_cast<int>(std::size(kHelpEvents)));
    if (window) g_help.window = window;  // a failure is not reported; the program goes on
}

}  // namespace yz::app
