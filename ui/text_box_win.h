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
// EM_REPLACESEL, EM_UNDO, WM_CUT/COPY/PASTE/CLEAR, EM_GETLINE,
// EM_SETREADONLY, EM_SETLIMITTEXT, EM_SETMARGINS, EM_SETRECT, ...) with
// positions in UTF-16 units and the system's return values, and notifies the
// parent it was created with: EN_UPDATE and EN_CHANGE after every change made
// by the user or by EM_REPLACESEL/EM_UNDO, kTextBoxTextSet (never EN_CHANGE)
// after WM_SETTEXT. Input methods commit a phrase as one change.
//
// Not supported, since the program's boxes never need it: single-line and
// dialog-box behaviour (ES_MULTILINE is assumed, Tab and Enter are the
// window's), horizontal scrolling (lines always wrap), ES_CENTER/ES_RIGHT,
// ES_UPPERCASE/ES_LOWERCASE/ES_NUMBER/ES_PASSWORD, EM_SETTABSTOPS (tabs every
// eight average characters), EM_FMTLINES soft breaks, EM_GETHANDLE/
// EM_SETHANDLE (the text is GBK bytes, not a UTF-16 buffer), EM_GETTHUMB and
// cue banners. The word-break procedure of EM_SETWORDBREAKPROC moves Ctrl+Left
// and Ctrl+Right; wrapping and double clicks keep the box's own rule (a
// procedure call per wrapped line would cost a million calls per layout).
// The composition string is shown by the input method's own window at the
// caret, not drawn inline.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace yz::ui {

inline constexpr wchar_t kTextBoxClass[] = L"YanzhouTextBox";
// Notification code (WM_COMMAND, high word) after WM_SETTEXT or
// SetTextBoxText replaced the whole text; outside the EN_ range.
inline constexpr WORD kTextBoxTextSet = 0x0A01;

// Style bit of the box's own (free among the edit styles): every text that
// comes in other than by typing (WM_SETTEXT, EM_REPLACESEL, a paste, the
// program's own writes) gets CR LF for its bare CR and LF. The word columns
// have it; a box without it keeps its text as it is given.
inline constexpr DWORD kTextBoxCrLfLines = 0x4000;

// Registers the window class once; true when it is available.
bool RegisterTextBoxClass();
bool IsTextBox(HWND hwnd);

// Window thread only. The box's text as GBK bytes, without a conversion;
// nullptr when hwnd is not a text box.
const std::string* TextBoxText(HWND hwnd);
// Replaces the whole text with GBK bytes, as WM_SETTEXT does (caret at the
// start, undo emptied, kTextBoxTextSet to the parent). When memory runs out
// it throws std::bad_alloc and the box is as it was.
bool SetTextBoxText(HWND hwnd, std::string text);
// The name screen readers announce for the box (its caption, not its text).
void SetTextBoxAccessibleName(HWND hwnd, std::wstring name);
const std::wstring* TextBoxAccessibleName(HWND hwnd);   // nullptr: none set
// Appends GBK bytes at the end without moving the view, the caret or the
// selection: no EN_CHANGE, no undo record, the modified flag unchanged. Lays
// out only the appended lines. False when memory ran out: then nothing
// changed. drawScrollBar false: the bar's range is set but not drawn, for a
// caller that appends several times in a row and then calls
// DrawTextBoxScrollBar once (each drawing of the bar costs a round trip to
// the display).
bool AppendTextBoxText(HWND hwnd, std::string_view gbk, bool drawScrollBar = true);
void DrawTextBoxScrollBar(HWND hwnd);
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
