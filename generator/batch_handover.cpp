/*
 * Keeps the handover's state under one mutex and one condition variable: Idle, then Offered after
 * the worker's Offer, Answered after the window's Answer, and back to Idle once Wait takes the
 * answer; Stopped is never left. HandOverBatches drives the worker's side, filling the two batches
 * by turns so that one is made while the other is on offer.
 */
#include "generator/batch_handover.h"

namespace yz {

void BatchHandover::Offer(int i) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared on every offer, since nextMade_ speaks only for the batch after the one on
        // offer, and Wait sets it anew.
        nextMade_ = false;
        if (state_ == State::Stopped) return;
        offered_ = i;
        state_ = State::Offered;
    }
    changed_.notify_all();
}

BatchHandover::Outcome BatchHandover::Wait(bool nextMade) {
    std::unique_lock<std::mutex> lock(mutex_);
    nextMade_ = nextMade;
    // The wake-up lets an AwaitNext already waiting see the new nextMade_ before this thread goes
    // to sleep.
    changed_.notify_all();
    changed_.wait(lock, [&] { return state_ == State::Answered || state_ == State::Stopped; });
    if (state_ == State::Stopped) return Outcome::Stopped;
    // outcome_ stays as answered, and AwaitNext reads it.
    state_ = State::Idle;
    return outcome_;
}

BatchHandover::Batch* BatchHandover::Offered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Offered ? &batches_[offered_] : nullptr;
}

void BatchHandover::Answer(Outcome outcome) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An Answer with nothing on offer, or after Stop, changes nothing.
        if (state_ != State::Offered) return;
        if (outcome == Outcome::Stopped) {
            state_ = State::Stopped;
        } else {
            state_ = State::Answered;
            outcome_ = outcome;
        }
    }
    changed_.notify_all();
}

bool BatchHandover::AwaitNext() {
    std::unique_lock<std::mutex> lock(mutex_);
    // After a Remake the worker makes the batch again: no waiting for that.
    changed_.wait(lock, [&] {
        // AwaitNext returns at once when no next batch was made or the answer was not Appended;
        // otherwise it waits for the next Offer or a Stop.
        return state_ == State::Offered || state_ == State::Stopped || !nextMade_ || outcome_ != Outcome::Appended;
    });
    return state_ == State::Offered;
}

void BatchHandover::Stop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state_ = State::Stopped;
    }
    changed_.notify_all();
}

bool BatchHandover::Stopped() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Stopped;
}

bool HandOverBatches(CombinationRun& run, BatchHandover& handover, BatchPlan plan,
                     const std::function<void()>& beforeBatch) {
    // marks[i] is the run's point just before batch i was made, which a Remake goes back to.
    CombinationRun::Mark marks[2];
    auto make = [&](int i) {
        if (beforeBatch) beforeBatch();
        marks[i] = run.Save();
        BatchHandover::Batch& batch = handover.batch(i);
        batch.text.clear();
        // The first batch holds at most 2048 lines, and Grow doubles the limit after each batch
        // (4096, 8192, ...) up to 65536.
        batch.lines = run.Next(batch.text, BatchPlan::kMaxPasses, plan.lines, BatchPlan::kMaxBytes).lines;
        batch.passesDone = run.PassesDone();
        plan.Grow();
    };
    if (run.Done()) return true;
    if (handover.Stopped()) return false;
    int current = 0;
    make(current);
    for (;;) {
        handover.Offer(current);
        // The next batch is made while the window thread appends this one.
        const int next = 1 - current;
        // With the run done or stopped, no next batch is made, and Wait(false) lets AwaitNext
        // return without waiting.
        const bool madeNext = !run.Done() && !handover.Stopped();
        if (madeNext) make(next);
        switch (handover.Wait(madeNext)) {
        case BatchHandover::Outcome::Appended:
            // Without a next batch the loop ends here, giving true only when every pass was made.
            if (!madeNext) return run.Done();
            current = next;
            break;
        case BatchHandover::Outcome::Remake: {
            // Made against text that is gone: made again, from the same
            // passes, against what the box holds now; the one made ahead
            // followed it and goes too.
            std::string& boxText = handover.batch(current).boxText;
            run.ResetResultText(boxText);
            std::string().swap(boxText);  // may be the size of the whole result
            // This puts back the random state and the pass count from before the current batch,
            // which also undoes the passes of the batch made ahead.
            run.Restore(marks[current]);
            make(current);
            break;
        }
        case BatchHandover::Outcome::Stopped:
            return false;
        }
    }
}

}  // namespace yz
