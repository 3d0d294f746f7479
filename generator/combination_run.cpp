#include "generator/combination_run.h"

#include <algorithm>
#include <array>

#include "generator/drawn_combinations.h"
#include "generator/line_buffer.h"
#include "generator/line_hash.h"
#include "generator/result_lines.h"

namespace yz {

namespace {

// Columns 2..4 take part in a pass when ticked and not empty; column 1 always.
bool TakesPart(const ColumnSnapshot& s) { return s.ticked && s.list->MemberCount() >= 1; }

// One column's word in a pass.
struct Pick {
    const WordList* list = nullptr;
    std::uint32_t index = 0;
};
using Picks = std::array<Pick, ColumnStore::kColumns>;

// How many positions a column's draw can give: an empty list gives the
// empty word, one way like a list of one.
std::uint32_t Ways(const WordList& list) { return static_cast<std::uint32_t>(std::max(1, list.MemberCount())); }

}  // namespace

struct CombinationRun::Impl {
    Impl(const ColumnStore& c, Settings s) : columns(c), settings(s), random(s.seed) {}

    const ColumnStore& columns;
    const Settings settings;
    Random random;
    std::int32_t passesDone = 0;

    // The columns as last read: reloaded only when the store's version moved,
    // so a change is seen from the next pass on at the cost of one atomic
    // load per pass. The lists stay alive while held here.
    std::array<ColumnSnapshot, ColumnStore::kColumns + 1> snapshots{};
    std::uint64_t version = 0;

    std::unique_ptr<ResultLines> lines;  // only with de-duplication

    // The early end, with de-duplication. A pass whose line, whole by itself,
    // went through the look-up leaves that line in the set, so once every
    // tuple of positions of the lists taking part has done so, the passes
    // left can only find their lines: the run ends there, as if it had made
    // them. What was drawn counts only for the lists it was drawn from (held
    // here, so that a new list can never pass for an old one at the same
    // address) and only while the set keeps its lines: a new list taking
    // part, a column starting or stopping to take part, the box's text given
    // anew or a batch taken back start the count over. A tuple already
    // drawn needs no look-up either: its line is known to be there.
    DrawnCombinations drawn;
    std::array<WordListPtr, ColumnStore::kColumns + 1> drawnFrom{};  // null: takes no part
    std::uint32_t generation = 0;  // grows with every new drawnFrom

    void Recount() {
        std::array<WordListPtr, ColumnStore::kColumns + 1> taking{};
        std::uint64_t combinations = 1;
        for (int c = 1; c <= ColumnStore::kColumns; ++c) {
            const ColumnSnapshot& s = snapshots[c];
            if (c == 1 || TakesPart(s)) {
                taking[c] = s.list;
                combinations = std::min(combinations * Ways(*s.list), DrawnCombinations::kMaxCombinations + 1);
            }
        }
        if (taking == drawnFrom) return;
        drawnFrom = std::move(taking);
        ++generation;
        drawn.Start(combinations);
    }
    // The lines as at the latest Save, while no ResetResultText came since.
    ResultLines::Checkpoint saved;
    std::uint64_t saves = 0;
    bool savedValid = false;
    LineBuffer line;                     // the pass's line, reused

    // With de-duplication the passes are drawn ahead of their look-up in
    // groups: a group's table slots are asked for together, a group later the
    // stored lines they name, and a group after that the lines are looked up.
    // Asking in tight loops keeps many memory requests in flight; one at a
    // time between long draws, the table's misses came one after another.
    // Only within one call: what is left over at its end is put back, so a
    // change made between calls is seen from the next pass, as without
    // look-ahead.
    static constexpr int kGroup = 16;
    static constexpr int kAhead = 4 * kGroup;  // room for three groups; a power of two
    struct Ahead {
        LineBuffer line;
        std::uint32_t hash = 0;
        std::uint32_t randomBefore = 0;
        std::uint32_t tuple = 0;       // the positions drawn, as one number
        std::uint32_t generation = 0;  // of the count when drawn
        bool wholeChars = false;
        bool known = false;            // its line is in the set: no line made, no look-up
    };
    std::array<Ahead, kAhead> ahead;
    int aheadFirst = 0;
    int aheadCount = 0;  // drawn, not made
    int armed = 0;       // of those, the first ones whose stored line was asked for

    Ahead& AheadAt(int i) { return ahead[static_cast<std::size_t>((aheadFirst + i) & (kAhead - 1))]; }
    // Draws the next group and asks for its slots; asks for the stored lines
    // of the group drawn before.
    void DrawAhead(const Batch& batch, std::int32_t maxPasses);

    void Refresh() {
        const std::uint64_t v = columns.Version();
        if (v == version) return;
        // Read the version first: a change in between is caught next pass.
        version = v;
        for (int c = 1; c <= ColumnStore::kColumns; ++c) snapshots[c] = columns.Snapshot(c);
        if (lines) Recount();
    }

    // Draws column 1, then each of columns 2..4 that takes part, in order;
    // a column that takes no part takes no number. Gives how many columns
    // took part; tuple numbers their positions, column 1 the most significant.
    int Draw(Picks& picks, std::uint32_t& tuple) {
        int n = 0;
        tuple = 0;
        for (int c = 1; c <= ColumnStore::kColumns; ++c) {
            const ColumnSnapshot& s = snapshots[c];
            if (c == 1 || TakesPart(s)) {
                const WordList& list = *s.list;
                const std::uint32_t index = DrawIndex(list, random);
                picks[static_cast<std::size_t>(n++)] = Pick{&list, index};
                tuple = tuple * Ways(list) + index;
            }
        }
        return n;
    }

    // The picks' words joined, ending in CR LF, so that the line goes to the
    // output in one piece. Gives whether the line is whole characters without
    // a CR (see WordList::WholeChars).
    static bool MakeLine(const Picks& picks, int n, LineBuffer& into) {
        into.Clear();
        bool whole = true;
        for (int k = 0; k < n; ++k) {
            const WordList& list = *picks[static_cast<std::size_t>(k)].list;
            into.Append(list.Member(1 + static_cast<std::int32_t>(picks[static_cast<std::size_t>(k)].index)),
                        list.BytesEnd());
            whole = whole && list.WholeChars();
        }
        into.AppendCrLf();
        return whole;
    }

    // Every combination drawn, for the columns as they stand: the passes left
    // count as made. A change that the run has not looked at yet may matter,
    // so the run goes on until it has.
    bool NothingMoreCanCome(const Ahead& a) const {
        return drawn.Complete() && a.generation == generation && columns.Version() == version;
    }

    Batch NextPlain(std::string& out, std::int32_t maxPasses, std::size_t maxLines, std::size_t maxBytes);
    Batch NextDedup(std::string& out, std::int32_t maxPasses, std::size_t maxLines, std::size_t maxBytes);

    // The stop before the next pass, if any.
    bool Stopped(const Batch& batch, std::int32_t maxPasses, std::size_t maxLines, Stop& stop) const {
        if (passesDone >= settings.passes) {
            stop = Stop::Done;
        } else if (batch.passes >= maxPasses) {
            stop = Stop::Passes;
        } else if (batch.lines >= maxLines) {
            stop = Stop::Lines;
        } else {
            return false;
        }
        return true;
    }

    // A call always takes its first line, so a long line cannot stall a
    // caller that empties `out` between calls.
    static bool OverBytes(const Batch& batch, const std::string& out, std::size_t lineSize, std::size_t maxBytes) {
        return batch.lines > 0 && out.size() + lineSize + 2 > maxBytes;
    }
};

CombinationRun::Batch CombinationRun::Impl::NextPlain(std::string& out, std::int32_t maxPasses,
                                                      std::size_t maxLines, std::size_t maxBytes) {
    Batch batch;
    while (!Stopped(batch, maxPasses, maxLines, batch.stop)) {
        Refresh();
        const std::uint32_t before = random.State();
        Picks picks;
        std::uint32_t tuple = 0;
        MakeLine(picks, Draw(picks, tuple), line);
        const std::string_view made = line.View();
        if (OverBytes(batch, out, made.size() - 2, maxBytes)) {
            random.SetState(before);
            batch.stop = Stop::Bytes;
            break;
        }
        out.append(made);
        ++batch.lines;
        ++passesDone;
        ++batch.passes;
    }
    return batch;
}

CombinationRun::Batch CombinationRun::Impl::NextDedup(std::string& out, std::int32_t maxPasses,
                                                      std::size_t maxLines, std::size_t maxBytes) {
    Batch batch;
    aheadFirst = 0;
    aheadCount = 0;
    armed = 0;
    while (!Stopped(batch, maxPasses, maxLines, batch.stop)) {
        if (aheadCount <= 2 * kGroup) DrawAhead(batch, maxPasses);
        Ahead& a = ahead[static_cast<std::size_t>(aheadFirst)];
        if (!a.known) {
            // The byte check comes before the look-up so that the set changes
            // only with `out`; a pass put back here is made again next call.
            const std::string_view made = a.line.View();
            if (OverBytes(batch, out, made.size() - 2, maxBytes)) {
                batch.stop = Stop::Bytes;
                break;
            }
            // Counted when the line is sure to stay a line of its own: not
            // when it continues an unfinished last line of the box, nor when
            // it may end inside a character or hold a CR.
            const bool counts = a.wholeChars && a.generation == generation && drawn.Tracking() &&
                                lines->AtLineStart();
            if (lines->AppendIfAbsent(made.substr(0, made.size() - 2), a.hash, a.wholeChars)) {
                out.append(made);
                ++batch.lines;
            }
            if (counts) drawn.Mark(a.tuple);
        }
        aheadFirst = (aheadFirst + 1) & (kAhead - 1);
        --aheadCount;
        --armed;
        ++passesDone;
        ++batch.passes;
        if (NothingMoreCanCome(a)) {
            batch.passes += settings.passes - passesDone;
            passesDone = settings.passes;
            batch.stop = Stop::Exhausted;
            break;
        }
    }
    // The passes drawn but not made are made again by the next call.
    if (aheadCount > 0) random.SetState(ahead[static_cast<std::size_t>(aheadFirst)].randomBefore);
    aheadCount = 0;
    armed = 0;
    return batch;
}

void CombinationRun::Impl::DrawAhead(const Batch& batch, std::int32_t maxPasses) {
    const int before = aheadCount;
    // Never beyond the passes this call may still make.
    while (aheadCount < before + kGroup && passesDone + aheadCount < settings.passes &&
           batch.passes + aheadCount < maxPasses) {
        Ahead& a = AheadAt(aheadCount);
        Refresh();
        a.randomBefore = random.State();
        Picks picks;
        const int n = Draw(picks, a.tuple);
        a.generation = generation;
        a.known = drawn.Tracking() && drawn.Has(a.tuple);
        if (!a.known) {
            a.wholeChars = MakeLine(picks, n, a.line);
            const std::string_view made = a.line.View();
            a.hash = HashLine(made.substr(0, made.size() - 2));
        }
        ++aheadCount;
    }
    for (int i = before; i < aheadCount; ++i) {
        if (!AheadAt(i).known) lines->Prefetch(AheadAt(i).hash);
    }
    // The group drawn before had a group's time for its slots to come; at a
    // call's start there is none, and the new group is armed at once.
    int upTo = armed;
    if (before > armed) {
        upTo = std::min(armed + kGroup, before);
    } else if (armed == 0) {
        upTo = aheadCount;
    }
    for (int i = armed; i < upTo; ++i) {
        if (!AheadAt(i).known) lines->PrefetchLine(AheadAt(i).hash);
    }
    armed = upTo;
}

CombinationRun::CombinationRun(const ColumnStore& columns, Settings settings)
    : impl_(std::make_unique<Impl>(columns, settings)) {
    if (settings.dedup) {
        impl_->lines = std::make_unique<ResultLines>();
        // A run adds at most one line a pass, and no more lines than its
        // columns can combine (as they stand at the start).
        std::uint64_t combinations = 1;
        for (int c = 1; c <= ColumnStore::kColumns && combinations < (1u << 30); ++c) {
            const ColumnSnapshot s = columns.Snapshot(c);
            if (c == 1 || TakesPart(s))
                combinations *= static_cast<std::uint64_t>(std::max(1, s.list->MemberCount()));
        }
        const std::uint64_t passes = settings.passes > 0 ? static_cast<std::uint64_t>(settings.passes) : 0;
        impl_->lines->Reserve(static_cast<std::size_t>(std::min(passes, combinations)));
    }
}

CombinationRun::~CombinationRun() = default;

CombinationRun::Batch CombinationRun::Next(std::string& out, std::int32_t maxPasses,
                                           std::size_t maxLines, std::size_t maxBytes) {
    return impl_->lines ? impl_->NextDedup(out, maxPasses, maxLines, maxBytes)
                        : impl_->NextPlain(out, maxPasses, maxLines, maxBytes);
}

std::int32_t CombinationRun::PassesDone() const { return impl_->passesDone; }
std::int32_t CombinationRun::Passes() const { return impl_->settings.passes; }
bool CombinationRun::Done() const { return impl_->passesDone >= impl_->settings.passes; }

void CombinationRun::ResetResultText(std::string_view boxText) {
    if (impl_->lines) impl_->lines->Reset(boxText);
    // The box may have lost lines: every combination has to come again.
    impl_->drawn.Clear();
    impl_->savedValid = false;
}

CombinationRun::Mark CombinationRun::Save() const {
    Impl& d = *impl_;
    ++d.saves;
    if (d.lines) {
        d.saved = d.lines->Save();
        d.savedValid = true;
    }
    return Mark{d.random.State(), d.passesDone, d.saves};
}

void CombinationRun::Restore(const Mark& mark) {
    Impl& d = *impl_;
    if (d.lines && d.savedValid && mark.save == d.saves) d.lines->Rollback(d.saved);
    // Lines taken back may have been the only trace of what was drawn.
    d.drawn.Clear();
    impl_->random.SetState(mark.random);
    std::int32_t done = mark.passesDone < 0 ? 0 : mark.passesDone;
    if (impl_->settings.passes > 0 && done > impl_->settings.passes) done = impl_->settings.passes;
    impl_->passesDone = done;
}

}  // namespace yz
