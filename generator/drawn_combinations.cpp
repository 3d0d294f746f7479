#include "generator/drawn_combinations.h"

#include <algorithm>
#include <new>

namespace yz {

void DrawnCombinations::Start(std::uint64_t combinations) {
    total_ = 0;
    drawn_ = 0;
    if (combinations == 0 || combinations > kMaxCombinations) {
        std::vector<std::uint64_t>().swap(bits_);
        return;
    }
    try {
        bits_.assign(static_cast<std::size_t>((combinations + 63) / 64), 0);
    } catch (const std::bad_alloc&) {
        // Only the early end is lost: the run makes all its passes.
        std::vector<std::uint64_t>().swap(bits_);
        return;
    }
    total_ = static_cast<std::uint32_t>(combinations);
}

void DrawnCombinations::Clear() {
    std::fill(bits_.begin(), bits_.end(), 0);
    drawn_ = 0;
}

}  // namespace yz
