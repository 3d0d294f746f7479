#include "ui/module_directory.h"

#include "text/text.h"

namespace yz::ui {

std::string DirectoryOfModulePath(std::string_view modulePath) {
    // Walk by characters: the trail byte of a two-byte character may be 0x5C.
    std::size_t lastSlash = std::string_view::npos;
    std::size_t i = 0;
    while (i < modulePath.size()) {
        const unsigned char b = static_cast<unsigned char>(modulePath[i]);
        if (b == '\\') lastSlash = i;
        i += IsLeadByte(b) ? 2 : 1;
    }
    if (lastSlash == std::string_view::npos) return {};
    return std::string(modulePath.substr(0, lastSlash));
}

}  // namespace yz::ui
