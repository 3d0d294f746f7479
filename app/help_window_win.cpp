// The help window: a window of its own, modeless and without an owner, with
// one label of fixed text. The runtime builds it from its table and counts it
// among the program's windows, so the program ends only when both the main
// window and this one are gone.
#include <windows.h>

#include <iterator>

#include "app/handlers.h"
#include "ui/control_table.h"
#include "ui/dpi_win.h"
#include "ui/runtime.h"

namespace yz {

namespace {

// The one help window that is open, if any, and its label's font; both let
// go when it is destroyed, so that a later window reusing the handle is never
// mistaken for it.
HWND g_helpWindow = nullptr;
HFONT g_helpFont = nullptr;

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
void PrepareHelpWindow() {
    HWND label = ui::Window(ui::kHelpText);
    if (!label) return;
    g_helpFont = HelpFont();
    if (g_helpFont) SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(g_helpFont), FALSE);
}

void HelpWindowDestroyed() {
    g_helpWindow = nullptr;
    if (g_helpFont) DeleteObject(g_helpFont);
    g_helpFont = nullptr;
}

constexpr ui::EventBinding kHelpEvents[] = {
    {nullptr, ui::EventBinding::Created, PrepareHelpWindow},
    {nullptr, ui::EventBinding::Destroyed, HelpWindowDestroyed},
};

}  // namespace

void OpenHelpWindow() {
    if (g_helpWindow && IsWindow(g_helpWindow)) {
        if (IsIconic(g_helpWindow)) ShowWindow(g_helpWindow, SW_RESTORE);
        SetForegroundWindow(g_helpWindow);
        return;
    }
    // Built anew from its table at every opening: centred on the screen, no
    // owner, its own taskbar button.
    HWND window = ui::LoadWindow(ui::kHelpWindow, ui::kHelpControls,
                                 static_cast<int>(std::size(ui::kHelpControls)), kHelpEvents,
                                 static_cast<int>(std::size(kHelpEvents)), false);
    if (window) g_helpWindow = window;  // a failure is not reported; the program goes on
}

}  // namespace yz
