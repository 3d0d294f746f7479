/*
 * Looks up the result box by its id at each call and hands every read, append, reserve, line count
 * and clear to the shared text box runtime; a due fault point makes AppendResult fail before it
 * touches the box.
 */
#include "output/result_box_win.h"

#include "text/fault_points.h"
#include "ui/runtime.h"
#include "ui/text_box_win.h"

namespace yz {

namespace {

HWND Box() { return ui::Window(kResultBoxId); }

}  // namespace

std::string_view ResultText() {
    const std::string* text = ui::TextBoxText(Box());
    // A missing box yields no text, so callers see an empty view instead of a null pointer.
    return text ? std::string_view(*text) : std::string_view();
}

bool AppendResult(std::string_view gbk) {
    if (FaultDue(FaultPoint::ResultAppend)) return false;
    return ui::AppendTextBoxText(Box(), gbk, false);
}

void DrawResultScrollBar() { ui::DrawTextBoxScrollBar(Box()); }

bool ReserveResult(std::size_t bytes, std::size_t lines) { return ui::ReserveTextBoxText(Box(), bytes, lines); }

std::size_t ResultLineCount() {
    const LRESULT lines = SendMessageW(Box(), EM_GETLINECOUNT, 0, 0);
    // Any count that is not positive becomes 0.
    return lines > 0 ? static_cast<std::size_t>(lines) : 0;
}

std::uint64_t ResultEdits() { return ui::TextBoxEditCount(Box()); }

void ClearResult() { ui::SetTextBoxText(Box(), std::string()); }

bool ResultBoxExists() { return ui::IsTextBox(Box()); }

}  // namespace yz
