#include "output/program_directory_win.h"

#include <windows.h>

#include "output/program_directory.h"

namespace yz {

std::wstring ProgramDirectory() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        // A name that fills the buffer may have been cut: try a larger one.
        // No path of Windows is longer than 32,767 units.
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        if (path.size() > 32768) return {};
        path.resize(path.size() * 2);
    }
    return DirectoryOfModulePath(path);
}

}  // namespace yz
