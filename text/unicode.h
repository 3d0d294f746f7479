// Telling a Unicode file from a GBK one, and decoding it to UTF-16.
//
// Notepad saves UTF-8 by default and web tools and spreadsheets export UTF-8
// or UTF-16: taken as GBK bytes such a list is garbled. The conversion of the
// decoded text to GBK needs code page 936, which only the system has; it comes
// in as a GbkEncoder so that this stays portable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace yz {

enum class TextEncoding { Gbk, Utf8, Utf16Le, Utf16Be, Utf32Le, Utf32Be };

struct DetectedEncoding {
    TextEncoding encoding = TextEncoding::Gbk;
    std::size_t markLength = 0;  // bytes of the byte-order mark to skip
};

// A byte-order mark decides (UTF-8, UTF-16 or UTF-32 either byte order). Without one,
// bytes that are entirely valid UTF-8 and hold at least one multi-byte
// sequence are UTF-8; anything else is GBK, taken byte for byte. Pure ASCII
// is GBK too: the two read it alike.
DetectedEncoding DetectEncoding(std::string_view bytes);

// Strict UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
// multiByte tells whether any character took more than one byte.
bool IsValidUtf8(std::string_view bytes, bool& multiByte);

// The UTF-16 units of the bytes (the mark already skipped). A malformed UTF-8
// sequence, an odd last byte of UTF-16, and a UTF-32 unit that is no code
// point (a surrogate, above U+10FFFF, or one to three bytes left over)
// become U+FFFD; unpaired UTF-16 surrogates are passed on as they are.
std::u16string DecodeUtf8(std::string_view bytes);
std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian);
std::u16string DecodeUtf32(std::string_view bytes, bool bigEndian);

// Converts UTF-16 to GBK, appending to out; each character that GBK lacks
// becomes one "?". Gives how many characters did.
using GbkEncoder = std::size_t (*)(std::u16string_view units, std::string& out);

}  // namespace yz
