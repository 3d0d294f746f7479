// The main window's events and the program's start-up and shutdown.
//
// Every way an event of the main window reaches the program is a row of
// kMainEvents; the handlers are declared in app/handlers.h, the controls in
// ui/control_table.h, the events in ui/runtime.h. The one event that comes
// another way is a dropped file: OLE calls the drop target that
// MainWindowCreated binds to each column box (columns/drop_win.h), which keeps
// the dropped names in UTF-16 so that any name opens. The help window, which
// kHelpLink opens, has its two rows (created, destroyed) in
// ui/help_window_win.cpp.
#include <iterator>
#include <string_view>

#include "app/handlers.h"
#include "app/program.h"
#include "columns/column_store.h"
#include "generator/generate_win.h"
#include "ui/control_table.h"
#include "ui/runtime.h"

namespace yz {
namespace {

using ui::EventBinding;

template <int C>
void Refresh() { RefreshColumn(C); }
template <int C>
void Clear() { ClearColumn(C); }
template <int C>
void FollowInclude() { FollowIncludeBox(C); }
template <int C>
void UnbindDrop() { UnbindColumnDropTarget(C); }

constexpr EventBinding kMainEvents[] = {
    {nullptr, EventBinding::Created, MainWindowCreated},
    {ui::kColumn1Edit, EventBinding::TextChanged, Refresh<1>},
    {ui::kColumn2Edit, EventBinding::TextChanged, Refresh<2>},
    {ui::kColumn3Edit, EventBinding::TextChanged, Refresh<3>},
    {ui::kColumn4Edit, EventBinding::TextChanged, Refresh<4>},
    {ui::kColumn1Clear, EventBinding::Click, Clear<1>},
    {ui::kColumn2Clear, EventBinding::Click, Clear<2>},
    {ui::kColumn3Clear, EventBinding::Click, Clear<3>},
    {ui::kColumn4Clear, EventBinding::Click, Clear<4>},
    // Runs read the include boxes from the column store, never from the
    // window: every change of a box goes there.
    {ui::kColumn2Check, EventBinding::CheckChanged, FollowInclude<2>},
    {ui::kColumn3Check, EventBinding::CheckChanged, FollowInclude<3>},
    {ui::kColumn4Check, EventBinding::CheckChanged, FollowInclude<4>},
    {ui::kColumn1Edit, EventBinding::Destroyed, UnbindDrop<1>},
    {ui::kColumn2Edit, EventBinding::Destroyed, UnbindDrop<2>},
    {ui::kColumn3Edit, EventBinding::Destroyed, UnbindDrop<3>},
    {ui::kColumn4Edit, EventBinding::Destroyed, UnbindDrop<4>},
    {ui::kGenerateButton, EventBinding::Click, GenerateCommand},
    {ui::kDedupBox, EventBinding::Click, DedupWarning},
    {ui::kCopyButton, EventBinding::Click, CopyResult},
    {ui::kResetButton, EventBinding::Click, ResetResult},
    {ui::kExportButton, EventBinding::Click, ExportResult},
    {ui::kHelpLink, EventBinding::LeftButtonDown, OpenHelpWindow},
};
static_assert([] {
    for (const EventBinding& e : kMainEvents)
        if (e.control && !ui::HasControl(ui::kMainControls, e.control)) return false;
    return true;
}(), "every event row names a control of the main window");

}  // namespace

void MainWindowCreated() {
    ui::SwitchSkin(3);
    // Before anything can change them, the include boxes as they start.
    for (int c = 2; c <= ColumnStore::kColumns; ++c) FollowIncludeBox(c);
    // A column whose binding fails simply takes no dropped files.
    for (int c = 1; c <= ColumnStore::kColumns; ++c) BindColumnDropTarget(c);
}

void ExitCleanUp() { Columns().ReleaseAll(); }

HWND LoadMainWindow() {
    return ui::LoadWindow(ui::kMainWindow, ui::kMainControls, static_cast<int>(std::size(ui::kMainControls)),
                          kMainEvents, static_cast<int>(std::size(kMainEvents)), ui::kMainTabOrder,
                          static_cast<int>(std::size(ui::kMainTabOrder)));
}

int RunProgram() {
    // Without OLE only the file drops are lost; the program still runs.
    ui::InitRuntime();
    Columns();   // every column starts as the empty list
    // A run still going is stopped, and has let go of the lists, before the
    // lists are released.
    ui::RegisterExitRoutine(StopCombinationRuns);
    ui::RegisterExitRoutine(ExitCleanUp);
    if (!LoadMainWindow()) {
        MessageBoxW(nullptr, L"无法创建程序主窗口，程序将退出。", L"砚舟词语组合器", MB_ICONERROR | MB_OK);
        return -1;
    }
    ui::RunMessageLoop();
    ui::RunExitRoutines();
    return 0;
}

}  // namespace yz
