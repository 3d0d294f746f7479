// The texts the program shows besides its windows' own and its features'
// messages: what the window library is given to show, and the one message
// that comes before any window.
#pragma once

#include "ui/guard_win.h"

namespace yz::app {

inline constexpr ui::MessageTexts kMessageTexts = {
    L"提示",                        // every message box's title
    L"内存不足，此操作未完成",      // an action stopped for want of memory
    L"出现意外错误，此操作未完成",  // any other fault
};
inline constexpr wchar_t kProgramName[] = L"砚舟词语组合器";
inline constexpr wchar_t kNoMainWindow[] = L"无法创建程序主窗口，程序将退出。";

}  // namespace yz::app
