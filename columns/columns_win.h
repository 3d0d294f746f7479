// The columns' window side: each column's word list, count label and include
// box follow its box, the clear buttons, and the drop objects that take files.
// The handlers here are bound to the main window's events by app/; each takes
// the column's number (1..4) as its subject.
#pragma once

namespace yz {

// The ids the main window's table gives each column's controls: its box, its
// count label and its include box (0 for column 1, which always takes part).
struct ColumnIds {
    int box, count, include;
};
inline constexpr ColumnIds kColumnIds[5] = {
    {0, 0, 0}, {1032, 1023, 0}, {1030, 1022, 1029}, {1028, 1021, 1027}, {1015, 1013, 1014},
};

// A column's box changed: its word list and count follow; an emptied box
// untickes its include box.
void RefreshColumn(int column);
// The clear button: empties the box (its change handling follows).
void ClearColumn(int column);
// Columns 2..4: the include box's state into Columns(), where runs read it.
void FollowIncludeBox(int column);
// The column's drop object on its box (main window created), and let go again
// while the box still exists (box destroyed). A dropped file reaches
// ImportDroppedFiles (columns/drop_win.h) through OLE.
void BindColumnDropTarget(int column);
void UnbindColumnDropTarget(int column);

// Makes again the word lists that memory ran out for (ColumnStore::OutOfDate);
// out of memory again throws, and what was to use them does not start.
void RefreshOutOfDateColumns();

}  // namespace yz
