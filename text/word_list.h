// WordList: the words of one column, the column's text cut at CR LF.
//
// A list is immutable once built and is shared between the window thread and
// a combination run through std::shared_ptr<const WordList>: a replacement of
// a column's list never frees a list that a draw still reads.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace yz {

// a % d for a fixed d without a division instruction, exact for every
// 32-bit a and d >= 1 (Lemire's method: M = ceil(2^64 / d), the remainder
// is the high bits of (M * a mod 2^64) * d). Two 32-bit multiplies make the
// 96-bit product, so a 32-bit build needs no 128-bit type.
class FastModulo {
public:
    FastModulo() = default;
    explicit FastModulo(std::uint32_t d) : m_(d > 1 ? ~std::uint64_t{0} / d + 1 : 0), d_(d) {}
    std::uint32_t Of(std::uint32_t a) const {
        if (d_ <= 1) return 0;
        const std::uint64_t low = m_ * a;
        const std::uint64_t t = (low & 0xFFFFFFFFu) * d_;
        const std::uint64_t u = (low >> 32) * d_ + (t >> 32);
        return static_cast<std::uint32_t>(u >> 32);
    }

private:
    std::uint64_t m_ = 0;
    std::uint32_t d_ = 0;
};

class WordList {
public:
    WordList() = default;

    // One pass over the text; CR LF recognised only at a character start.
    static WordList FromText(std::string_view text);
    // The same list, keeping the given text as its storage instead of a copy:
    // a column of megabytes is split on every keystroke.
    static WordList FromText(std::string&& text);
    static WordList FromText(const char* text) { return FromText(std::string_view(text)); }

    std::int32_t MemberCount() const { return static_cast<std::int32_t>(starts_.size()); }
    // pos is 1-based, 1 <= pos <= MemberCount().
    std::string_view Member(std::int32_t pos) const {
        if (pos < 1 || pos > MemberCount()) return {};
        const std::size_t k = static_cast<std::size_t>(pos - 1);
        return std::string_view(bytes_.data() + starts_[k], ends_[k] - starts_[k]);
    }

    // Where the bytes the members lie in end: a reader may read up to here.
    const char* BytesEnd() const { return bytes_.data() + bytes_.size(); }
    // r % MemberCount(), for drawing a member.
    std::uint32_t MemberModulo(std::uint32_t r) const { return modulo_.Of(r); }
    // Every member is whole characters with no CR where one starts: words
    // joined from such lists need no walk to know where their characters are.
    bool WholeChars() const { return wholeChars_; }

private:
    void Split();

    std::string bytes_;                  // the members' bytes, one after another
    std::vector<std::uint32_t> starts_;  // member i spans [starts_[i], ends_[i])
    std::vector<std::uint32_t> ends_;
    bool wholeChars_ = true;
    FastModulo modulo_;
};

using WordListPtr = std::shared_ptr<const WordList>;

inline WordList WordListFromText(std::string_view text) { return WordList::FromText(text); }
inline std::int32_t MemberCount(const WordList& list) { return list.MemberCount(); }

// The per-run random generator: 214013 / 2531011, 15 bits out.
class Random {
public:
    explicit Random(std::uint32_t state = 0) : state_(state) {}
    int NextRandom() {  // 0..32767
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }
    std::uint32_t State() const { return state_; }
    void SetState(std::uint32_t s) { state_ = s; }

private:
    std::uint32_t state_;
};

// seed = tick + offset; offset += (seed & 0xFF) + 100: two seedings in the
// same tick still differ. Safe to call from several threads at once. Gives
// the seed.
class Seeder {
public:
    explicit Seeder(std::uint32_t offset = 0) : offset_(offset) {}
    std::uint32_t Seed(Random& random, std::uint32_t tickCount);

private:
    std::atomic<std::uint32_t> offset_;
};
// The program's one seeder, whose offset lives as long as the process.
std::uint32_t SeedRandom(Random& random, std::uint32_t tickCount);

// Position 1..n of the member drawn (n >= 1). n == 1 takes no number; up to
// 32768 members one NextRandom; beyond that two, so every member can come.
inline std::int32_t DrawPosition(std::int32_t memberCount, Random& random) {
    if (memberCount <= 1) return memberCount < 1 ? 0 : 1;
    const std::uint32_t n = static_cast<std::uint32_t>(memberCount);
    if (n <= 32768u) {
        return static_cast<std::int32_t>(1u + static_cast<std::uint32_t>(random.NextRandom()) % n);
    }
    // One output has only 15 bits; two give 30, so every member of a long
    // list can be drawn (the bias of the modulo is below n / 2^30).
    const std::uint32_t a = static_cast<std::uint32_t>(random.NextRandom());
    const std::uint32_t b = static_cast<std::uint32_t>(random.NextRandom());
    return static_cast<std::int32_t>(1u + ((a << 15) | b) % n);
}

// The index, 0 to n - 1, of the member drawn from a list of n members, with
// the numbers DrawPosition takes; 0, taking no number, for one member or none.
inline std::uint32_t DrawIndex(const WordList& list, Random& random) {
    // DrawPosition with the list's own modulo: the run's hottest division.
    const std::int32_t n = list.MemberCount();
    if (n <= 1) return 0;
    std::uint32_t r = static_cast<std::uint32_t>(random.NextRandom());
    if (n > 32768) r = (r << 15) | static_cast<std::uint32_t>(random.NextRandom());
    return list.MemberModulo(r);
}

// The member drawn; the empty text from an empty list. The view lives as long
// as the list.
inline std::string_view DrawMember(const WordList& list, Random& random) {
    return list.Member(1 + static_cast<std::int32_t>(DrawIndex(list, random)));
}

}  // namespace yz
