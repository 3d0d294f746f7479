// What the run asks of the columns' window side, beside the event handlers
// of app/handlers.h.
#pragma once

namespace yz {

// Makes again the word lists that memory ran out for (ColumnStore::OutOfDate);
// out of memory again throws, and what was to use them does not start.
void RefreshOutOfDateColumns();

// Tests: the next RefreshColumn runs out of memory.
void FailNextColumnRefreshForTest();

}  // namespace yz
