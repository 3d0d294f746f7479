#include "ui/gbk_win.h"

#include <windows.h>

namespace yz::ui {

std::wstring WideFromGbk(std::string_view gbk) {
    if (gbk.empty()) return {};
    std::wstring out(gbk.size(), L'\0');
    const int n = MultiByteToWideChar(936, 0, gbk.data(), static_cast<int>(gbk.size()), out.data(),
                                      static_cast<int>(out.size()));
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return out;
}

void GbkInto(std::wstring_view wide, std::string& out) {
    // A UTF-16 unit never takes more than two GBK bytes: one conversion call.
    // No best fit: it turned a pasted "À" into "à" and could turn a dropped
    // file's name into the name of another file.
    out.resize(wide.size() * 2);
    int n = wide.empty() ? 0
                         : WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()),
                                               out.data(), static_cast<int>(out.size()), "?", nullptr);
    out.resize(n > 0 ? static_cast<size_t>(n) : 0);
}

std::string GbkFromWide(std::wstring_view wide) {
    std::string out;
    GbkInto(wide, out);
    return out;
}

}  // namespace yz::ui
