// Telling UTF-8 and UTF-16 files from GBK ones, and decoding them.
#include "text/unicode.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

// DetectEncoding checks for a byte-order mark first and reports its length. Without a mark, UTF-8
// is chosen only for bytes that are strictly valid UTF-8 and hold at least one multi-byte
// sequence. Empty and pure ASCII input therefore fall to GBK with no mark.
TEST(DetectEncoding, MarkOrStrictlyValidMultiByteUtf8) {
    const struct {
        const char* what;
        std::string bytes;
        TextEncoding encoding;
        // Number of leading bytes the caller should skip. It is 0 whenever no mark was found,
        // UTF-8 without a mark included.
        std::size_t mark;
    } cases[] = {
        {"empty", "", TextEncoding::Gbk, 0},
        {"ASCII", "ab\r\n", TextEncoding::Gbk, 0},
        {"UTF-8 mark", "\xEF\xBB\xBF", TextEncoding::Utf8, 3},
        {"UTF-16 LE mark", "\xFF\xFE" "a", TextEncoding::Utf16Le, 2},
        {"UTF-16 BE mark", "\xFE\xFF", TextEncoding::Utf16Be, 2},
        {"UTF-32 LE mark", std::string("\xFF\xFE\0\0" "a\0\0\0", 8), TextEncoding::Utf32Le, 4},
        {"UTF-32 BE mark", std::string("\0\0\xFE\xFF", 4), TextEncoding::Utf32Be, 4},
        {"UTF-16 LE mark, then U+0000 cut short", std::string("\xFF\xFE\0", 3), TextEncoding::Utf16Le, 2},
        {"half a UTF-8 mark", "\xEF\xBB" "a", TextEncoding::Gbk, 0},
        {"two-byte sequence", "a\xC3\xA9", TextEncoding::Utf8, 0},
        {"three-byte sequence", "\xE4\xB8\xAD", TextEncoding::Utf8, 0},
        {"four-byte sequence", "\xF0\x9F\x98\x80", TextEncoding::Utf8, 0},
        {"highest code point", "\xF4\x8F\xBF\xBF", TextEncoding::Utf8, 0},
        {"GBK", "\xD6\xD0\xCE\xC4", TextEncoding::Gbk, 0},
        {"overlong two bytes", "\xC0\xAF", TextEncoding::Gbk, 0},
        {"overlong three bytes", "\xE0\x80\xAF", TextEncoding::Gbk, 0},
        {"overlong four bytes", "\xF0\x8F\xBF\xBF", TextEncoding::Gbk, 0},
        {"surrogate", "\xED\xA0\x80", TextEncoding::Gbk, 0},
        {"above U+10FFFF", "\xF4\x90\x80\x80", TextEncoding::Gbk, 0},
        {"truncated at the end", "\xE4\xB8\xAD\xE4\xB8", TextEncoding::Gbk, 0},
        {"lone continuation byte", "\xE4\xB8\xAD\x80", TextEncoding::Gbk, 0},
        {"F5 and above", "\xF5\x80\x80\x80", TextEncoding::Gbk, 0},
    };
    for (const auto& c : cases) {
        // FF FE starts both the UTF-16 LE and the UTF-32 LE mark. Only a full FF FE 00 00 picks
        // UTF-32, so FF FE 00 cut short stays UTF-16 with a two-byte mark.
        const DetectedEncoding d = DetectEncoding(c.bytes);
        EXPECT_EQ(d.encoding, c.encoding) << c.what;
        EXPECT_EQ(d.markLength, c.mark) << c.what;
    }
}

// A valid prefix that is cut short yields a single U+FFFD. Bytes that can never begin or continue
// a sequence yield one U+FFFD each. Code points above U+FFFF come out as surrogate pairs, since
// the result is 16-bit units.
TEST(DecodeUtf8, OneReplacementPerMalformedPiece) {
    const struct {
        std::string bytes;
        std::u16string units;
    } cases[] = {
        {"a\xC3\xA9", u"a\u00E9"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xE4\xB8" "a", u"\uFFFD" "a"},           // a cut-short sequence is one piece
        {"\xC0\xAF", u"\uFFFD\uFFFD"},             // C0 never starts a sequence
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},   // nor may a surrogate be encoded
        {"\xF4\x8F\xBF", u"\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.units) << testing::PrintToString(c.bytes);
}

// The flag selects big-endian order. A pair of 16-bit units that form a surrogate pair becomes one
// pair again. A single leftover byte gives one U+FFFD.
TEST(DecodeUtf16, BothByteOrders) {
    EXPECT_EQ(DecodeUtf16(std::string("\x4A\x55\x3D\xD8\x00\xDE", 6), false), u"\u554A\U0001F600");
    EXPECT_EQ(DecodeUtf16(std::string("\x55\x4A\xD8\x3D\xDE\x00", 6), true), u"\u554A\U0001F600");
    EXPECT_EQ(DecodeUtf16("a", false), u"\uFFFD");
}

TEST(DecodeUtf32, BothByteOrdersAndUnitsThatAreNoCodePoint) {
    // Each four-byte unit is one code point, so U+1F600 becomes two 16-bit units. A surrogate, a
    // unit above U+10FFFF, and a tail shorter than four bytes each give one U+FFFD.
    EXPECT_EQ(DecodeUtf32(std::string("\x4A\x55\0\0\x00\xF6\x01\0", 8), false), u"\u554A\U0001F600");
    EXPECT_EQ(DecodeUtf32(std::string("\0\0\x55\x4A\0\x01\xF6\x00", 8), true), u"\u554A\U0001F600");
    // A surrogate, a unit above U+10FFFF, and two bytes left over.
    EXPECT_EQ(DecodeUtf32(std::string("\x00\xD8\0\0" "\0\0\x11\0" "ab", 10), false), u"\uFFFD\uFFFD\uFFFD");
}

}  // namespace
}  // namespace yz
