// The four columns' drop objects and the import of a dropped file.
#include <windows.h>
#include <ole2.h>

#include <new>
#include <utility>

#include "columns/columns_win.h"
#include "columns/drop_win.h"
#include "ui/runtime.h"

namespace yz {
namespace {

// A drop object: the window it is bound to (for the life of that window) and
// its drop target.
struct DropObject {
    HWND window = nullptr;
    DropTarget* target = nullptr;
};
DropObject g_dropObjects[5];  // columns 1..4

}  // namespace

// OLE keeps a reference to the target for as long as the window is
// registered; the binding lasts as long as the column box.
void BindColumnDropTarget(int column) {
    if (column < 1 || column > 4) return;
    DropObject& object = g_dropObjects[column];
    HWND window = ui::Window(kColumnIds[column].box);
    if (object.window != nullptr || window == nullptr) return;
    DropTarget* target = new (std::nothrow) DropTarget([column](const DroppedFiles& files) {
        ImportDroppedFiles(column, files);
    });
    if (target == nullptr) return;
    if (RegisterDragDrop(window, target) != S_OK) {
        target->Release();
        return;
    }
    object.window = window;
    object.target = target;
}

// The registration must end while the window still exists.
void UnbindColumnDropTarget(int column) {
    if (column < 1 || column > 4) return;
    DropObject& object = g_dropObjects[column];
    if (!object.target) return;
    RevokeDragDrop(object.window);
    object.target->Release();
    object = DropObject{};
}

void ImportDroppedFiles(int column, const DroppedFiles& files) {
    if (column < 1 || column > 4) return;
    ImportPlan plan = PlanImport(files);
    switch (plan.action) {
        case ImportPlan::Write:
            // One write of the whole text; the column's change handling runs
            // once before it returns.
            ui::TakeText(kColumnIds[column].box, std::move(plan.text));
            // Once, after the column shows the text with its "?"s.
            if (!plan.message.empty()) ui::ShowMessage(plan.message);
            break;
        case ImportPlan::Tell:
            // The column keeps its text, list, count and include box.
            ui::ShowMessage(plan.message);
            break;
        case ImportPlan::Nothing:
            break;
    }
}

}  // namespace yz
