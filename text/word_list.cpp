#include "text/word_list.h"

#include "text/text.h"

#include <cstring>
#include <utility>

namespace yz {

WordList WordList::FromText(std::string_view text) {
    WordList list;
    if (text.empty()) return list;
    list.bytes_.assign(text.data(), text.size());
    list.Split();
    return list;
}

WordList WordList::FromText(std::string&& text) {
    WordList list;
    if (text.empty()) return list;
    list.bytes_ = std::move(text);
    list.Split();
    return list;
}

void WordList::Split() {
    // Members point into one copy of the text: the CR LFs stay in the copy but
    // no member spans them. Offsets are 32-bit: a column's text is an edit
    // box's text or a file of less than 2 GB.
    const char* p = bytes_.data();
    const std::size_t n = bytes_.size();
    starts_.reserve(n / 16 + 1);
    ends_.reserve(n / 16 + 1);
    // A CR counts only where a character starts. The byte after any byte
    // that cannot lead starts a character (that byte ended a character either
    // way, as a trail or alone), so a CR starts one exactly when the run of
    // lead bytes before it, back to the last known start, has even length:
    // they pair up as lead and trail. This lets memchr find the CRs and keeps
    // the walk one pass.
    std::size_t start = 0;  // start of the current piece
    std::size_t known = 0;  // a position known to start a character
    std::size_t i = 0;
    while (i + 1 < n) {
        const void* hit = std::memchr(p + i, '\r', n - 1 - i);
        if (hit == nullptr) break;
        const std::size_t cr = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
        std::size_t j = cr;
        while (j > known && IsLeadByte(static_cast<unsigned char>(p[j - 1]))) --j;
        const bool atStart = ((cr - j) & 1u) == 0;
        if (atStart && p[cr + 1] == '\n') {
            starts_.push_back(static_cast<std::uint32_t>(start));
            ends_.push_back(static_cast<std::uint32_t>(cr));
            start = cr + 2;
            i = start;
        } else {
            if (atStart) wholeChars_ = false;  // a lone CR starts a character
            // A CR cannot lead: it ends a character whether trail or alone.
            i = cr + 1;
        }
        known = i;
    }
    if (start < n) {
        starts_.push_back(static_cast<std::uint32_t>(start));
        ends_.push_back(static_cast<std::uint32_t>(n));
    }
    modulo_ = FastModulo(static_cast<std::uint32_t>(starts_.size()));
    // The last byte, which the loop leaves out, may be a lone CR; and the
    // text may end inside a character.
    if (known < n) {
        std::size_t j = n - 1;
        while (j > known && IsLeadByte(static_cast<unsigned char>(p[j - 1]))) --j;
        const bool lastStarts = ((n - 1 - j) & 1u) == 0;
        if (lastStarts && (p[n - 1] == '\r' || IsLeadByte(static_cast<unsigned char>(p[n - 1])))) wholeChars_ = false;
    }
}

std::uint32_t Seeder::Seed(Random& random, std::uint32_t tickCount) {
    // Compare-exchange so that two runs seeding in the same millisecond on
    // two threads still step the offset one after the other and differ.
    std::uint32_t offset = offset_.load(std::memory_order_relaxed);
    std::uint32_t seed = 0;
    for (;;) {
        seed = tickCount + offset;
        const std::uint32_t next = offset + (seed & 0xFFu) + 100u;
        if (offset_.compare_exchange_weak(offset, next, std::memory_order_acq_rel, std::memory_order_relaxed)) break;
    }
    random.SetState(seed);
    return seed;
}

std::uint32_t SeedRandom(Random& random, std::uint32_t tickCount) {
    static Seeder seeder;
    return seeder.Seed(random, tickCount);
}

}  // namespace yz
