// The combination run against a plain loop written from the run's steps: one
// pass at a time, columns read as plain texts, and de-duplication by cutting
// the result text into lines and looking for the new line among them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <array>
#include <atomic>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "columns/column_store.h"
#include "generator/combination_run.h"
#include "text/word_list.h"
#include "tests/support/reference.h"

namespace yz {
namespace {

using reference::CutLines;

struct RefColumn {
    std::string text;
    bool ticked = false;
};
using RefColumns = std::array<RefColumn, 5>;  // 1..4

// A change made between passes: before pass `pass` (1-based), column
// `column` gets `text` (when set) and `ticked`. Column 0 is the result box,
// edited by somebody else: it keeps its first `keep` bytes and `text` is
// typed after them.
struct Change {
    std::int32_t pass = 0;
    int column = 0;
    std::string text;
    bool setText = false;
    bool ticked = false;
    std::size_t keep = SIZE_MAX;
};

std::string EditedBox(const std::string& box, const Change& c) {
    return box.substr(0, std::min(c.keep, box.size())) + c.text;
}

struct RefRandom {
    std::uint32_t state;
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

std::string RefDraw(const std::string& text, RefRandom& random) {
    const std::vector<std::string> words = CutLines(text);
    const std::size_t n = words.size();
    if (n == 0) return {};
    if (n == 1) return words[0];
    return words[static_cast<std::size_t>(random.Next()) % n];
}

void ApplyRef(RefColumns& cols, const Change& c) {
    if (c.setText) cols[c.column].text = c.text;
    cols[c.column].ticked = c.ticked;
}

// Returns the result box's text after N passes, starting from `box`.
std::string ReferenceRun(RefColumns cols, std::int32_t n, bool dedup, std::uint32_t seed,
                         const std::vector<Change>& changes, std::string box = {}) {
    RefRandom random{seed};
    // The box's lines, cut again whenever the box changed.
    std::set<std::string> lines;
    bool cut = false;
    for (std::int32_t r = 1; r <= n; ++r) {
        for (const Change& c : changes) {
            if (c.pass != r) continue;
            if (c.column == 0) {
                box = EditedBox(box, c);
                cut = false;
            } else {
                ApplyRef(cols, c);
            }
        }
        std::string words[5];
        words[1] = RefDraw(cols[1].text, random);
        for (int c = 2; c <= 4; ++c) {
            if (cols[c].ticked && !cols[c].text.empty()) words[c] = RefDraw(cols[c].text, random);
        }
        const std::string line = words[1] + words[2] + words[3] + words[4];
        if (dedup) {
            if (!cut) {
                const std::vector<std::string> all = CutLines(box);
                lines = std::set<std::string>(all.begin(), all.end());
                cut = true;
            }
            if (lines.count(line) != 0) continue;
        }
        box += line + "\r\n";
        cut = false;
    }
    return box;
}

void Apply(ColumnStore& store, const Change& c) {
    if (c.setText) store.ReplaceWordList(c.column, std::make_shared<const WordList>(WordList::FromText(c.text)));
    store.SetTicked(c.column, c.ticked);
}

void Load(ColumnStore& store, const RefColumns& cols) {
    for (int c = 1; c <= 4; ++c) {
        store.ReplaceWordList(c, std::make_shared<const WordList>(WordList::FromText(cols[c].text)));
        store.SetTicked(c, cols[c].ticked);
    }
}

// The run, one pass per call so the store can change between passes. With
// `seen`, the changes made before the run ended (an early end leaves the
// later ones out).
std::string StepRun(const RefColumns& cols, std::int32_t n, bool dedup, std::uint32_t seed,
                    const std::vector<Change>& changes, std::vector<Change>* seen = nullptr) {
    ColumnStore store;
    Load(store, cols);
    CombinationRun run(store, {n, dedup, seed});
    std::string out;
    while (!run.Done()) {
        const std::int32_t next = run.PassesDone() + 1;
        for (const Change& c : changes) {
            if (c.pass != next) continue;
            Apply(store, c);
            if (seen) seen->push_back(c);
        }
        const CombinationRun::Batch b = run.Next(out, 1, SIZE_MAX, SIZE_MAX);
        if (b.stop == CombinationRun::Stop::Exhausted) break;
        EXPECT_EQ(b.passes, 1);
        if (b.passes != 1) break;
    }
    return out;
}

// The run in one call.
std::string WholeRun(const RefColumns& cols, std::int32_t n, bool dedup, std::uint32_t seed) {
    ColumnStore store;
    Load(store, cols);
    CombinationRun run(store, {n, dedup, seed});
    std::string out;
    const CombinationRun::Batch b = run.Next(out, INT32_MAX, SIZE_MAX, SIZE_MAX);
    EXPECT_TRUE(b.stop == CombinationRun::Stop::Done || (dedup && b.stop == CombinationRun::Stop::Exhausted));
    EXPECT_EQ(b.passes, std::max(n, 0));
    EXPECT_TRUE(run.Done());
    return out;
}

RefColumns Cols(std::string c1, std::string c2 = {}, bool t2 = false, std::string c3 = {}, bool t3 = false,
                std::string c4 = {}, bool t4 = false) {
    RefColumns cols;
    cols[1] = {std::move(c1), false};
    cols[2] = {std::move(c2), t2};
    cols[3] = {std::move(c3), t3};
    cols[4] = {std::move(c4), t4};
    return cols;
}

struct RunCase {
    const char* name;
    RefColumns cols;
    std::int32_t passes;
    std::vector<Change> changes;
};

std::vector<RunCase> RunCases() {
    const std::string ten = "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj";
    return {
        {"one column", Cols("x\r\ny\r\nz"), 40, {}},
        {"one word", Cols("x"), 5, {}},
        {"column 2 unticked, 3 ticked", Cols(ten, "p\r\nq", false, "u\r\nv\r\nw", true), 60, {}},
        {"ticked but empty takes no draw", Cols(ten, "", true, "u\r\nv\r\nw", true, "", true), 60, {}},
        {"one member takes no number", Cols(ten, "only", true, "u\r\nv\r\nw", true, "k\r\nl", true), 60, {}},
        {"all four", Cols(ten, "1\r\n2\r\n3", true, "u\r\nv", true, "k\r\nl\r\nm\r\nn\r\no", true), 200, {}},
        // GBK words, empty members, lone CR and LF, a lead byte at the end.
        {"odd content",
         Cols("\xC6\xBB\xB9\xFB\r\n\r\n\xCA\xD6\xBB\xFA\r\na\rb\r\nc\nd\r\n\x81\r\n\r\n\x81", "\r\n\r\n", true,
              "\xFF", true, "\x81\r\x0a\r\n\x0d", true),
         80, {}},
        // Words around the sizes a line is copied in, the longest at the
        // end of its list; lines from 2 to over 200 bytes.
        {"words of many sizes",
         Cols("a\r\n" + std::string(15, 'b') + "\r\n" + std::string(16, 'c') + "\r\n" + std::string(17, 'd'),
              std::string(40, 'e') + "\r\n\r\n" + std::string(95, 'f'), true, "g\r\n" + std::string(70, 'h'), true),
         80, {}},
        {"empty column 1", Cols("", "p\r\nq", true), 20, {}},
        {"nothing anywhere", Cols(""), 10, {}},
        {"column 2 unticked mid-run", Cols(ten, "p\r\nq\r\nr", true, "u\r\nv", true), 60,
         {{20, 2, {}, false, false}, {40, 2, {}, false, true}}},
        {"lists replaced mid-run", Cols(ten, "p\r\nq\r\nr", true, "u\r\nv", true), 60,
         {{10, 1, "X\r\nY", true, false},
          {25, 3, "", true, true},   // ticked, emptied: takes no part
          {30, 2, "solo", true, true},
          {45, 3, "s\r\nt\r\nu\r\nv", true, true}}},
    };
}

TEST(CombinationRun, MatchesReferenceLoop) {
    const std::uint32_t seeds[] = {0u, 1u, 12345u, 0xFFFFFFFFu, 0x80000000u};
    for (const RunCase& rc : RunCases()) {
        for (std::uint32_t seed : seeds) {
            for (bool dedup : {false, true}) {
                SCOPED_TRACE(std::string(rc.name) + " seed " + std::to_string(seed) + (dedup ? " dedup" : ""));
                const std::string want = ReferenceRun(rc.cols, rc.passes, dedup, seed, rc.changes);
                std::vector<Change> seen;
                const std::string stepped = StepRun(rc.cols, rc.passes, dedup, seed, rc.changes, &seen);
                EXPECT_EQ(stepped, ReferenceRun(rc.cols, rc.passes, dedup, seed, seen));
                if (!dedup) {
                    EXPECT_EQ(stepped, want);
                }
                if (rc.changes.empty()) {
                    EXPECT_EQ(WholeRun(rc.cols, rc.passes, dedup, seed), want);
                }
            }
        }
    }
}

TEST(CombinationRun, KnownLinesForSeedOne) {
    // Seed 1 gives 41, 18467, 6334, 26500, 19169: positions 3, 3, 2, 2, 3 of three.
    EXPECT_EQ(WholeRun(Cols("a\r\nb\r\nc"), 5, false, 1), "c\r\nc\r\nb\r\nb\r\nc\r\n");
    EXPECT_EQ(WholeRun(Cols("a\r\nb\r\nc"), 5, true, 1), "c\r\nb\r\n");
    // Column 1 draws 41, column 3 (column 2 being one word) 18467; and so on.
    EXPECT_EQ(WholeRun(Cols("a\r\nb\r\nc", "-", true, "x\r\ny\r\nz", true), 2, false, 1), "c-z\r\nb-y\r\n");
}

TEST(CombinationRun, NoPassesBelowOne) {
    for (std::int32_t n : {0, -1, INT32_MIN}) {
        ColumnStore store;
        Load(store, Cols("x"));
        CombinationRun run(store, {n, true, 7});
        EXPECT_TRUE(run.Done());
        std::string out;
        const CombinationRun::Batch b = run.Next(out, 10, 10, 1000);
        EXPECT_EQ(b.stop, CombinationRun::Stop::Done);
        EXPECT_EQ(b.passes, 0);
        EXPECT_EQ(b.lines, 0u);
        EXPECT_EQ(out, "");
    }
}

// Batches cut by passes, lines or bytes give the same text as one call, and a
// pass cut off by the byte limit is not counted.
TEST(CombinationRun, BatchLimitsKeepTheSequence) {
    const RefColumns cols = Cols("a\r\nbb\r\nccc\r\ndddd", "1\r\n22\r\n333", true);
    for (bool dedup : {false, true}) {
        const std::string want = WholeRun(cols, 300, dedup, 99);
        struct Limit {
            std::int32_t passes;
            std::size_t lines;
            std::size_t bytes;
        };
        for (const Limit lim : {Limit{7, SIZE_MAX, SIZE_MAX}, Limit{INT32_MAX, 5, SIZE_MAX},
                                Limit{INT32_MAX, SIZE_MAX, 40}, Limit{3, 2, 9}, Limit{INT32_MAX, SIZE_MAX, 0}}) {
            SCOPED_TRACE(std::to_string(lim.passes) + "/" + std::to_string(lim.lines) + "/" +
                         std::to_string(lim.bytes) + (dedup ? " dedup" : ""));
            ColumnStore store;
            Load(store, cols);
            CombinationRun run(store, {300, dedup, 99});
            std::string all;
            int calls = 0;
            while (!run.Done() && calls < 10000) {
                ++calls;
                std::string out;
                const std::int32_t before = run.PassesDone();
                const CombinationRun::Batch b = run.Next(out, lim.passes, lim.lines, lim.bytes);
                EXPECT_EQ(run.PassesDone() - before, b.passes);
                EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')), b.lines);
                // An early end counts the passes it leaves out.
                if (b.stop != CombinationRun::Stop::Exhausted) {
                    EXPECT_LE(b.passes, lim.passes);
                }
                EXPECT_LE(b.lines, lim.lines);
                if (b.lines > 1) {
                    EXPECT_LE(out.size(), lim.bytes);
                }
                if (b.stop == CombinationRun::Stop::Bytes) {
                    EXPECT_GE(b.lines, 1u);
                    EXPECT_FALSE(run.Done());
                }
                all += out;
            }
            EXPECT_TRUE(run.Done());
            EXPECT_EQ(all, want);
        }
    }
}

// The box changed under a batch: the caller gives the run the box's text and
// goes back to the mark; the same batch comes again.
TEST(CombinationRun, RestoreMakesTheSameBatchAgain) {
    const RefColumns cols = Cols("a\r\nb\r\nc\r\nd\r\ne\r\nf", "x\r\ny", true);
    for (bool dedup : {false, true}) {
        ColumnStore store;
        Load(store, cols);
        CombinationRun run(store, {50, dedup, 4242});
        std::string first;
        run.Next(first, 10, SIZE_MAX, SIZE_MAX);
        const CombinationRun::Mark mark = run.Save();
        std::string batch1;
        const CombinationRun::Batch b1 = run.Next(batch1, 15, SIZE_MAX, SIZE_MAX);
        run.ResetResultText(first);
        run.Restore(mark);
        EXPECT_EQ(run.PassesDone(), 10);
        std::string batch2;
        const CombinationRun::Batch b2 = run.Next(batch2, 15, SIZE_MAX, SIZE_MAX);
        EXPECT_EQ(batch2, batch1);
        EXPECT_EQ(b2.lines, b1.lines);
        EXPECT_EQ(run.PassesDone(), 25);
    }
}

// A batch that did not go to the box is taken back and made again: with
// de-duplication its lines must not count as present the second time.
TEST(CombinationRun, RestoreWithoutResetTakesTheLinesBack) {
    ColumnStore store;
    Load(store, Cols("a\r\nb\r\nc\r\nd\r\ne\r\nf", "x\r\ny", true));
    CombinationRun run(store, {40, true, 31337});
    std::string first;
    run.Next(first, 5, SIZE_MAX, SIZE_MAX);
    const CombinationRun::Mark mark = run.Save();
    std::string batch1;
    run.Next(batch1, 20, SIZE_MAX, SIZE_MAX);
    ASSERT_FALSE(batch1.empty());
    for (int again = 0; again < 2; ++again) {
        run.Restore(mark);
        std::string batch2;
        run.Next(batch2, 20, SIZE_MAX, SIZE_MAX);
        EXPECT_EQ(batch2, batch1);
    }
    // An older mark only puts back the passes; the lines stay.
    run.Save();
    run.Restore(mark);
    std::string batch3;
    run.Next(batch3, 20, SIZE_MAX, SIZE_MAX);
    EXPECT_EQ(batch3, "");
}

// What the user typed or reset counts for the passes after it: a reset box
// takes lines again, a typed line is never repeated.
TEST(CombinationRun, DedupFollowsTheBoxText) {
    ColumnStore store;
    Load(store, Cols("x\r\ny\r\nz"));
    CombinationRun run(store, {200, true, 5});
    std::string out;
    // Two passes: not yet all three words, so the run is still under way.
    run.Next(out, 2, SIZE_MAX, SIZE_MAX);
    EXPECT_FALSE(run.Done());
    EXPECT_GE(out.size(), 3u);

    // Reset, then the user types "y" and a line of their own.
    const std::string box = "y\r\nown";
    run.ResetResultText(box);
    std::string more;
    run.Next(more, INT32_MAX, SIZE_MAX, SIZE_MAX);
    // The first line continues "own" ("ownx" or "ownz", a line of its own
    // from then on); then x and z once each; y never comes.
    std::vector<std::string> lines = CutLines(box + more);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "y");
    EXPECT_TRUE(lines[1] == "ownx" || lines[1] == "ownz") << lines[1];
    std::sort(lines.begin() + 2, lines.end());
    EXPECT_EQ(lines[2], "x");
    EXPECT_EQ(lines[3], "z");
}

// «xy» and «y»: the later one is kept in either order (the whole line
// decides, not a part of one).
TEST(CombinationRun, DedupComparesWholeLines) {
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        const std::string out = WholeRun(Cols("xy\r\ny\r\nX\r\nx"), 100, true, seed);
        std::vector<std::string> lines = CutLines(out);
        std::sort(lines.begin(), lines.end());
        EXPECT_EQ(lines, (std::vector<std::string>{"X", "x", "xy", "y"})) << seed;
    }
}

// A de-duplicating run made in calls of at most `chunk` passes, each change
// made before its pass; the box starts as `box`. Gives the box and the
// changes that the run lived to see: an early end leaves the later ones out.
struct ChunkedResult {
    std::string box;
    bool exhausted = false;
    std::vector<Change> seen;
};

ChunkedResult ChunkedDedupRun(const RefColumns& cols, std::int32_t n, std::uint32_t seed, std::string box,
                              std::vector<Change> changes, std::int32_t chunk) {
    std::stable_sort(changes.begin(), changes.end(),
                     [](const Change& a, const Change& b) { return a.pass < b.pass; });
    ColumnStore store;
    Load(store, cols);
    CombinationRun run(store, {n, true, seed});
    if (!box.empty()) run.ResetResultText(box);
    ChunkedResult result;
    std::size_t next = 0;
    while (!run.Done()) {
        const std::int32_t pass = run.PassesDone() + 1;
        for (; next < changes.size() && changes[next].pass <= pass; ++next) {
            const Change& c = changes[next];
            if (c.pass < pass) continue;
            result.seen.push_back(c);
            if (c.column == 0) {
                box = EditedBox(box, c);
                run.ResetResultText(box);
            } else {
                Apply(store, c);
            }
        }
        std::int32_t limit = chunk;
        if (next < changes.size()) limit = std::min(limit, changes[next].pass - pass);
        std::string out;
        const CombinationRun::Batch b = run.Next(out, limit, SIZE_MAX, SIZE_MAX);
        box += out;
        if (b.stop == CombinationRun::Stop::Exhausted) {
            result.exhausted = true;
            EXPECT_TRUE(run.Done());
        }
    }
    EXPECT_EQ(run.PassesDone(), std::max(n, 0));
    result.box = std::move(box);
    return result;
}

std::string Numbered(const char* prefix, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text.append(i ? "\r\n" : "").append(prefix).append(std::to_string(i));
    return text;
}

// With de-duplication a run ends once every combination has been drawn, with
// the lines, in the order, of the run made to its last pass.
TEST(CombinationRun, EndsEarlyWithTheLinesOfTheRunMadeToTheLastPass) {
    struct Case {
        const char* name;
        RefColumns cols;
        std::string box;       // the result box as somebody left it before pass 1
        bool mustEnd = true;   // else it may make every pass
        std::int32_t passes = 3000;
    };
    const Case cases[] = {
        {"one column", Cols("x\r\ny\r\nz"), ""},
        {"one-word columns", Cols("x", "y", true, "z", true), ""},
        {"duplicate words in a column", Cols("a\r\na\r\nb", "1\r\n1\r\n1\r\n2", true), ""},
        {"joins that collide", Cols("a\r\nab", "bc\r\nc", true), ""},
        {"an empty member", Cols("a\r\n\r\nb", "\r\nx", true), ""},
        {"two columns", Cols("a\r\nb\r\nc", "x\r\ny\r\nz", true), ""},
        {"three columns, one unticked", Cols("a\r\nb", "p\r\nq", false, "x\r\ny\r\nz", true, "k\r\nl", true), ""},
        {"four columns", Cols("a\r\nb", "c\r\nd\r\ne", true, "f\r\ng", true, "h\r\ni\r\nj", true), ""},
        {"GBK words", Cols("\xC6\xBB\xB9\xFB\r\n\xCA\xD6", "\xBB\xFA\r\n\xB9\xFB\xCA\xD6", true), ""},
        {"lines already typed into the box", Cols("x\r\ny\r\nz", "1\r\n2", true), "y1\r\nown\r\nz2\r\n"},
        {"an unfinished line in the box", Cols("x\r\ny", "1\r\n2", true), "x1\r\nx"},
        {"longer lists", Cols(Numbered("a", 12), Numbered("b", 15), true), "", true, 4000},
        {"a word ending inside a character", Cols("a\r\n\x81", "1\r\n2", true), "", false},
        {"a word holding a CR", Cols("a\r\nb\rc"), "", false},
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed : {1u, 2u, 12345u, 0xFFFFFFFFu}) {
            const std::string want = ReferenceRun(c.cols, c.passes, true, seed, {}, c.box);
            for (std::int32_t chunk : {1, 7, INT32_MAX}) {
                SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed) + " chunk " +
                             std::to_string(chunk));
                const ChunkedResult got = ChunkedDedupRun(c.cols, c.passes, seed, c.box, {}, chunk);
                EXPECT_EQ(got.box, want);
                if (c.mustEnd) {
                    EXPECT_TRUE(got.exhausted);
                }
            }
        }
    }
}

// Nine combinations and 2,000,000,000 passes: one call ends the run, with the
// nine lines and every pass counted.
TEST(CombinationRun, EndsEarlyWithinTheFirstCall) {
    ColumnStore store;
    Load(store, Cols("a\r\nb\r\nc", "x\r\ny\r\nz", true));
    CombinationRun run(store, {2000000000, true, 2024});
    std::string out;
    const CombinationRun::Batch b = run.Next(out, 1 << 18, SIZE_MAX, SIZE_MAX);
    EXPECT_EQ(b.stop, CombinationRun::Stop::Exhausted);
    EXPECT_EQ(b.passes, 2000000000);
    EXPECT_EQ(b.lines, 9u);
    EXPECT_TRUE(run.Done());
    EXPECT_EQ(run.PassesDone(), 2000000000);
    std::vector<std::string> lines = CutLines(out);
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{"ax", "ay", "az", "bx", "by", "bz", "cx", "cy", "cz"}));
}

// Random small columns with words that collide, columns replaced, ticked and
// unticked, the box edited by somebody else, calls of random sizes: the run,
// ending early when it can, gives what the run made to its last pass gives
// with the same changes (those that came before the end).
TEST(CombinationRun, EarlyEndMatchesTheFullRunOnRandomCases) {
    std::mt19937 rng(20261213);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* const kWords[] = {"", "a", "b", "ab", "bc", "c", "\xB0\xA1", "\xB0\xA1" "a"};
    auto column = [&] {
        std::string text;
        for (int i = 0, words = 1 + pick(4); i < words; ++i) text.append(i ? "\r\n" : "").append(kWords[pick(8)]);
        if (pick(20) == 0) text += "\x81";  // a word that ends inside a character
        return text;
    };
    constexpr int kCases = 300;
    int early = 0;
    for (int i = 0; i < kCases; ++i) {
        const RefColumns cols = Cols(column(), column(), pick(2) == 0, column(), pick(2) == 0, column(), pick(3) == 0);
        std::vector<Change> changes;
        for (int k = pick(4); k > 0; --k) {
            Change c;
            c.pass = 1 + pick(60);
            c.column = pick(5);
            if (c.column == 0) {
                c.keep = pick(3) == 0 ? 0 : static_cast<std::size_t>(pick(40));
                if (pick(2) == 0) c.text = pick(2) == 0 ? "ab\r\n" : "own";
            } else {
                c.setText = pick(2) == 0;
                if (c.setText) c.text = column();
                c.ticked = pick(2) == 0;
            }
            changes.push_back(c);
        }
        const std::int32_t n = 1 + pick(2000);
        const std::string box = pick(4) == 0 ? "a\r\nbc" : "";
        const std::int32_t chunk = pick(2) == 0 ? INT32_MAX : 1 + pick(50);
        const std::uint32_t seed = static_cast<std::uint32_t>(rng());
        SCOPED_TRACE("case " + std::to_string(i));
        const ChunkedResult got = ChunkedDedupRun(cols, n, seed, box, changes, chunk);
        ASSERT_EQ(got.box, ReferenceRun(cols, n, true, seed, got.seen, box));
        early += got.exhausted ? 1 : 0;
    }
    EXPECT_GT(early, kCases / 3);
}

// The window thread replaces lists and flips boxes while a run draws: every
// line is still made of words that a column held, and nothing is read after
// it was released (the sanitizers watch).
TEST(CombinationRun, ColumnsChangingUnderARun) {
    ColumnStore store;
    Load(store, Cols("a\r\nb", "1\r\n2", true));
    std::atomic<bool> stop{false};
    std::thread editor([&] {
        const char* const texts1[] = {"a\r\nb", "c", "", "b\r\nc\r\na"};
        const char* const texts2[] = {"1\r\n2", "", "2", "\r\n"};
        for (unsigned i = 0; !stop.load(); ++i) {
            store.ReplaceWordList(1, std::make_shared<const WordList>(WordList::FromText(texts1[i % 4])));
            store.ReplaceWordList(2, std::make_shared<const WordList>(WordList::FromText(texts2[(i / 3) % 4])));
            store.SetTicked(2, (i & 4) != 0);
        }
    });
    for (bool dedup : {false, true}) {
        CombinationRun run(store, {100000, dedup, 77});
        std::string out;
        while (!run.Done()) run.Next(out, 1000, SIZE_MAX, SIZE_MAX);
        std::vector<std::string> possible;
        for (const char* w1 : {"", "a", "b", "c"}) {
            for (const char* w2 : {"", "1", "2"}) possible.push_back(std::string(w1) + w2);
        }
        for (const std::string& line : CutLines(out)) {
            ASSERT_NE(std::find(possible.begin(), possible.end(), line), possible.end()) << line;
        }
    }
    stop = true;
    editor.join();
}

}  // namespace
}  // namespace yz
