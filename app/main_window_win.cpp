// The main window's events and the program's start-up and shutdown.
//
// Every way an event of the main window reaches the program is a row of
// kMainEvents; the controls are in app/window_tables.h, the events in
// ui/runtime.h, and each handler in the header of the feature it belongs to.
// A row's subject tells the handler which column it serves. The one event
// that comes another way is a dropped file: OLE calls the drop target that
// MainWindowCreated binds to each column box (columns/drop_win.h), which keeps
// the dropped names in UTF-16 so that any name opens. The help window, which
// kHelpLink opens, has its two rows (created, destroyed) in
// app/help_window_win.cpp.
#include <iterator>
#include <string_view>

#include "app/help_window_win.h"
#include "app/program.h"
#include "app/program_texts.h"
#include "app/window_tables.h"
#include "columns/column_store.h"
#include "columns/columns_win.h"
#include "generator/generate_win.h"
#include "output/output_win.h"
#include "output/program_directory_win.h"
#include "ui/runtime.h"
#include "ui/skin_win.h"

namespace yz::app {
namespace {

using ui::EventBinding;

void MainWindowCreated(int) {
    ui::SwitchSkin(3);
    // Before anything can change them, the include boxes as they start.
    for (int c = 2; c <= ColumnStore::kColumns; ++c) FollowIncludeBox(c);
    // A column whose binding fails simply takes no dropped files.
    for (int c = 1; c <= ColumnStore::kColumns; ++c) BindColumnDropTarget(c);
}

void ExitCleanUp() { Columns().ReleaseAll(); }

constexpr EventBinding kMainEvents[] = {
    {nullptr, EventBinding::Created, MainWindowCreated},
    {kColumn1Edit, EventBinding::TextChanged, RefreshColumn, 1},
    {kColumn2Edit, EventBinding::TextChanged, RefreshColumn, 2},
    {kColumn3Edit, EventBinding::TextChanged, RefreshColumn, 3},
    {kColumn4Edit, EventBinding::TextChanged, RefreshColumn, 4},
    {kColumn1Clear, EventBinding::Click, ClearColumn, 1},
    {kColumn2Clear, EventBinding::Click, ClearColumn, 2},
    {kColumn3Clear, EventBinding::Click, ClearColumn, 3},
    {kColumn4Clear, EventBinding::Click, ClearColumn, 4},
    // Runs read the include boxes from the column store, never from the
    // window: every change of a box goes there.
    {kColumn2Check, EventBinding::CheckChanged, FollowIncludeBox, 2},
    {kColumn3Check, EventBinding::CheckChanged, FollowIncludeBox, 3},
    {kColumn4Check, EventBinding::CheckChanged, FollowIncludeBox, 4},
    {kColumn1Edit, EventBinding::Destroyed, UnbindColumnDropTarget, 1},
    {kColumn2Edit, EventBinding::Destroyed, UnbindColumnDropTarget, 2},
    {kColumn3Edit, EventBinding::Destroyed, UnbindColumnDropTarget, 3},
    {kColumn4Edit, EventBinding::Destroyed, UnbindColumnDropTarget, 4},
    {kGenerateButton, EventBinding::Click, GenerateCommand},
    {kDedupBox, EventBinding::Click, DedupWarning},
    {kCopyButton, EventBinding::Click, CopyResult},
    // Reset: the result box empties, then the count and the bar start over.
    {kResetButton, EventBinding::Click, ClearResultCommand},
    {kResetButton, EventBinding::Click, ResetRunSettings},
    {kExportButton, EventBinding::Click, ExportResult},
    {kHelpLink, EventBinding::LeftButtonDown, OpenHelpWindow},
};
static_assert([] {
    for (const EventBinding& e : kMainEvents)
        if (e.control && !ui::HasControl(kMainControls, e.control)) return false;
    return true;
}(), "every event row names a control of the main window");

// The program's folder is its current directory, by its UTF-16 name so that
// a folder GBK cannot spell works too; "D:" alone would mean D:'s current
// directory, so a drive's root keeps its backslash.
void StartInProgramFolder() {
    std::wstring folder = ProgramDirectory();
    if (folder.size() == 2 && folder[1] == L':') folder += L'\\';
    if (!folder.empty()) SetCurrentDirectoryW(folder.c_str());
}

}  // namespace

HWND LoadMainWindow() {
    return ui::LoadWindow(kMainWindow, kMainControls, static_cast<int>(std::size(kMainControls)), kMainEvents,
                          static_cast<int>(std::size(kMainEvents)), kMainTabOrder,
                          static_cast<int>(std::size(kMainTabOrder)));
}

int RunProgram() {
    StartInProgramFolder();
    // Without OLE only the file drops are lost; the program still runs.
    ui::InitRuntime(kMessageTexts);
    Columns();   // every column starts as the empty list
    // A run still going is stopped, and has let go of the lists, before the
    // lists are released.
    ui::RegisterExitRoutine(StopCombinationRuns);
    ui::RegisterExitRoutine(ExitCleanUp);
    if (!LoadMainWindow()) {
        MessageBoxW(nullptr, kNoMainWindow, kProgramName, MB_ICONERROR | MB_OK);
        return -1;
    }
    ui::RunMessageLoop();
    ui::RunExitRoutines();
    return 0;
}

}  // namespace yz::app
