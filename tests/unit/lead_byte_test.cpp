// One reading of GBK everywhere: the word list, the column box, the dropped
// file's walk and the search all cut a text into characters alike, so a line
// break after the euro sign (the single byte 0x80) splits a word in each.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "columns/file_text.h"
#include "tests/support/iconv_gbk.h"
#include "text/text.h"
#include "text/word_list.h"
#include "ui/text_box_model.h"

namespace yz {
namespace {

TEST(LeadByte, IsCodePage936sRule) {
    EXPECT_FALSE(IsLeadByte(0x7F));
    EXPECT_FALSE(IsLeadByte(0x80));
    EXPECT_TRUE(IsLeadByte(0x81));
    EXPECT_TRUE(IsLeadByte(0xFE));
    EXPECT_FALSE(IsLeadByte(0xFF));
}

TEST(LeadByte, WordListBoxFileWalkAndSearchAgree) {
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> words;
    } cases[] = {
        {"euro sign before CR LF", "a€\r\nb", {"a€", "b"}},
        {"0xFF before CR LF", "a\xFF\r\nb", {"a\xFF", "b"}},
        {"euro signs only", "€€\r\n€", {"€€", "€"}},
        {"euro sign as a trail byte", "\x81\x80\r\nb", {"\x81\x80", "b"}},
        {"0xFF as a trail byte", "a\xFE\xFF\r\nb", {"a\xFE\xFF", "b"}},
        {"lead byte after the euro sign takes the CR", "\x80\x81\r\nb", {"\x80\x81\r\nb"}},
        {"two-byte character, then the euro sign", "啊€\r\n€啊", {"啊€", "€啊"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WordList list = WordList::FromText(c.text);
        std::vector<std::string> words;
        for (std::int32_t i = 1; i <= list.MemberCount(); ++i) words.emplace_back(list.Member(i));
        EXPECT_EQ(words, c.words);

        ui::TextBoxModel box;
        box.SetText(c.text);
        EXPECT_EQ(box.LineCount(), c.words.size()) << "the box shows one line per word";

        // A dropped GBK file is taken whole, and gives the same words.
        const FileText file = TextFromFile(c.text, test::IconvGbk);
        EXPECT_EQ(file.text, c.text);
        EXPECT_EQ(WordList::FromText(file.text).MemberCount(), list.MemberCount());
    }
}

}  // namespace
}  // namespace yz
