// What other programs throw at the real program's windows: messages a window
// does not expect (WM_APP + n with garbage, text buffers too short, selections
// out of range) and a 100 MB clipboard pasted into a column. Each case states
// what the program kept: it goes on answering, and every text the message did
// not address stays as it was. (Wine cannot carry a WM_SETTEXT of megabytes
// between processes; tests/win sends the 100 MB one inside the process.)
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"
#include "tests/support/big_text.h"
#include "app/window_tables.h"

using namespace yz::e2e;
namespace ui = yz::ui;

namespace {

constexpr const char* kColumns[] = {yz::app::kColumn1Edit, yz::app::kColumn2Edit, yz::app::kColumn3Edit, yz::app::kColumn4Edit};
constexpr const char* kBoxes[] = {yz::app::kColumn1Edit, yz::app::kColumn2Edit, yz::app::kColumn3Edit, yz::app::kColumn4Edit,
                                  yz::app::kResultBox};
// Everything the user sees that holds data.
constexpr const char* kStateControls[] = {yz::app::kColumn1Edit, yz::app::kColumn2Edit,  yz::app::kColumn3Edit,  yz::app::kColumn4Edit,
                                          yz::app::kResultBox,   yz::app::kCountBox,     yz::app::kColumn1Label, yz::app::kColumn2Label,
                                          yz::app::kColumn3Label, yz::app::kColumn4Label};

std::vector<std::string> State(const App& app) {
    std::vector<std::string> texts;
    for (const char* name : kStateControls) texts.push_back(app.Text(name));
    return texts;
}

void FillAll(App& app) {
    app.TypeAsUser(yz::app::kColumn1Edit, "砚舟\r\n词语");
    app.TypeAsUser(yz::app::kColumn2Edit, "a\r\nb\r\nc");
    app.TypeAsUser(yz::app::kColumn3Edit, "三");
    app.TypeAsUser(yz::app::kColumn4Edit, "四\r\n");
    app.TypeAsUser(yz::app::kResultBox, "结果一\r\n结果二\r\n");
    app.TypeAsUser(yz::app::kCountBox, "7");
}

// A 100 MB paste takes a while.
LRESULT SendSlowly(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(w, msg, wp, lp, SMTO_NORMAL, 180000, &result)) {
        ADD_FAILURE() << "no answer to message " << msg << " within 180 s";
        return 0;
    }
    return LRESULT(result);
}

}  // namespace

// WM_APP + n means something different to every program; ours must not act
// on one it did not send itself (a pointer in lParam is never called).
TEST(ForeignInput, StrayAppMessagesChangeNothing) {
    App app;
    FillAll(app);
    const auto before = State(app);
    std::vector<HWND> targets{app.hwnd()};
    for (const char* name : kStateControls) targets.push_back(app.Control(name));
    for (const char* name : {yz::app::kGenerateButton, yz::app::kExportButton, yz::app::kDedupBox, yz::app::kProgressBar})
        targets.push_back(app.Control(name));
    const LPARAM garbage[] = {0, 1, LPARAM(0xDEADBEEF), -1, LPARAM(0x00010000)};
    for (HWND target : targets)
        for (UINT n = 0; n < 64; ++n)
            for (LPARAM lp : garbage) app.Post(target, WM_APP + n, WPARAM(lp), lp);
    app.Settle();
    ASSERT_TRUE(app.Running());
    EXPECT_EQ(State(app), before);
    // And it still works.
    app.TypeAsUser(yz::app::kColumn2Edit, "x\r\ny");
    EXPECT_EQ(app.Text(yz::app::kColumn2Label), "2个");
}

// A buffer shorter than the text gets as much as fits and its terminating
// zero, and not one unit more.
TEST(ForeignInput, ShortTextBuffersAreFilledWithinTheirSize) {
    App app;
    const std::wstring text = L"砚舟词语\r\nabc";   // 9 units
    const std::string gbk = Gbk(text);
    constexpr wchar_t kUntouched = 0xCCCC;
    for (const char* name : kBoxes) {
        SCOPED_TRACE(name);
        app.TypeAsUser(name, gbk);
        HWND box = app.Control(name);
        for (size_t size : {0, 1, 2, 3, 5, 9, 10, 64}) {
            SCOPED_TRACE(size);
            std::vector<wchar_t> buf(size + 16, kUntouched);
            const auto got = size_t(app.Send(box, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buf.data())));
            const size_t fits = size == 0 ? 0 : std::min(size - 1, text.size());
            EXPECT_EQ(got, fits);
            EXPECT_EQ(std::wstring(buf.data(), fits), text.substr(0, fits));
            if (size > 0) {
                EXPECT_EQ(buf[fits], L'\0');
            }
            for (size_t i = size; i < buf.size(); ++i) ASSERT_EQ(buf[i], kUntouched) << "unit " << i;
        }
        // The ANSI form: no more bytes than the buffer, a prefix of the GBK text.
        for (size_t size : {1, 2, 3, 4, 7}) {
            SCOPED_TRACE(size);
            std::vector<char> buf(size + 16, 'Z');
            DWORD_PTR got = 0;
            ASSERT_TRUE(SendMessageTimeoutA(box, WM_GETTEXT, size, reinterpret_cast<LPARAM>(buf.data()),
                                            SMTO_NORMAL, 10000, &got));
            ASSERT_LT(got, size);
            EXPECT_EQ(buf[got], '\0');
            EXPECT_EQ(gbk.compare(0, got, buf.data(), got), 0);
            for (size_t i = size; i < buf.size(); ++i) ASSERT_EQ(buf[i], 'Z') << "byte " << i;
        }
        EXPECT_EQ(app.Text(name), gbk) << "reading changed the text";
    }
    EXPECT_TRUE(app.Running());
}

// Positions beyond the text, negative or reversed select what lies within
// it; a replacement then changes exactly the selection.
TEST(ForeignInput, WildSelectionsStayWithinTheText) {
    App app;
    const std::wstring text = L"砚舟\r\nab词";   // 7 units
    const struct {
        long long start, end;
    } cases[] = {
        {-1, 0}, {-5, 3}, {0, -1}, {3, -7}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}, {100, 2},
        {5, 1},  {7, 7},  {0x7FFFFFFF, 0},  {0xFFFFFFFFLL, 0xFFFFFFFELL},     {2, 3},
    };
    for (const char* name : kBoxes) {
        SCOPED_TRACE(name);
        HWND box = app.Control(name);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(c.start) + ", " + std::to_string(c.end));
            app.TypeAsUser(name, Gbk(text));
            app.Send(box, EM_SETSEL, WPARAM(c.start), LPARAM(c.end));
            const auto sel = DWORD(app.Send(box, EM_GETSEL));
            const size_t s = LOWORD(sel), e = HIWORD(sel);
            ASSERT_LE(s, e);
            ASSERT_LE(e, text.size());
            app.Send(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"X"));
            EXPECT_EQ(app.Text(name), Gbk(text.substr(0, s) + L"X" + text.substr(e)));
        }
    }
    // A column's count follows the last replacement.
    app.Send(app.Control(yz::app::kColumn1Edit), EM_SETSEL, WPARAM(INT_MAX), LPARAM(-1));
    app.Send(app.Control(yz::app::kColumn1Edit), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"\r\nz"));
    EXPECT_EQ(app.Text(yz::app::kColumn1Label), "3个");
}

// The user pastes 100 MB from the clipboard into a column: all of it lands
// there and is counted; the rest is as it was.
TEST(ForeignInput, HundredMegabytePasteIntoAColumnIsHeld) {
    App app;
    FillAll(app);
    auto before = State(app);
    const std::wstring big = yz::test::HundredMegabyteText();
    ASSERT_TRUE(SetClipboardBytes(std::string_view(reinterpret_cast<const char*>(big.data()),
                                                   big.size() * sizeof(wchar_t)),
                                  CF_UNICODETEXT));
    HWND column = app.Control(yz::app::kColumn2Edit);
    app.Send(column, EM_SETSEL, 0, -1);
    SendSlowly(column, WM_PASTE, 0, 0);
    ASSERT_TRUE(app.Running());
    EXPECT_EQ(app.Text(yz::app::kColumn2Label), std::to_string(yz::test::kBigTextLines) + "个");
    auto after = State(app);
    EXPECT_TRUE(after[1] == Gbk(big)) << "the column's text differs from what was pasted";
    after[1] = before[1];
    after[7] = before[7];
    EXPECT_EQ(after, before);
    EmptyTheClipboard();
    app.Close();
    EXPECT_EQ(app.WaitExit(60000), std::optional<DWORD>(0));
}
