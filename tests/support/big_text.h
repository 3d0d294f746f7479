// A text of about 100 MB for the tests of what the program holds under
// pressure: kBigTextLines lines of 48 Chinese characters, "ab" and CR LF,
// 100 GBK bytes (52 UTF-16 units) each.
#pragma once

#include <string>

namespace yz::test {

inline constexpr int kBigTextLines = 1000000;

inline std::wstring HundredMegabyteText() {
    std::wstring line;
    for (int i = 0; i < 12; ++i) line += L"砚舟词语";
    line += L"ab\r\n";
    std::wstring text;
    text.reserve(line.size() * kBigTextLines);
    for (int i = 0; i < kBigTextLines; ++i) text += line;
    return text;
}

}  // namespace yz::test
