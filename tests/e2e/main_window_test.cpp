// The main window as it opens (caption, frame, place, controls, initial
// states) and the keys that the window itself handles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/driver.h"
#include "app/window_tables.h"

using namespace yz::e2e;
namespace ui = yz::ui;
using yz::ui::Kind;
using yz::app::kMainControls;
using yz::app::kMainTabOrder;

namespace {

// The first call, with a null buffer, returns the UTF-8 length n, and the second fills exactly n
// bytes. An empty name makes n zero and gives an empty string.
std::string Name(const char* gbk) {
    // GoogleTest prints GBK as garbage; messages show names in UTF-8.
    std::wstring w = Wide(gbk);
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

}  // namespace

TEST(MainWindow, OpensCentredWithAFixedFrame) {
    App app;
    wchar_t caption[256] = {};
    GetWindowTextW(app.hwnd(), caption, 256);
    EXPECT_EQ(Gbk(caption), "砚舟词语组合器 V1.1");

    RECT r;
    GetWindowRect(app.hwnd(), &r);
    EXPECT_EQ(r.right - r.left, 525);
    EXPECT_EQ(r.bottom - r.top, 638);
    // Centred on the full screen, not the work area.
    EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - 525) / 2);
    EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - 638) / 2);

    LONG style = GetWindowLongW(app.hwnd(), GWL_STYLE);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_FALSE(style & WS_MAXIMIZEBOX) << "the window must not be maximisable";
    EXPECT_FALSE(style & WS_THICKFRAME) << "the window must not be resizable";
    EXPECT_FALSE(IsZoomed(app.hwnd()));
    EXPECT_EQ(GetWindow(app.hwnd(), GW_OWNER), nullptr);
    EXPECT_FALSE(GetWindowLongW(app.hwnd(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

TEST(MainWindow, EveryControlHasItsPlaceCaptionAndState) {
    App app;
    // Each table entry gives its parent, rectangle, caption and, for check boxes, the initial
    // tick. A missing parent name means the main window.
    for (const auto& c : kMainControls) {
        if (c.kind == Kind::DropObject) continue;  // no window of its own
        SCOPED_TRACE(Name(c.name));
        HWND w = app.Control(c.name);
        HWND parent = c.parent ? app.Control(c.parent) : app.hwnd();
        EXPECT_EQ(GetParent(w), parent);
        RECT r = app.RectInParent(c.name);
        EXPECT_EQ(r.left, c.x);
        EXPECT_EQ(r.top, c.y);
        EXPECT_EQ(r.right - r.left, c.width);
        EXPECT_EQ(r.bottom - r.top, c.height);
        EXPECT_TRUE(IsWindowVisible(w));
        EXPECT_TRUE(IsWindowEnabled(w));
        // Progress bars are left out of the text check.
        if (c.kind != Kind::ProgressBar) {
            EXPECT_EQ(app.Text(c.name), c.caption);
        }
        if (c.kind == Kind::CheckBox) {
            EXPECT_EQ(app.Checked(c.name), c.checked);
        }
    }
    // Only the first include box is ticked.
    EXPECT_TRUE(app.Checked(yz::app::kColumn1Check));
    for (const char* box : {yz::app::kColumn2Check, yz::app::kColumn3Check, yz::app::kColumn4Check, yz::app::kDedupBox})
        EXPECT_FALSE(app.Checked(box)) << Name(box);
    EXPECT_EQ(app.Text(yz::app::kCountBox), "0");
    // The bar starts empty with its default range of 100.
    EXPECT_EQ(app.ProgressPos(), 0);
    EXPECT_EQ(app.ProgressMax(), 100);
}

TEST(MainWindow, EndsWithExitCodeZeroWhenClosed) {
    App app;
    app.Close();
    EXPECT_EQ(app.WaitExit(), 0u);
}

TEST(MainWindow, WorksInItsOwnFolderWhereverItWasStarted) {
    App app;
    // Compared case-insensitively, since the two paths may differ only in letter case. The message
    // shows both in UTF-8.
    EXPECT_EQ(_wcsicmp(app.CurrentDirectory().c_str(), app.Folder().c_str()), 0)
        << Name(Gbk(app.CurrentDirectory()).c_str()) << " vs " << Name(Gbk(app.Folder()).c_str());
}

TEST(MainWindow, EscInAColumnBoxClosesTheWindow) {
    App app;
    app.SetFocus(yz::app::kColumn3Edit);
    // Text is typed first, so Esc must close the window even when the column is not empty.
    app.TypeChars(yz::app::kColumn3Edit, L"ab");
    app.KeyDown(VK_ESCAPE);
    EXPECT_EQ(app.WaitExit(), 0u);
}

TEST(MainWindow, TabAndShiftTabCycleThroughTheControls) {
    App app;
    EXPECT_TRUE(WaitFor([&] { return app.Focused() == yz::app::kColumn1Edit; }))
        << "the first column has the focus when the window opens";
    // The cycle starts from the first entry of the tab order.
    app.SetFocus(kMainTabOrder[0]);
    const size_t n = std::size(kMainTabOrder);
    std::vector<std::string> forward, backward, want_forward, want_backward;
    for (size_t i = 1; i <= n; ++i) {
        app.KeyDown(VK_TAB);
        forward.push_back(Name(app.Focused().c_str()));
        // The i-th Tab must land on entry i % n, so the n-th Tab wraps back to entry 0.
        want_forward.push_back(Name(kMainTabOrder[i % n]));
    }
    for (size_t i = 1; i <= n; ++i) {
        app.KeyDown(VK_TAB, kShift);
        backward.push_back(Name(app.Focused().c_str()));
        // The i-th Shift+Tab must land on entry (n−i) % n. With n = 10, the first goes from 0 to 9
        // and the tenth returns to 0.
        want_backward.push_back(Name(kMainTabOrder[(n - i) % n]));
    }
    // Whole sequences are compared, so a failure shows the entire order at once.
    EXPECT_EQ(forward, want_forward);
    EXPECT_EQ(backward, want_backward);
    // Tab moved the focus and typed nothing.
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(app.Text(yz::app::kColumnEdit[c]), "");
    EXPECT_EQ(app.Text(yz::app::kResultBox), "");
}

TEST(MainWindow, EnterStartsANewLineInAColumnAndDoesNothingElsewhere) {
    App app;
    app.SetFocus(yz::app::kColumn2Edit);
    app.TypeChars(yz::app::kColumn2Edit, L"a");
    app.KeyDown(VK_RETURN);
    app.TypeChars(yz::app::kColumn2Edit, L"b");
    // Enter inserts a CRLF into the multi-line column, which then counts 2 lines.
    EXPECT_EQ(app.Text(yz::app::kColumn2Edit), "a\r\nb");
    EXPECT_EQ(app.Text(yz::app::kColumn2Label), "2个");

    // No default button: Enter in the count box does not generate.
    app.SetFocus(yz::app::kCountBox);
    app.KeyDown(VK_RETURN);
    // No message box may appear within 500 ms, and the count and result must stay unchanged.
    EXPECT_TRUE(app.ExpectNoMessageBox(500));
    EXPECT_EQ(app.Text(yz::app::kCountBox), "0");
    EXPECT_EQ(app.Text(yz::app::kResultBox), "");
    EXPECT_TRUE(app.Running());
}

TEST(MainWindow, CountBoxTakesOnlyDigitsAndMinusWhenTyped) {
    App app;
    app.SetFocus(yz::app::kCountBox);
    // Emptying the box first leaves the typed characters as its only content.
    app.TypeAsUser(yz::app::kCountBox, "");
    app.TypeChars(yz::app::kCountBox, L"a1.+2-x中 3");
    // Only 1, 2, - and 3 survive the filter from "a1.+2-x中 3", giving "12-3".
    EXPECT_EQ(app.Text(yz::app::kCountBox), "12-3");
    app.TypeChars(yz::app::kCountBox, L"\b");
    EXPECT_EQ(app.Text(yz::app::kCountBox), "12-") << "backspace works";

    // Pasted text is not filtered.
    ASSERT_TRUE(SetClipboardBytes("ab"));
    // WM_PASTE inserts the clipboard text directly, bypassing the per-character filter, so "ab" is
    // appended after "12-".
    app.Send(app.Control(yz::app::kCountBox), WM_PASTE);
    EXPECT_EQ(app.Text(yz::app::kCountBox), "12-ab");
}
