// The combination run on its worker thread, as the main window asks for it.
// The handlers here are bound to the main window's events by app/.
#pragma once

namespace yz {

// The ids the main window's table gives the controls a run reads and moves.
inline constexpr int kCountBoxId = 1018;
inline constexpr int kDedupBoxId = 1001;
inline constexpr int kProgressBarId = 1011;

// 随机组合: reads the count, 去重 and a seed, empties the result box and
// starts a run with them on a worker thread; a run under way stops at its
// next batch.
void GenerateCommand(int);
// 去重 was clicked: the warning, when it is now ticked.
void DedupWarning(int);
// Reset: the count back to 0 and the bar to its start.
void ResetRunSettings(int);

// Tells every run to stop and waits, a bounded time, until their threads have
// ended. The program's first exit routine, so that no run reads the column
// lists once they are released; window thread only.
void StopCombinationRuns();

// Whether a run is still going (tests wait for it).
bool CombinationRunActive();

}  // namespace yz
