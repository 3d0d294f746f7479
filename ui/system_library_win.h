// Windows' own libraries beyond the few the program imports, loaded from the
// system folder only.
//
// A portable program is run from wherever it was unpacked, often a Downloads
// folder that holds whatever else the browser saved. Windows looks for a
// statically imported DLL beside the exe first unless it is one of the
// system's known DLLs, so the exe imports only those (kernel32, user32,
// gdi32, ole32, oleaut32, shell32, imm32, msvcrt; comctl32 comes through the
// manifest) and loads anything else here, on first use.
#pragma once

#include <windows.h>

namespace yz::ui {

// Makes every later load of the process, the system libraries' own loads on
// the program's behalf included, search the system folder only. Call first
// thing at start-up. False where the system cannot (Windows 7 without the
// 2011 loader update): LoadSystemLibrary still loads by full path there.
bool RestrictDllSearchToSystemFolder();

// Loads the named DLL (a bare file name such as L"oleacc.dll") from the
// system folder, never from the program's folder or the current directory.
// nullptr when it is not there. The module stays loaded for the process's life.
HMODULE LoadSystemLibrary(const wchar_t* fileName);

// A function of a system DLL, looked up once by the caller and kept:
//     static const auto create = SystemFunction<decltype(&CreateStdAccessibleObject)>(
//         L"oleacc.dll", "CreateStdAccessibleObject");
// nullptr when the DLL or the function is missing.
template <class Fn>
Fn SystemFunction(const wchar_t* fileName, const char* name) {
    HMODULE module = LoadSystemLibrary(fileName);
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace yz::ui
