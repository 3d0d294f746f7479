// Which combinations a de-duplicating run has drawn: one bit for each tuple
// of member positions of the columns taking part. Once every bit is set,
// every line those columns can make has gone through the de-duplication, and
// the passes left could only find their lines already there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace yz {

class DrawnCombinations {
public:
    // Beyond this many combinations nothing is tracked (the bits would take
    // more than 2 MB, and the run would need hundreds of millions of passes
    // to draw them all).
    static constexpr std::uint64_t kMaxCombinations = std::uint64_t{1} << 24;

    // Starts over for tuples numbered 0 to combinations - 1. Tracks nothing
    // for none, for more than kMaxCombinations, or when memory is short.
    void Start(std::uint64_t combinations);
    // Forgets every tuple drawn, for the same combinations.
    void Clear();

    bool Tracking() const { return total_ != 0; }
    // tuple < the combinations started with, while Tracking().
    bool Has(std::uint32_t tuple) const { return (bits_[tuple >> 6] >> (tuple & 63)) & 1u; }
    void Mark(std::uint32_t tuple) {
        std::uint64_t& word = bits_[tuple >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (tuple & 63);
        drawn_ += (word & bit) == 0 ? 1u : 0u;
        word |= bit;
    }
    // Every tuple drawn.
    bool Complete() const { return total_ != 0 && drawn_ == total_; }

private:
    std::vector<std::uint64_t> bits_;
    std::uint32_t total_ = 0;
    std::uint32_t drawn_ = 0;
};

}  // namespace yz
