// The program's own multi-line text box: painting, keyboard, mouse, scroll
// bar, caret, clipboard and input method, over the window-free TextBoxModel.
// The edit-control messages are answered in text_box_edit_messages_win.cpp.
#include "ui/text_box_win.h"

#include <imm.h>
#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <vector>

#include "text/line_ends.h"
#include "ui/guard_win.h"
#include "ui/clipboard_win.h"
#include "ui/gbk_win.h"
#include "ui/text_box_model.h"
#include "ui/text_box_parts_win.h"
#include "ui/window_dpi_win.h"

namespace yz::ui {
namespace textbox {

// GBK character code -> the UTF-16 unit shown for it (0 = not decoded yet).
// One table for every box: codes are the same everywhere.
std::vector<wchar_t>& DecodeTable() {
    static std::vector<wchar_t> table(65536, 0);
    return table;
}

wchar_t Decode(unsigned code) {
    wchar_t& w = DecodeTable()[code & 0xFFFF];
    if (w) return w;
    if (code == 0x80 || code == 0xFF) {
        const char byte = static_cast<char>(code);
        wchar_t out[2] = {};
        w = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, &byte, 1, out, 2) == 1 ? out[0] : L'?';
    } else if (code < 0x80) {
        // Control characters other than the tab show as a space: a lone CR or
        // LF does not end a word, so it must not look like a line break.
        w = code == '\t' || code >= 0x20 ? static_cast<wchar_t>(code) : L' ';
        if (code == 0x7F) w = L' ';
    } else {
        const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        wchar_t out[2] = {};
        const int n = (code & 0xFF) && code >= 0x100
                          ? MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes, 2, out, 2)
                          : 0;
        w = n == 1 ? out[0] : L'?';
    }
    return w;
}

unsigned CodeAt(const std::string& text, std::size_t p) {
    const auto b = static_cast<unsigned char>(text[p]);
    if (!TextBoxModel::IsLead(b)) return b;
    const unsigned trail = p + 1 < text.size() ? static_cast<unsigned char>(text[p + 1]) : 0;
    return (static_cast<unsigned>(b) << 8) | trail;
}


Box* BoxOf(HWND hwnd) { return reinterpret_cast<Box*>(GetWindowLongPtrW(hwnd, 0)); }

std::string Incoming(HWND hwnd, std::string gbk) {
    if (GetWindowLongW(hwnd, GWL_STYLE) & kTextBoxCrLfLines) return CrLfLineEnds(std::move(gbk));
    return gbk;
}

int MeasureChar(void* context, unsigned code) {
    Box* box = static_cast<Box*>(context);
    const wchar_t ch = Decode(code);
    SIZE size{};
    if (!GetTextExtentPoint32W(box->measureDc, &ch, 1, &size)) return 8;
    return static_cast<int>(size.cx);
}

RECT TextRect(const Box& box) { return box.format; }

// At least one character wide, a whole number of lines high, never below
// the client area.
void AdjustFormatRect(Box& box) {
    RECT& f = box.format;
    f.right = std::max<LONG>(f.right, f.left + box.charWidth);
    const int lines = std::max(1, static_cast<int>(f.bottom - f.top) / std::max(1, box.lineHeight));
    RECT client;
    GetClientRect(box.hwnd, &client);
    f.bottom = std::min<LONG>(f.top + lines * box.lineHeight, client.bottom);
}

// The formatting rectangle laid over `from` (the client area, or what
// EM_SETRECT gives) as a multi-line edit box lays it: inside the sunken
// edge and the margins.
void SetFormatRect(Box& box, RECT from) {
    if (GetWindowLongW(box.hwnd, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) {
        ++from.left;
        --from.right;
        if (from.bottom - from.top >= box.lineHeight + 2) {
            ++from.top;
            --from.bottom;
        }
    }
    from.left += box.leftMargin;
    from.right -= box.rightMargin;
    box.format = from;
    AdjustFormatRect(box);
}

std::size_t VisibleLines(const Box& box) {
    const RECT r = TextRect(box);
    const int h = std::max(0, static_cast<int>(r.bottom - r.top));
    return std::max<std::size_t>(1, static_cast<std::size_t>(h / std::max(1, box.lineHeight)));
}

std::size_t MaxTop(const Box& box) {
    const std::size_t lines = box.model.LineCount(), visible = VisibleLines(box);
    return lines > visible ? lines - visible : 0;
}

// drawNow false: the bar is drawn with the next paint, for a view that moves
// and is painted anyway (a selection set far away by another program must not
// wait for the bar).
void SetScrollBarInfo(Box& box, bool drawNow) {
    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    si.nMin = 0;
    si.nMax = static_cast<int>(std::min<std::size_t>(box.model.LineCount(), 0x7FFFFFFE) - 1);
    si.nPage = static_cast<UINT>(VisibleLines(box));
    si.nPos = static_cast<int>(box.top);
    SetScrollInfo(box.hwnd, SB_VERT, &si, drawNow);
}

void UpdateScrollBar(Box& box, bool drawNow) {
    SetScrollBarInfo(box, drawNow);
    if (!drawNow) RedrawWindow(box.hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
}

// Top left of the character at offset in client coordinates; the line may
// lie outside the view.
POINT PointOf(const Box& box, std::size_t offset, bool afterWrap) {
    const std::size_t line = box.model.LineOf(offset, afterWrap);
    const RECT r = TextRect(box);
    const long long y = r.top + (static_cast<long long>(line) - static_cast<long long>(box.top)) * box.lineHeight;
    return {r.left + box.model.XOf(line, offset), static_cast<LONG>(std::clamp<long long>(y, -0x7FFF, 0x7FFF))};
}

// Where an input method puts its composition and candidates: at the caret,
// or at the nearest point of the text area while the caret's line is out of
// view, so they never leave the box.
POINT ImePoint(const Box& box) {
    const RECT r = TextRect(box);
    const POINT p = PointOf(box, box.model.Caret(), box.model.CaretAfterWrap());
    return {std::clamp<LONG>(p.x, r.left, std::max(r.left, r.right - 1)),
            std::clamp<LONG>(p.y, r.top, std::max(r.top, r.bottom - box.lineHeight))};
}

COMPOSITIONFORM CompositionForm(const Box& box) {
    COMPOSITIONFORM cf{};
    cf.dwStyle = CFS_RECT;
    cf.ptCurrentPos = ImePoint(box);
    cf.rcArea = TextRect(box);
    return cf;
}

// Candidates below the caret's line, never over it.
CANDIDATEFORM CandidateForm(const Box& box) {
    CANDIDATEFORM cf{};
    cf.dwIndex = 0;
    cf.dwStyle = CFS_EXCLUDE;
    cf.ptCurrentPos = ImePoint(box);
    cf.rcArea = {cf.ptCurrentPos.x, cf.ptCurrentPos.y, cf.ptCurrentPos.x + 1, cf.ptCurrentPos.y + box.lineHeight};
    return cf;
}

void PlaceImeWindows(const Box& box) {
    if (HIMC imc = ImmGetContext(box.hwnd)) {
        COMPOSITIONFORM comp = CompositionForm(box);
        ImmSetCompositionWindow(imc, &comp);
        CANDIDATEFORM cand = CandidateForm(box);
        ImmSetCandidateWindow(imc, &cand);
        ImmReleaseContext(box.hwnd, imc);
    }
}

void PassFontToIme(const Box& box) {
    LOGFONTW lf{};
    if (!GetObjectW(box.font ? box.font : GetStockObject(SYSTEM_FONT), sizeof lf, &lf)) return;
    if (HIMC imc = ImmGetContext(box.hwnd)) {
        ImmSetCompositionFontW(imc, &lf);
        ImmReleaseContext(box.hwnd, imc);
    }
}

// As wide as the user set it for every program (SPI_SETCARETWIDTH), taken as
// pixels at 96 DPI and widened by whole pixels as the box's DPI grows, like
// the skin's lines: one pixel up to 191 DPI, two from 200 %.
int CaretWidth(const Box& box) {
    DWORD width = 1;
    SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &width, 0);
    return std::max(1, static_cast<int>(width) * WindowDpi(box.hwnd) / 96);
}

void PlaceCaret(Box& box) {
    if (!box.focused) return;
    const std::size_t line = box.model.CaretLine();
    POINT p{-1000, -1000};
    if (line >= box.top && line <= box.top + VisibleLines(box))
        p = PointOf(box, box.model.Caret(), box.model.CaretAfterWrap());
    SetCaretPos(p.x, p.y);
    PlaceImeWindows(box);
}

void ScrollTo(Box& box, std::size_t top) {
    top = std::min(top, MaxTop(box));
    const bool moved = top != box.top;
    if (moved) {
        box.top = top;
        InvalidateRect(box.hwnd, nullptr, FALSE);
    }
    UpdateScrollBar(box, !moved);
    PlaceCaret(box);
}

void ScrollCaretIntoView(Box& box) {
    const std::size_t line = box.model.CaretLine(), visible = VisibleLines(box);
    std::size_t top = std::min(box.top, MaxTop(box));
    if (line < top) top = line;
    else if (line >= top + visible) top = line - visible + 1;
    ScrollTo(box, top);
}

// To the parent the box was created with, as the system's edit box does:
// a later SetParent does not redirect the notifications.
void Notify(Box& box, WORD code) {
    if (!box.parent || !IsWindow(box.parent)) return;
    SendMessageW(box.parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box.hwnd), code),
                 reinterpret_cast<LPARAM>(box.hwnd));
}

// After the text changed: show it, then tell the parent and screen readers.
void Changed(Box& box) {
    box.modified = true;
    ++box.edits;
    box.desiredX = -1;
    InvalidateRect(box.hwnd, nullptr, FALSE);
    ScrollCaretIntoView(box);
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, box.hwnd, OBJID_CLIENT, CHILDID_SELF);
    // Last: the parent's handling may do anything, even destroy the box.
    Notify(box, EN_UPDATE);
    Notify(box, EN_CHANGE);
}

void SelectionMoved(Box& box) {
    InvalidateRect(box.hwnd, nullptr, FALSE);
    ScrollCaretIntoView(box);
}

bool ReadOnly(const Box& box) { return (GetWindowLongW(box.hwnd, GWL_STYLE) & ES_READONLY) != 0; }

// Characters (UTF-16 units) of GBK bytes: a lead byte with a byte after it
// is one.
std::size_t CharsIn(std::string_view gbk, std::size_t maxChars, std::size_t* bytes = nullptr) {
    std::size_t n = 0, p = 0;
    while (p < gbk.size() && n < maxChars) {
        p += TextBoxModel::IsLead(static_cast<unsigned char>(gbk[p])) && p + 1 < gbk.size() ? 2 : 1;
        ++n;
    }
    if (bytes) *bytes = p;
    return n;
}

// A change by typing, pasting, an input method or EM_REPLACESEL: an insert
// that would take the text past its limit is cut to what fits, after
// EN_MAXTEXT. Without a limit (EM_SETLIMITTEXT 0) nothing is counted.
bool ReplaceSelection(Box& box, std::string_view gbk, bool canUndo) {
    if (box.limit != 0xFFFFFFFF && !gbk.empty()) {
        const TextBoxModel& m = box.model;
        const std::size_t kept = m.CharCount() - (m.CharIndexOf(m.SelectionEnd()) - m.CharIndexOf(m.SelectionStart()));
        const std::size_t room = kept < box.limit ? box.limit - kept : 0;
        if (CharsIn(gbk, room + 1) > room) {
            HWND self = box.hwnd;
            Notify(box, EN_MAXTEXT);
            if (!IsWindow(self)) return false;
            std::size_t bytes = 0;
            CharsIn(gbk, room, &bytes);
            gbk = gbk.substr(0, bytes);
        }
    }
    if (!box.model.ReplaceSelection(gbk, canUndo)) return false;
    Changed(box);
    return true;
}

// Undo from the keyboard, the menu or EM_UNDO; a read-only box keeps its text.
bool UndoByUser(Box& box) {
    if (ReadOnly(box) || !box.model.Undo()) return false;
    Changed(box);
    return true;
}

// --- Clipboard ---

// The UTF-16 units of the bytes [from, to), one per character, at most room
// of them, into out; gives how many. Control characters go out as they are:
// only the display hides them.
std::size_t DecodeInto(const std::string& text, std::size_t from, std::size_t to, wchar_t* out, std::size_t room) {
    std::size_t n = 0;
    for (std::size_t p = from; p < to && n < room;) {
        const unsigned code = CodeAt(text, p);
        out[n++] = code < 0x80 ? static_cast<wchar_t>(code) : Decode(code);
        p += code < 0x100 || p + 1 >= text.size() ? 1 : 2;
    }
    return n;
}

void Copy(Box& box) {
    if (!box.model.HasSelection()) return;
    const std::size_t from = box.model.SelectionStart(), to = box.model.SelectionEnd();
    // A character takes at least one byte: the bytes bound the units.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (to - from + 1) * sizeof(wchar_t));
    if (!mem) return;
    auto* dst = static_cast<wchar_t*>(GlobalLock(mem));
    dst[DecodeInto(box.model.Text(), from, to, dst, to - from)] = 0;
    GlobalUnlock(mem);
    if (!OpenClipboardWithRetry(box.hwnd)) {
        GlobalFree(mem);
        return;
    }
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, mem)) GlobalFree(mem);
    CloseClipboard();
}

void Paste(Box& box) {
    if (ReadOnly(box) || !OpenClipboardWithRetry(box.hwnd)) return;
    std::string gbk;
    bool any = false;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* src = static_cast<const wchar_t*>(GlobalLock(data))) {
            const SIZE_T units = GlobalSize(data) / sizeof(wchar_t);
            std::size_t len = 0;
            while (len < units && src[len]) ++len;
            try {
                gbk = GbkFromWide(std::wstring_view(src, len));
            } catch (...) {   // out of memory: the clipboard is given back first
                GlobalUnlock(data);
                CloseClipboard();
                throw;
            }
            any = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (any) ReplaceSelection(box, Incoming(box.hwnd, std::move(gbk)));
}

void Clear(Box& box) {
    if (!ReadOnly(box)) ReplaceSelection(box, {});
}

// Backspace and Delete without a selection: the character from the caret to
// `to` goes; when that fails, the caret stays as it was.
void ClearTo(Box& box, std::size_t to) {
    TextBoxModel& m = box.model;
    const std::size_t caret = m.Caret();
    const bool afterWrap = m.CaretAfterWrap();
    m.Select(caret, to);
    try {
        Clear(box);
    } catch (...) {
        m.Select(caret, caret, afterWrap);
        throw;
    }
}

void SelectAll(Box& box) {
    box.model.Select(0, box.model.Text().size());
    SelectionMoved(box);
}

// The text is laid out again for the formatting rectangle.
void ApplyFormat(Box& box) {
    const RECT r = TextRect(box);
    box.model.SetWrapWidth(std::max(1, static_cast<int>(r.right - r.left)));
    box.top = std::min(box.top, MaxTop(box));
    UpdateScrollBar(box);
    InvalidateRect(box.hwnd, nullptr, FALSE);
    PlaceCaret(box);
}

// A new size or font: the formatting rectangle is the client area again.
void ApplySize(Box& box) {
    RECT client;
    GetClientRect(box.hwnd, &client);
    SetFormatRect(box, client);
    ApplyFormat(box);
}

// A whole new text: shown from its start, as not modified. The parent is
// told with kTextBoxTextSet, never EN_CHANGE (which a multi-line edit box
// does not send for WM_SETTEXT), so that whoever keeps something in step
// with the text learns of every change, also one made by another program.
void TextReplaced(Box& box) {
    ++box.edits;
    box.top = 0;
    box.modified = false;
    box.desiredX = -1;
    ApplyFormat(box);
    NotifyWinEvent(EVENT_OBJECT_VALUECHANGE, box.hwnd, OBJID_CLIENT, CHILDID_SELF);
    Notify(box, kTextBoxTextSet);
}

// --- Positions ---

Hit HitTest(const Box& box, POINT pt) {
    const RECT r = TextRect(box);
    long long row = pt.y < r.top ? -1 - (r.top - pt.y - 1) / box.lineHeight : (pt.y - r.top) / box.lineHeight;
    long long line = static_cast<long long>(box.top) + row;
    line = std::clamp<long long>(line, 0, static_cast<long long>(box.model.LineCount()) - 1);
    const auto l = static_cast<std::size_t>(line);
    const std::size_t offset = box.model.OffsetAtX(l, pt.x - r.left);
    return {offset, box.model.IsAfterWrap(l, offset)};
}

// Up, Down, Page Up, Page Down: the line `lines` away, at the kept column.
void MoveLines(Box& box, long long lines, bool extend) {
    const std::size_t line = box.model.CaretLine();
    if (box.desiredX < 0) box.desiredX = box.model.XOf(line, box.model.Caret());
    const long long target = std::clamp<long long>(static_cast<long long>(line) + lines, 0,
                                                   static_cast<long long>(box.model.LineCount()) - 1);
    const auto l = static_cast<std::size_t>(target);
    const std::size_t offset = box.model.OffsetAtX(l, box.desiredX);
    const bool afterWrap = box.model.IsAfterWrap(l, offset);
    const int keep = box.desiredX;
    box.model.Select(extend ? box.model.Anchor() : offset, offset, afterWrap);
    SelectionMoved(box);
    box.desiredX = keep;
}

void MoveTo(Box& box, std::size_t offset, bool extend, bool afterWrap = false) {
    box.model.Select(extend ? box.model.Anchor() : offset, offset, afterWrap);
    box.desiredX = -1;
    SelectionMoved(box);
}

// Ctrl+Left and Ctrl+Right. With a procedure from EM_SETWORDBREAKPROC it
// is asked on the caret's line, as the system's edit box asks it; at the
// line's start or end the caret goes to the line before or after.
std::size_t WordStep(const Box& box, bool right) {
    const TextBoxModel& m = box.model;
    const std::size_t caret = m.Caret();
    if (!box.wordBreak) return right ? m.WordRight(caret) : m.WordLeft(caret);
    const std::size_t line = m.LineOf(caret), from = m.LineStart(line), to = m.LineContentEnd(line);
    if (!right && caret <= from) return line > 0 ? m.LineContentEnd(line - 1) : caret;
    if (right && caret >= to) return line + 1 < m.LineCount() ? m.LineStart(line + 1) : caret;
    std::vector<std::size_t> offsets;   // byte offset of each unit of the line, and of its end
    for (std::size_t p = from; p < to; p += m.CharLength(p)) offsets.push_back(p);
    offsets.push_back(to);
    std::wstring text(offsets.size(), L'\0');
    text.resize(DecodeInto(m.Text(), from, to, text.data(), offsets.size() - 1));
    const auto index = static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), caret) - offsets.begin());
    const int count = static_cast<int>(text.size());
    const int r = right ? box.wordBreak(text.data(), index + 1, count, WB_RIGHT)
                        : box.wordBreak(text.data(), index, count, WB_LEFT);
    return offsets[static_cast<std::size_t>(std::clamp(r, 0, count))];
}

void KeyDown(Box& box, WPARAM key) {
    const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
    TextBoxModel& m = box.model;
    switch (key) {
    case VK_LEFT:
        if (!shift && m.HasSelection()) MoveTo(box, m.SelectionStart(), false);
        else MoveTo(box, ctrl ? WordStep(box, false) : m.PrevChar(m.Caret()), shift);
        return;
    case VK_RIGHT:
        if (!shift && m.HasSelection()) MoveTo(box, m.SelectionEnd(), false);
        else MoveTo(box, ctrl ? WordStep(box, true) : m.NextChar(m.Caret()), shift);
        return;
    case VK_UP:
        MoveLines(box, -1, shift);
        return;
    case VK_DOWN:
        MoveLines(box, 1, shift);
        return;
    case VK_PRIOR:
    case VK_NEXT: {
        const auto page = static_cast<long long>(VisibleLines(box));
        const long long lines = key == VK_PRIOR ? -page : page;
        const long long top = std::clamp<long long>(static_cast<long long>(box.top) + lines, 0,
                                                    static_cast<long long>(MaxTop(box)));
        ScrollTo(box, static_cast<std::size_t>(top));
        MoveLines(box, lines, shift);
        return;
    }
    case VK_HOME:
        MoveTo(box, ctrl ? 0 : m.LineStart(m.CaretLine()), shift);
        return;
    case VK_END: {
        if (ctrl) {
            MoveTo(box, m.Text().size(), shift);
        } else {
            const std::size_t line = m.CaretLine(), end = m.LineContentEnd(line);
            MoveTo(box, end, shift, m.EndsInWrap(line));
        }
        return;
    }
    case VK_DELETE:
        // Shift cuts a selection or deletes the character before the caret,
        // Ctrl deletes to the end of the line; both together do nothing.
        if (ReadOnly(box) || (shift && ctrl)) return;
        if (m.HasSelection()) {
            if (shift) Copy(box);
            Clear(box);
        } else if (shift) {
            ClearTo(box, m.PrevChar(m.Caret()));
        } else if (ctrl) {
            ClearTo(box, std::max(m.Caret(), m.LineContentEnd(m.CaretLine())));
        } else {
            ClearTo(box, m.NextChar(m.Caret()));
        }
        return;
    case VK_INSERT:
        if (shift) Paste(box);
        else if (ctrl) Copy(box);
        return;
    default:
        return;
    }
}

// Typed text (WM_CHAR, an input method's result) as GBK: control characters
// are dropped, a character beyond the first plane becomes one "?" (GBK has
// none), half of a surrogate pair alone is dropped.
std::string TypedGbk(std::wstring_view typed) {
    std::wstring kept;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const wchar_t ch = typed[i];
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            if (i + 1 < typed.size() && typed[i + 1] >= 0xDC00 && typed[i + 1] <= 0xDFFF) {
                kept += L'?';
                ++i;
            }
            continue;
        }
        if ((ch < 0x20 && ch != L'\t') || ch == 0x7F || (ch >= 0xDC00 && ch <= 0xDFFF)) continue;
        kept += ch;
    }
    return GbkFromWide(kept);
}

void Char(Box& box, wchar_t ch) {
    TextBoxModel& m = box.model;
    if (ch >= 0xD800 && ch <= 0xDBFF) {
        box.pendingHigh = ch;
        return;
    }
    if (ch >= 0xDC00 && ch <= 0xDFFF) {
        const wchar_t pair[2] = {box.pendingHigh, ch};
        box.pendingHigh = 0;
        if (pair[0] && !ReadOnly(box)) ReplaceSelection(box, TypedGbk(std::wstring_view(pair, 2)));
        return;
    }
    box.pendingHigh = 0;
    if (ReadOnly(box)) {
        // Only what leaves the text alone: Enter goes to the next line.
        if (ch == L'\r' || ch == L'\n') {
            const std::size_t line = m.CaretLine();
            MoveTo(box, m.LineStart(line + 1 < m.LineCount() ? line + 1 : line), false);
        } else if (ch == 0x03) {
            Copy(box);
        } else if (ch == 0x01) {
            SelectAll(box);
        }
        return;
    }
    switch (ch) {
    case 0x08:   // Backspace
        if (!m.HasSelection() && m.Caret() > 0) ClearTo(box, m.PrevChar(m.Caret()));
        else Clear(box);
        return;
    case L'\r':
    case L'\n':
        ReplaceSelection(box, "\r\n");
        return;
    case L'\t':
        ReplaceSelection(box, "\t");
        return;
    case 0x01:   // Ctrl+A
        SelectAll(box);
        return;
    case 0x03:   // Ctrl+C
        Copy(box);
        return;
    case 0x16:   // Ctrl+V
        Paste(box);
        return;
    case 0x18:   // Ctrl+X
        Copy(box);
        Clear(box);
        return;
    case 0x1A:   // Ctrl+Z
        UndoByUser(box);
        return;
    default:
        ReplaceSelection(box, TypedGbk(std::wstring_view(&ch, 1)));
        return;
    }
}

// An input method's committed text: one insert, one change, one undo step.
void TakeImeResult(Box& box) {
    HIMC imc = ImmGetContext(box.hwnd);
    if (!imc) return;
    std::wstring result;
    const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
    if (bytes > 0) {
        result.resize(static_cast<std::size_t>(bytes) / sizeof(wchar_t));
        ImmGetCompositionStringW(imc, GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
    }
    ImmReleaseContext(box.hwnd, imc);
    if (!result.empty() && !ReadOnly(box)) ReplaceSelection(box, TypedGbk(result));
}

// The commands send the messages they stand for, as the system's edit box
// does, so that whoever watches the box's messages sees them.
void ContextMenu(Box& box, LPARAM lp) {
    if (GetFocus() != box.hwnd) SetFocus(box.hwnd);
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    if (lp == -1) {   // from the keyboard: at the caret
        pt = PointOf(box, box.model.Caret(), box.model.CaretAfterWrap());
        pt.y = std::max<LONG>(pt.y, TextRect(box).top);
        ClientToScreen(box.hwnd, &pt);
    }
    const TextBoxModel& m = box.model;
    const bool sel = m.HasSelection(), editable = !ReadOnly(box);
    const bool canPaste = IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_TEXT);
    const auto item = [](bool on) { return MF_STRING | (on ? 0u : MF_GRAYED); };
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, item(m.CanUndo() && editable), WM_UNDO, L"撤消(&U)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, item(sel && editable), WM_CUT, L"剪切(&T)");
    AppendMenuW(menu, item(sel), WM_COPY, L"复制(&C)");
    AppendMenuW(menu, item(canPaste && editable), WM_PASTE, L"粘贴(&P)");
    AppendMenuW(menu, item(sel && editable), WM_CLEAR, L"删除(&D)");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    const bool all = m.SelectionStart() == 0 && m.SelectionEnd() == m.Text().size();
    AppendMenuW(menu, item(!all), EM_SETSEL, L"全选(&A)");
    HWND self = box.hwnd;
    const UINT cmd = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, pt.x, pt.y, 0, self, nullptr));
    DestroyMenu(menu);
    if (cmd == EM_SETSEL) SendMessageW(self, EM_SETSEL, 0, -1);
    else if (cmd) SendMessageW(self, cmd, 0, 0);
}

void DragTo(Box& box, POINT pt) {
    const Hit hit = HitTest(box, pt);
    box.model.Select(box.model.Anchor(), hit.offset, hit.afterWrap);
    box.desiredX = -1;
    SelectionMoved(box);
}

void VScroll(Box& box, int code, int position) {
    const std::size_t visible = VisibleLines(box);
    long long top = static_cast<long long>(box.top);
    switch (code) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= static_cast<long long>(visible); break;
    case SB_PAGEDOWN: top += static_cast<long long>(visible); break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = static_cast<long long>(MaxTop(box)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
        // The message carries 16 bits of the position; a drag of the thumb
        // has all 32 in the scroll bar's track position.
        SCROLLINFO si{};
        si.cbSize = sizeof si;
        si.fMask = SIF_TRACKPOS;
        GetScrollInfo(box.hwnd, SB_VERT, &si);
        top = (si.nTrackPos & 0xFFFF) == position ? si.nTrackPos : position;
        break;
    }
    default: return;
    }
    ScrollTo(box, static_cast<std::size_t>(std::max<long long>(0, top)));
}

LRESULT BoxMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Box* box = BoxOf(hwnd);
    if (!box) {
        if (msg == WM_NCCREATE) {
            box = new Box;
            box->hwnd = hwnd;
            box->measureDc = CreateCompatibleDC(nullptr);
            SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(box));
            const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lp);
            box->parent = cs->hwndParent;
            ApplyFont(*box, nullptr);
            if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
                box->model.SetText(Incoming(hwnd, GbkFromWide(cs->lpszName)));
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
    Box& b = *box;
    TextBoxModel& m = b.model;
    switch (msg) {
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, 0, 0);
        DeleteDC(b.measureDc);
        delete box;
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_CREATE:   // EM_SETMARGINS may come before the first WM_SIZE
    case WM_SIZE:
        ApplySize(b);
        return 0;
    case WM_SETFONT:
        ApplyFont(b, reinterpret_cast<HFONT>(wp));
        ApplyFormat(b);  // laid out already: the view, bar and caret follow
        if (b.focused) {
            DestroyCaret();
            CreateCaret(hwnd, nullptr, CaretWidth(b), b.lineHeight);
            PlaceCaret(b);
            ShowCaret(hwnd);
        }
        PassFontToIme(b);
        if (LOWORD(lp)) InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(b.font);
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        // A failed paint must still end, or the box would be asked again
        // and again.
        try {
            Paint(b, dc);
        } catch (...) {
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_PRINTCLIENT:
        Paint(b, reinterpret_cast<HDC>(wp));
        return 0;
    case WM_ENABLE:
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_WANTALLKEYS | DLGC_HASSETSEL;
    case WM_SETFOCUS: {
        b.focused = true;
        CreateCaret(hwnd, nullptr, CaretWidth(b), b.lineHeight);
        PlaceCaret(b);
        ShowCaret(hwnd);
        PassFontToIme(b);
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(b, EN_SETFOCUS);
        return 0;
    }
    case WM_SETTINGCHANGE:
        if (wp == SPI_SETCARETWIDTH && b.focused) {
            DestroyCaret();
            CreateCaret(hwnd, nullptr, CaretWidth(b), b.lineHeight);
            PlaceCaret(b);
            ShowCaret(hwnd);
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_KILLFOCUS:
        b.focused = false;
        DestroyCaret();
        InvalidateRect(hwnd, nullptr, FALSE);
        Notify(b, EN_KILLFOCUS);
        return 0;
    case WM_KEYDOWN:
        // With Alt held the key belongs to the menu, not to the text.
        if (GetKeyState(VK_MENU) < 0) return 0;
        KeyDown(b, wp);
        return TRUE;
    case WM_SYSKEYDOWN:
        // Alt+Backspace undoes (bit 29: Alt is down).
        if (wp == VK_BACK && (lp & (1 << 29))) {
            UndoByUser(b);
            return 0;
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_CHAR:
        Char(b, static_cast<wchar_t>(wp));
        return 1;
    case WM_LBUTTONDOWN: {
        if (GetFocus() != hwnd) SetFocus(hwnd);
        const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        const Hit hit = HitTest(b, pt);
        m.Select((wp & MK_SHIFT) ? m.Anchor() : hit.offset, hit.offset, hit.afterWrap);
        b.desiredX = -1;
        b.tracking = true;
        b.lastMouse = pt;
        SetCapture(hwnd);
        SelectionMoved(b);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        std::size_t start = 0, end = 0;
        m.WordAt(HitTest(b, {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}).offset, start, end);
        m.Select(start, end);
        b.desiredX = -1;
        SelectionMoved(b);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (b.tracking) {
            b.lastMouse = {GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            RECT r;
            GetClientRect(hwnd, &r);
            // Past the top or bottom edge the text scrolls on its own.
            if (b.lastMouse.y < 0 || b.lastMouse.y >= r.bottom) SetTimer(hwnd, kDragScrollTimer, 50, nullptr);
            else KillTimer(hwnd, kDragScrollTimer);
            DragTo(b, b.lastMouse);
        }
        return 0;
    case WM_TIMER:
        if (wp == kDragScrollTimer && b.tracking) {
            RECT r;
            GetClientRect(hwnd, &r);
            if (b.lastMouse.y < 0 && b.top > 0) ScrollTo(b, b.top - 1);
            else if (b.lastMouse.y >= r.bottom) ScrollTo(b, b.top + 1);
            DragTo(b, b.lastMouse);
        }
        return 0;
    case WM_LBUTTONUP:
        if (b.tracking) {
            b.tracking = false;
            KillTimer(hwnd, kDragScrollTimer);
            ReleaseCapture();
        }
        return 0;
    case WM_CAPTURECHANGED:
        b.tracking = false;
        KillTimer(hwnd, kDragScrollTimer);
        return 0;
    case WM_CONTEXTMENU:
        ContextMenu(b, lp);
        return 0;
    case WM_MOUSEWHEEL: {
        UINT perNotch = 3;
        SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
        b.wheelRest += GET_WHEEL_DELTA_WPARAM(wp);
        const int notches = b.wheelRest / WHEEL_DELTA;
        b.wheelRest %= WHEEL_DELTA;
        if (notches == 0) return 0;
        if (perNotch == WHEEL_PAGESCROLL) perNotch = static_cast<UINT>(VisibleLines(b));
        const long long top = static_cast<long long>(b.top) - static_cast<long long>(notches) * perNotch;
        ScrollTo(b, static_cast<std::size_t>(std::max<long long>(0, top)));
        return 0;
    }
    case WM_VSCROLL:
        VScroll(b, LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_GETOBJECT:
        if (static_cast<LONG>(lp) == OBJID_CLIENT)
            if (const LRESULT r = TextBoxAccessibleObject(hwnd, wp)) return r;
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_IME_STARTCOMPOSITION:
        ScrollCaretIntoView(b);
        PlaceCaret(b);
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_IME_COMPOSITION:
        // The result is taken here as one insert; what goes on to the
        // default handling no longer carries it, so no WM_IME_CHAR follows.
        if (lp & GCS_RESULTSTR) {
            TakeImeResult(b);
            if (!IsWindow(hwnd)) return 0;
            lp &= ~static_cast<LPARAM>(GCS_RESULTSTR | GCS_RESULTCLAUSE | GCS_RESULTREADSTR | GCS_RESULTREADCLAUSE);
        }
        return DefWindowProcW(hwnd, msg, wp, lp);
    case WM_IME_REQUEST:
        switch (wp) {
        case IMR_QUERYCHARPOSITION: {
            // Composition starts at the selection; the box shows none of it
            // itself, so every character of it is placed there.
            auto* pos = reinterpret_cast<IMECHARPOSITION*>(lp);
            if (!pos) return 0;
            pos->pt = PointOf(b, m.SelectionStart());
            pos->cLineHeight = static_cast<UINT>(b.lineHeight);
            pos->rcDocument = TextRect(b);
            MapWindowPoints(hwnd, nullptr, &pos->pt, 1);
            MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT*>(&pos->rcDocument), 2);
            return 1;
        }
        case IMR_COMPOSITIONWINDOW:
            if (!lp) return 0;
            *reinterpret_cast<COMPOSITIONFORM*>(lp) = CompositionForm(b);
            return 1;
        case IMR_CANDIDATEWINDOW: {
            auto* form = reinterpret_cast<CANDIDATEFORM*>(lp);
            if (!form || form->dwIndex != 0) return 0;
            *form = CandidateForm(b);
            return 1;
        }
        default:
            return DefWindowProcW(hwnd, msg, wp, lp);
        }

    default:
        return EditMessage(b, msg, wp, lp);
    }
}

// Out of memory in a change leaves the text as it was (the model's promise);
// the user hears of it, and the message gets the failure's answer (0).
LRESULT CALLBACK BoxProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return Guarded([&] { return BoxMessage(hwnd, msg, wp, lp); }, LRESULT{0});
}

}  // namespace textbox

using namespace textbox;

bool RegisterTextBoxClass() {
    static ATOM atom = 0;
    if (atom) return true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = BoxProc;
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_IBEAM));
    wc.lpszClassName = kTextBoxClass;
    atom = RegisterClassExW(&wc);
    return atom != 0;
}

bool IsTextBox(HWND hwnd) {
    wchar_t cls[32];
    return hwnd && GetClassNameW(hwnd, cls, 32) && lstrcmpW(cls, kTextBoxClass) == 0;
}

namespace {

// The box behind a handle from outside; nullptr for any other window.
Box* TextBoxOf(HWND hwnd) { return IsTextBox(hwnd) ? BoxOf(hwnd) : nullptr; }

}  // namespace

const std::string* TextBoxText(HWND hwnd) {
    Box* box = TextBoxOf(hwnd);
    return box ? &box->model.Text() : nullptr;
}

void SetTextBoxAccessibleName(HWND hwnd, std::wstring name) {
    if (Box* box = TextBoxOf(hwnd)) box->accessibleName = std::move(name);
}

const std::wstring* TextBoxAccessibleName(HWND hwnd) {
    Box* box = TextBoxOf(hwnd);
    return box && !box->accessibleName.empty() ? &box->accessibleName : nullptr;
}

bool SetTextBoxText(HWND hwnd, std::string text) {
    Box* box = TextBoxOf(hwnd);
    if (!box) return false;
    box->model.SetText(Incoming(hwnd, std::move(text)));
    TextReplaced(*box);
    return true;
}

bool AppendTextBoxText(HWND hwnd, std::string_view gbk, bool drawScrollBar) {
    Box* box = TextBoxOf(hwnd);
    if (!box) return false;
    TextBoxModel& m = box->model;
    // What is appended can change the last lines before it (blanks hanging
    // at a wrap, a lone lead byte): those and the new ones need a repaint.
    const std::size_t firstChanged = m.LineCount() > 3 ? m.LineCount() - 3 : 0;
    try {
        m.Append(gbk);
    } catch (const std::exception&) {   // out of memory: the model is as it was
        return false;
    }
    SetScrollBarInfo(*box, drawScrollBar);
    if (firstChanged < box->top + VisibleLines(*box) + 1) {
        InvalidateRect(hwnd, nullptr, FALSE);
        PlaceCaret(*box);
    }
    return true;
}

void DrawTextBoxScrollBar(HWND hwnd) {
    if (Box* box = TextBoxOf(hwnd)) SetScrollBarInfo(*box, true);
}

bool ReserveTextBoxText(HWND hwnd, std::size_t bytes, std::size_t lines) {
    Box* box = TextBoxOf(hwnd);
    if (!box) return false;
    try {
        box->model.Reserve(bytes, lines);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

std::uint64_t TextBoxEditCount(HWND hwnd) {
    Box* box = TextBoxOf(hwnd);
    return box ? box->edits : 0;
}

}  // namespace yz::ui
