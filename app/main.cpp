// Program entry.
#include <windows.h>

#include "app/program.h"
#include "ui/system_library_win.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // Before anything can load a DLL: none may come from the program's folder.
    yz::ui::RestrictDllSearchToSystemFolder();
    // ExitProcess ends a worker thread that may still be running before any
    // static object is destroyed under it.
    ExitProcess(static_cast<UINT>(yz::app::RunProgram()));
}
