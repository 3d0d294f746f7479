// The runtime and the main window: controls built from the table, the keys,
// cross-thread property access, the change-event rule of the column boxes,
// the include-box mirror, exit routines and the skin.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/help_window_win.h"
#include "app/program.h"
#include "app/program_texts.h"
#include "app/window_tables.h"
#include "columns/column_store.h"
#include "columns/columns_win.h"
#include "columns/drop_win.h"
#include "generator/generate_win.h"
#include "output/output_win.h"
#include "tests/win/win_test_support.h"
#include "ui/guard_win.h"
#include "ui/gbk_win.h"
#include "ui/runtime.h"
#include "ui/skin_win.h"
#include "ui/text_box_win.h"

using namespace yz;
using namespace yz::ui;
using namespace yz::app;

using yz::test::Pump;
using yz::test::PumpUntil;

namespace {

using yz::test::WindowText;

// Fixture that gives every test a fresh main window. The runtime is set up once for the suite, and
// each test loads its own window and brings it to the foreground. Tests may close the window or
// swap it for a new one, so whatever main_ holds at the end is what gets torn down.
class MainWindowTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so the runtime and its message texts are in place
    // before any window is loaded.
    static void SetUpTestSuite() { InitRuntime(app::kMessageTexts); }
    // The window is made foreground and its queued creation messages are pumped, so focus and
    // activation tests start from an active, fully built window.
    void SetUp() override {
        main_ = app::LoadMainWindow();
        ASSERT_NE(main_, nullptr);
        SetForegroundWindow(main_);
        Pump();
    }
    // The IsWindow check is needed because some tests close the main window themselves, for
    // example by pressing Esc or by replacing it. Pumping afterwards delivers the destroy-time
    // messages before the next test starts.
    void TearDown() override {
        if (IsWindow(main_)) DestroyWindow(main_);
        Pump();
    }
    // Tests that reload the main window overwrite this handle, so TearDown destroys the latest
    // window and not the first one.
    HWND main_ = nullptr;
};

// Each table row is checked against its live window: id, parent, place and size in the parent's
// client area, visibility, enabled state, font and caption. The row's GBK caption is widened
// before it is compared with the window text.
TEST_F(MainWindowTest, EveryRowIsItsWindowAtItsPlace) {
    for (const ControlSpec& c : kMainControls) {
        SCOPED_TRACE(c.id);
        HWND h = WindowNamed(c.name);
        // A DropObject row makes no window, so no window may answer to its name.
        if (c.kind == Kind::DropObject) {
            EXPECT_EQ(h, nullptr);
            continue;
        }
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetDlgCtrlID(h), c.id);
        // A row without a parent name sits directly on the main window.
        HWND parent = c.parent ? WindowNamed(c.parent) : main_;
        EXPECT_EQ(GetParent(h), parent);
        RECT r;
        GetWindowRect(h, &r);
        // A RECT is laid out as two POINTs, so mapping two points converts both screen corners
        // into the parent's client coordinates at once.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_TRUE(IsWindowVisible(h));
        EXPECT_TRUE(IsWindowEnabled(h));
        EXPECT_EQ(reinterpret_cast<HGDIOBJ>(SendMessageW(h, WM_GETFONT, 0, 0)), GetStockObject(DEFAULT_GUI_FONT));
        EXPECT_EQ(WindowText(h), WideFromGbk(c.caption));
    }
}

// GW_CHILD returns the topmost child, and GW_HWNDNEXT walks downward from there. The expected list
// holds only rows placed directly on the main window, in table order, so the z-order must follow
// the table from top to bottom.
TEST_F(MainWindowTest, ZOrderIsTableOrder) {
    std::vector<HWND> expected;
    for (const ControlSpec& c : kMainControls)
        if (c.kind != Kind::DropObject && !c.parent) expected.push_back(WindowNamed(c.name));
    std::vector<HWND> actual;
    for (HWND h = GetWindow(main_, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) actual.push_back(h);
    EXPECT_EQ(actual, expected);
    // Children of a group box are not among the main window's children; the help group's topmost
    // child must be the link.
    EXPECT_EQ(GetWindow(WindowNamed(app::kHelpGroup), GW_CHILD), WindowNamed(app::kHelpLink));
    // A clear button lies over its column box: a point in the corner hits it.
    HWND box = WindowNamed(app::kColumn1Edit);
    POINT p{140, 265};   // inside both, client coordinates of the window
    // ChildWindowFromPointEx returns the topmost child that contains the point. The check
    // therefore passes only if the clear button lies above the column box in z-order.
    EXPECT_EQ(ChildWindowFromPointEx(main_, p, CWP_SKIPINVISIBLE), WindowNamed(app::kColumn1Clear));
    (void)box;
}

// The window is centred with integer division. For a 1920-pixel-wide screen, left is (1920 - 525)
// / 2 = 697.
TEST_F(MainWindowTest, WindowFrameSizeAndPlace) {
    EXPECT_EQ(WindowText(main_), L"砚舟词语组合器 V1.1");
    RECT r;
    GetWindowRect(main_, &r);
    EXPECT_EQ(r.right - r.left, 525);
    EXPECT_EQ(r.bottom - r.top, 638);
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 525) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 638) / 2);
    const LONG style = GetWindowLongW(main_, GWL_STYLE);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_SYSMENU);
    // WS_CAPTION spans two style bits, so both must be set; a plain truth test would pass on
    // either bit alone.
    EXPECT_EQ(style & WS_CAPTION, WS_CAPTION);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX);
    EXPECT_FALSE(style & WS_THICKFRAME);
    // An app-window extended style together with no owner lets the window stand on its own as a
    // top-level application window.
    EXPECT_TRUE(GetWindowLongW(main_, GWL_EXSTYLE) & WS_EX_APPWINDOW);
    EXPECT_EQ(GetWindow(main_, GW_OWNER), nullptr);
}

// The initial state: only column 1's include box is ticked, the column store agrees for columns 2
// to 4, the count reads "0", and the bar is smooth with a range of 0 to 100 at position 0.
TEST_F(MainWindowTest, ControlsStartInTheirInitialState) {
    // Each box is expected to be ticked exactly when it is column 1's box, so this also requires
    // the dedup box to start unticked.
    for (const char* name : {app::kColumn1Check, app::kColumn2Check, app::kColumn3Check, app::kColumn4Check, app::kDedupBox})
        EXPECT_EQ(GetChecked(IdOf(name)), std::string_view(name) == app::kColumn1Check) << name;
    for (int c = 2; c <= 4; ++c) EXPECT_FALSE(Columns().Snapshot(c).ticked);
    EXPECT_EQ(GetText(IdOf(app::kCountBox)), "0");
    HWND bar = WindowNamed(app::kProgressBar);
    // With wParam TRUE, PBM_GETRANGE returns the low limit; with FALSE it returns the high limit.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), 0);
    EXPECT_TRUE(GetWindowLongW(bar, GWL_STYLE) & PBS_SMOOTH);
    for (const ControlSpec& c : kMainControls) {
        HWND h = WindowNamed(c.name);
        const LONG style = h ? GetWindowLongW(h, GWL_STYLE) : 0;
        if (c.kind == Kind::Edit || c.kind == Kind::MultiEdit || c.kind == Kind::TextBox) {
            // No 30,000-character limit.
            EXPECT_GE(static_cast<DWORD>(SendMessageW(h, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEu) << c.id;
            EXPECT_TRUE(GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_CLIENTEDGE);
            EXPECT_FALSE(style & ES_NOHIDESEL);
            EXPECT_FALSE(style & ES_READONLY);
            // Only the single-line Edit kind lacks multi-line and vertical scrolling. MultiEdit
            // and TextBox rows must have both.
            EXPECT_EQ((style & ES_MULTILINE) != 0, c.kind != Kind::Edit);
            EXPECT_EQ((style & WS_VSCROLL) != 0, c.kind != Kind::Edit);
            EXPECT_FALSE(style & WS_HSCROLL);
        }
        // BS_TYPEMASK isolates the button type. BS_PUSHBUTTON is zero, so any other type, a
        // default push button included, fails here.
        if (c.kind == Kind::Button) {
            EXPECT_EQ(style & BS_TYPEMASK, BS_PUSHBUTTON) << c.id;   // never a default button
        }
        if (c.kind == Kind::CheckBox) {
            EXPECT_EQ(style & BS_TYPEMASK, BS_AUTOCHECKBOX) << c.id;
        }
    }
}

// Typing is filtered character by character through WM_CHAR. Pasting goes around that filter.
TEST_F(MainWindowTest, CountBoxTakesOnlyDigitsAndMinusWhenTyped) {
    HWND box = WindowNamed(app::kCountBox);
    SetFocus(box);
    // The caret goes after the initial "0", so the accepted characters are appended. Of "a1.+-9
    // x２" only '1', '-' and '9' pass; the full-width digit is refused, which gives "01-9".
    SendMessageW(box, EM_SETSEL, 1, 1);
    for (wchar_t ch : std::wstring(L"a1.+-9 x２")) SendMessageW(box, WM_CHAR, ch, 0);
    EXPECT_EQ(WindowText(box), L"01-9");
    // Backspace still reaches the box and deletes the last character.
    SendMessageW(box, WM_CHAR, VK_BACK, 0);
    EXPECT_EQ(WindowText(box), L"01-");
    // Pasted text is not filtered.
    ASSERT_TRUE(yz::test::PutClipboardUnicode(L"ab.", main_));
    SendMessageW(box, WM_PASTE, 0, 0);
    EXPECT_EQ(WindowText(box), L"01-ab.");
}

// press hands a key-down for the focused control to PreTranslateKey and returns whether it was
// taken. n presses walk the whole order, and index i % n brings the last press back to entry 0.
TEST_F(MainWindowTest, TabCyclesInOrderSkippingDisabledAndWraps) {
    const int n = static_cast<int>(std::size(kMainTabOrder));
    SetFocus(WindowNamed(kMainTabOrder[0]));
    ASSERT_EQ(GetFocus(), WindowNamed(kMainTabOrder[0]));
    auto press = [&](WPARAM key) {
        MSG msg{GetFocus(), WM_KEYDOWN, key, 0, 0, {}};
        return PreTranslateKey(msg);
    };
    for (int i = 1; i <= n; ++i) {
        EXPECT_TRUE(press(VK_TAB));
        EXPECT_EQ(GetFocus(), WindowNamed(kMainTabOrder[i % n])) << i;
    }
    // Focus is back on the first entry, so one Tab has to jump over the disabled box to column 2's
    // box.
    EnableWindow(WindowNamed(app::kColumn1Check), FALSE);
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), WindowNamed(app::kColumn2Edit));
    BYTE keys[256];
    GetKeyboardState(keys);
    // SetKeyboardState changes the thread's key state, which key-state queries read. 0x80 marks a
    // key as held down.
    keys[VK_SHIFT] = 0x80;
    SetKeyboardState(keys);
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), WindowNamed(app::kColumn1Edit));
    press(VK_TAB);
    EXPECT_EQ(GetFocus(), WindowNamed(app::kDedupBox));   // wraps backwards
    // Key state outlives the test on this thread, so every modifier is released again before
    // returning.
    keys[VK_SHIFT] = 0;
    keys[VK_CONTROL] = 0x80;   // Ctrl+Tab: taken, so no tab character, and no move
    SetKeyboardState(keys);
    SetFocus(WindowNamed(app::kColumn1Edit));
    EXPECT_TRUE(press(VK_TAB));
    EXPECT_EQ(GetFocus(), WindowNamed(app::kColumn1Edit));
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
}

// On its first activation the window focuses column 1's box. After losing activation and getting
// it back, it restores the control that last had focus.
TEST_F(MainWindowTest, FocusStartsInFirstColumnAndComesBackOnActivation) {
    SetActiveWindow(main_);
    Pump();
    EXPECT_EQ(GetFocus(), WindowNamed(app::kColumn1Edit));
    SetFocus(WindowNamed(app::kResultBox));
    // Activating this bare popup takes activation, and with it focus, away from the main window.
    HWND other = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                                 nullptr);
    SetActiveWindow(other);
    Pump();
    EXPECT_NE(GetFocus(), WindowNamed(app::kResultBox));
    SetActiveWindow(main_);
    Pump();
    EXPECT_EQ(GetFocus(), WindowNamed(app::kResultBox));
    DestroyWindow(other);
}

// Multi-line boxes keep Enter so they can make new lines. The single-line count box and the button
// have Enter taken. F1 is taken even in a column box, and a plain letter is never taken.
TEST_F(MainWindowTest, EnterOnlyInMultiLineBoxesAndEscCloses) {
    struct Case {
        const char* control;
        WPARAM key;
        bool taken;
    } cases[] = {
        {app::kColumn1Edit, VK_RETURN, false}, {app::kResultBox, VK_RETURN, false}, {app::kCountBox, VK_RETURN, true},
        {app::kGenerateButton, VK_RETURN, true},       {app::kColumn1Edit, VK_F1, true},     {app::kDedupBox, 'A', false},
    };
    for (const Case& c : cases) {
        MSG msg{WindowNamed(c.control), WM_KEYDOWN, c.key, 0, 0, {}};
        EXPECT_EQ(PreTranslateKey(msg), c.taken) << c.control << " " << c.key;
    }
    // Enter in a column box still makes a new line through the real path.
    SetFocus(WindowNamed(app::kColumn3Edit));
    MSG enter{WindowNamed(app::kColumn3Edit), WM_KEYDOWN, VK_RETURN, 0, 0, {}};
    EXPECT_FALSE(PreTranslateKey(enter));
    // A carriage return typed into a multi-line edit becomes the pair CR LF, which GetText reads
    // back as "\r\n".
    SendMessageW(WindowNamed(app::kColumn3Edit), WM_CHAR, L'\r', 0);
    EXPECT_EQ(GetText(IdOf(app::kColumn3Edit)), "\r\n");

    MSG esc{WindowNamed(app::kColumn4Edit), WM_KEYDOWN, VK_ESCAPE, 0, 0, {}};
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;   // Ctrl+Esc is not ours
    SetKeyboardState(keys);
    EXPECT_FALSE(PreTranslateKey(esc));
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    // Esc with no modifier is taken and closes the main window, but not at once. PumpUntil returns
    // true only if the window is gone before it gives up.
    EXPECT_TRUE(PreTranslateKey(esc));
    EXPECT_TRUE(PumpUntil([&] { return !IsWindow(main_); }));
    EXPECT_EQ(WindowNamed(app::kColumn1Edit), nullptr);
}

// Writes go through the runtime by control id. They must update the control and also run the bound
// handlers: column 2's label and store list follow the text, and column 3's store entry follows
// the tick.
TEST_F(MainWindowTest, PropertyWritesReachTheControlsAndTheirHandlers) {
    SetText(IdOf(app::kColumn2Edit), "a\r\nb");
    SetChecked(IdOf(app::kColumn3Check), true);
    SetProgressMax(IdOf(app::kProgressBar), 1000);
    SetProgressPos(IdOf(app::kProgressBar), 250);
    EXPECT_EQ(GetText(IdOf(app::kColumn2Edit)), "a\r\nb");
    // "a\r\nb" is two lines, so the count label reads two.
    EXPECT_EQ(WindowText(WindowNamed(app::kColumn2Label)), L"2个");
    EXPECT_EQ(Columns().List(2)->MemberCount(), 2);
    EXPECT_TRUE(Columns().Snapshot(3).ticked);
    EXPECT_EQ(SendMessageW(WindowNamed(app::kProgressBar), PBM_GETRANGE, FALSE, 0), 1000);
    EXPECT_EQ(SendMessageW(WindowNamed(app::kProgressBar), PBM_GETPOS, 0, 0), 250);
}

// A failure's message carries nothing: one that nobody reported shows
// nothing, and a reported failure is told once.
TEST_F(MainWindowTest, FailureMessageShowsOnlyWhatWasReported) {
    // closer shuts every message box that appears, counts them and keeps the last one's text.
    yz::test::MessageBoxCloser closer;
    // Both the failure message and a neighbouring WM_APP message are posted with several wParams.
    // Nothing was reported, so none of them may open a box.
    for (UINT msg : {ShowFailureMessage(), UINT(WM_APP + 2)})
        for (WPARAM wp : {WPARAM(0), WPARAM(1), WPARAM(0xDEAD)}) PostMessageW(main_, msg, wp, 0);
    // A condition that is never true simply pumps messages until the time runs out, leaving room
    // for any wrongly shown box to appear.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(closer.Count(), 0);
    // Two reports are made before any box is shown. Only one box follows, and it carries the first
    // report's out-of-memory text.
    ReportFailure(Failure::OutOfMemory);
    ReportFailure(Failure::Other);   // while one is waiting: the same action
    PostMessageW(main_, ShowFailureMessage(), 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return closer.Count() > 0; }));
    // The extra pump shows that the manual post did not produce a second box.
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(closer.Count(), 1);
    EXPECT_EQ(closer.Last(), L"内存不足，此操作未完成");

    // A failure whose main window goes before it is shown does not keep the
    // next main window from telling the next one.
    ReportFailure(Failure::Other);
    // The failure is still pending when its window goes away. The next report must still be shown,
    // on the new window, without a manual post.
    DestroyWindow(main_);
    main_ = app::LoadMainWindow();
    ASSERT_NE(main_, nullptr);
    ReportFailure(Failure::OutOfMemory);
    ASSERT_TRUE(PumpUntil([&] { return closer.Count() > 1; })) << "the second failure was not told";
    EXPECT_EQ(closer.Last(), L"内存不足，此操作未完成");
}

// Each main window's column boxes take drops, also after an earlier main
// window has gone.
TEST_F(MainWindowTest, ColumnBoxesAreDropTargetsOfEveryMainWindow) {
    // RegisterDragDrop refuses a window that already has a target with
    // DRAGDROP_E_ALREADYREGISTERED, which proves the runtime registered every column box. The
    // second round does the same on a window loaded after the first one was destroyed.
    for (int round = 0; round < 2; ++round) {
        for (int c = 1; c <= 4; ++c) {
            // A throwaway target, used only to probe whether the box is already registered.
            DropTarget* probe = new DropTarget(nullptr);
            EXPECT_EQ(RegisterDragDrop(WindowNamed(kColumnEdit[c]), probe), DRAGDROP_E_ALREADYREGISTERED)
                << "round " << round << ", column " << c;
            probe->Release();
        }
        DestroyWindow(main_);
        main_ = app::LoadMainWindow();
        ASSERT_NE(main_, nullptr);
    }
}

// Column change handling through the real bindings.
TEST_F(MainWindowTest, ColumnTextGivesCountLabelAndUntick) {
    // One trailing empty line is not counted, except when it is the only line. So "" gives 0,
    // "a\r\nb\r\n" gives 2, "a\r\n\r\nb" gives 3 and "\r\n" gives 1. Empty text unticks the
    // include box, and any other text leaves it ticked.
    struct Case {
        const char* text;
        const wchar_t* label;
        bool ticked;
    } cases[] = {
        {"", L"0个", false},        {"a", L"1个", true},       {"a\r\nb", L"2个", true},
        {"a\r\nb\r\n", L"2个", true}, {"a\r\n\r\nb", L"3个", true}, {"\r\n", L"1个", true},
        {" ", L"1个", true},
        // A column mends a bare LF or CR that the program writes into it.
        {"a\nb", L"2个", true},     {"a\rb\n", L"2个", true},
    };
    for (const Case& c : cases) {
        // The include box is ticked again before every case, so each case shows only its own
        // text's effect.
        SetChecked(IdOf(app::kColumn3Check), true);
        SetText(IdOf(app::kColumn3Edit), c.text);
        EXPECT_EQ(WindowText(WindowNamed(app::kColumn3Label)), c.label) << c.text;
        EXPECT_EQ(GetChecked(IdOf(app::kColumn3Check)), c.ticked) << c.text;
        EXPECT_EQ(Columns().Snapshot(3).ticked, c.ticked) << c.text;
    }
    // Emptying column 1 touches no include box.
    SetText(IdOf(app::kColumn1Edit), "");
    // Unlike column 3, emptying column 1 leaves its include box ticked; only the label drops to
    // zero.
    EXPECT_TRUE(GetChecked(IdOf(app::kColumn1Check)));
    EXPECT_EQ(WindowText(WindowNamed(app::kColumn1Label)), L"0个");
    // A clear button click clears its column and nothing else.
    SetText(IdOf(app::kColumn4Edit), "x\r\ny");
    // Column 2 gets text so the check can show that clearing column 4 leaves it alone.
    SetText(IdOf(app::kColumn2Edit), "q");
    SetChecked(IdOf(app::kColumn4Check), true);
    SendMessageW(WindowNamed(app::kColumn4Clear), BM_CLICK, 0, 0);
    EXPECT_EQ(GetText(IdOf(app::kColumn4Edit)), "");
    EXPECT_EQ(Columns().List(4)->MemberCount(), 0);
    EXPECT_FALSE(Columns().Snapshot(4).ticked);
    EXPECT_EQ(GetText(IdOf(app::kColumn2Edit)), "q");
}

// The store has to follow the include box whether it changes by a click, by a direct BM_SETCHECK,
// by the keyboard or by a runtime write.
TEST_F(MainWindowTest, IncludeBoxStateIsMirroredWhateverChangesIt) {
    HWND box = WindowNamed(app::kColumn2Check);
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_TRUE(Columns().Snapshot(2).ticked);
    // BM_SETCHECK raises no click notification, yet the store still has to drop the tick.
    SendMessageW(box, BM_SETCHECK, BST_UNCHECKED, 0);
    EXPECT_FALSE(Columns().Snapshot(2).ticked);
    SetFocus(box);
    // lParam carries a repeat count of 1 and the space bar's scan code. The key-up also sets bits
    // 30 and 31, as a real release does. The box toggles on the release.
    SendMessageW(box, WM_KEYDOWN, VK_SPACE, 0x00390001);
    SendMessageW(box, WM_KEYUP, VK_SPACE, 0xC0390001);
    EXPECT_TRUE(GetChecked(IdOf(app::kColumn2Check)));
    EXPECT_TRUE(Columns().Snapshot(2).ticked);
    SetChecked(IdOf(app::kColumn2Check), false);
    EXPECT_FALSE(Columns().Snapshot(2).ticked);
}

// Each case is checked in both directions, so the conversion must be lossless for text that GBK
// can represent. An empty string maps to an empty string.
TEST(RuntimeText, GbkRoundTrip) {
    struct Case {
        std::string gbk;
        std::wstring wide;
    } cases[] = {
        {"", L""},
        {"\xD1\xE2\xD6\xDB", L"砚舟"},
        {"a\r\nb", L"a\r\nb"},
        {"\x95\x5C", L"\u661E"},   // trail byte 0x5C, not a backslash
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideFromGbk(c.gbk), c.wide);
        EXPECT_EQ(GbkFromWide(c.wide), c.gbk);
    }
    // Characters GBK cannot spell become one byte each, never lost length.
    EXPECT_EQ(GbkFromWide(L"a\u00e9\U0001F600b").front(), 'a');
    EXPECT_EQ(GbkFromWide(L"a\u00e9\U0001F600b").back(), 'b');
    // Each becomes "?", never a look-alike: a best fit makes «À» «à» (A8 A4),
    // a dropped file's name the name of another file.
    EXPECT_EQ(GbkFromWide(L"\u00C0x\u00EB"), "?x?");
}

// Counts the change events of two boxes bound to a counting handler.
int g_changes = 0;
// The control id argument is ignored; each tested step resets the counter before acting.
void CountChange(int) { ++g_changes; }
int g_presses = 0;
void CountPress(int) { ++g_presses; }

// The main window's table is loaded with the test's own bindings instead of the program's. Every
// SetText must raise exactly one change event, even when it writes the text the box already holds.
TEST(RuntimeEvents, SystemWriteRaisesChangeOnceAndLabelPressIsDelivered) {
    // There is no fixture here, so this test sets up the runtime itself.
    InitRuntime(app::kMessageTexts);
    const EventBinding events[] = {
        {app::kColumn1Edit, EventBinding::TextChanged, CountChange},
        {app::kCountBox, EventBinding::TextChanged, CountChange},
        {app::kHelpLink, EventBinding::LeftButtonDown, CountPress},
    };
    HWND w = LoadWindow(kMainWindow, kMainControls, static_cast<int>(std::size(kMainControls)), events,
                        static_cast<int>(std::size(events)));
    ASSERT_NE(w, nullptr);
    for (const char* box : {app::kColumn1Edit, app::kCountBox}) {
        // Each pair repeats a value: the second "abc" and the second "" change nothing, yet each
        // is still expected to raise one event.
        for (const char* text : {"abc", "abc", "", ""}) {
            g_changes = 0;
            SetText(IdOf(box), text);
            EXPECT_EQ(g_changes, 1) << box << " <" << text << ">";
            EXPECT_EQ(GetText(IdOf(box)), text);
        }
        // A user edit raises one event per notification.
        g_changes = 0;
        // Selecting everything and replacing it with "12" is a single user edit. "12" is all
        // digits, so the count box keeps it too.
        SendMessageW(WindowNamed(box), EM_SETSEL, 0, -1);
        SendMessageW(WindowNamed(box), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"12"));
        EXPECT_EQ(g_changes, 1) << box;
    }
    // The transparent label takes the mouse although a static control
    // usually lets it through, and its press raises the event once.
    HWND label = WindowNamed(app::kHelpLink);
    RECT r;
    GetWindowRect(label, &r);
    // WindowFromPoint takes screen coordinates, the same ones GetWindowRect returns, so the
    // label's centre is tested directly.
    EXPECT_EQ(WindowFromPoint(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}), label);
    SendMessageW(label, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    SendMessageW(label, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
    EXPECT_EQ(g_presses, 1);
    DestroyWindow(w);
}

// A table of the tests' own: the runtime serves any table, and what a
// control does beyond its kind is a property of its row.
constexpr char kDigits[] = "t_digits";
// Rows for the runtime's own table test. Some rows carry an extra property: a typed-digit filter,
// CR LF mending with a name, or a text colour. Their look-alike rows carry none, so each effect
// can be compared with its absence.
constexpr char kPlain[] = "t_plain";
constexpr char kMended[] = "t_mended";
constexpr char kKept[] = "t_kept";
constexpr char kGreen[] = "t_green";
constexpr char kBarA[] = "t_bar_a";
constexpr char kBarB[] = "t_bar_b";
constexpr char kTick[] = "t_tick";
constexpr ControlSpec kOwnControls[] = {
    {kDigits, Kind::Edit, "", 10, 10, 80, 20, 1, nullptr, false, kTypedDigitsOnly},
    {kPlain, Kind::Edit, "", 10, 40, 80, 20, 2, nullptr, false},
    {kMended, Kind::TextBox, "", 100, 10, 80, 60, 3, nullptr, false, kCrLfLines, "甲"},
    {kKept, Kind::TextBox, "", 100, 80, 80, 60, 4, nullptr, false},
    {kGreen, Kind::TransparentLabel, "x", 10, 70, 80, 20, 5, nullptr, false, 0, nullptr, Rgb(0, 128, 0)},
    {kBarA, Kind::ProgressBar, "", 10, 150, 80, 10, 6, nullptr, false},
    {kBarB, Kind::ProgressBar, "", 10, 170, 80, 10, 7, nullptr, false},
    {kTick, Kind::CheckBox, "t", 10, 190, 80, 20, 8, nullptr, false},
};
constexpr WindowSpec kOwnWindow = {"t", 300, 260, nullptr};
// Checked at compile time: no two rows share a name or an id, and every named parent exists.
static_assert(NamesAndIdsAreUnique(kOwnControls) && ParentsExist(kOwnControls));

// The id of a control of the tests' own table, by its name.
int Id(const char* name) { return GetDlgCtrlID(WindowNamed(name)); }

// Sets up the runtime before each load, since these tests have no fixture. The events pointer may
// be null with a count of 0.
HWND LoadOwnWindow(const EventBinding* events, int count) {
    InitRuntime(app::kMessageTexts);
    return LoadWindow(kOwnWindow, kOwnControls, static_cast<int>(std::size(kOwnControls)), events, count);
}

// Each row property must show up on its own row and nowhere else. That covers the typed filter, CR
// LF mending, the accessible name, the label colour and each bar's range and position.
TEST(RuntimeTable, RowPropertiesApplyToTheirRowOnly) {
    HWND w = LoadOwnWindow(nullptr, 0);
    ASSERT_NE(w, nullptr);
    // The same "a1-" is typed into both boxes. Only the filtered one drops the 'a'.
    for (const char* box : {kDigits, kPlain})
        for (wchar_t ch : std::wstring(L"a1-")) SendMessageW(WindowNamed(box), WM_CHAR, ch, 0);
    EXPECT_EQ(GetText(Id(kDigits)), "1-");
    EXPECT_EQ(GetText(Id(kPlain)), "a1-");

    // Bare LF and CR are mended to CR LF only in the box whose row asks for it. The other box
    // keeps them as written.
    SetText(Id(kMended), "a\nb\rc");
    SetText(Id(kKept), "a\nb\rc");
    EXPECT_EQ(GetText(Id(kMended)), "a\r\nb\r\nc");
    EXPECT_EQ(GetText(Id(kKept)), "a\nb\rc");
    // Only a row that names its text box gives it an accessible name; otherwise the lookup returns
    // null.
    ASSERT_NE(TextBoxAccessibleName(WindowNamed(kMended)), nullptr);
    EXPECT_EQ(*TextBoxAccessibleName(WindowNamed(kMended)), L"甲");
    EXPECT_EQ(TextBoxAccessibleName(WindowNamed(kKept)), nullptr);

    // The label's parent colours it when it is drawn.
    HDC dc = GetDC(w);
    // The text colour is preset to some other value, so the later check proves the parent's
    // WM_CTLCOLORSTATIC handling set the row's green.
    SetTextColor(dc, RGB(1, 2, 3));
    EXPECT_NE(SendMessageW(w, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(WindowNamed(kGreen))),
              0);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 128, 0));
    ReleaseDC(w, dc);

    // Each bar is addressed by its name.
    SetProgressMax(Id(kBarB), 500);
    SetProgressPos(Id(kBarB), 70);
    EXPECT_EQ(SendMessageW(WindowNamed(kBarB), PBM_GETRANGE, FALSE, 0), 500);
    EXPECT_EQ(SendMessageW(WindowNamed(kBarB), PBM_GETPOS, 0, 0), 70);
    // The untouched bar keeps its defaults, so writes to one bar do not reach the other.
    EXPECT_EQ(SendMessageW(WindowNamed(kBarA), PBM_GETRANGE, FALSE, 0), 100);
    EXPECT_EQ(SendMessageW(WindowNamed(kBarA), PBM_GETPOS, 0, 0), 0);
    DestroyWindow(w);
}

int g_clicks = 0;
int g_checkChanges = 0;
bool g_tickedWhenTold = false;
void CountClick(int) { ++g_clicks; }
// The handler reads the box as it stands when called, so the test can tell whether it ran after
// the state changed.
void CountCheckChange(int) {
    ++g_checkChanges;
    g_tickedWhenTold = GetChecked(Id(kTick));
}

// Counts are cumulative across the steps. Clicks follow only real presses, while check changes
// follow every actual change of state from any source. Rewriting the same state raises nothing.
TEST(RuntimeTable, CheckChangedFollowsEveryChangeOfTheState) {
    const EventBinding events[] = {
        {kTick, EventBinding::Click, CountClick},
        {kTick, EventBinding::CheckChanged, CountCheckChange},
    };
    HWND w = LoadOwnWindow(events, static_cast<int>(std::size(events)));
    ASSERT_NE(w, nullptr);
    HWND tick = WindowNamed(kTick);
    struct Step {
        const char* what;
        std::function<void()> act;
        int clicks, changes;
        bool ticked;
    } steps[] = {
        {"click", [&] { SendMessageW(tick, BM_CLICK, 0, 0); }, 1, 1, true},
        {"BM_SETCHECK, same state", [&] { SendMessageW(tick, BM_SETCHECK, BST_CHECKED, 0); }, 1, 1, true},
        {"BM_SETCHECK", [&] { SendMessageW(tick, BM_SETCHECK, BST_UNCHECKED, 0); }, 1, 2, false},
        {"SetChecked", [] { SetChecked(Id(kTick), true); }, 1, 3, true},
        {"Space", [&] {
             SetFocus(tick);
             SendMessageW(tick, WM_KEYDOWN, VK_SPACE, 0x00390001);
             SendMessageW(tick, WM_KEYUP, VK_SPACE, 0xC0390001);
         }, 2, 4, false},
    };
    // Each step runs in order on the same box, so each expectation depends on the steps before it.
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(g_clicks, step.clicks) << step.what;
        EXPECT_EQ(g_checkChanges, step.changes) << step.what;
        EXPECT_EQ(g_tickedWhenTold, step.ticked) << step.what << ": told after the change";
    }
    DestroyWindow(w);
}

HWND g_watchedWindow = nullptr;
HWND g_watchedControl = nullptr;
std::string g_destroyed;
// Appends a lowercase letter if the watched handle is still a window when the handler runs, and a
// marked letter if it is not.
void WindowGoes(int) { g_destroyed += IsWindow(g_watchedWindow) ? "w" : "W?"; }
void ControlGoes(int) { g_destroyed += IsWindow(g_watchedControl) ? "c" : "C?"; }

// A null name binds the event to the window itself. DestroyWindow reaches the parent before its
// children, so the expected "wc" means window first, then control: each once, each while its
// handle is still valid.
TEST(RuntimeTable, DestroyedRunsOnceWhileTheWindowStillExists) {
    const EventBinding events[] = {
        {nullptr, EventBinding::Destroyed, WindowGoes},
        {kMended, EventBinding::Destroyed, ControlGoes},
    };
    g_watchedWindow = LoadOwnWindow(events, static_cast<int>(std::size(events)));
    ASSERT_NE(g_watchedWindow, nullptr);
    g_watchedControl = WindowNamed(kMended);
    EXPECT_EQ(g_destroyed, "");
    DestroyWindow(g_watchedWindow);
    EXPECT_EQ(g_destroyed, "wc");
}

std::string g_order;
void ExitA() { g_order += 'a'; }
void ExitB() { g_order += 'b'; }
void BeforeC() { g_order += 'c'; }

// A duplicate registration is ignored and keeps its first place. So C, B, A run in that order, and
// a second run does nothing.
TEST(RuntimeExit, RoutinesRunOnceInRegistrationOrder) {
    RegisterExitRoutine(BeforeC);
    RegisterExitRoutine(BeforeC);
    RegisterExitRoutine(ExitB);
    RegisterExitRoutine(ExitA);
    RegisterExitRoutine(ExitB);
    // The second call must not run any routine again.
    RunExitRoutines();
    RunExitRoutines();
    EXPECT_EQ(g_order, "cba");
}

// Forces a full, immediate repaint of the window, its frame and its children, then reads one
// pixel. With window set, the read uses the whole-window DC, which includes the non-client area;
// otherwise it uses the client-area DC.
COLORREF PixelOf(HWND h, int x, int y, bool window) {
    RedrawWindow(h, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump();
    HDC dc = window ? GetWindowDC(h) : GetDC(h);
    COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(h, dc);
    return c;
}

TEST(RuntimeSkin, CoversWindowsCreatedLaterAndSwitchesOff) {
    // The skin is switched on before any of the windows below exist, so the test shows it reaches
    // windows created later.
    SwitchSkin(3);
    HWND top = CreateWindowExW(0, L"Static", L"", WS_POPUP | WS_VISIBLE, 50, 50, 200, 120, nullptr, nullptr, nullptr,
                               nullptr);
    HWND button = CreateWindowExW(0, L"Button", L"x", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 60, 30, top,
                                  nullptr, nullptr, nullptr);
    HWND edit = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"", WS_CHILD | WS_VISIBLE, 10, 50, 80, 24, top, nullptr,
                                nullptr, nullptr);
    // The frame colour both controls are expected to show at their top-left pixel while the skin
    // is on.
    const COLORREF frame = RGB(198, 197, 215);
    EXPECT_EQ(PixelOf(button, 0, 0, false), frame);
    // The edit's client-edge border lies outside its client area, so its corner is read through
    // the whole-window DC.
    EXPECT_EQ(PixelOf(edit, 0, 0, true), frame);
    SwitchSkin(0);
    EXPECT_NE(PixelOf(button, 0, 0, false), frame);
    EXPECT_NE(PixelOf(edit, 0, 0, true), frame);
    // Switching the skin back on must re-cover windows that already exist.
    SwitchSkin(3);
    EXPECT_EQ(PixelOf(button, 0, 0, false), frame);
    DestroyWindow(top);
}

}  // namespace
