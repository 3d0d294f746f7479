// A GbkEncoder for native tests: glibc's iconv "GBK" (which, like code page
// 936, has the euro sign as the byte 0x80), one character at a time so that
// each character GBK lacks is one "?" and counted.
#pragma once

#include <iconv.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace yz::test {

inline std::size_t IconvGbk(std::u16string_view units, std::string& out) {
    iconv_t cd = iconv_open("GBK", "UTF-16LE");
    if (cd == reinterpret_cast<iconv_t>(-1)) return units.size();
    std::size_t replaced = 0;
    for (std::size_t k = 0; k < units.size();) {
        std::size_t len = 1;
        if (units[k] >= 0xD800 && units[k] <= 0xDBFF && k + 1 < units.size() && units[k + 1] >= 0xDC00 &&
            units[k + 1] <= 0xDFFF)
            len = 2;
        char in[4];
        for (std::size_t u = 0; u < len; ++u) {
            in[2 * u] = static_cast<char>(units[k + u] & 0xFF);
            in[2 * u + 1] = static_cast<char>(units[k + u] >> 8);
        }
        char buf[8];
        char* inp = in;
        char* outp = buf;
        std::size_t inLeft = 2 * len, outLeft = sizeof buf;
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
            out.push_back('?');
            ++replaced;
        } else {
            out.append(buf, static_cast<std::size_t>(outp - buf));
        }
        k += len;
    }
    iconv_close(cd);
    return replaced;
}

}  // namespace yz::test
