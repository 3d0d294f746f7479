// What a dropped file's bytes become as the column's text. Portable, so that
// it is unit-tested and fuzzed natively.
#pragma once

#include <cstddef>
#include <string>

#include "text/unicode.h"

namespace yz {

// Walks GBK bytes one character at a time (yz::IsLeadByte): 0x00 or 0x1A at a
// character start ends the text; a lead byte takes the next byte with it
// unless that byte is 0x00, in which case the text ends before the lead byte.
// A lead byte that is the very last byte is kept. No other change.
std::string TextFromFileBytes(const char* data, std::size_t size);

struct FileText {
    std::string text;          // GBK
    std::size_t replaced = 0;  // characters GBK lacks, each now a "?"
};

// A UTF-8, UTF-16 or UTF-32 file (DetectEncoding) is decoded, cut before its
// first U+0000 or U+001A and converted with encode; any other file is taken
// byte for byte by TextFromFileBytes. Line ends are left as they are: the column
// box mends them as the text comes in.
FileText TextFromFile(std::string bytes, GbkEncoder encode);

}  // namespace yz
