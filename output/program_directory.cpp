#include "output/program_directory.h"

namespace yz {

std::wstring DirectoryOfModulePath(std::wstring_view modulePath) {
    // No UTF-16 unit of another character equals the backslash: a plain
    // search from the end is enough.
    const std::size_t slash = modulePath.rfind(L'\\');
    if (slash == std::wstring_view::npos) return {};
    return std::wstring(modulePath.substr(0, slash));
}

std::wstring ExportFilePath(std::wstring_view programDirectory) {
    if (programDirectory.empty()) return {};
    std::wstring path(programDirectory);
    // "D:" + "\name" is the root of D:, as wanted.
    path += L"\\砚舟词语组合导出结果.txt";
    return path;
}

}  // namespace yz
