// Generate command, de-duplication warning and the run's worker thread.
//
// The click reads everything a run needs (count, 去重, a seed), empties the
// result box and hands the settings to a new worker thread with its ticket:
// from then on the worker reads only the column store, and the window thread
// and the worker meet only in the batch hand-over. The worker makes lines in
// batches (CombinationRun, no window involved) and hands each over
// (generator/batch_handover.h); the window thread takes the batches that are
// ready on its idle tick, for a bounded time, appends each at the end of the
// result box and moves the bar. The box lays out only what is appended, so a
// batch costs its own lines, whatever the box already holds.
//
// Only the current run may write: every step checks, on the window thread,
// that its run is still the current one, so a new request or the end of the
// program stops a run at its next batch without anybody waiting for it.
#include "generator/generate_win.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "columns/column_store.h"
#include "columns/columns_win.h"
#include "generator/batch_handover.h"
#include "generator/combination_run.h"
#include "output/result_box_win.h"
#include "text/fault_points.h"
#include "text/text.h"
#include "text/word_list.h"
#include "ui/guard_win.h"
#include "ui/runtime.h"

namespace yz {

namespace {

constexpr const char* kAskCount = "请输入组合词个数";
constexpr const char* kDedupNote =
    "注意：使用去重会降低词语生成速度，如果需要生成大量组合词，可以导出后到wps中去重";
constexpr const char* kColumnOneEmpty = "第一列没有词语，请先输入词语";

// How long the end of the program waits for the runs' threads.
constexpr DWORD kExitWaitMs = 5000;
// The window thread takes the run's batches on its idle tick: a timer message
// comes only when nothing else waits (input, posted messages, painting), so a
// batch never delays the user. Windows rounds the period up to its own tick
// (15.6 ms), Wine does not: YZ_RUN_TICK_MS=16 lets a benchmark build see the
// former under Wine.
#ifndef YZ_RUN_TICK_MS
#define YZ_RUN_TICK_MS 10
#endif
constexpr UINT kIdleTickMs = YZ_RUN_TICK_MS;
// Within one tick the window thread goes on taking the batches that are ready
// for about this long, so the run's pace follows the work, not the timer:
// with the painting that follows a tick (4 to 6 ms for the box and the bar
// under Wine) the next tick is due by then at 10 ms and at 15.6 ms alike;
// 8 ms of work left a third to half of each 15.6 ms tick idle. Input never
// waits for more than the batch under way, a message sent from elsewhere at
// most for the tick.
constexpr double kTickBudgetMs = 14.0;

using Outcome = BatchHandover::Outcome;

// What a worker thread is started with: everything it needs, read on the
// window thread at the click.
struct RunTicket {
    std::uint32_t run = 0;
    std::shared_ptr<BatchHandover> handover;
    CombinationRun::Settings settings;
};

// The run that writes the box, as the window thread knows it.
struct Current {
    std::uint32_t run = 0;
    std::shared_ptr<BatchHandover> handover;
    bool dedup = false;
    std::uint64_t seenEdits = 0;  // ResultEdits() when the run last looked
    std::int32_t passes = 0;
    bool reserved = false;        // room made for the whole run
};

// Room for the whole run, guessed from its first batch, so that the box
// never moves its text while it grows (for a run of millions of lines that
// is a stall of a tenth of a second and more). Beyond the bound the box
// grows as it goes, and memory may run out on the way.
constexpr double kMaxReserveBytes = 768.0 * 1024 * 1024;

void ReserveForRun(const Current& c, const BatchHandover::Batch& first) {
    if (first.passesDone <= 0 || first.passesDone >= c.passes) return;
    const double left = static_cast<double>(c.passes - first.passesDone) / first.passesDone;
    const double bytes = static_cast<double>(ResultText().size()) + left * static_cast<double>(first.text.size());
    const double lines = static_cast<double>(ResultLineCount()) +
                         left * static_cast<double>(first.lines);
    if (bytes <= kMaxReserveBytes)
        ReserveResult(static_cast<std::size_t>(bytes), static_cast<std::size_t>(lines));
}

// Window thread only, except the atomics.
struct State {
    std::atomic<std::uint32_t> currentRun{0};  // 0: none may write
    std::atomic<bool> ending{false};
    std::uint32_t lastRun = 0;
    std::vector<HANDLE> threads;
    UINT_PTR idleTimer = 0;
    Current current;
};

State& S() {
    static State s;
    return s;
}

bool AnyThreadRunning() {
    for (HANDLE h : S().threads)
        if (WaitForSingleObject(h, 0) == WAIT_TIMEOUT) return true;
    return false;
}

bool IsCurrent(std::uint32_t run) {
    const State& s = S();
    return !s.ending.load() && run != 0 && s.currentRun.load() == run && ResultBoxExists();
}

// Window thread: the current run writes nothing more.
void EndCurrentRun() {
    State& s = S();
    std::uint32_t run = s.current.run;
    s.currentRun.compare_exchange_strong(run, 0);
    if (s.current.handover) s.current.handover->Stop();
}

Outcome Deliver(BatchHandover::Batch& batch) {
    Current& c = S().current;
    if (!IsCurrent(c.run)) return Outcome::Stopped;
    if (c.dedup && ResultEdits() != c.seenEdits) {
        // The batch was checked against text that is no longer there.
        batch.boxText.assign(ResultText());
        c.seenEdits = ResultEdits();
        return Outcome::Remake;
    }
    if (!batch.text.empty() && !AppendResult(batch.text)) {
        ui::ReportFailure(ui::Failure::OutOfMemory);
        return Outcome::Stopped;
    }
    ui::SetProgressPos(kProgressBarId, batch.passesDone);
    if (!c.reserved) {
        c.reserved = true;
        ReserveForRun(c, batch);
    }
    return Outcome::Appended;
}

double NowMs() {
    static const double perMs = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / perMs;
}

// Something for the message loop: input, a posted message, or painting asked
// for since the batch before (a batch has the box and the bar painted anew,
// which waits for the end of the tick).
bool OthersWaiting() {
    const DWORD status = GetQueueStatus(QS_INPUT | QS_POSTMESSAGE | QS_PAINT);
    return (HIWORD(status) & (QS_INPUT | QS_POSTMESSAGE)) != 0 || (LOWORD(status) & QS_PAINT) != 0;
}

// The batches that are ready, for about kTickBudgetMs; whether any was
// appended.
bool TakeReadyBatches(BatchHandover& handover) {
    const double start = NowMs();
    for (bool first = true;; first = false) {
        BatchHandover::Batch* batch = handover.Offered();
        if (!batch || (!first && OthersWaiting())) return !first;
        // Answered whatever happens: the worker waits for it.
        const Outcome outcome = ui::Guarded([&] { return Deliver(*batch); }, Outcome::Stopped);
        if (outcome == Outcome::Stopped) EndCurrentRun();
        handover.Answer(outcome);
        if (outcome != Outcome::Appended) return !first;
        GetQueueStatus(QS_PAINT);  // the painting this batch asked for is not news
        if (NowMs() - start >= kTickBudgetMs || !handover.AwaitNext()) return true;
    }
}

void Tick(UINT_PTR timer) {
    State& s = S();
    if (!AnyThreadRunning()) {
        KillTimer(nullptr, timer);
        if (s.idleTimer == timer) s.idleTimer = 0;
        s.current = Current{};
        return;
    }
    const std::shared_ptr<BatchHandover> handover = s.current.handover;
    if (!handover) return;
    // The box's scroll bar is drawn once, after the batches of this tick.
    if (TakeReadyBatches(*handover)) DrawResultScrollBar();
}

void CALLBACK IdleTick(HWND, UINT, UINT_PTR timer, DWORD) {
    ui::Guarded([&] { Tick(timer); });
}

void Run(const RunTicket& ticket) {
    if (ticket.settings.passes < 1) return;
    CombinationRun combos(Columns(), ticket.settings);
    HandOverBatches(combos, *ticket.handover, {}, [] {
        if (FaultDue(FaultPoint::RunBatch)) throw std::bad_alloc();
    });
}

DWORD WINAPI RunThread(LPVOID param) {
    const std::unique_ptr<RunTicket> ticket(static_cast<RunTicket*>(param));
    // Out of memory ends the run: the box keeps the lines it has, the user
    // is told from the window thread.
    ui::Guarded([&] { Run(*ticket); });
    ticket->handover->Stop();
    return 0;
}

void ForgetEndedThreads() {
    auto& threads = S().threads;
    for (auto it = threads.begin(); it != threads.end();) {
        if (WaitForSingleObject(*it, 0) == WAIT_OBJECT_0) {
            CloseHandle(*it);
            it = threads.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace

void GenerateCommand(int) {
    RefreshOutOfDateColumns();
    // Read once: the run is made with what the box says now.
    const std::int32_t count = TextToInteger(ui::GetText(kCountBoxId));
    if (count < 1) {
        ui::ShowMessage(kAskCount);
        return;
    }
    // Every pass draws from column 1: without a word there is nothing to make.
    if (Columns().List(1)->MemberCount() < 1) {
        ui::ShowMessage(kColumnOneEmpty);
        return;
    }
    State& s = S();
    if (s.ending.load() || !ResultBoxExists()) return;
    ForgetEndedThreads();
    // The run under way stops at its next batch.
    EndCurrentRun();
    const std::uint32_t run = ++s.lastRun == 0 ? ++s.lastRun : s.lastRun;
    s.currentRun.store(run);
    CombinationRun::Settings settings;
    settings.passes = count;
    settings.dedup = ui::GetChecked(kDedupBoxId);
    Random seeded;
    settings.seed = SeedRandom(seeded, GetTickCount());
    ClearResult();
    ui::SetProgressMax(kProgressBarId, count);
    auto ticket = std::make_unique<RunTicket>(RunTicket{run, std::make_shared<BatchHandover>(), settings});
    s.current = Current{run, ticket->handover, settings.dedup, ResultEdits(), count, false};
    HANDLE thread = CreateThread(nullptr, 0, RunThread, ticket.get(), 0, nullptr);
    if (!thread) {
        EndCurrentRun();
        return;
    }
    ticket.release();  // the thread's now
    s.threads.push_back(thread);
    if (!s.idleTimer) s.idleTimer = SetTimer(nullptr, 0, kIdleTickMs, IdleTick);
}

void DedupWarning(int) {
    if (ui::GetChecked(kDedupBoxId)) ui::ShowMessage(kDedupNote);
}

void ResetRunSettings(int) {
    ui::SetText(kCountBoxId, "0");
    ui::SetProgressPos(kProgressBarId, 0);
}
void StopCombinationRuns() {
    State& s = S();
    // No run starts while the runs stop. Once they have, none can: the
    // program's windows are gone, and with them the result box a run needs.
    s.ending.store(true);
    EndCurrentRun();
    s.currentRun.store(0);
    const DWORD started = GetTickCount();
    while (!s.threads.empty()) {
        const DWORD waited = GetTickCount() - started;
        if (waited >= kExitWaitMs) break;
        // A worker never waits for this thread: it sees the stop at its next
        // batch and ends.
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(s.threads.size(), MAXIMUM_WAIT_OBJECTS));
        const DWORD r = WaitForMultipleObjects(count, s.threads.data(), FALSE, kExitWaitMs - waited);
        if (r >= WAIT_OBJECT_0 + count) break;
        CloseHandle(s.threads[r - WAIT_OBJECT_0]);
        s.threads.erase(s.threads.begin() + (r - WAIT_OBJECT_0));
    }
    s.current = Current{};
    s.ending.store(false);
}

bool CombinationRunActive() { return AnyThreadRunning(); }

}  // namespace yz
