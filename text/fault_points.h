// The places where a test makes the program's next step fail as if memory ran
// out, all on one board: the program asks FaultDue at each place, only tests
// arm them, and no production header carries a switch of its own for tests.
// Any thread.
#pragma once

namespace yz {

enum class FaultPoint {
    TextBoxGrowth,   // a text box's text or line index grows
    ColumnList,      // a column's new word list is made
    RunBatch,        // a run's worker makes its next batch
    ResultAppend,    // a batch is appended to the result box
    Copy,            // copy starts, before the clipboard is touched
    kCount
};

// Tests: after `passesFirst` passes through the point have gone through, the
// next one fails; then the point is disarmed again.
void ArmFault(FaultPoint point, int passesFirst = 0);
void DisarmFault(FaultPoint point);

// The program: whether this pass through the point is to fail.
bool FaultDue(FaultPoint point);

}  // namespace yz
