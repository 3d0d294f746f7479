// The edit-control messages the text box answers as the system's
// multi-line edit box does: text, selection, undo, clipboard, modify flag,
// limits, margins and formatting rectangle, lines and positions, scrolling.
// Positions are characters (a two-byte character is one), as Unicode
// programs count them.
#include <windows.h>
#include <windowsx.h>

#include <algorithm>

#include "ui/gbk_win.h"
#include "ui/text_box_parts_win.h"
#include "ui/text_box_win.h"

namespace yz::ui::textbox {

// The model keeps the text as GBK bytes. Character indexes from callers are turned into model
// offsets with OffsetOfCharIndex, and offsets are turned back with CharIndexOf before they are
// answered. Messages not handled here go to DefWindowProcW.
LRESULT EditMessage(Box& b, UINT msg, WPARAM wp, LPARAM lp) {
    HWND hwnd = b.hwnd;
    TextBoxModel& m = b.model;
    switch (msg) {
    case WM_SETTEXT: {
        const auto* wide = reinterpret_cast<const wchar_t*>(lp);
        // A null string sets empty text. TextReplaced must follow SetText so the box catches up
        // with the new model text.
        m.SetText(Incoming(hwnd, GbkFromWide(wide ? wide : L"")));
        TextReplaced(b);
        return TRUE;
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(m.CharCount());
    case WM_GETTEXT: {
        // wp is the buffer's size in characters, terminator included. With wp 4 and text "abcdef",
        // three characters and a zero are written and 3 is returned.
        if (wp == 0 || !lp) return 0;
        auto* out = reinterpret_cast<wchar_t*>(lp);
        const std::size_t n = DecodeInto(m.Text(), 0, m.Text().size(), out, wp - 1);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case EM_GETSEL: {
        // Start 70000 and end 70005 make the answer -1; only the two DWORDs carry them.
        const auto s = static_cast<DWORD>(m.CharIndexOf(m.SelectionStart()));
        const auto e = static_cast<DWORD>(m.CharIndexOf(m.SelectionEnd()));
        if (wp) *reinterpret_cast<DWORD*>(wp) = s;
        if (lp) *reinterpret_cast<DWORD*>(lp) = e;
        // Positions past 16 bits do not fit the answer: -1, and the two
        // pointers carry them.
        return s > 0xFFFF || e > 0xFFFF ? -1 : MAKELRESULT(s, e);
    }
    case EM_SETSEL: {
        const auto start = static_cast<DWORD>(wp), end = static_cast<DWORD>(lp);
        if (start == 0xFFFFFFFF) {   // no selection, the caret stays
            m.Select(m.Caret(), m.Caret(), m.CaretAfterWrap());
        } else {
            // Other negative numbers are past the end, as unsigned.
            m.Select(m.OffsetOfCharIndex(start), m.OffsetOfCharIndex(end));
        }
        // Reset on every EM_SETSEL, whichever form it takes.
        b.desiredX = -1;
        SelectionMoved(b);
        return 1;
    }
    case EM_REPLACESEL: {
        const auto* wide = reinterpret_cast<const wchar_t*>(lp);
        // The non-zero wParam is the caller's request that the replacement can be undone.
        ReplaceSelection(b, Incoming(hwnd, GbkFromWide(wide ? wide : L"")), wp != 0);
        return 1;
    }
    case EM_UNDO:
    case WM_UNDO:
        return UndoByUser(b);
    case EM_CANUNDO:
        return m.CanUndo();
    case EM_EMPTYUNDOBUFFER:
        m.EmptyUndo();
        return 0;
    case WM_CUT:
        // The copy must come first: Clear removes the selection that Copy reads.
        Copy(b);
        Clear(b);
        return 0;
    case WM_COPY:
        Copy(b);
        return 0;
    case WM_PASTE:
        Paste(b);
        return 0;
    case WM_CLEAR:
        Clear(b);
        return 0;
    case EM_GETMODIFY:
        return b.modified;
    case EM_SETMODIFY:
        b.modified = wp != 0;
        return 0;
    case EM_SETREADONLY: {
        const LONG style = GetWindowLongW(hwnd, GWL_STYLE);
        // Only the style bit changes, with a repaint when it actually flips. The answer is 1
        // either way.
        const LONG wanted = wp ? style | ES_READONLY : style & ~ES_READONLY;
        if (wanted != style) {
            SetWindowLongW(hwnd, GWL_STYLE, wanted);
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 1;
    }
    case EM_SETLIMITTEXT:   // also EM_LIMITTEXT; 0 takes the limit away
        // Any non-zero wParam is taken as the limit as given.
        b.limit = wp ? static_cast<DWORD>(wp) : 0xFFFFFFFF;
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(b.limit);
    case EM_SETMARGINS: {
        int fontLeft = 0, fontRight = 0;
        // The font margins are measured only when a word asks for EC_USEFONTINFO. Each side
        // removes its old margin from the format rectangle before adding the new one: a left of 10
        // with margin 4 becomes 12 with margin 6.
        if (LOWORD(lp) == EC_USEFONTINFO || HIWORD(lp) == EC_USEFONTINFO) FontInfoMargins(b, fontLeft, fontRight);
        if (wp & EC_LEFTMARGIN) {
            b.format.left -= b.leftMargin;
            b.leftMargin = LOWORD(lp) == EC_USEFONTINFO ? fontLeft : LOWORD(lp);
            b.format.left += b.leftMargin;
        }
        if (wp & EC_RIGHTMARGIN) {
            b.format.right += b.rightMargin;
            b.rightMargin = HIWORD(lp) == EC_USEFONTINFO ? fontRight : HIWORD(lp);
            b.format.right -= b.rightMargin;
        }
        // Without either flag nothing changes, so the format is not recomputed.
        if (wp & (EC_LEFTMARGIN | EC_RIGHTMARGIN)) {
            AdjustFormatRect(b);
            ApplyFormat(b);
        }
        return 0;
    }
    case EM_GETMARGINS:
        return MAKELRESULT(b.leftMargin, b.rightMargin);
    case EM_SETRECT:
    case EM_SETRECTNP:
        if (lp) {
            SetFormatRect(b, *reinterpret_cast<const RECT*>(lp));
            ApplyFormat(b);
            // EM_SETRECTNP drops the invalidation ApplyFormat may have caused, so nothing is
            // repainted.
            if (msg == EM_SETRECTNP) ValidateRect(hwnd, nullptr);
        }
        return 0;
    case EM_GETRECT:
        if (lp) *reinterpret_cast<RECT*>(lp) = TextRect(b);
        return 0;
    case EM_SETWORDBREAKPROC:
        b.wordBreak = reinterpret_cast<EDITWORDBREAKPROCW>(lp);
        return 1;
    case EM_GETWORDBREAKPROC:
        return reinterpret_cast<LRESULT>(b.wordBreak);
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(m.LineCount());
    case EM_GETFIRSTVISIBLELINE:
        return static_cast<LRESULT>(b.top);
    case EM_LINEFROMCHAR: {
        // A negative index asks for the line holding the selection's start.
        if (static_cast<int>(wp) < 0) return static_cast<LRESULT>(m.LineOf(m.SelectionStart()));
        return static_cast<LRESULT>(m.LineOf(m.OffsetOfCharIndex(wp)));
    }
    case EM_LINEINDEX: {
        // -1 means the caret's line. Lines past the last give -1.
        const std::size_t line = static_cast<int>(wp) == -1 ? m.CaretLine() : static_cast<std::size_t>(wp);
        if (line >= m.LineCount()) return -1;
        return static_cast<LRESULT>(m.CharIndexOf(m.LineStart(line)));
    }
    case EM_LINELENGTH: {
        const auto lineLength = [&m](std::size_t line) {
            return m.CharIndexOf(m.LineContentEnd(line)) - m.CharIndexOf(m.LineStart(line));
        };
        if (static_cast<int>(wp) != -1) return static_cast<LRESULT>(lineLength(m.LineOf(m.OffsetOfCharIndex(wp))));
        // The characters left unselected on the lines the selection touches.
        const std::size_t first = m.LineOf(m.SelectionStart()), last = m.LineOf(m.SelectionEnd());
        const std::size_t before = m.CharIndexOf(m.SelectionStart()) - m.CharIndexOf(m.LineStart(first));
        const std::size_t after = m.CharIndexOf(m.LineStart(last)) + lineLength(last) - m.CharIndexOf(m.SelectionEnd());
        return static_cast<LRESULT>(before + after);
    }
    case EM_GETLINE: {
        // The line's characters, no terminating zero unless there is room;
        // the first WORD of the buffer gives its size.
        if (!lp) return 0;
        const std::size_t line = static_cast<int>(wp) == -1 ? m.CaretLine()
                                 : static_cast<int>(wp) < 0 ? 0 : static_cast<std::size_t>(wp);
        if (line >= m.LineCount()) return 0;
        auto* out = reinterpret_cast<wchar_t*>(lp);
        // The caller writes the room, in characters, into the buffer's first WORD. With room 10
        // and a four-character line, 4 characters and a zero are written. With room 4 there is no
        // zero.
        const std::size_t room = *reinterpret_cast<const WORD*>(lp);
        const std::size_t from = m.LineStart(line), to = m.LineContentEnd(line);
        const std::size_t length = m.CharIndexOf(to) - m.CharIndexOf(from);
        const std::size_t n = DecodeInto(m.Text(), from, to, out, std::min(room, length));
        if (n < room) out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case EM_POSFROMCHAR: {
        // Past the last character there is no position in a multi-line box.
        if (wp >= m.CharCount()) return -1;
        const POINT p = PointOf(b, m.OffsetOfCharIndex(wp));
        // Each coordinate is cut to 16 bits.
        return MAKELRESULT(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    }
    case EM_CHARFROMPOS: {
        const POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        RECT client;
        GetClientRect(hwnd, &client);
        // Outside the client area the answer is -1. Inside it, the character index goes in the low
        // word and the line in the high word, each cut to 16 bits.
        if (!PtInRect(&client, pt)) return -1;
        const Hit hit = HitTest(b, pt);
        return MAKELRESULT(static_cast<WORD>(m.CharIndexOf(hit.offset)), static_cast<WORD>(m.LineOf(hit.offset)));
    }
    case EM_SCROLLCARET:
        ScrollCaretIntoView(b);
        return 1;
    case EM_LINESCROLL: {
        const long long top = static_cast<long long>(b.top) + static_cast<int>(lp);
        ScrollTo(b, static_cast<std::size_t>(std::max<long long>(0, top)));
        return TRUE;
    }
    case EM_SCROLL: {
        // Any other wParam is refused with FALSE and scrolls nothing.
        if (wp != SB_LINEUP && wp != SB_LINEDOWN && wp != SB_PAGEUP && wp != SB_PAGEDOWN) return FALSE;
        const auto before = static_cast<long long>(b.top);
        VScroll(b, static_cast<int>(wp));
        const long long moved = static_cast<long long>(b.top) - before;
        // Lines scrolled in the low word, TRUE in the high; nothing scrolled: FALSE.
        return moved ? MAKELRESULT(static_cast<WORD>(static_cast<short>(moved)), TRUE) : FALSE;
    }
    default:
        // Every other message gets the default window handling.
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

}  // namespace yz::ui::textbox
