// Loading Windows' own libraries from the system folder only.
#include "ui/system_library_win.h"

#include <string>

namespace yz::ui {

namespace {

std::wstring SystemFolderPath(const wchar_t* fileName) {
    wchar_t dir[MAX_PATH];
    const UINT n = GetSystemDirectoryW(dir, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return {};
    std::wstring path(dir, n);
    if (path.back() != L'\\') path += L'\\';
    return path + fileName;
}

}  // namespace

bool RestrictDllSearchToSystemFolder() {
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    // Looked up, not imported: it exists from Windows 8 on and on Windows 7
    // only with the loader update, and a missing import would stop the start.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto set = kernel ? reinterpret_cast<SetDefaultDllDirectoriesFn>(reinterpret_cast<void*>(
                                  GetProcAddress(kernel, "SetDefaultDllDirectories")))
                            : nullptr;
    return set && set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    if (HMODULE m = LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return m;
    // Without the loader update the flag is refused as an invalid parameter:
    // name the file by its full path instead. The altered search path looks
    // for the DLL's own imports in its folder, the system folder, instead of
    // the program's.
    if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
    const std::wstring path = SystemFolderPath(fileName);
    return path.empty() ? nullptr : LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

}  // namespace yz::ui
