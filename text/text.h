// Text rules every handler relies on.
//
// A text is a std::string of GBK (code page 936) bytes. The empty string stands
// for the absent text. Characters are read as code page 936 reads them (see
// IsLeadByte); the rule is fixed and never asked of the system. Functions here
// hold no state and may run on any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace yz {

// Code page 936's reading, the one every part of the program walks texts by:
// a byte from 0x81 to 0xFE leads a two-byte character and takes the byte
// after it as its trail, whatever its value; 0x80 (the euro sign) and 0xFF
// stand alone. The word lists, the text boxes and Windows' own conversions
// must agree, or a line break after "€" splits in one place and not another.
inline bool IsLeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }

// Full-width forms, the ideographic space, the wave dash and the stars folded
// to their ASCII look-alikes; a lead byte at the very end is dropped.
std::string FoldFullWidth(std::string_view text);

// Decimal reading after FoldFullWidth: leading 09-0D/20 skipped, one sign,
// digits with 32-bit wrap-around, stops at the first non-digit; no digits -> 0.
std::int32_t TextToInteger(std::string_view text);

std::string IntegerToText(std::int32_t value);

std::string JoinTexts(std::initializer_list<std::string_view> parts);

}  // namespace yz
