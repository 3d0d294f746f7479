// ResultLines: the set of the result box's whole lines.
//
// The lines live one after another in an arena of fixed blocks; an
// open-addressing table finds them, holding short lines itself. Nothing is
// allocated per line, so millions of lines cost the blocks and one table.
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "generator/result_lines.h"
#include "text/text.h"

namespace yz {

namespace {

std::uint64_t Load64(const unsigned char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

std::uint64_t Mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

std::uint32_t Load32(const unsigned char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Up to 8 bytes of p, in order, the rest zero; fixed-size loads only (a
// memcpy of a variable size is a call), overlapping within the n bytes.
std::uint64_t LoadUpTo8(const unsigned char* p, std::size_t n) {
    if (n >= 4) {
        const std::uint64_t high = static_cast<std::uint64_t>(Load32(p + n - 4)) >> (8 * (8 - n));
        return Load32(p) | (high << 32);
    }
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < n; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}

// Eight bytes a step, the last step overlapping the one before; only the
// table's own consistency depends on it.
std::uint32_t HashBytes(std::string_view s) {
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

}  // namespace

struct ResultLines::Impl {
    // A slot holds a line of up to 12 bytes itself, so looking such a line
    // up touches one place in memory; a longer one is named by where it lies
    // in the arena. The tag is the hash with its low 4 bits replaced by the
    // kind: 0 the free slot, 1..13 a line held here of kind - 1 bytes (the
    // rest zero), kLongKind a line in the arena. The index comes from the
    // hash's upper bits, which the tag keeps, so growing needs no hashing.
    static constexpr std::size_t kInline = 12;
    static constexpr std::uint32_t kLongKind = 15;
    struct Slot {
        std::uint32_t tag = 0;
        // A line held here: bytes 0..7 in low, 8..11 in high. Whole words
        // so that a key stays in registers when passed around.
        std::uint32_t high = 0;  // or the ref of a line in the arena
        std::uint64_t low = 0;
    };
    static std::uint32_t Tag(std::uint32_t hash, std::size_t size) {
        return (hash & ~0xFu) | (size <= kInline ? static_cast<std::uint32_t>(size) + 1 : kLongKind);
    }
    static std::size_t Home(std::uint32_t hash, std::size_t mask) { return (hash >> 4) & mask; }
    // What a line's slot holds, made once per look-up; the ref is filled
    // in for a long line when it is stored.
    static Slot KeyOf(std::string_view line, std::uint32_t hash) {
        Slot s;
        const std::size_t n = line.size();
        s.tag = Tag(hash, n);
        if (n <= kInline) {
            const auto* p = reinterpret_cast<const unsigned char*>(line.data());
            s.low = n > 8 ? Load64(p) : LoadUpTo8(p, n);
            s.high = n > 8 ? static_cast<std::uint32_t>(static_cast<std::uint64_t>(Load32(p + n - 4)) >> (8 * (12 - n)))
                           : 0;
        }
        return s;
    }
    bool Holds(const Slot& s, std::string_view line, const Slot& key) const {
        if (s.tag != key.tag) return false;
        if ((key.tag & 0xF) == kLongKind) return Equal(s.high, line);
        return key.low == s.low && key.high == s.high;
    }
    // The arena: blocks of 1 MB, each line stored as its 32-bit length and its
    // bytes, never across blocks. A ref is block number * 1 MB + offset, so
    // blocks are never moved (no big copies, no demand for one huge piece of
    // address space in a 32-bit process).
    static constexpr std::uint32_t kBlockBits = 20;
    static constexpr std::uint32_t kBlock = 1u << kBlockBits;
    static constexpr std::size_t kMaxBlocks = 4096;  // refs stay below 4 GB

    std::vector<std::unique_ptr<char[]>> blocks;
    std::vector<std::uint32_t> ends;  // bytes used in each block
    std::uint32_t used = 0;    // bytes used in the last block
    std::vector<Slot> slots;   // power-of-two size, or empty
    std::size_t minSlots = 0;  // from Reserve: the size the table starts at
    std::size_t count = 0;     // distinct complete lines in the table
    // Lines too long for a block, or beyond 4 GB of arena: rare, kept plainly.
    std::unordered_set<std::string> overflow;
    std::vector<const std::string*> overflowOrder;  // elements never move

    // The piece after the last cut, not yet ended by CR LF, and where the cut
    // walk stands in it: the next byte is a trail byte, or the last byte is a
    // CR at a character start that an LF would turn into a cut.
    std::string tail;
    bool afterLead = false;
    bool pendingCr = false;
    std::uint64_t generation = 0;  // grows with every Reset

    void Clear() {
        ++generation;
        blocks.clear();
        ends.clear();
        used = 0;
        std::vector<Slot>().swap(slots);
        count = 0;
        overflow.clear();
        overflowOrder.clear();
        tail.clear();
        afterLead = false;
        pendingCr = false;
    }

    const char* At(std::uint32_t ref) const {
        return blocks[ref >> kBlockBits].get() + (ref & (kBlock - 1));
    }

    bool Equal(std::uint32_t ref, std::string_view line) const {
        const char* p = At(ref);
        std::uint32_t length;
        std::memcpy(&length, p, sizeof length);
        return length == line.size() && std::memcmp(p + sizeof length, line.data(), line.size()) == 0;
    }

    bool Find(std::string_view line, std::uint32_t hash) const { return Find(line, hash, KeyOf(line, hash)); }
    bool Find(std::string_view line, std::uint32_t hash, const Slot& key) const {
        if (!overflow.empty() && overflow.count(std::string(line)) != 0) return true;
        if (slots.empty()) return false;
        const std::size_t mask = slots.size() - 1;
        for (std::size_t i = Home(hash, mask);; i = (i + 1) & mask) {
            const Slot& s = slots[i];
            if (s.tag == 0) return false;
            if (Holds(s, line, key)) return true;
        }
    }

    // Starts fetching the stored line that the hash's first slot names.
    void PrefetchLine(std::uint32_t hash) const {
        if (slots.empty()) return;
        const Slot& s = slots[Home(hash, slots.size() - 1)];
        if ((s.tag & 0xF) == kLongKind && (s.tag >> 4) == (hash >> 4)) {
#if defined(__GNUC__) || defined(__clang__)
            __builtin_prefetch(At(s.high));
#endif
        }
    }

    void Grow() { Rehash(slots.empty() ? std::max<std::size_t>(1024, minSlots) : slots.size() * 2); }

    void Rehash(std::size_t size) {
        std::vector<Slot> old(size);
        old.swap(slots);
        const std::size_t mask = slots.size() - 1;
        for (const Slot& s : old) {
            if (s.tag == 0) continue;
            std::size_t i = Home(s.tag, mask);
            while (slots[i].tag != 0) i = (i + 1) & mask;
            slots[i] = s;
        }
    }

    // The ref of a new copy of the line in the arena, or 0 when it does not fit.
    std::uint32_t Store(std::string_view line, const Slot& key) {
        const std::size_t need = sizeof(std::uint32_t) + line.size();
        if (need > kBlock) return 0;
        if (blocks.empty() || used + need > kBlock) {
            if (blocks.size() >= kMaxBlocks) return 0;
            blocks.push_back(std::unique_ptr<char[]>(new char[kBlock]));
            ends.push_back(0);
            // Ref 0 marks the free slot: the first block starts at 4.
            used = blocks.size() == 1 ? 4 : 0;
            if (used + need > kBlock) return 0;
        }
        const std::uint32_t ref = static_cast<std::uint32_t>((blocks.size() - 1) << kBlockBits) | used;
        char* p = blocks.back().get() + used;
        const std::uint32_t length = static_cast<std::uint32_t>(line.size());
        std::memcpy(p, &length, sizeof length);
        if (line.size() <= kInline && used + sizeof length + kInline <= kBlock) {
            // The packed key holds a short line: fixed-size copies, no call.
            // The bytes past the line are scratch until the next line.
            std::memcpy(p + sizeof length, &key.low, sizeof key.low);
            std::memcpy(p + sizeof length + sizeof key.low, &key.high, sizeof key.high);
        } else if (!line.empty()) {
            std::memcpy(p + sizeof length, line.data(), line.size());
        }
        used += static_cast<std::uint32_t>(need);
        ends.back() = used;
        return ref;
    }

    // The slot of a stored line.
    static Slot Placed(std::string_view line, std::uint32_t hash, std::uint32_t ref) {
        Slot s = KeyOf(line, hash);
        if (line.size() > kInline) s.high = ref;
        return s;
    }

    void Insert(std::string_view line, std::uint32_t hash) { Insert(line, hash, KeyOf(line, hash)); }
    void Insert(std::string_view line, std::uint32_t hash, Slot key) {
        const std::uint32_t ref = Store(line, key);
        if (ref == 0) {
            const auto placed = overflow.emplace(line);
            if (placed.second) overflowOrder.push_back(&*placed.first);
            return;
        }
        if ((count + 1) * 4 > slots.size() * 3) Grow();
        const std::size_t mask = slots.size() - 1;
        std::size_t i = Home(hash, mask);
        while (slots[i].tag != 0) i = (i + 1) & mask;
        if (line.size() > kInline) key.high = ref;
        slots[i] = key;
        ++count;
    }

    // Calls f(ref, line) for every line stored from (block, offset) on.
    template <typename F>
    void ForEachStored(std::size_t block, std::uint32_t offset, F f) const {
        for (std::size_t b = block; b < blocks.size(); ++b) {
            std::uint32_t o = b == block ? offset : 0;
            if (b == 0 && o < 4) o = 4;
            while (o < ends[b]) {
                const char* p = blocks[b].get() + o;
                std::uint32_t length;
                std::memcpy(&length, p, sizeof length);
                f(static_cast<std::uint32_t>(b << kBlockBits) | o, std::string_view(p + sizeof length, length));
                o += static_cast<std::uint32_t>(sizeof length) + length;
            }
        }
    }

    Checkpoint Save() const {
        Checkpoint c;
        c.blocks = blocks.size();
        c.used = used;
        c.slots = slots.size();
        c.overflow = overflowOrder.size();
        c.tail = tail;
        c.afterLead = afterLead;
        c.pendingCr = pendingCr;
        c.generation = generation;
        return c;
    }

    void Rollback(const Checkpoint& c) {
        if (c.generation != generation) return;  // a Reset came in between
        const std::size_t from = c.blocks == 0 ? 0 : c.blocks - 1;
        const std::uint32_t offset = c.blocks == 0 ? 0 : c.used;
        if (slots.size() == c.slots) {
            // Taking the newest lines out newest first leaves the table as it
            // was before they came: each sits at the end of its probe run.
            std::vector<std::uint32_t> refs;
            ForEachStored(from, offset, [&](std::uint32_t ref, std::string_view) { refs.push_back(ref); });
            const std::size_t mask = slots.size() - 1;
            for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
                const char* p = At(*it);
                std::uint32_t length;
                std::memcpy(&length, p, sizeof length);
                const std::string_view line(p + sizeof length, length);
                const std::uint32_t hash = HashBytes(line);
                const Slot key = KeyOf(line, hash);
                std::size_t i = Home(hash, mask);
                while (!Holds(slots[i], line, key)) i = (i + 1) & mask;
                slots[i] = Slot{};
                --count;
            }
            Truncate(c);
        } else {
            // The table grew since: build it again from what stays.
            Truncate(c);
            std::fill(slots.begin(), slots.end(), Slot{});
            count = 0;
            const std::size_t mask = slots.size() - 1;
            ForEachStored(0, 0, [&](std::uint32_t ref, std::string_view line) {
                const std::uint32_t hash = HashBytes(line);
                std::size_t i = Home(hash, mask);
                while (slots[i].tag != 0) i = (i + 1) & mask;
                slots[i] = Placed(line, hash, ref);
                ++count;
            });
        }
        while (overflowOrder.size() > c.overflow) {
            overflow.erase(*overflowOrder.back());
            overflowOrder.pop_back();
        }
        tail = c.tail;
        afterLead = c.afterLead;
        pendingCr = c.pendingCr;
    }

    void Truncate(const Checkpoint& c) {
        blocks.resize(c.blocks);
        ends.resize(c.blocks);
        used = c.used;
        if (!ends.empty()) ends.back() = used;
    }

    // A complete line; kept once.
    void AddComplete(std::string_view line) {
        const std::uint32_t hash = HashBytes(line);
        if (!Find(line, hash)) Insert(line, hash);
    }

    // Walks more of the box's text on from where the walk stands, cutting at
    // CR LF at character starts.
    void Feed(std::string_view bytes) {
        const std::size_t n = bytes.size();
        if (n == 0) return;
        std::size_t i = 0;
        if (afterLead) {
            tail.push_back(bytes[0]);
            i = 1;
        } else if (pendingCr && bytes[0] == '\n') {
            tail.pop_back();  // the CR
            AddComplete(tail);
            tail.clear();
            i = 1;
        }
        afterLead = false;
        pendingCr = false;
        std::size_t start = i;
        while (i < n) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == '\r') {
                if (i + 1 < n && bytes[i + 1] == '\n') {
                    const std::string_view piece = bytes.substr(start, i - start);
                    if (tail.empty()) {
                        AddComplete(piece);
                    } else {
                        tail.append(piece);
                        AddComplete(tail);
                        tail.clear();
                    }
                    i += 2;
                    start = i;
                    continue;
                }
                if (i + 1 == n) pendingCr = true;
            }
            i += IsLeadByte(b) ? 2 : 1;
        }
        afterLead = (i > n);  // the text ends inside a character
        tail.append(bytes.substr(start));
    }

    bool Contains(std::string_view line) const {
        if (!tail.empty() && line == std::string_view(tail)) return true;
        return Find(line, HashBytes(line));
    }

    // True when line followed by CR LF is one whole line by itself: nothing
    // pending, no CR in it, and it does not end inside a character.
    bool Standalone(std::string_view line) const {
        if (!tail.empty() || afterLead || pendingCr) return false;
        std::size_t i = 0;
        const std::size_t n = line.size();
        while (i < n) {
            const unsigned char b = static_cast<unsigned char>(line[i]);
            if (b == '\r') return false;
            i += IsLeadByte(b) ? 2 : 1;
        }
        return i == n;
    }

    void Append(std::string_view line) {
        if (Standalone(line)) {
            AddComplete(line);
            return;
        }
        Feed(line);
        Feed(std::string_view("\r\n", 2));
    }

    // Contains and Append in one, hashing the line once in the common case.
    bool AppendIfAbsent(std::string_view line, std::uint32_t hash) {
        if (Standalone(line)) {
            const Slot key = KeyOf(line, hash);
            if (Find(line, hash, key)) return false;
            Insert(line, hash, key);
            return true;
        }
        if (Contains(line)) return false;
        Feed(line);
        Feed(std::string_view("\r\n", 2));
        return true;
    }
};

ResultLines::ResultLines() : impl_(std::make_unique<Impl>()) {}

void ResultLines::Reserve(std::size_t lines) {
    Impl& d = *impl_;
    // Room for the lines at three quarters full, up to 256 MB of table: the
    // table never has to be built again on the way, and a run of 10,000,000
    // lines never holds the old table beside the new one while it grows.
    constexpr std::size_t kMaxSlots = std::size_t{1} << 24;
    std::size_t size = 1024;
    while (size < kMaxSlots && size / 4 * 3 < lines) size *= 2;
    d.minSlots = std::max(d.minSlots, size);
    if (!d.slots.empty() && d.slots.size() < size) d.Rehash(size);
}
ResultLines::~ResultLines() = default;

void ResultLines::Reset(std::string_view boxText) {
    impl_->Clear();
    impl_->Feed(boxText);
}

bool ResultLines::Contains(std::string_view line) const { return impl_->Contains(line); }

void ResultLines::Append(std::string_view line) { impl_->Append(line); }

bool ResultLines::AppendIfAbsent(std::string_view line) { return impl_->AppendIfAbsent(line, HashBytes(line)); }

std::uint32_t ResultLines::Hash(std::string_view line) { return HashBytes(line); }

void ResultLines::Prefetch(std::uint32_t hash) const {
    const Impl& d = *impl_;
    if (d.slots.empty()) return;
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&d.slots[Impl::Home(hash, d.slots.size() - 1)]);
#endif
}

void ResultLines::PrefetchLine(std::uint32_t hash) const { impl_->PrefetchLine(hash); }

ResultLines::Checkpoint ResultLines::Save() const { return impl_->Save(); }

void ResultLines::Rollback(const Checkpoint& checkpoint) { impl_->Rollback(checkpoint); }

bool ResultLines::AppendIfAbsent(std::string_view line, std::uint32_t hash) {
    return impl_->AppendIfAbsent(line, hash);
}

std::size_t ResultLines::LineCount() const {
    const Impl& d = *impl_;
    std::size_t n = d.count + d.overflow.size();
    if (!d.tail.empty() && !d.Find(d.tail, HashBytes(d.tail))) ++n;
    return n;
}

}  // namespace yz
