// A combination run without the window: passes, draws, whole-line
// de-duplication. The Win32 layer feeds it the column store and shows what it
// makes in batches; tests drive it with a fixed seed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "columns/column_store.h"
#include "text/word_list.h"

namespace yz {

class CombinationRun {
public:
    struct Settings {
        std::int32_t passes = 0;   // N; below 1 makes no pass
        bool dedup = false;        // read once at the start of the run
        std::uint32_t seed = 0;    // from SeedRandom
    };

    CombinationRun(const ColumnStore& columns, Settings settings);
    ~CombinationRun();

    enum class Stop {
        Done,      // all N passes made
        Passes,    // maxPasses made
        Lines,     // maxLines added
        Bytes,     // the next line would take `out` past maxBytes; that pass is not
                   // made (the first line of a call is always taken)
        Exhausted, // de-duplication: every combination of the words taking part
                   // has been drawn since the last change that matters, so the
                   // passes left could only find their lines already there. They
                   // count as made (in `passes` too, beyond maxPasses) and the
                   // run is done, with the lines and order of a run that made them.
    };
    struct Batch {
        std::int32_t passes = 0;   // passes made by this call, skipped ones included
        std::size_t lines = 0;     // lines appended to out
        Stop stop = Stop::Done;
    };

    // Goes on from the next pass. Each pass draws column 1, then columns 2, 3
    // and 4 that are ticked and not empty at that pass (reading the column
    // store), joins the words, and appends the line and CR LF to `out` unless
    // de-duplication finds it among the result's lines. A change of the
    // store made between two calls counts from the first pass of the next
    // call; one made during a call, from one of the passes that follow it.
    // With de-duplication the lines made are added to the result's lines,
    // and the run ends early when nothing more can come (Stop::Exhausted).
    Batch Next(std::string& out, std::int32_t maxPasses, std::size_t maxLines, std::size_t maxBytes);

    std::int32_t PassesDone() const;
    std::int32_t Passes() const;
    bool Done() const;

    // Somebody else changed the result box: de-duplicate against this text.
    void ResetResultText(std::string_view boxText);

    // A point to go back to, to make a batch again. Restore puts back the
    // random state and the passes made; with de-duplication it also forgets
    // the lines made since the latest Save, unless ResetResultText came in
    // between (then that text is what counts).
    struct Mark {
        std::uint32_t random = 0;
        std::int32_t passesDone = 0;
        std::uint64_t save = 0;  // which Save gave it
    };
    Mark Save() const;
    void Restore(const Mark& mark);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace yz
