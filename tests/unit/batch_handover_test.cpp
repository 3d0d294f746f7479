// The run's batches on their way to the result box: a plain thread plays the
// window thread and keeps the "box" as a string.
#include <gtest/gtest.h>

#include <climits>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "columns/column_store.h"
#include "generator/batch_handover.h"
#include "text/word_list.h"
#include "tests/support/reference.h"

namespace yz {
namespace {

void SetColumn(ColumnStore& store, int column, const std::string& text, bool ticked = true) {
    store.ReplaceWordList(column, std::make_shared<const WordList>(WordList::FromText(text)));
    if (column > 1) store.SetTicked(column, ticked);
}

std::string Words(const char* prefix, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text.append(i ? "\r\n" : "").append(prefix).append(std::to_string(i));
    return text;
}

// The window thread's side: answers every offer with what decide() says,
// appending Appended batches to box and recording the bar. With chain, it
// waits after an appended batch for the next one when that is made already,
// as the window thread does within one tick.
struct FakeWindow {
    bool chain = false;
    std::string box;
    std::vector<std::int32_t> bar;
    std::vector<std::size_t> batchBytes;
    std::function<BatchHandover::Outcome(FakeWindow&, BatchHandover::Batch&)> decide;

    void Serve(BatchHandover& handover) {
        while (!handover.Stopped()) {
            BatchHandover::Batch* b = handover.Offered();
            if (!b) {
                std::this_thread::yield();
                continue;
            }
            BatchHandover::Outcome outcome = decide ? decide(*this, *b) : BatchHandover::Outcome::Appended;
            if (outcome == BatchHandover::Outcome::Appended) {
                EXPECT_EQ(b->lines, reference::CutLines(b->text).size());
                box += b->text;
                bar.push_back(b->passesDone);
                batchBytes.push_back(b->text.size());
            } else if (outcome == BatchHandover::Outcome::Remake) {
                b->boxText = box;
            }
            handover.Answer(outcome);
            if (chain && outcome == BatchHandover::Outcome::Appended) handover.AwaitNext();
        }
    }
};

// Runs the worker side on this thread and the fake window on another.
bool RunWith(CombinationRun& run, FakeWindow& window, BatchPlan plan = {}) {
    BatchHandover handover;
    std::thread windowThread([&] { window.Serve(handover); });
    const bool done = HandOverBatches(run, handover, plan);
    handover.Stop();
    windowThread.join();
    return done;
}

std::string OneCall(const ColumnStore& store, CombinationRun::Settings settings) {
    CombinationRun run(store, settings);
    std::string out;
    run.Next(out, INT32_MAX, SIZE_MAX, SIZE_MAX);
    return out;
}

TEST(BatchHandover, BatchesShowTheSameLinesInTheSameOrderAsOneCall) {
    ColumnStore store;
    SetColumn(store, 1, Words("a", 300));
    SetColumn(store, 2, Words("b", 40));
    struct Case {
        std::int32_t passes;
        bool dedup;
        std::size_t firstLines;
    };
    const Case cases[] = {
        {1, false, BatchPlan::kFirstLines},
        {100000, false, BatchPlan::kFirstLines},
        {100000, true, BatchPlan::kFirstLines},
        {5000, false, 1},    // a batch per line to start with
        {30000, true, 7},
    };
    for (const Case& c : cases) {
        for (bool chain : {false, true}) {
            SCOPED_TRACE(std::to_string(c.passes) + (c.dedup ? " dedup" : "") + (chain ? " chained" : ""));
            const CombinationRun::Settings settings{c.passes, c.dedup, 4242u};
            CombinationRun run(store, settings);
            FakeWindow window;
            window.chain = chain;
            BatchPlan plan;
            plan.lines = c.firstLines;
            ASSERT_TRUE(RunWith(run, window, plan));
            EXPECT_EQ(window.box, OneCall(store, settings));
            // The bar moves with every batch and ends at N.
            ASSERT_FALSE(window.bar.empty());
            for (std::size_t i = 1; i < window.bar.size(); ++i) EXPECT_GT(window.bar[i], window.bar[i - 1]);
            EXPECT_EQ(window.bar.back(), c.passes);
            // Batches grow from the first size, doubling, to the largest.
            const std::size_t lineBytes = 2 + 2 + 4;  // at least «a0b0\r\n»
            if (!c.dedup) {
                EXPECT_LE(window.batchBytes.front(), c.firstLines * 16);
                for (std::size_t bytes : window.batchBytes) EXPECT_LE(bytes, BatchPlan::kMaxLines * 16);
                if (c.passes >= 100000) {
                    EXPECT_GE(window.batchBytes[window.batchBytes.size() / 2], 4096 * lineBytes);
                }
            }
            if (c.firstLines == 1) {
                // Doubling from one line: 1, 2, 4, 8 ... lines.
                ASSERT_GE(window.batchBytes.size(), 4u);
                for (std::size_t i = 0; i < 4; ++i) EXPECT_LE(window.batchBytes[i], (std::size_t{1} << i) * 16);
            }
        }
    }
}

// The window thread may wait for the next batch within a tick, but only for
// one that the worker has made: never for one still being made, nor after
// the last one.
TEST(BatchHandover, AwaitNextNeverWaitsForWork) {
    ColumnStore store;
    SetColumn(store, 1, Words("a", 50));
    // The last batch: nothing follows.
    {
        CombinationRun run(store, {5, false, 1u});
        BatchHandover handover;
        std::thread worker([&] { HandOverBatches(run, handover); });
        while (!handover.Offered()) std::this_thread::yield();
        handover.Answer(BatchHandover::Outcome::Appended);
        EXPECT_FALSE(handover.AwaitNext());
        worker.join();
    }
    // The next batch held up in the making until this thread lets it go.
    {
        CombinationRun run(store, {100000, false, 1u});
        BatchHandover handover;
        std::mutex mutex;
        std::condition_variable released;
        bool release = false;
        int made = 0;
        std::thread worker([&] {
            HandOverBatches(run, handover, {}, [&] {
                if (++made != 2) return;
                std::unique_lock<std::mutex> lock(mutex);
                released.wait(lock, [&] { return release; });
            });
        });
        while (!handover.Offered()) std::this_thread::yield();
        handover.Answer(BatchHandover::Outcome::Appended);
        EXPECT_FALSE(handover.AwaitNext());
        {
            std::lock_guard<std::mutex> lock(mutex);
            release = true;
        }
        released.notify_all();
        handover.Stop();
        worker.join();
    }
}

TEST(BatchHandover, ALineLongerThanABatchGoesAloneAndWhole) {
    ColumnStore store;
    const std::string word(BatchPlan::kMaxBytes + 1000, 'w');
    SetColumn(store, 1, word);
    CombinationRun run(store, {3, false, 1u});
    FakeWindow window;
    ASSERT_TRUE(RunWith(run, window));
    EXPECT_EQ(window.batchBytes, (std::vector<std::size_t>(3, word.size() + 2)));
    EXPECT_EQ(window.bar, (std::vector<std::int32_t>{1, 2, 3}));
}

TEST(BatchHandover, ABatchMadeAgainstAChangedBoxIsMadeAgainWithoutItsLines) {
    ColumnStore store;
    SetColumn(store, 1, "a\r\nb\r\nc\r\nd\r\ne");
    struct Case {
        const char* what;
        std::string typed;       // the box as the user leaves it before the first batch
        std::set<std::string> lines;  // what the box then holds
    };
    const Case cases[] = {
        {"every line typed", "e\r\nd\r\nc\r\nb\r\na\r\n", {"e", "d", "c", "b", "a"}},
        {"two typed", "c\r\na\r\n", {"a", "b", "c", "d", "e"}},
        {"reset", "", {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CombinationRun run(store, {1000, true, 99u});
        FakeWindow window;
        window.box = "before\r\n";
        int offers = 0;
        window.decide = [&](FakeWindow& w, BatchHandover::Batch&) {
            if (++offers > 1) return BatchHandover::Outcome::Appended;
            w.box = c.typed;
            return BatchHandover::Outcome::Remake;
        };
        ASSERT_TRUE(RunWith(run, window));
        const std::vector<std::string> lines = reference::CutLines(window.box);
        const std::set<std::string> distinct(lines.begin(), lines.end());
        EXPECT_EQ(lines.size(), distinct.size()) << "a line repeats";
        EXPECT_EQ(distinct, c.lines);
        EXPECT_EQ(window.box.compare(0, c.typed.size(), c.typed), 0) << "the user's text stays first";
        EXPECT_EQ(window.bar.back(), 1000);
    }
}

TEST(BatchHandover, AStopEndsTheRunWhereverTheWorkerIs) {
    ColumnStore store;
    SetColumn(store, 1, "x");
    // Stopped before the first offer: nothing is offered.
    {
        CombinationRun run(store, {10, false, 1u});
        BatchHandover handover;
        handover.Stop();
        EXPECT_FALSE(HandOverBatches(run, handover));
        EXPECT_EQ(handover.Offered(), nullptr);
    }
    // Stopped by the window side while an offer waits, and as its answer.
    for (bool asAnswer : {false, true}) {
        SCOPED_TRACE(asAnswer ? "answered Stopped" : "Stop() while waiting");
        CombinationRun run(store, {1000000, false, 1u});
        BatchHandover handover;
        int offers = 0;
        std::thread window([&] {
            for (;;) {
                if (handover.Offered()) {
                    if (++offers == 3) {
                        if (asAnswer) handover.Answer(BatchHandover::Outcome::Stopped);
                        else handover.Stop();
                        return;
                    }
                    handover.Answer(BatchHandover::Outcome::Appended);
                }
                std::this_thread::yield();
            }
        });
        EXPECT_FALSE(HandOverBatches(run, handover));
        window.join();
        EXPECT_TRUE(handover.Stopped());
        EXPECT_EQ(handover.Offered(), nullptr);
        EXPECT_LT(run.PassesDone(), 1000000);
        handover.Answer(BatchHandover::Outcome::Appended);  // too late: ignored
        EXPECT_TRUE(handover.Stopped());
    }
}

}  // namespace
}  // namespace yz
