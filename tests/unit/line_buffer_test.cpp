// LineBuffer: a line joined from words, whatever their sizes and wherever
// they lie in their list's bytes.
#include "generator/line_buffer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace yz {
namespace {

// Words around the 16-byte copy and the fixed buffer's size, each placed at
// the start and at the very end of an allocation of exactly its own size, so
// that a copy reading past the list's end is caught by AddressSanitizer.
TEST(LineBuffer, JoinsWordsOfEverySize) {
    const std::size_t sizes[] = {0, 1, 2, 15, 16, 17, 31, 40, 95, 96, 97, 200};
    for (std::size_t a : sizes) {
        for (std::size_t b : sizes) {
            for (bool atEnd : {false, true}) {
                const std::string first(a, 'x');
                const std::string second(b, 'y');
                // The list's bytes: the word alone (at the end), or the word
                // followed by 32 more bytes.
                auto Place = [&](const std::string& word, std::unique_ptr<char[]>& bytes) {
                    const std::size_t total = word.size() + (atEnd ? 0 : 32);
                    bytes = std::make_unique<char[]>(total == 0 ? 1 : total);
                    word.copy(bytes.get(), word.size());
                    return std::string_view(bytes.get(), word.size());
                };
                std::unique_ptr<char[]> bytesA, bytesB;
                const std::string_view wordA = Place(first, bytesA);
                const std::string_view wordB = Place(second, bytesB);
                // A line made before, short or spilled, leaves nothing behind.
                LineBuffer line;
                const std::string stale(a % 2 == 0 ? 10 : 120, 's');
                line.Append(stale, stale.data() + stale.size());
                line.Clear();
                line.Append(wordA, wordA.data() + wordA.size() + (atEnd ? 0 : 32));
                line.Append(wordB, wordB.data() + wordB.size() + (atEnd ? 0 : 32));
                line.AppendCrLf();
                EXPECT_EQ(line.View(), first + second + "\r\n") << a << " + " << b << (atEnd ? " at the end" : "");
            }
        }
    }
}

}  // namespace
}  // namespace yz
