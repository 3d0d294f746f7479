// Text rules: folding, number reading and writing, join, search, bytes.
// Narrow literals are GBK here (the native build re-encodes them).
#include "text/text.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace yz {
namespace {

struct Case {
    std::string in;
    std::string out;
};

TEST(FoldFullWidth, FoldsOnlyTheListedCharacters) {
    const Case cases[] = {
        {"", ""},
        {"a 1", "a 1"},
        {"\xA3\xA1", "!"},                       // first full-width form
        {"\xA3\xFE", "~"},                       // last full-width form
        {"１２", "12"},
        {"＋－", "+-"},
        {"Ａａ", "Aa"},
        {"\xA1\xA1", " "},                       // ideographic space
        {"\xA1\xAB", "~"},                       // wave dash
        {"\xA1\xEE\xA1\xEF", "**"},              // the two stars
        {"\xA3\xA0", "\xA3\xA0"},                // just outside the range
        {"\xA3\xFF", "\xA3\xFF"},
        {"\xA2\xA1", "\xA2\xA1"},                // other lead byte
        {"个", "个"},
        {"1\xA3", "1"},                          // half a character at the end dropped
        {"\xA3", ""},
        // 80 (the euro sign) stands alone, so A3 B3 after it is «３»; a lead
        // byte takes the byte after it, so 81 A3 is one character and B3 is
        // half a character at the end.
        {"\x80\xA3\xB3", "\x80" "3"},
        {"\x81\xA3\xB3", "\x81\xA3"},
        {"\xFF\xA3\xB0", "\xFF" "0"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FoldFullWidth(c.in), c.out) << "input bytes: " << testing::PrintToString(c.in);
    }
}

TEST(TextToInteger, ReadsDecimalWithWrapAround) {
    const struct {
        std::string in;
        std::int32_t value;
    } cases[] = {
        {"12", 12},
        {"  -7abc", -7},
        {"+5", 5},
        {"- 5", 0},
        {"1 2", 1},
        {"12.9", 12},
        {"1,000", 1},
        {"0x10", 0},
        {"abc", 0},
        {"", 0},
        {"+", 0},
        {"-", 0},
        {"--5", 0},
        {"\t\n\v\f\r 42", 42},
        {"\x85" "5", 0},                 // no byte of 0x80 or above is white space
        {"\xA1\xA1" "5", 5},             // but the folded ideographic space is
        {"１２", 12},
        {"－３", -3},
        {"\xA1\xA1" "３", 3},
        {"１２个", 12},
        {"2147483647", 2147483647},
        {"2147483648", INT32_MIN},
        {"-2147483648", INT32_MIN},
        {"4294967297", 1},
        {"4294967295", -1},
        {"-4294967295", 1},
        {"99999999999999999999", static_cast<std::int32_t>(1661992959u)},  // 10^20-1 mod 2^32
        {"007", 7},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TextToInteger(c.in), c.value) << "input: " << testing::PrintToString(c.in);
    }
}

TEST(IntegerToText, WritesPlainDecimal) {
    const struct {
        std::int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"}, {12, "12"}, {-5, "-5"}, {INT32_MAX, "2147483647"}, {INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IntegerToText(c.value), c.text);
        EXPECT_EQ(TextToInteger(IntegerToText(c.value)), c.value);
    }
}

TEST(TextBasics, Join) {
    EXPECT_EQ(JoinTexts({"ab", std::string_view(), "cd"}), "abcd");
    EXPECT_EQ(JoinTexts({std::string_view(), std::string_view()}), "");
    EXPECT_EQ(JoinTexts({"1", "", "2", "3", "个", "\r\n"}), "123个\r\n");
}

}  // namespace
}  // namespace yz
