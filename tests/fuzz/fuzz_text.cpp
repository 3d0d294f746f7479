// Checks the split and the number reading against plain
// reference versions written out step by step here.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "text/text.h"
#include "text/word_list.h"

namespace {

// Which bytes start a character: a lead byte owns the byte after it.
std::vector<bool> CharacterStarts(std::string_view s) {
    // Marks each byte that starts a character: after a lead byte the next byte is skipped as its
    // trail, so "\xB0\xA1a" gives {true, false, true}, while a lead byte as the last byte is still
    // marked as a start.
    std::vector<bool> starts(s.size(), false);
    bool trail = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (trail) {
            trail = false;
            continue;
        }
        starts[i] = true;
        trail = yz::IsLeadByte(static_cast<unsigned char>(s[i]));
    }
    return starts;
}

// Cuts at CR LF only where the CR starts a character, keeping empty members between breaks but
// dropping an empty last piece: "a\r\n\r\nb" gives {"a", "", "b"}, "a\r\n" gives {"a"}, and empty
// text gives no members.
std::vector<std::string> ReferenceSplit(std::string_view s) {
    std::vector<std::string> members;
    const std::vector<bool> starts = CharacterStarts(s);
    std::string piece;
    std::size_t i = 0;
    while (i < s.size()) {
        if (starts[i] && i + 1 < s.size() && s[i] == '\r' && s[i + 1] == '\n') {
            members.push_back(piece);
            piece.clear();
            i += 2;
        } else {
            piece += s[i];
            ++i;
        }
    }
    if (!piece.empty()) members.push_back(piece);
    return members;
}

// Folds two-byte pairs: a 0xA3 lead with a trail from 0xA1 to 0xFE becomes the trail minus 0x80,
// so A3 B1 gives 0x31, the digit 1; four more pairs become one ASCII byte each, and other pairs
// pass through unchanged.
std::string ReferenceFold(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (!yz::IsLeadByte(b)) {
            out += static_cast<char>(b);
            continue;
        }
        // A lead byte at the very end has no trail and is dropped from the folded text.
        if (i + 1 == s.size()) break;
        const unsigned char t = static_cast<unsigned char>(s[++i]);
        if (b == 0xA3 && t >= 0xA1 && t <= 0xFE) out += static_cast<char>(t - 0x80);
        else if (b == 0xA1 && t == 0xA1) out += ' ';
        else if (b == 0xA1 && t == 0xAB) out += '~';
        else if (b == 0xA1 && (t == 0xEE || t == 0xEF)) out += '*';
        else {
            out += static_cast<char>(b);
            out += static_cast<char>(t);
        }
    }
    return out;
}

// Reads the folded text like strtol without range limits: whitespace, an optional sign, then
// digits, all in unsigned 32-bit arithmetic, so it wraps instead of failing; "-12" gives 12 times
// 0xFFFFFFFF, which is 2^32 - 12, or -12, and no digits give 0.
std::int32_t ReferenceInteger(std::string_view text) {
    const std::string s = ReferenceFold(text);
    std::size_t i = 0;
    while (i < s.size() && std::strchr("\t\n\v\f\r ", s[i]) != nullptr && s[i] != '\0') ++i;
    std::uint32_t sign = 1;
    if (i < s.size() && s[i] == '-') {
        sign = 0xFFFFFFFFu;
        ++i;
    } else if (i < s.size() && s[i] == '+') {
        ++i;
    }
    std::uint32_t v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) v = v * 10u + static_cast<std::uint32_t>(s[i] - '0');
    return static_cast<std::int32_t>(v * sign);
}

void Check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const yz::WordList list = yz::WordListFromText(text);
    const std::vector<std::string> expected = ReferenceSplit(text);
    Check(list.MemberCount() == static_cast<std::int32_t>(expected.size()));
    for (std::size_t k = 0; k < expected.size(); ++k) Check(list.Member(static_cast<std::int32_t>(k + 1)) == expected[k]);
    if (list.MemberCount() > 0) {
        // Seeding with the input size keeps every run of one input repeatable.
        yz::Random r(static_cast<std::uint32_t>(size));
        for (int k = 0; k < 4; ++k) {
            const std::int32_t pos = yz::DrawPosition(list.MemberCount(), r);
            Check(pos >= 1 && pos <= list.MemberCount());
        }
        const std::string_view drawn = yz::DrawMember(list, r);
        bool found = false;
        for (const std::string& m : expected) found = found || m == drawn;
        Check(found);
    }

    const std::int32_t value = yz::TextToInteger(text);
    Check(value == ReferenceInteger(text));
    // Writing the value and reading it back must give the same number, negatives included.
    Check(yz::TextToInteger(yz::IntegerToText(value)) == value);
    Check(yz::FoldFullWidth(text) == ReferenceFold(text));

    return 0;
}
