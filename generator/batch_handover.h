// How a run's lines travel from its worker thread to the result box: the
// worker makes a batch, offers it, and waits until the window thread has
// appended it (or sent it back to be made again against a changed box, or
// stopped the run). One batch is on offer at a time, so the box never lags
// far behind and a stop takes effect at the next batch.
//
// No window here: the window thread's side is Offered() and Answer(), called
// from its timer; tests play that side with a plain thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "generator/combination_run.h"

namespace yz {

// How much one batch may hold. The window thread appends one batch a tick
// (about one frame): the first batches are small so that lines show at once,
// later ones larger so that a million lines need some dozens of ticks. The
// box lays out only what is appended, so a batch's cost follows its size.
struct BatchPlan {
    static constexpr std::size_t kFirstLines = 2048;
    static constexpr std::size_t kMaxLines = 32768;
    static constexpr std::size_t kMaxBytes = 512 * 1024;  // a line of 1 MB still goes alone
    // With de-duplication most passes may add nothing: the window thread
    // still hears from the run (bar, stop) a few times a second.
    static constexpr std::int32_t kMaxPasses = 1 << 18;

    std::size_t lines = kFirstLines;

    // After a batch was appended: the next one may be twice as large.
    void Grow() { lines = lines * 2 > kMaxLines ? kMaxLines : lines * 2; }
};

class BatchHandover {
public:
    enum class Outcome {
        Appended,  // in the box; the bar stands at passesDone
        Remake,    // the box was changed by somebody else: boxText holds it now
        Stopped,   // the run is over: replaced, the window gone, memory short
    };
    struct Batch {
        std::string text;              // whole lines, each ending in CR LF
        std::int32_t passesDone = 0;   // the bar's position once appended
        std::string boxText;           // with Remake only
    };

    // Worker: the batch to fill before Offer. Not touched by the window
    // thread while no offer is open.
    Batch& batch() { return batch_; }
    // Worker: offers the batch and waits for the answer; Stopped when the
    // handover was stopped before or meanwhile.
    Outcome Offer();

    // Window thread: the batch on offer, nullptr when none is. The caller
    // owns it until it calls Answer.
    Batch* Offered();
    void Answer(Outcome outcome);

    // Any thread: the worker's Offer returns Stopped from now on, and no
    // batch is offered any more.
    void Stop();
    bool Stopped() const;

private:
    enum class State { Idle, Offered, Answered, Stopped };
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_ = State::Idle;
    Outcome outcome_ = Outcome::Appended;
    Batch batch_;
};

// The worker's side of a whole run: batch after batch, following the plan,
// until all passes are made or the handover stops. A batch sent back is made
// again, from the same passes, against the box's text. Gives true when the
// run made all its passes. Out of memory throws std::bad_alloc, with the
// handover left as it was. beforeBatch, when given, is called before each
// batch is made (the Win32 layer's tests make memory run out there).
bool HandOverBatches(CombinationRun& run, BatchHandover& handover, BatchPlan plan = {},
                     const std::function<void()>& beforeBatch = {});

}  // namespace yz
