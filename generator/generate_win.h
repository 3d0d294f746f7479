// The combination run on its worker thread: what the rest of the Win32 layer
// and the tests may ask of it besides the two handlers in app/handlers.h.
#pragma once

namespace yz {

// Tells every run to stop and waits, a bounded time, until their threads have
// ended. The program's first exit routine, so that no run reads the column
// lists once they are released; window thread only.
void StopCombinationRuns();

// Tests: whether a run is still going; new runs allowed again after
// StopCombinationRuns; the run's next batch runs out of memory.
bool CombinationRunActive();
void AllowCombinationRunsForTest();
void FailNextRunBatchForTest();

}  // namespace yz
