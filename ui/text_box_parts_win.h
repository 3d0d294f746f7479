// What the text box's source files share: the state behind each box's
// window and the steps its messages are made of. Only ui/text_box_*_win.cpp
// include this; everyone else goes through ui/text_box_win.h.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/text_box_model.h"

namespace yz::ui::textbox {

constexpr UINT_PTR kDragScrollTimer = 1;
// What a multi-line edit box takes from typing before EM_SETLIMITTEXT.
constexpr DWORD kDefaultLimit = 30000;

struct Box {
    HWND hwnd = nullptr;
    HWND parent = nullptr;      // told of changes: the parent it was created with
    TextBoxModel model;
    HFONT font = nullptr;
    HDC measureDc = nullptr;
    int lineHeight = 16;
    std::size_t top = 0;        // first visible line
    int desiredX = -1;          // column kept by Up/Down, -1 = take the caret's
    bool focused = false;
    bool tracking = false;      // left button held after a press in the box
    bool modified = false;
    std::uint64_t edits = 0;    // changes other than appends
    POINT lastMouse{};
    wchar_t pendingHigh = 0;    // first half of a surrogate pair
    int wheelRest = 0;
    DWORD limit = kDefaultLimit;
    int leftMargin = 0, rightMargin = 0;
    int charWidth = 8;          // the font's average character width
    RECT format{};              // the formatting rectangle: where text goes
    EDITWORDBREAKPROCW wordBreak = nullptr;
    std::wstring accessibleName;
    std::wstring lineText;      // paint buffers
    std::vector<INT> advances;
};

Box* BoxOf(HWND hwnd);

// The unit shown for a GBK character code, and the code at byte p.
wchar_t Decode(unsigned code);
unsigned CodeAt(const std::string& text, std::size_t p);
// Width in pixels of a character code in the box's font (the model's Measure).
int MeasureChar(void* context, unsigned code);
bool ReadOnly(const Box& box);

// A text arriving other than by typing, as the box keeps it.
std::string Incoming(HWND hwnd, std::string gbk);
// The text's units from byte from to byte to into out (at most room).
std::size_t DecodeInto(const std::string& text, std::size_t from, std::size_t to, wchar_t* out, std::size_t room);

// --- Geometry and view ---
RECT TextRect(const Box& box);
void AdjustFormatRect(Box& box);
void SetFormatRect(Box& box, RECT from);
void FontInfoMargins(const Box& box, int& left, int& right);
std::size_t VisibleLines(const Box& box);
void ApplyFormat(Box& box);
void UpdateScrollBar(Box& box, bool drawNow = true);
// The bar's range, page and position; drawn at once when drawNow.
void SetScrollBarInfo(Box& box, bool drawNow);
POINT PointOf(const Box& box, std::size_t offset, bool afterWrap = false);
struct Hit {
    std::size_t offset;
    bool afterWrap;
};
Hit HitTest(const Box& box, POINT pt);
void ScrollTo(Box& box, std::size_t top);
void ScrollCaretIntoView(Box& box);
void VScroll(Box& box, int code, int position = 0);

// --- Look (text_box_look_win.cpp) ---
void Paint(Box& box, HDC target);
// The font, its metrics and margins, the formatting rectangle over the
// client area, and the text laid out once for all of them; all of it stays
// as it was when memory runs out for the layout.
void ApplyFont(Box& box, HFONT font);

// --- Changes ---
void SelectionMoved(Box& box);
void TextReplaced(Box& box);
bool ReplaceSelection(Box& box, std::string_view gbk, bool canUndo = true);
bool UndoByUser(Box& box);
void Copy(Box& box);
void Paste(Box& box);
void Clear(Box& box);

// The edit-control messages (WM_SETTEXT, WM_GETTEXT, EM_*, the clipboard's
// WM_CUT, WM_COPY, WM_PASTE, WM_CLEAR); any other message goes to
// DefWindowProc.
LRESULT EditMessage(Box& b, UINT msg, WPARAM wp, LPARAM lp);

}  // namespace yz::ui::textbox
