// The result commands: copy, export and the result box's part of reset. The
// handlers here are bound to the main window's events by app/.
#pragma once

namespace yz {

void CopyResult(int);
void ExportResult(int);
// Reset empties the result box; the run's settings follow in generator/.
void ClearResultCommand(int);

}  // namespace yz
