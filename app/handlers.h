// Every handler the program's events and exit routines call. Plain
// procedures on the window thread: they keep no state and read the user's
// choices from the controls. The event table that calls them is in
// app/main_window_win.cpp.
#pragma once

namespace yz {

// columns/
void RefreshColumn(int column);           // change handling of column 1..4
void ClearColumn(int column);
// Columns 2..4: the include box's state into Columns(), where runs read it.
void FollowIncludeBox(int column);
// Column 1..4's drop object on its column box (main window created), and
// let go again while the box still exists (box destroyed). A dropped file
// reaches ImportDroppedFiles (columns/drop_win.h) through OLE.
void BindColumnDropTarget(int column);
void UnbindColumnDropTarget(int column);

// generator/
void GenerateCommand();
void DedupWarning();

// output/
void CopyResult();
void ExportResult();
void ResetResult();

// ui/
void OpenHelpWindow();

// app/
void MainWindowCreated();
void ExitCleanUp();

}  // namespace yz
