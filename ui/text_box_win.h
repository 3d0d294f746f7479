// The program's own multi-line text box, used for the word columns and the
// result box.
//
// Wine's edit control keeps its lines in a linked list and walks it from the
// first line several times per keystroke and for every line it paints, so a
// column of a million words took a fifth of a second per typed character and
// a minute or more to show a dropped file. This box keeps the column's GBK
// bytes and an array of line starts (ui/text_box_model.h): a keystroke costs
// the lines it changes, a paint the lines it shows.
//
// Towards other code and other processes it answers the edit-control
// messages a multi-line edit box answers (WM_SETTEXT, WM_GETTEXT, EM_SETSEL,
// EM_REPLACESEL, EM_UNDO, WM_CUT/COPY/PASTE/CLEAR, EM_GETLINECOUNT, ...) with
// positions in UTF-16 units, and tells its parent EN_CHANGE after every change
// made by the user or by EM_REPLACESEL/EM_UNDO, never after WM_SETTEXT.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace yz::ui {

inline constexpr wchar_t kTextBoxClass[] = L"YanzhouTextBox";

// Registers the window class once; true when it is available.
bool RegisterTextBoxClass();
bool IsTextBox(HWND hwnd);

// Window thread only. The box's text as GBK bytes, without a conversion;
// nullptr when hwnd is not a text box.
const std::string* TextBoxText(HWND hwnd);
// Replaces the whole text with GBK bytes, as WM_SETTEXT does (no EN_CHANGE,
// caret at the start, undo emptied). When memory runs out it throws
// std::bad_alloc and the box is as it was.
bool SetTextBoxText(HWND hwnd, std::string text);
// Appends GBK bytes at the end without moving the view, the caret or the
// selection: no EN_CHANGE, no undo record, the modified flag unchanged. Lays
// out only the appended lines. False when memory ran out: then nothing
// changed.
bool AppendTextBoxText(HWND hwnd, std::string_view gbk);
// Makes room for the text to grow to `bytes` bytes in `lines` lines, so
// that appends up to there never move it (a move of a text of 100 MB and more
// stalls the window). Nothing visible changes; false when memory ran out.
bool ReserveTextBoxText(HWND hwnd, std::size_t bytes, std::size_t lines);
// Grows with every change of the text made other than by AppendTextBoxText:
// typing, paste, cut, undo, WM_SETTEXT, EM_REPLACESEL, SetTextBoxText ...
std::uint64_t TextBoxEditCount(HWND hwnd);

// The box's answer to WM_GETOBJECT for its client area: an accessible object
// that screen readers see as editable text holding the box's text; 0 when it
// cannot be made (the message then goes to DefWindowProc).
LRESULT TextBoxAccessibleObject(HWND hwnd, WPARAM wParam);

}  // namespace yz::ui
