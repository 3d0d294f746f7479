// The set of the result box's whole lines, for de-duplication.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace yz {

// The lines the result box holds, for de-duplication by whole lines: the
// box's text cut at CR LF (at character starts, as a column is cut). A last
// piece without CR LF counts as a line; the next line appended continues it.
class ResultLines {
public:
    ResultLines();
    ~ResultLines();
    ResultLines(const ResultLines&) = delete;
    ResultLines& operator=(const ResultLines&) = delete;

    // «ab\r\n» holds the line «ab», «\r\n» one empty line, «» none, and «ab»
    // the unfinished line «ab».
    void Reset(std::string_view boxText);
    // The line equals a whole line of the box (the unfinished last one
    // included), byte for byte.
    bool Contains(std::string_view line) const;
    // The line was appended to the box, followed by CR LF: afterwards the set
    // is what Reset(old text + line + CR LF) would give.
    void Append(std::string_view line);
    // Append unless Contains; true when appended.
    bool AppendIfAbsent(std::string_view line);
    // The same with the line's HashLine() known. wholeChars says the caller
    // knows the line holds no CR where a character starts and ends where a
    // character ends, so it need not walk it. Prefetch(hash) asks for the
    // table's memory ahead and, a little later, PrefetchLine(hash) for the
    // stored line that may match, so a run can look several lines up at once.
    void Prefetch(std::uint32_t hash) const;
    void PrefetchLine(std::uint32_t hash) const;
    bool AppendIfAbsent(std::string_view line, std::uint32_t hash, bool wholeChars = false);
    // A point to go back to: Rollback forgets the lines appended since the
    // latest Save. A checkpoint that is not the latest one, or one from
    // before a Reset, does nothing.
    struct Checkpoint {
        std::size_t blocks = 0;
        std::uint32_t used = 0;
        std::size_t overflow = 0;
        std::string tail;
        bool afterLead = false;
        bool pendingCr = false;
        std::uint64_t save = 0;
    };
    Checkpoint Save();
    void Rollback(const Checkpoint& checkpoint);
    // Expect about this many lines: the table is made that large at once
    // (up to a bound) and keeps the size over Reset, instead of growing step
    // by step, building itself again each time.
    void Reserve(std::size_t lines);
    // The box's text ends where a line ends (or is empty): a line that is
    // whole characters without a CR, appended now, stays a line of its own.
    bool AtLineStart() const;
    // Distinct lines held, the unfinished last one included.
    std::size_t LineCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace yz
