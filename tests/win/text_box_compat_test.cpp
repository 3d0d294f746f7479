// The program's own text box against the system's multi-line edit box: the
// same message, sent to both with the same text and selection, gets the same
// answer and leaves the same text, selection and notifications behind. Where
// the system's box under Wine strays from the documented behaviour, the box
// is held to the documentation instead (last tests).
#include <windows.h>
#include <commctrl.h>
#include <imm.h>

#include <gtest/gtest.h>

#include <functional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

#include "ui/text_box_win.h"
#include "tests/win/win_test_support.h"

using namespace yz::ui;
using yz::test::Modifiers;
using yz::test::OpenClipboardSoon;
using yz::test::PutClipboardUnicode;
using yz::test::Pump;

namespace {

// One WM_COMMAND notification as the host received it: the control that sent it, taken from
// lParam, and the notification code, taken from the high word of wParam.
struct Note {
    HWND from;
    WORD code;
};
// Shared by every box on the host: HostProc appends, Drive and the tests clear it before acting,
// and Count filters it by window and code.
std::vector<Note> g_notes;

// Records only WM_COMMAND with a nonzero lParam, which is how controls send notifications;
// everything, recorded or not, still goes on to the default procedure.
LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_COMMAND && lp) g_notes.push_back({reinterpret_cast<HWND>(lp), HIWORD(wp)});
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// Each matching note adds the bool's value, 1 or 0, so the result is how many notifications of
// this code came from this window since g_notes was last cleared.
int Count(HWND from, WORD code) {
    int n = 0;
    for (const Note& note : g_notes) n += note.from == from && note.code == code;
    return n;
}


// One unit beyond the length leaves room for the terminating zero WM_GETTEXT writes; the string is
// then cut to the copied count, so it ends without that zero. An empty box gives a buffer of 1 and
// a result of length 0.
std::wstring Text(HWND box) {
    std::wstring s(static_cast<std::size_t>(SendMessageW(box, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(SendMessageW(box, WM_GETTEXT, s.size(), reinterpret_cast<LPARAM>(s.data()))));
    return s;
}

// Reads the selection through EM_GETSEL's two pointers rather than its packed answer, so positions
// past 65,535 come through whole.
std::pair<DWORD, DWORD> Selection(HWND box) {
    DWORD s = 0, e = 0;
    SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {s, e};
}

// Goes through long long so an answer of -1 reads "-1" and a large unsigned value is not cut.
std::wstring Number(LRESULT r) { return std::to_wstring(static_cast<long long>(r)); }

// The formatting rectangle as "left,top,right,bottom", so it can be compared as part of an answer
// string.
std::wstring RectText(HWND box) {
    RECT r{};
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&r));
    return Number(r.left) + L"," + Number(r.top) + L"," + Number(r.right) + L"," + Number(r.bottom);
}

// EM_GETMARGINS packs the left margin in the low word and the right margin in the high word; shown
// as "left/right".
std::wstring Margins(HWND box) {
    const LRESULT m = SendMessageW(box, EM_GETMARGINS, 0, 0);
    return Number(LOWORD(m)) + L"/" + Number(HIWORD(m));
}

// EM_GETLINE into a buffer of `room` units: the answer and the buffer's first
// units, a zero shown as '0' and an untouched unit as '.'.
std::wstring GetLine(HWND box, int line, WORD room) {
    // Filling with '.' marks the units EM_GETLINE leaves untouched; only the first 6 of the 16 are
    // shown.
    wchar_t buf[16];
    std::fill(std::begin(buf), std::end(buf), L'.');
    *reinterpret_cast<WORD*>(buf) = room;
    // EM_GETLINE reads its room from the buffer's first WORD, which is why room is written over
    // buf[0] before the call. If nothing is copied, buf[0] still holds that room, shown as the
    // character with that code rather than '.'.
    const LRESULT n = SendMessageW(box, EM_GETLINE, line, reinterpret_cast<LPARAM>(buf));
    std::wstring shown;
    for (int i = 0; i < 6; ++i) shown += buf[i] == 0 ? L'0' : buf[i];
    return Number(n) + L":" + shown;
}

// m lives until the function returns, so whatever modifier state it sets covers the WM_KEYDOWN;
// lParam 1 is a repeat count of one.
LRESULT Key(HWND box, UINT vk, bool shift = false, bool ctrl = false) {
    Modifiers m(shift, ctrl);
    return SendMessageW(box, WM_KEYDOWN, vk, 1);
}

// Breaks a line after every third character.
int CALLBACK EveryThird(LPWSTR, int index, int count, int action) {
    // WB_LEFT rounds index-1 down to a multiple of 3, and WB_RIGHT rounds index up to one, capped
    // at count. For example, right from 1 gives 3 and from 4 gives 6; left from 5 gives 3 and from
    // 3 gives 0. Every other action answers 0, so no character counts as a delimiter.
    switch (action) {
    case WB_LEFT: return index > 0 ? (index - 1) / 3 * 3 : 0;
    case WB_RIGHT: return std::min(count, (index + 2) / 3 * 3);
    default: return 0;
    }
}

// Four Ctrl+arrow presses with EveryThird as the word-break procedure: the
// caret after each.
std::function<std::wstring(HWND)> WordSteps(UINT vk) {
    // vk is captured by value because the lambda runs long after WordSteps returns. Each box under
    // test gets EveryThird set on it, so both boxes break words the same way, and the answer lists
    // the selection's end after each press.
    return [vk](HWND b) {
        SendMessageW(b, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(EveryThird));
        std::wstring r;
        for (int i = 0; i < 4; ++i) {
            Key(b, vk, false, true);
            r += Number(Selection(b).second) + L" ";
        }
        return r;
    };
}

// One host window serves the whole suite; each test makes and destroys its own boxes on it, so
// every notification lands in g_notes through HostProc.
class TextBoxCompatTest : public ::testing::Test {
protected:
    // The text box class must be registered before any box of kTextBoxClass can be created; if
    // registration fails, the suite stops here.
    static void SetUpTestSuite() {
        host_ = yz::test::PopupHost(L"TextBoxCompatHost", HostProc);
        ASSERT_TRUE(RegisterTextBoxClass());
    }
    // Pump lets the messages left behind by the destroyed windows be handled before the next suite
    // runs.
    static void TearDownTestSuite() {
        if (IsWindow(host_)) DestroyWindow(host_);
        host_ = nullptr;
        Pump();
    }

    // A multi-line box of the given class as the program makes its columns.
    static HWND Make(const wchar_t* cls, int x, int id) {
        // Both classes get the same styles, size and parent; only x and the control id differ, so
        // the two boxes sit side by side without overlapping and their notifications can be told
        // apart.
        HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, cls, L"",
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | ES_LEFT | ES_MULTILINE |
                                       ES_AUTOVSCROLL | ES_WANTRETURN,
                                   x, 10, 136, 200, host_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                   GetModuleHandleW(nullptr), nullptr);
        // Both boxes get the same stock font, so answers that depend on layout (positions,
        // rectangles, margins) can be compared.
        SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return box;
    }

    static HWND host_;
};
HWND TextBoxCompatTest::host_ = nullptr;

// n lines of "line i" each ending in CR LF, so the text ends with an empty last line; 40 or 60
// give the scrolling cases room to move.
std::wstring Lines(int n) {
    std::wstring s;
    for (int i = 0; i < n; ++i) s += L"line " + std::to_wstring(i) + L"\r\n";
    return s;
}

// selStart and selEnd go to EM_SETSEL before act runs; act gives its answers as text, so any mix
// of results compares as one string.
struct Case {
    const char* what;
    std::wstring text;
    int selStart, selEnd;
    std::function<std::wstring(HWND)> act;   // sends the messages, gives the answers
};

// Everything compared between the two boxes after one case: act's answers, the final text and
// selection, how many EN_CHANGE and EN_MAXTEXT notifications were sent, and the first visible
// line.
struct Outcome {
    std::wstring answer, text;
    std::pair<DWORD, DWORD> selection;
    int changes, maxText, firstVisible;
};

// Text and selection are set before g_notes is cleared, so notifications caused by this setup are
// not counted; only those caused by act are.
Outcome Drive(HWND box, const Case& c) {
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text.c_str()));
    SendMessageW(box, EM_SETSEL, c.selStart, c.selEnd);
    g_notes.clear();
    Outcome o;
    o.answer = c.act(box);
    o.text = Text(box);
    o.selection = Selection(box);
    o.changes = Count(box, EN_CHANGE);
    o.maxText = Count(box, EN_MAXTEXT);
    o.firstVisible = static_cast<int>(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0));
    return o;
}

// Each case runs on a fresh pair of boxes, so limits, margins, read-only state and word-break
// procedures never carry over from one case to the next; the system box is driven first and gives
// the expected outcome.
TEST_F(TextBoxCompatTest, MessagesAnswerAsTheSystemMultiLineEditBox) {
    // Builds an act that sends one message with fixed parameters and gives back its answer as a
    // number.
    auto send = [](UINT msg, WPARAM wp, LPARAM lp) {
        return [=](HWND b) { return Number(SendMessageW(b, msg, wp, lp)); };
    };
    // Three lines: "ab", then three Chinese characters (three UTF-16 units), then an empty line
    // after the final break.
    const std::wstring sample = L"ab\r\n砚舟词\r\n";
    const Case cases[] = {
        // Answers of plain messages.
        {"EM_SETSEL answers 1", L"ab\r\ncd", 0, 0, send(EM_SETSEL, 1, 4)},
        {"EM_SETSEL -1 keeps the caret", L"ab\r\ncd", 1, 5, send(EM_SETSEL, static_cast<WPARAM>(-1), 0)},
        {"EM_SETSEL scrolls the caret into view", Lines(40), 0, 0, send(EM_SETSEL, 200, 200)},
        {"EM_REPLACESEL answers 1", L"ab", 1, 1, [](HWND b) {
             // wParam TRUE asks for the replacement to be undoable.
             return Number(SendMessageW(b, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"词")));
         }},
        {"EM_SCROLLCARET answers 1", L"ab", 0, 0, send(EM_SCROLLCARET, 0, 0)},
        {"WM_CHAR answers 1", L"ab", 1, 1, send(WM_CHAR, L'x', 1)},
        {"WM_KEYDOWN answers TRUE", L"ab", 1, 1, [](HWND b) { return Number(Key(b, VK_RIGHT)); }},
        {"notices go to the parent the box was created with", L"ab", 2, 2, [](HWND b) {
             // The box is moved under another window for the length of one typed character.
             // EN_CHANGE is only counted if it reaches HostProc, so the change count matches only
             // when the box keeps notifying the host it was created with.
             HWND host = GetParent(b);
             HWND other = CreateWindowExW(0, L"Static", L"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 250, host, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
             SetParent(b, other);
             const LRESULT r = SendMessageW(b, WM_CHAR, L'x', 1);
             SetParent(b, host);
             DestroyWindow(other);
             return Number(r);
         }},
        {"EM_CHARFROMPOS outside the client area", L"ab", 0, 0, send(EM_CHARFROMPOS, 0, MAKELPARAM(500, 5))},
        // Lines.
        {"EM_GETLINE, room for the line and its zero", sample, 0, 0, [](HWND b) { return GetLine(b, 1, 10); }},
        {"EM_GETLINE, room for two", sample, 0, 0, [](HWND b) { return GetLine(b, 1, 2); }},
        {"EM_GETLINE, room for exactly the line", sample, 0, 0, [](HWND b) { return GetLine(b, 1, 3); }},
        {"EM_GETLINE, the empty last line", sample, 0, 0, [](HWND b) { return GetLine(b, 2, 10); }},
        {"EM_GETLINE past the last line", sample, 0, 0, [](HWND b) { return GetLine(b, 3, 10); }},
        {"EM_LINELENGTH -1 with a selection over two lines", L"abc\r\ndefg", 1, 7, send(EM_LINELENGTH, -1, 0)},
        {"EM_LINELENGTH -1 without a selection", L"abc\r\ndefg", 6, 6, send(EM_LINELENGTH, -1, 0)},
        {"EM_LINEINDEX -1 is the caret's line", L"abc\r\ndefg", 1, 7, send(EM_LINEINDEX, -1, 0)},
        {"EM_LINEFROMCHAR -1 is the selection's start", L"abc\r\ndefg", 7, 1, send(EM_LINEFROMCHAR, -1, 0)},
        {"EM_POSFROMCHAR at the first character", L"ab", 0, 0, send(EM_POSFROMCHAR, 0, 0)},
        {"EM_POSFROMCHAR at the end", L"ab", 0, 0, send(EM_POSFROMCHAR, 2, 0)},
        {"EM_POSFROMCHAR past the end", L"ab", 0, 0, send(EM_POSFROMCHAR, 9, 0)},
        {"EM_POSFROMCHAR in an empty box", L"", 0, 0, send(EM_POSFROMCHAR, 0, 0)},
        // Scrolling.
        {"EM_SCROLL down a short text", L"ab", 0, 0, send(EM_SCROLL, SB_LINEDOWN, 0)},
        {"EM_SCROLL up at the top", Lines(40), 0, 0, send(EM_SCROLL, SB_LINEUP, 0)},
        {"EM_SCROLL a line down", Lines(40), 0, 0, send(EM_SCROLL, SB_LINEDOWN, 0)},
        {"EM_SCROLL a page down", Lines(40), 0, 0, send(EM_SCROLL, SB_PAGEDOWN, 0)},
        {"EM_SCROLL a page up", Lines(40), 0, 0, [](HWND b) {
             // Scrolling 20 lines down first gives page up somewhere to go.
             SendMessageW(b, EM_LINESCROLL, 0, 20);
             return Number(SendMessageW(b, EM_SCROLL, SB_PAGEUP, 0));
         }},
        {"EM_SCROLL with no such action", Lines(40), 0, 0, send(EM_SCROLL, SB_TOP, 0)},
        // The formatting rectangle and margins.
        {"EM_GETRECT and EM_GETMARGINS for the font", L"", 0, 0,
         [](HWND b) { return RectText(b) + L" " + Margins(b); }},
        {"EM_SETMARGINS in pixels", L"ab", 0, 0, [](HWND b) {
             // Left margin 5 and right margin 7; the position of character 0 shows whether the
             // left margin moved the text.
             SendMessageW(b, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(5, 7));
             return RectText(b) + L" " + Margins(b) + L" " + Number(SendMessageW(b, EM_POSFROMCHAR, 0, 0));
         }},
        {"EM_SETMARGINS left only", L"ab", 0, 0, [](HWND b) {
             // The high word 7 goes along without EC_RIGHTMARGIN, so this checks whether the right
             // margin is left alone when its flag is missing.
             SendMessageW(b, EM_SETMARGINS, EC_LEFTMARGIN, MAKELPARAM(9, 7));
             return RectText(b) + L" " + Margins(b);
         }},
        {"EM_SETMARGINS from the font", L"ab", 0, 0, [](HWND b) {
             // Setting 3/3 first makes the return to font-derived margins a visible change.
             SendMessageW(b, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(3, 3));
             SendMessageW(b, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(EC_USEFONTINFO, EC_USEFONTINFO));
             return RectText(b) + L" " + Margins(b);
         }},
        {"EM_SETRECT", L"ab", 0, 0, [](HWND b) {
             // EM_SETRECT redraws the box; EM_SETRECTNP, in the next case, does not. Only the
             // rectangle and character 0's position are compared.
             const RECT r{10, 20, 110, 150};
             SendMessageW(b, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
             return RectText(b) + L" " + Number(SendMessageW(b, EM_POSFROMCHAR, 0, 0));
         }},
        {"EM_SETRECTNP", L"ab", 0, 0, [](HWND b) {
             const RECT r{4, 6, 90, 100};
             SendMessageW(b, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&r));
             return RectText(b);
         }},
        {"a new size gives the client area back", L"ab", 0, 0, [](HWND b) {
             // A rectangle set by EM_SETRECT, then a resize: this compares what each box's
             // formatting rectangle becomes after the new size.
             const RECT r{10, 20, 110, 150};
             SendMessageW(b, EM_SETRECT, 0, reinterpret_cast<LPARAM>(&r));
             SetWindowPos(b, nullptr, 0, 0, 120, 180, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
             return RectText(b);
         }},
        // The text limit.
        {"default limit", L"", 0, 0, send(EM_GETLIMITTEXT, 0, 0)},
        {"EM_SETLIMITTEXT 0 takes the limit away", L"", 0, 0, [](HWND b) {
             // The DWORD cast makes a large limit print as an unsigned number, whatever the width
             // of LRESULT.
             SendMessageW(b, EM_SETLIMITTEXT, 0, 0);
             return Number(static_cast<DWORD>(SendMessageW(b, EM_GETLIMITTEXT, 0, 0)));
         }},
        {"EM_REPLACESEL is cut at the limit", L"abc", 3, 3, [](HWND b) {
             // With "abc" and the caret at the end, a limit of 5 leaves room for only 2 of the 5
             // units in "defgh".
             SendMessageW(b, EM_LIMITTEXT, 5, 0);
             return Number(SendMessageW(b, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"defgh")));
         }},
        {"the selection makes room", L"abcde", 1, 3, [](HWND b) {
             // The selection 1..3 removes 2 of the 5 units, so the limit of 5 leaves room for 2 of
             // "XYZW"'s 4.
             SendMessageW(b, EM_SETLIMITTEXT, 5, 0);
             return Number(SendMessageW(b, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"XYZW")));
         }},
        {"a paste is cut at the limit", L"ab", 2, 2, [](HWND b) {
             SendMessageW(b, EM_SETLIMITTEXT, 4, 0);
             // The clipboard is filled again for each box, since each box's case runs separately;
             // the limit of 4 with "ab" leaves room for 2 of the 4 characters.
             EXPECT_TRUE(PutClipboardUnicode(L"砚舟词语"));
             return Number(SendMessageW(b, WM_PASTE, 0, 0));
         }},
        {"WM_SETTEXT is not limited", L"", 0, 0, [](HWND b) {
             // A limit of 3, then 6 characters through WM_SETTEXT; the answer and the final text
             // show whether the limit applied.
             SendMessageW(b, EM_SETLIMITTEXT, 3, 0);
             return Number(SendMessageW(b, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abcdef")));
         }},
        // Read-only.
        {"EM_SETREADONLY answers 1 and sets the style", L"ab", 0, 0, [](HWND b) {
             const LRESULT r = SendMessageW(b, EM_SETREADONLY, TRUE, 0);
             // The answer and whether ES_READONLY now shows in the window style, as "1" or "0".
             return Number(r) + L" " + Number((GetWindowLongW(b, GWL_STYLE) & ES_READONLY) != 0);
         }},
        {"read-only: typing, Delete, Backspace, Ctrl+X/V/Z change nothing", L"abc", 1, 2, [](HWND b) {
             SendMessageW(b, EM_SETREADONLY, TRUE, 0);
             EXPECT_TRUE(PutClipboardUnicode(L"xyz"));
             std::wstring r;
             // The characters for x, Backspace and Tab, then 0x18, 0x16 and 0x1A, the control
             // codes WM_CHAR carries for Ctrl+X, Ctrl+V and Ctrl+Z.
             for (wchar_t ch : {L'x', L'\b', L'\t', wchar_t(0x18), wchar_t(0x16), wchar_t(0x1A)})
                 r += Number(SendMessageW(b, WM_CHAR, ch, 1));
             // Delete, then Shift+Insert, which asks for a paste.
             r += Number(Key(b, VK_DELETE)) + Number(Key(b, VK_INSERT, true));
             return r;
         }},
        {"read-only: WM_PASTE, WM_CLEAR, WM_CUT, EM_UNDO change nothing", L"abc", 0, 0, [](HWND b) {
             // An undoable replacement made before read-only is set, so EM_UNDO has a step it
             // could take.
             SendMessageW(b, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"12"));   // something to undo
             SendMessageW(b, EM_SETSEL, 1, 3);
             SendMessageW(b, EM_SETREADONLY, TRUE, 0);
             EXPECT_TRUE(PutClipboardUnicode(L"xyz"));
             SendMessageW(b, WM_PASTE, 0, 0);
             SendMessageW(b, WM_CLEAR, 0, 0);
             SendMessageW(b, WM_CUT, 0, 0);
             return Number(SendMessageW(b, EM_UNDO, 0, 0));
         }},
        {"read-only: EM_REPLACESEL still writes", L"abc", 1, 2, [](HWND b) {
             // The answer is the whole resulting text, so it shows whether the replacement went in
             // despite read-only.
             SendMessageW(b, EM_SETREADONLY, TRUE, 0);
             SendMessageW(b, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"词"));
             return Text(b);
         }},
        {"read-only: Enter goes to the next line", L"ab\r\ncd", 1, 1, [](HWND b) {
             // Enter typed with the caret inside the first line of a two-line text.
             SendMessageW(b, EM_SETREADONLY, TRUE, 0);
             return Number(SendMessageW(b, WM_CHAR, L'\r', 1));
         }},
        {"EM_SETREADONLY FALSE makes it editable again", L"ab", 2, 2, [](HWND b) {
             SendMessageW(b, EM_SETREADONLY, TRUE, 0);
             SendMessageW(b, EM_SETREADONLY, FALSE, 0);
             // Typing after read-only is turned on and off again; the text and change count show
             // whether it went in.
             return Number(SendMessageW(b, WM_CHAR, L'x', 1));
         }},
        // Keys.
        {"Ctrl+Delete deletes to the end of the line", L"abc\r\ndef", 1, 1,
         [](HWND b) { return Number(Key(b, VK_DELETE, false, true)); }},
        {"Shift+Delete without a selection deletes backwards", L"abc", 2, 2,
         [](HWND b) { return Number(Key(b, VK_DELETE, true, false)); }},
        {"Shift+Delete cuts a selection", L"abcd", 1, 3, [](HWND b) {
             // Shift+Delete on the selection "bc"; the clipboard is read back afterwards to see
             // what the cut put there.
             const LRESULT r = Key(b, VK_DELETE, true, false);
             wchar_t clip[8] = {};
             if (OpenClipboardSoon()) {
                 if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
                     // At most 7 characters plus a terminator go into clip; if the clipboard
                     // cannot be opened or holds no Unicode text, clip stays empty.
                     lstrcpynW(clip, static_cast<const wchar_t*>(GlobalLock(h)), 8);
                     GlobalUnlock(h);
                 }
                 CloseClipboard();
             }
             return Number(r) + clip;
         }},
        {"Ctrl+Shift+Delete does nothing", L"abc", 1, 1,
         [](HWND b) { return Number(Key(b, VK_DELETE, true, true)); }},
        // Word breaks.
        {"EM_SETWORDBREAKPROC answers 1, EM_GETWORDBREAKPROC gives it back", L"ab", 0, 0, [](HWND b) {
             // The answer is EM_SETWORDBREAKPROC's result, followed by 1 or 0 for whether
             // EM_GETWORDBREAKPROC gives back the same function.
             const LRESULT r = SendMessageW(b, EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(EveryThird));
             const bool same =
                 SendMessageW(b, EM_GETWORDBREAKPROC, 0, 0) == reinterpret_cast<LRESULT>(EveryThird);
             return Number(r) + L" " + Number(same);
         }},
        {"Ctrl+Right asks the word-break procedure", L"abcdefgh\r\nxy", 1, 1, WordSteps(VK_RIGHT)},
        {"Ctrl+Left asks the word-break procedure", L"xy\r\nabcdefgh", 11, 11, WordSteps(VK_LEFT)},
    };

    // Cases with Ctrl+Right and Ctrl+Left start at 1 and at 11; the second text is "xy", CR LF,
    // then "abcdefgh", so 11 is just before "h".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND ours = Make(kTextBoxClass, 10, 1);
        HWND system = Make(L"Edit", 200, 2);
        ASSERT_TRUE(ours && system);
        const Outcome want = Drive(system, c);
        const Outcome got = Drive(ours, c);
        EXPECT_EQ(got.answer, want.answer);
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.selection, want.selection);
        EXPECT_EQ(got.changes, want.changes);
        EXPECT_EQ(got.maxText, want.maxText);
        EXPECT_EQ(got.firstVisible, want.firstVisible);
        DestroyWindow(ours);
        DestroyWindow(system);
    }
    // Lets the messages of the destroyed boxes be handled before the next test.
    Pump();
}

// Where Wine's edit box strays from the documentation, the box keeps to it.
TEST_F(TextBoxCompatTest, DocumentedAnswersWhereWineDiffers) {
    // The limit is taken away before the 70,000-unit text goes in.
    HWND box = Make(kTextBoxClass, 10, 1);
    SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
    // EM_GETSEL: a position past 65,535 does not fit the answer, which is -1;
    // the pointers still carry both.
    const std::wstring big(70000, L'a');
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(big.c_str()));
    // Packed answers carry each position in 16 bits: 5 and 65535 both fit, while an end of 65536,
    // or both positions near 69,000, do not, and the answer is then -1.
    for (auto [start, end, answer] : {std::tuple{5, 65535, MAKELRESULT(5, 65535)}, std::tuple{5, 65536, LRESULT(-1)},
                                      std::tuple{69000, 69999, LRESULT(-1)}}) {
        SendMessageW(box, EM_SETSEL, start, end);
        DWORD s = 0, e = 0;
        // Whatever the packed answer, the pointers must carry the full start and end.
        EXPECT_EQ(SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e)), answer);
        EXPECT_EQ(s, static_cast<DWORD>(start));
        EXPECT_EQ(e, static_cast<DWORD>(end));
    }
    // Alt+Backspace undoes: Alt shows in bit 29 of a system key's data.
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ab"));
    // An undoable "c" is added at the end, so an undo brings back "ab".
    SendMessageW(box, EM_SETSEL, 2, 2);
    SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"c"));
    // lParam 0x20000001 is a repeat count of 1 with bit 29, the context code, set.
    EXPECT_EQ(SendMessageW(box, WM_SYSKEYDOWN, VK_BACK, 0x20000001), 0);
    EXPECT_EQ(Text(box), L"ab");
    // A typed character that does not fit: EN_MAXTEXT, and no change told.
    SendMessageW(box, EM_SETLIMITTEXT, 2, 0);
    // Cleared just before typing, so only the notifications caused by this one character are
    // counted.
    g_notes.clear();
    // The text "ab" already fills the limit of 2, so the typed "x" has no room.
    SendMessageW(box, WM_CHAR, L'x', 1);
    EXPECT_EQ(Text(box), L"ab");
    EXPECT_EQ(Count(box, EN_MAXTEXT), 1);
    EXPECT_EQ(Count(box, EN_CHANGE), 0);
    DestroyWindow(box);
}

// Draws the client area through WM_PRINTCLIENT into a memory bitmap compatible with the screen,
// then samples a pixel 3 in from the bottom-right corner, away from any text, so the result is the
// background. The old bitmap is selected back into the DC before the bitmap and the DC are freed.
COLORREF CornerColour(HWND box) {
    RECT r;
    GetClientRect(box, &r);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bmp = CreateCompatibleBitmap(screen, r.right, r.bottom);
    HGDIOBJ old = SelectObject(dc, bmp);
    SendMessageW(box, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    const COLORREF c = GetPixel(dc, r.right - 3, r.bottom - 3);
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return c;
}

// Our box must be the window colour while editable and the button-face colour while read-only,
// matching the system box drawn in the same state, and must go back to the window colour when
// editing is turned on again.
TEST_F(TextBoxCompatTest, ReadOnlyBoxIsGreyAsTheSystemDrawsIt) {
    HWND ours = Make(kTextBoxClass, 10, 1);
    HWND system = Make(L"Edit", 200, 2);
    EXPECT_EQ(CornerColour(ours), GetSysColor(COLOR_WINDOW));
    for (HWND b : {ours, system}) SendMessageW(b, EM_SETREADONLY, TRUE, 0);
    EXPECT_EQ(CornerColour(ours), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(CornerColour(ours), CornerColour(system));
    SendMessageW(ours, EM_SETREADONLY, FALSE, 0);
    EXPECT_EQ(CornerColour(ours), GetSysColor(COLOR_WINDOW));
    DestroyWindow(ours);
    DestroyWindow(system);
}

// --- Input methods ---

int g_typedChars = 0;   // WM_CHAR and WM_IME_CHAR that reached the box
// Counts every typed character that reaches the box, then passes each message on unchanged.
LRESULT CALLBACK CountChars(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR, DWORD_PTR) {
    if (msg == WM_CHAR || msg == WM_IME_CHAR) ++g_typedChars;
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// A committed phrase must arrive as one edit: one EN_CHANGE, no character messages, and one undo
// step that removes the whole phrase.
TEST_F(TextBoxCompatTest, InputMethodResultIsOneChangeAndOneUndoStep) {
    HWND box = Make(kTextBoxClass, 10, 1);
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"a"));
    SendMessageW(box, EM_SETSEL, 1, 1);
    // The host is put in the foreground and the box given focus, so the box owns the active input
    // context.
    SetForegroundWindow(host_);
    SetFocus(box);
    // The subclass is added after the text and selection are set, so only characters from the
    // composition are counted.
    SetWindowSubclass(box, CountChars, 1, 0);
    g_typedChars = 0;
    g_notes.clear();
    // The input method commits a phrase: its result string, then
    // WM_IME_COMPOSITION with GCS_RESULTSTR.
    HIMC imc = ImmGetContext(box);
    ASSERT_NE(imc, nullptr);
    std::wstring phrase = L"砚舟词语";
    // The composition string's size is in bytes: 4 characters of 2 bytes each give 8.
    const auto bytes = static_cast<DWORD>(phrase.size() * sizeof(wchar_t));
    // SCS_SETSTR puts the phrase in as the composition, and CPS_COMPLETE turns it into the result;
    // Pump then delivers the composition messages to the box.
    const bool composed = ImmSetCompositionStringW(imc, SCS_SETSTR, phrase.data(), bytes, nullptr, 0) &&
                          ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
    ImmReleaseContext(box, imc);
    ASSERT_TRUE(composed);
    Pump();
    EXPECT_EQ(Text(box), L"a砚舟词语");
    EXPECT_EQ(Count(box, EN_CHANGE), 1);
    EXPECT_EQ(g_typedChars, 0) << "no WM_IME_CHAR/WM_CHAR after the result was taken";
    SendMessageW(box, EM_UNDO, 0, 0);
    EXPECT_EQ(Text(box), L"a") << "one undo step";
    RemoveWindowSubclass(box, CountChars, 1);
    DestroyWindow(box);
}

// Half-open test: a point on the right or bottom edge counts as outside.
bool Inside(POINT p, const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

TEST_F(TextBoxCompatTest, CompositionAndCandidatesStayInTheBoxAtTheCaret) {
    HWND box = Make(kTextBoxClass, 10, 1);
    const std::wstring text = Lines(60);
    SendMessageW(box, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(box, EM_SETSEL, 7, 7);   // on the second line
    SetForegroundWindow(host_);
    SetFocus(box);
    RECT format{};
    // The formatting rectangle is the area the composition and candidate windows must stay inside.
    SendMessageW(box, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HIMC imc = ImmGetContext(box);
    ASSERT_NE(imc, nullptr);
    POINT at{};
    // Each check requires a CFS_RECT composition form whose point lies in the formatting rectangle
    // and whose area spans its full height, a candidate point also inside, and the same point from
    // IMR_COMPOSITIONWINDOW; that point is kept in at for the comparisons that follow.
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        COMPOSITIONFORM comp{};
        ASSERT_TRUE(ImmGetCompositionWindow(imc, &comp));
        EXPECT_EQ(comp.dwStyle, static_cast<DWORD>(CFS_RECT));
        EXPECT_TRUE(Inside(comp.ptCurrentPos, format)) << comp.ptCurrentPos.x << "," << comp.ptCurrentPos.y;
        EXPECT_EQ(comp.rcArea.top, format.top);
        EXPECT_EQ(comp.rcArea.bottom, format.bottom);
        CANDIDATEFORM cand{};
        ASSERT_TRUE(ImmGetCandidateWindow(imc, 0, &cand));
        EXPECT_TRUE(Inside(cand.ptCurrentPos, format)) << cand.ptCurrentPos.x << "," << cand.ptCurrentPos.y;
        // The same answers on request.
        COMPOSITIONFORM asked{};
        EXPECT_EQ(SendMessageW(box, WM_IME_REQUEST, IMR_COMPOSITIONWINDOW, reinterpret_cast<LPARAM>(&asked)), 1);
        EXPECT_EQ(asked.ptCurrentPos.x, comp.ptCurrentPos.x);
        EXPECT_EQ(asked.ptCurrentPos.y, comp.ptCurrentPos.y);
        at = comp.ptCurrentPos;
    };
    // EM_POSFROMCHAR packs x in the low word and y in the high word; casting to short keeps
    // negative coordinates negative.
    const LRESULT caret = SendMessageW(box, EM_POSFROMCHAR, 7, 0);
    check("caret in view");
    EXPECT_EQ(at.x, static_cast<short>(LOWORD(caret)));
    EXPECT_EQ(at.y, static_cast<short>(HIWORD(caret)));
    // Scrolled away from the caret: the windows stay inside the box.
    SendMessageW(box, EM_LINESCROLL, 0, 30);
    ASSERT_EQ(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 30);
    check("caret scrolled out of view");
    // Composition brings the caret back into view, and the windows with it.
    SendMessageW(box, WM_IME_STARTCOMPOSITION, 0, 0);
    EXPECT_LE(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 1);
    const LRESULT back = SendMessageW(box, EM_POSFROMCHAR, 7, 0);
    check("composition started");
    EXPECT_EQ(at.y, static_cast<short>(HIWORD(back)));
    SendMessageW(box, WM_IME_ENDCOMPOSITION, 0, 0);
    // IMR_QUERYCHARPOSITION: the caret's place on the screen.
    IMECHARPOSITION pos{};
    // IMECHARPOSITION must carry its own size, or the request is not answered.
    pos.dwSize = sizeof pos;
    EXPECT_EQ(SendMessageW(box, WM_IME_REQUEST, IMR_QUERYCHARPOSITION, reinterpret_cast<LPARAM>(&pos)), 1);
    // The caret's client position, made into screen coordinates, is where IMR_QUERYCHARPOSITION
    // must report the caret.
    POINT want{static_cast<short>(LOWORD(back)), static_cast<short>(HIWORD(back))};
    ClientToScreen(box, &want);
    EXPECT_EQ(pos.pt.x, want.x);
    EXPECT_EQ(pos.pt.y, want.y);
    EXPECT_GT(pos.cLineHeight, 5u);
    RECT doc = format;
    // Mapping two points converts both corners of the RECT, so the formatting rectangle is
    // expressed in screen coordinates to compare with rcDocument.
    MapWindowPoints(box, nullptr, reinterpret_cast<POINT*>(&doc), 2);
    EXPECT_TRUE(EqualRect(&pos.rcDocument, &doc));
    ImmReleaseContext(box, imc);
    DestroyWindow(box);
}

// A font set on the box must reach its input context as the composition font.
TEST_F(TextBoxCompatTest, FontGoesToTheInputMethod) {
    HWND box = Make(kTextBoxClass, 10, 1);
    SetForegroundWindow(host_);
    SetFocus(box);
    LOGFONTW lf{};
    // A negative height asks for a character height of 23 pixels; the composition font must carry
    // the same -23.
    lf.lfHeight = -23;
    lf.lfCharSet = GB2312_CHARSET;
    HFONT font = CreateFontIndirectW(&lf);
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    HIMC imc = ImmGetContext(box);
    ASSERT_NE(imc, nullptr);
    LOGFONTW got{};
    EXPECT_TRUE(ImmGetCompositionFontW(imc, &got));
    EXPECT_EQ(got.lfHeight, -23);
    ImmReleaseContext(box, imc);
    DestroyWindow(box);
    DeleteObject(font);
}

// Each caret width is set system-wide, the box's caret is read back through GetGUIThreadInfo, and
// the saved width is put back at the end.
TEST_F(TextBoxCompatTest, CaretIsAsWideAsTheSystemSetting) {
    DWORD saved = 1;
    SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &saved, 0);
    HWND box = Make(kTextBoxClass, 10, 1);
    SetForegroundWindow(host_);
    for (DWORD width : {3u, 1u}) {
        SystemParametersInfoW(SPI_SETCARETWIDTH, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(width)), 0);
        // Moving focus away and back makes the box take focus anew, so the caret it shows is made
        // after the new width is set.
        SetFocus(host_);
        SetFocus(box);
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
        EXPECT_EQ(info.hwndCaret, box);
        // The caret's rectangle must be exactly as wide as the system setting, 3 pixels and then
        // 1.
        EXPECT_EQ(static_cast<DWORD>(info.rcCaret.right - info.rcCaret.left), width);
    }
    SystemParametersInfoW(SPI_SETCARETWIDTH, 0, reinterpret_cast<void*>(static_cast<UINT_PTR>(saved)), 0);
    DestroyWindow(box);
}

}  // namespace
