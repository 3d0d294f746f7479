// A stand-in for a DLL that a browser saved into the same Downloads folder as
// the program: named oleacc.dll, it exports what the system's oleacc.dll
// exports that a program might import, and when loaded into a process it
// leaves a marker file at the path in YZ_PLANTED_MARKER.
#include <windows.h>

extern "C" {

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t marker[MAX_PATH];
        const DWORD n = GetEnvironmentVariableW(L"YZ_PLANTED_MARKER", marker, MAX_PATH);
        if (n > 0 && n < MAX_PATH) {
            HANDLE f = CreateFileW(marker, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
            if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
        }
    }
    return TRUE;
}

__declspec(dllexport) HRESULT WINAPI CreateStdAccessibleObject(HWND, LONG, REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
__declspec(dllexport) LRESULT WINAPI LresultFromObject(REFIID, WPARAM, void*) { return 0; }
__declspec(dllexport) HRESULT WINAPI ObjectFromLresult(LRESULT, REFIID, WPARAM, void** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}
__declspec(dllexport) HRESULT WINAPI AccessibleObjectFromWindow(HWND, DWORD, REFIID, void** out) {
    if (out) *out = nullptr;
    return E_NOTIMPL;
}

}  // extern "C"
