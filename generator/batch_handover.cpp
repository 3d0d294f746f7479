#include "generator/batch_handover.h"

namespace yz {

BatchHandover::Outcome BatchHandover::Offer() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (state_ == State::Stopped) return Outcome::Stopped;
    state_ = State::Offered;
    changed_.wait(lock, [&] { return state_ == State::Answered || state_ == State::Stopped; });
    if (state_ == State::Stopped) return Outcome::Stopped;
    state_ = State::Idle;
    return outcome_;
}

BatchHandover::Batch* BatchHandover::Offered() {
    std::lock_guard<std::mutex> lock(mutex_);
    return state_ == State::Offered ? &batch_ : nullptr;
}

void BatchHandover::Answer(Outcome outcome) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
    BatchHandover::Batch& batch = handover.batch();
    while (!run.Done()) {
        if (handover.Stopped()) return false;
        if (beforeBatch) beforeBatch();
        const CombinationRun::Mark mark = run.Save();
        batch.text.clear();
        run.Next(batch.text, BatchPlan::kMaxPasses, plan.lines, BatchPlan::kMaxBytes);
        batch.passesDone = run.PassesDone();
        switch (handover.Offer()) {
        case BatchHandover::Outcome::Appended:
            plan.Grow();
            break;
        case BatchHandover::Outcome::Remake:
            run.ResetResultText(batch.boxText);
            std::string().swap(batch.boxText);  // may be the size of the whole result
            run.Restore(mark);
            break;
        case BatchHandover::Outcome::Stopped:
            return false;
        }
    }
    return true;
}

}  // namespace yz
