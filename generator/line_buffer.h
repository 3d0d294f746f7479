// A run's line, put together from drawn words. Short lines stay in a fixed
// buffer and each word comes over as one 16-byte copy with no call, where
// its list has 16 bytes from the word's start on: at millions of lines a
// second the calls of a general copy were a good part of a run's time.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace yz {

class LineBuffer {
public:
    void Clear() {
        size_ = 0;
        big_ = false;
    }

    // listEnd: the end of the bytes the word lies in, which a copy may read
    // up to and no further.
    void Append(std::string_view word, const char* listEnd) {
        const std::size_t n = word.size();
        if (n == 0) return;
        if (!big_ && size_ + n <= kRoom) {
            if (n <= kChunk && static_cast<std::size_t>(listEnd - word.data()) >= kChunk) {
                // The bytes past the word are overwritten next, or unused.
                std::memcpy(small_ + size_, word.data(), kChunk);
            } else {
                std::memcpy(small_ + size_, word.data(), n);
            }
            size_ += n;
            return;
        }
        Spill();
        spill_.append(word);
    }

    void AppendCrLf() {
        if (!big_ && size_ + 2 <= kRoom) {
            small_[size_] = '\r';
            small_[size_ + 1] = '\n';
            size_ += 2;
            return;
        }
        Spill();
        spill_.append("\r\n", 2);
    }

    std::string_view View() const { return big_ ? std::string_view(spill_) : std::string_view(small_, size_); }

private:
    void Spill() {
        if (big_) return;
        spill_.assign(small_, size_);
        big_ = true;
    }

    static constexpr std::size_t kChunk = 16;
    static constexpr std::size_t kRoom = 96;
    char small_[kRoom + kChunk];  // room for a chunk copied at the last position
    std::size_t size_ = 0;
    std::string spill_;  // the line once it outgrows small_
    bool big_ = false;
};

}  // namespace yz
