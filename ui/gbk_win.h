// Text meets window: the program's GBK bytes and the system's UTF-16, always
// through code page 936, whatever the machine's ANSI code page is.
#pragma once

#include <string>
#include <string_view>

namespace yz::ui {

std::wstring WideFromGbk(std::string_view gbk);
// A character GBK lacks becomes "?", never a look-alike.
std::string GbkFromWide(std::wstring_view wide);
// The same into `out`, reusing its buffer.
void GbkInto(std::wstring_view wide, std::string& out);

}  // namespace yz::ui
