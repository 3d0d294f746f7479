// Bare CR and LF of a text coming into a column become CR LF.
#include "text/line_ends.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

TEST(CrLfLineEnds, BareCrAndLfBecomeCrLf) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb", "a\r\nb"},
        {"a\rb", "a\r\nb"},
        {"\n", "\r\n"},
        {"\r", "\r\n"},
        {"\n\r", "\r\n\r\n"},
        {"\r\r\n", "\r\n\r\n"},
        {"\r\n\n", "\r\n\r\n"},
        {"a\n\nb\r", "a\r\n\r\nb\r\n"},
        {"个\n词", "个\r\n词"},
        // A CR or LF that is the trail of a two-byte character is no line
        // end, as the word list does not cut there either.
        {"\x81\nb", "\x81\nb"},
        {"\x81\r\n", "\x81\r\r\n"},
        // 0x80 and 0xFF stand alone: a LF after them is a line end.
        {"\x80\nb", "\x80\r\nb"},
        {"\xFF\rb", "\xFF\r\nb"},
        {"a\x81", "a\x81"},
        {std::string("a\0\nb", 4), std::string("a\0\r\nb", 5)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CrLfLineEnds(c.in), c.out) << testing::PrintToString(c.in);
        EXPECT_EQ(CrLfLineEnds(c.out), c.out) << "mending twice changes nothing";
    }
}

TEST(CrLfLineEnds, TextWithoutBareLineEndsIsNotCopied) {
    std::string text(1 << 20, 'x');
    text += "\r\n";
    const char* before = text.data();
    const std::string out = CrLfLineEnds(std::move(text));
    EXPECT_EQ(out.data(), before);
}

}  // namespace
}  // namespace yz
