// What a dropped file's bytes become as the column's text.
#include "columns/file_text.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/iconv_gbk.h"
#include "tests/support/utf16_bytes.h"
#include "text/line_ends.h"
#include "text/word_list.h"

namespace yz {
namespace {

std::string Utf8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

std::string Utf16(std::u16string_view s, bool bigEndian, bool mark = true) {
    return test::Utf16Bytes(s, bigEndian, mark);
}

// UTF-32 with its mark; the characters here are all below U+10000.
std::string Utf32(std::u16string_view s, bool bigEndian) {
    std::string out = bigEndian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
    for (char16_t c : s) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += bigEndian ? std::string{'\0', '\0', hi, lo} : std::string{lo, hi, '\0', '\0'};
    }
    return out;
}

TEST(TextFromFileBytes, EndsAtZeroOrCtrlZAtACharacterStart) {
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"plain text", "a\r\nb", "a\r\nb"},
        {"no bytes", "", ""},
        {"zero first", std::string("\0abc", 4), ""},
        {"ctrl-z first", "\x1A" "abc", ""},
        {"zero inside", std::string("ab\0cd", 5), "ab"},
        {"ctrl-z inside", "ab\x1A" "cd", "ab"},
        {"ctrl-z as trail byte is kept", "a\x81\x1A" "b\x1A" "c", "a\x81\x1A" "b"},
        {"zero after a lead byte ends before the lead", std::string("ab\x81\0cd", 6), "ab"},
        {"zero as the second character", std::string("\xB0\xA1\0", 3), "\xB0\xA1"},
        {"lead byte as the very last byte is kept", "ab\x81", "ab\x81"},
        {"only a lead byte", "\xB0", "\xB0"},
        // 0x80 (the euro sign) and 0xFF stand alone: the byte after them
        // starts a character of its own.
        {"ctrl-z after the euro sign ends", "a\x80\x1A" "b", "a\x80"},
        {"zero after 0xFF ends after it", std::string("a\xFF\0b", 4), "a\xFF"},
        {"trail byte 0x5C and CR kept", "\x81\x5C\x81\r\n", "\x81\x5C\x81\r\n"},
        // The walk alone, on the bytes of Unicode files (TextFromFile
        // decodes those before any walk).
        {"utf-8 bom kept", "\xEF\xBB\xBF" "a\r\n", "\xEF\xBB\xBF" "a\r\n"},
        // UTF-16 LE "ab": FF FE 61 00 62 00; FF alone, FE takes 61, then 00 ends.
        {"utf-16 le cut at its first zero", std::string("\xFF\xFE" "a\0b\0", 6), "\xFF\xFE" "a"},
        // UTF-16 LE of a CJK character: FF FE 4A 55 (U+554A), then 0D 00.
        {"utf-16 le two-byte unit", std::string("\xFF\xFE\x4A\x55\r\0", 6), "\xFF\xFE\x4A\x55\r"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextFromFileBytes(c.bytes.data(), c.bytes.size()), c.text) << c.what;
    }
    EXPECT_EQ(TextFromFileBytes(nullptr, 0), "");
}

// A dropped file as the column ends up holding it: decoded, converted, its
// line ends mended as the box takes it; the words it gives and the number of
// characters that became "?".
TEST(TextFromFile, ColumnTextOfEachKindOfFile) {
    const struct {
        const char* what;
        std::string bytes;
        std::string column;
        int words;
        std::size_t replaced;
    } cases[] = {
        {"GBK", "砚舟\r\n词语\r\n", "砚舟\r\n词语\r\n", 2, 0},
        {"ASCII", "ab\r\ncd", "ab\r\ncd", 2, 0},
        {"UTF-8 with a mark", Utf8(u8"\uFEFF砚舟\r\n词语\r\n"), "砚舟\r\n词语\r\n", 2, 0},
        {"UTF-8 without a mark", Utf8(u8"砚舟\r\n词语"), "砚舟\r\n词语", 2, 0},
        {"UTF-8 mark, ASCII only", Utf8(u8"\uFEFFab\r\n"), "ab\r\n", 1, 0},
        {"UTF-8 mark alone", "\xEF\xBB\xBF", "", 0, 0},
        {"UTF-16 LE with a mark", Utf16(u"砚舟\r\n词语", false), "砚舟\r\n词语", 2, 0},
        {"UTF-16 BE with a mark", Utf16(u"砚舟\r\n词语", true), "砚舟\r\n词语", 2, 0},
        {"UTF-32 LE with a mark", Utf32(u"砚舟\r\n词语", false), "砚舟\r\n词语", 2, 0},
        {"UTF-32 BE with a mark", Utf32(u"砚舟\r\n词语", true), "砚舟\r\n词语", 2, 0},
        // GBK 写 (D0 B4) is also UTF-8 for д: valid UTF-8 wins.
        {"valid as GBK and as UTF-8", "写\r\n写", "д\r\nд", 2, 0},
        // 砚 (D1 E2) is no UTF-8: the whole file stays GBK bytes.
        {"GBK with one UTF-8-looking pair", "写\r\n砚", "写\r\n砚", 2, 0},
        {"bare LF", "a\nb\n", "a\r\nb\r\n", 2, 0},
        {"bare CR", "a\rb\r", "a\r\nb\r\n", 2, 0},
        {"mixed line ends", "a\r\nb\nc\rd\n\re", "a\r\nb\r\nc\r\nd\r\n\r\ne", 6, 0},
        {"UTF-8 with bare LF", Utf8(u8"砚\n舟\n"), "砚\r\n舟\r\n", 2, 0},
        {"UTF-16 with bare CR", Utf16(u"砚\r舟", false), "砚\r\n舟", 2, 0},
        {"characters GBK lacks", Utf8(u8"a\U0001F600b\uD55C\r\n?"), "a?b?\r\n?", 2, 2},
        {"malformed UTF-8 after a mark", "\xEF\xBB\xBF" "a\xC0\xAF" "b\xE4\xB8", "a??b?", 1, 3},
        {"odd last byte of UTF-16", Utf16(u"ab", false) + "c", "ab?", 1, 1},
        {"unpaired surrogate", Utf16(u"a", false) + std::string("\x00\xD8" "b\0", 4), "a?b", 1, 1},
        {"euro sign in UTF-8", Utf8(u8"a€\r\nb"), "a\x80\r\nb", 2, 0},
        {"zero after decoding", Utf16(std::u16string(u"ab\0cd", 5), false), "ab", 1, 0},
        {"Ctrl-Z after decoding", Utf8(u8"\uFEFFab\x1A" "cd"), "ab", 1, 0},
        {"zero first after decoding", Utf16(std::u16string(u"\0ab", 3), true), "", 0, 0},
        // Byte for byte as ever: the first zero ends a UTF-16 file without
        // a mark, which reads as bytes.
        {"UTF-16 without a mark", Utf16(u"ab", false, false), "a", 1, 0},
        {"Ctrl-Z in a GBK file", "a\r\nb\x1A" "c", "a\r\nb", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FileText got = TextFromFile(c.bytes, test::IconvGbk);
        const std::string column = CrLfLineEnds(got.text);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(WordList::FromText(column).MemberCount(), c.words);
        EXPECT_EQ(got.replaced, c.replaced);
    }
}

}  // namespace
}  // namespace yz
