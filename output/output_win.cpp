// Copy, export and reset of the result. Each takes the result box's text as
// it is at that moment: the user's own edits included, and during a run the
// lines written so far. None of them stops or waits for a run. Copy and
// export read the text where it lies: a result of millions of lines is never
// copied on its way out.
#include <new>

#include "output/output_win.h"
#include "output/program_directory.h"
#include "output/program_directory_win.h"
#include "output/result_box_win.h"
#include "output/result_io_win.h"
#include "text/fault_points.h"
#include "ui/runtime.h"

namespace yz {

void CopyResult(int) {
    // The clipboard's block is the one allocation a copy makes.
    if (FaultDue(FaultPoint::Copy)) throw std::bad_alloc();
    const std::string message = CopyMessage(PutClipboardText(ResultText()));
    if (!message.empty()) ui::ShowMessage(message);
}

void ExportResult(int) {
    const std::wstring path = ExportFilePath(ProgramDirectory());
    const bool written = WriteWholeFile(path, ResultText());
    ui::ShowMessage(ExportMessage(written, path));
}

void ClearResultCommand(int) { ClearResult(); }

}  // namespace yz
