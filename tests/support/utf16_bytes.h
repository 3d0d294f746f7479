// The bytes of a UTF-16 file, for the tests of dropped Unicode files.
#pragma once

#include <string>

namespace yz::test {

// units: a std::u16string, std::wstring (16-bit under Windows) or their views.
template <class Units>
std::string Utf16Bytes(const Units& units, bool bigEndian, bool mark = true) {
    std::string out = mark ? (bigEndian ? "\xFE\xFF" : "\xFF\xFE") : "";
    for (const auto u : units) {
        const char hi = static_cast<char>((u >> 8) & 0xFF), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    }
    return out;
}

}  // namespace yz::test
