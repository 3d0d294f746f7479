// How a run's lines travel from its worker thread to the result box: the
// worker offers a batch and, while the window thread appends it, makes the
// next one; then it waits for the answer: appended, sent back to be made
// again against a box somebody else changed, or the run stopped. One batch
// is on offer at a time, so the box never lags far behind and a stop takes
// effect at the next batch.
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
    static constexpr std::size_t kMaxLines = 65536;
    static constexpr std::size_t kMaxBytes = 1024 * 1024;  // a longer line still goes, alone
    // With de-duplication most passes may add nothing: the window thread
    // still hears from the run (bar, stop) a few times a second.
    static constexpr std::int32_t kMaxPasses = 1 << 18;

    std::size_t lines = kFirstLines;

    // After each batch: the next one may be twice as large.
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
        std::size_t lines = 0;         // in text
        std::int32_t passesDone = 0;   // the bar's position once appended
        std::string boxText;           // with Remake only
    };

    // Worker: the two batches it fills by turns. They live here, not with
    // the worker, so that a worker that ends early never frees a batch the
    // window thread is appending.
    Batch& batch(int i) { return batches_[i]; }
    // Worker: puts batch i on offer and returns; from now until Wait returns
    // it is the window thread's. Once stopped, nothing is offered.
    void Offer(int i);
    // Worker: the answer to the batch on offer; Stopped when the handover
    // was stopped before or meanwhile. nextMade says the worker has its next
    // batch made and offers it as soon as this one is appended.
    Outcome Wait(bool nextMade = false);

    // Window thread: the batch on offer, nullptr when none is. The caller
    // owns it until it calls Answer.
    Batch* Offered();
    void Answer(Outcome outcome);
    // Window thread, after answering Appended: waits for the next batch when
    // the worker has it made already (it only has to wake up and offer it),
    // and gives whether one is on offer. Never waits for a batch still being
    // made, nor after the last one.
    bool AwaitNext();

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
    int offered_ = 0;
    bool nextMade_ = false;
    Batch batches_[2];
};

// The worker's side of a whole run: batch after batch, following the plan,
// until all passes are made or the handover stops. A batch sent back is made
// again, from the same passes, against the box's text (the one made ahead
// of it is dropped). Gives true when the
// run made all its passes. Out of memory throws std::bad_alloc, with the
// handover left as it was. beforeBatch, when given, is called before each
// batch is made (the Win32 layer's tests make memory run out there).
bool HandOverBatches(CombinationRun& run, BatchHandover& handover, BatchPlan plan = {},
                     const std::function<void()>& beforeBatch = {});

}  // namespace yz
