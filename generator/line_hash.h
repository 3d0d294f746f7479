// The hash of a result line, for the set of lines a run de-duplicates
// against. In a header so that the run's tight loop inlines it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace yz::line_hash {

inline std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline std::uint32_t Load32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Up to 8 bytes of p, in order, the rest zero; fixed-size loads only (a
// memcpy of a variable size is a call), overlapping within the n bytes.
inline std::uint64_t LoadUpTo8(const unsigned char* p, std::size_t n) {
    if (n >= 4) {
        const std::uint64_t high = static_cast<std::uint64_t>(Load32(p + n - 4)) >> (8 * (8 - n));
        return Load32(p) | (high << 32);
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

inline std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

}  // namespace yz::line_hash

namespace yz {

// Eight bytes a step, the last step overlapping the one before; only the
// set's own consistency depends on it.
inline std::uint32_t HashLine(std::string_view s) {
    using namespace line_hash;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const std::size_t n = s.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<std::uint64_t>(n) * 0xC2B2AE3D27D4EB4Full);
    if (n <= 8) {
        h ^= LoadUpTo8(p, n);
    } else {
        for (std::size_t i = 0; i + 8 < n; i += 8) {
            h = (h ^ Load64(p + i)) * 0x9E3779B97F4A7C15ull;
            h ^= h >> 29;
        }
        h ^= Load64(p + n - 8) * 0xC2B2AE3D27D4EB4Full;
    }
    return static_cast<std::uint32_t>(Mix(h));
}

}  // namespace yz
