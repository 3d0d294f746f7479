// ResultLines: the set of the result box's whole lines.
//
// An open-addressing table finds the lines and holds short ones itself;
// longer ones live one after another in an arena of fixed blocks. Nothing is
// allocated per line, so millions of lines cost the blocks and one table.
#include <algorithm>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "generator/line_hash.h"
#include "generator/result_lines.h"
#include "text/text.h"

namespace yz {

using line_hash::Load32;
using line_hash::Load64;
using line_hash::LoadUpTo8;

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
    // The arena of lines too long for a slot: blocks of 1 MB, each line
    // stored as its 32-bit length and its bytes, never across blocks. A ref
    // is block number * 1 MB + offset, so blocks are never moved (no big copies, no demand for one huge piece of
    // address space in a 32-bit process).
    static constexpr std::uint32_t kBlockBits = 20;
    static constexpr std::uint32_t kBlock = 1u << kBlockBits;
    static constexpr std::size_t kMaxBlocks = 4096;  // refs stay below 4 GB

    std::vector<std::unique_ptr<char[]>> blocks;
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
    // The slots filled since the latest Save, for Rollback; kept only while
    // that checkpoint may still be wanted, so a run without one logs nothing.
    std::vector<Slot> log;
    bool logging = false;
    std::uint64_t saves = 0;  // grows with every Save and Reset

    void Clear() {
        ++saves;
        logging = false;
        log.clear();
        blocks.clear();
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

    // The slot holding the line, or the free slot where it would go.
    std::size_t Probe(std::string_view line, std::uint32_t hash, const Slot& key) const {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = Home(hash, mask);
        while (slots[i].tag != 0 && !Holds(slots[i], line, key)) i = (i + 1) & mask;
        return i;
    }

    bool Find(std::string_view line, std::uint32_t hash) const {
        if (!overflow.empty() && overflow.count(std::string(line)) != 0) return true;
        if (slots.empty()) return false;
        return slots[Probe(line, hash, KeyOf(line, hash))].tag != 0;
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

    // The ref of a new copy of a long line in the arena, or 0 when it does
    // not fit.
    std::uint32_t Store(std::string_view line) {
        const std::size_t need = sizeof(std::uint32_t) + line.size();
        if (need > kBlock) return 0;
        if (blocks.empty() || used + need > kBlock) {
            if (blocks.size() >= kMaxBlocks) return 0;
            blocks.push_back(std::unique_ptr<char[]>(new char[kBlock]));
            // Ref 0 marks no line: the first block starts at 4.
            used = blocks.size() == 1 ? 4 : 0;
            if (used + need > kBlock) return 0;
        }
        const std::uint32_t ref = static_cast<std::uint32_t>((blocks.size() - 1) << kBlockBits) | used;
        char* p = blocks.back().get() + used;
        const std::uint32_t length = static_cast<std::uint32_t>(line.size());
        std::memcpy(p, &length, sizeof length);
        std::memcpy(p + sizeof length, line.data(), line.size());
        used += static_cast<std::uint32_t>(need);
        return ref;
    }

    // Room for one more line at three quarters full, made before a probe so
    // that the free slot it finds stays where the line goes.
    void MakeRoom() {
        if ((count + 1) * 4 > slots.size() * 3) Grow();
    }

    // The line, not in the set, goes into free slot i (found by Probe after
    // MakeRoom) or, when the arena cannot take it, into the overflow.
    void Place(std::size_t i, std::string_view line, Slot key) {
        if (line.size() > kInline) {
            key.high = Store(line);
            if (key.high == 0) {
                const auto placed = overflow.emplace(line);
                if (placed.second) overflowOrder.push_back(&*placed.first);
                return;
            }
        }
        if (logging) log.push_back(key);
        slots[i] = key;
        ++count;
    }

    void Insert(std::string_view line, std::uint32_t hash) {
        MakeRoom();
        const Slot key = KeyOf(line, hash);
        Place(Probe(line, hash, key), line, key);
    }

    // Empties the slot that holds exactly this key, moving later entries of
    // its probe run back so that every entry stays reachable from its home.
    void Remove(const Slot& key) {
        const std::size_t mask = slots.size() - 1;
        std::size_t i = Home(key.tag, mask);
        while (!(slots[i].tag == key.tag && slots[i].high == key.high && slots[i].low == key.low))
            i = (i + 1) & mask;
        for (std::size_t j = (i + 1) & mask; slots[j].tag != 0; j = (j + 1) & mask) {
            // Entry j may fill the hole at i when its home is not within (i, j].
            const std::size_t home = Home(slots[j].tag, mask);
            if (((j - home) & mask) >= ((j - i) & mask)) {
                slots[i] = slots[j];
                i = j;
            }
        }
        slots[i] = Slot{};
        --count;
    }

    Checkpoint Save() {
        ++saves;
        logging = true;
        log.clear();
        Checkpoint c;
        c.blocks = blocks.size();
        c.used = used;
        c.overflow = overflowOrder.size();
        c.tail = tail;
        c.afterLead = afterLead;
        c.pendingCr = pendingCr;
        c.save = saves;
        return c;
    }

    void Rollback(const Checkpoint& c) {
        if (c.save != saves) return;  // not the latest Save, or a Reset came since
        for (auto it = log.rbegin(); it != log.rend(); ++it) Remove(*it);
        log.clear();
        blocks.resize(c.blocks);
        used = c.used;
        while (overflowOrder.size() > c.overflow) {
            overflow.erase(*overflowOrder.back());
            overflowOrder.pop_back();
        }
        tail = c.tail;
        afterLead = c.afterLead;
        pendingCr = c.pendingCr;
    }

    // A complete line; kept once.
    void AddComplete(std::string_view line) {
        const std::uint32_t hash = HashLine(line);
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
        return Find(line, HashLine(line));
    }

    // True when line followed by CR LF is one whole line by itself: nothing
    // pending, no CR in it, and it does not end inside a character.
    bool Standalone(std::string_view line, bool wholeChars) const {
        if (!tail.empty() || afterLead || pendingCr) return false;
        if (wholeChars) return true;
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
        if (Standalone(line, false)) {
            AddComplete(line);
            return;
        }
        Feed(line);
        Feed(std::string_view("\r\n", 2));
    }

    // Contains and Append in one, hashing the line once and probing the
    // table once in the common case.
    bool AppendIfAbsent(std::string_view line, std::uint32_t hash, bool wholeChars) {
        if (Standalone(line, wholeChars)) {
            if (!overflow.empty() && overflow.count(std::string(line)) != 0) return false;
            MakeRoom();
            const Slot key = KeyOf(line, hash);
            const std::size_t i = Probe(line, hash, key);
            if (slots[i].tag != 0) return false;
            Place(i, line, key);
            return true;
        }
        if (Contains(line)) return false;
        Feed(line);
        Feed(std::string_view("\r\n", 2));
        return true;
    }
};

ResultLines::ResultLines() : impl_(std::make_unique<Impl>()) {}
ResultLines::~ResultLines() = default;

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

void ResultLines::Reset(std::string_view boxText) {
    impl_->Clear();
    impl_->Feed(boxText);
}

bool ResultLines::Contains(std::string_view line) const { return impl_->Contains(line); }

void ResultLines::Append(std::string_view line) { impl_->Append(line); }

bool ResultLines::AppendIfAbsent(std::string_view line) {
    return impl_->AppendIfAbsent(line, HashLine(line), false);
}

void ResultLines::Prefetch(std::uint32_t hash) const {
    const Impl& d = *impl_;
    if (d.slots.empty()) return;
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(&d.slots[Impl::Home(hash, d.slots.size() - 1)]);
#endif
}

void ResultLines::PrefetchLine(std::uint32_t hash) const { impl_->PrefetchLine(hash); }

ResultLines::Checkpoint ResultLines::Save() { return impl_->Save(); }

void ResultLines::Rollback(const Checkpoint& checkpoint) { impl_->Rollback(checkpoint); }

bool ResultLines::AppendIfAbsent(std::string_view line, std::uint32_t hash, bool wholeChars) {
    return impl_->AppendIfAbsent(line, hash, wholeChars);
}

bool ResultLines::AtLineStart() const {
    const Impl& d = *impl_;
    return d.tail.empty() && !d.afterLead && !d.pendingCr;
}

std::size_t ResultLines::LineCount() const {
    const Impl& d = *impl_;
    std::size_t n = d.count + d.overflow.size();
    if (!d.tail.empty() && !d.Find(d.tail, HashLine(d.tail))) ++n;
    return n;
}

}  // namespace yz
