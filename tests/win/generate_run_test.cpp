// The combination run against the real main window in this process: memory
// running out, a second request replacing the run under way, a result box
// changed, typed into or reset under a run, and the stop at the end of the
// program. The run
// advances only while this thread pumps messages, which lets a test act
// between two of its batches.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "text/fault_points.h"
#include "columns/columns_win.h"
#include "generator/generate_win.h"
#include "output/output_win.h"
#include "app/help_window_win.h"
#include "app/program.h"
#include "columns/columns_win.h"
#include "generator/generate_win.h"
#include "output/result_box_win.h"
#include "tests/win/win_test_support.h"
#include "ui/runtime.h"
#include "app/program.h"
#include "app/program_texts.h"
#include "app/window_tables.h"

using namespace yz;

namespace {

using yz::test::PumpUntil;
// A run's bounds: long enough for a loaded machine.
constexpr int kRunMs = 20000;

std::wstring BoxText(const char* name) { return yz::test::WindowText(ui::WindowNamed(name)); }

int ResultLines() { return static_cast<int>(SendMessageW(ui::WindowNamed(app::kResultBox), EM_GETLINECOUNT, 0, 0)) - 1; }
int BarPos() { return static_cast<int>(SendMessageW(ui::WindowNamed(app::kProgressBar), PBM_GETPOS, 0, 0)); }
int BarMax() { return static_cast<int>(SendMessageW(ui::WindowNamed(app::kProgressBar), PBM_GETRANGE, FALSE, 0)); }

using yz::test::MessageBoxCloser;

class GenerateRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ui::InitRuntime(app::kMessageTexts); }
    void SetUp() override {
        main_ = app::LoadMainWindow();
        ASSERT_NE(main_, nullptr);
    }
    void TearDown() override {
        if (IsWindow(main_)) DestroyWindow(main_);
        PumpUntil([] { return !CombinationRunActive(); }, kRunMs);
    }
    static void Generate(const char* count) {
        ui::SetText(app::IdOf(app::kCountBox), count);
        GenerateCommand(0);
    }
    HWND main_ = nullptr;
};

}  // namespace

TEST_F(GenerateRunTest, MemoryRunningOutStopsTheRunKeepsItsLinesAndTellsOnce) {
    struct Case {
        const char* where;
        void (*arm)();
    };
    const Case cases[] = {
        {"making a batch", [] { ArmFault(FaultPoint::RunBatch); }},
        {"appending it to the box", [] { ArmFault(FaultPoint::ResultAppend); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ui::SetText(app::IdOf(app::kColumn1Edit), "词语");
        MessageBoxCloser catcher;
        Generate("1000000");
        ASSERT_TRUE(
            PumpUntil([] { return BarPos() > 0 && BoxText(app::kResultBox).compare(0, 2, L"词语") == 0; }, kRunMs));
        c.arm();
        ASSERT_TRUE(PumpUntil([] { return !CombinationRunActive(); }, kRunMs));
        ASSERT_TRUE(PumpUntil([&] { return catcher.Count() > 0; }, 5000)) << "the user was not told";
        PumpUntil([] { return false; }, 300);
        EXPECT_EQ(catcher.Count(), 1);
        EXPECT_EQ(catcher.Last(), L"内存不足，此操作未完成");

        // What was shown stays, whole lines, and the bar with it.
        const std::wstring text = BoxText(app::kResultBox);
        ASSERT_GE(text.size(), 4u);
        EXPECT_EQ(text.size() % 4, 0u);
        EXPECT_EQ(text.substr(text.size() - 4), L"词语\r\n");
        EXPECT_LT(ResultLines(), 1000000);
        EXPECT_EQ(BarPos(), ResultLines());

        // And the program goes on working.
        ui::SetText(app::IdOf(app::kColumn1Edit), "z");
        Generate("3");
        ASSERT_TRUE(PumpUntil([] { return !CombinationRunActive(); }, kRunMs));
        EXPECT_EQ(BoxText(app::kResultBox), L"z\r\nz\r\nz\r\n");
        EXPECT_EQ(catcher.Count(), 1);
    }
}

// A column whose new word list memory ran out for is told once and made
// again before the next run, which draws from the words the box holds.
TEST_F(GenerateRunTest, MemoryRunningOutForAColumnsWordsIsMadeGoodBeforeTheNextRun) {
    ui::SetText(app::IdOf(app::kColumn1Edit), "a\r\nb");
    ASSERT_EQ(ui::GetText(app::IdOf(app::kColumn1Label)), "2个");
    MessageBoxCloser catcher;
    ArmFault(FaultPoint::ColumnList);
    ui::SetText(app::IdOf(app::kColumn1Edit), "x\r\ny\r\nz");
    ASSERT_TRUE(PumpUntil([&] { return catcher.Count() > 0; }, 5000)) << "the user was not told";
    EXPECT_EQ(catcher.Last(), L"内存不足，此操作未完成");
    EXPECT_EQ(ui::GetText(app::IdOf(app::kColumn1Label)), "2个");

    Generate("60");
    ASSERT_TRUE(PumpUntil([] { return !CombinationRunActive(); }, kRunMs));
    EXPECT_EQ(ui::GetText(app::IdOf(app::kColumn1Label)), "3个");
    const std::wstring text = BoxText(app::kResultBox);
    std::set<std::wstring> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find(L"\r\n", at);
        lines.insert(text.substr(at, end - at));
        at = end + 2;
    }
    EXPECT_EQ(lines, (std::set<std::wstring>{L"x", L"y", L"z"}));
    EXPECT_EQ(catcher.Count(), 1);
}

TEST_F(GenerateRunTest, MemoryRunningOutInACopyLeavesTheClipboardAndTellsOnce) {
    ui::SetText(app::IdOf(app::kResultBox), "ab\r\n");
    ASSERT_TRUE(test::OpenClipboardSoon());
    EmptyClipboard();
    CloseClipboard();
    MessageBoxCloser catcher;
    HWND copy = ui::WindowNamed(app::kCopyButton);
    ArmFault(FaultPoint::Copy);
    SendMessageW(copy, BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return catcher.Count() > 0; }, 5000)) << "the user was not told";
    EXPECT_EQ(catcher.Last(), L"内存不足，此操作未完成");
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    EXPECT_EQ(BoxText(app::kResultBox), L"ab\r\n");

    SendMessageW(copy, BM_CLICK, 0, 0);
    PumpUntil([] { return false; }, 300);
    EXPECT_EQ(catcher.Count(), 1);
    ASSERT_TRUE(test::OpenClipboardSoon());
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(data)), "ab\r\n");
    GlobalUnlock(data);
    CloseClipboard();
}

TEST_F(GenerateRunTest, ARunIntoABoxTheUserIsTypingInto) {
    // The user types at the start of the box, a character between two
    // batches; the run goes on appending at the end. The caret stays where
    // the typing leaves it, the view at the top.
    struct Case {
        const char* what;
        bool dedup;
        const wchar_t* typed;
    };
    const Case cases[] = {
        {"without de-duplication", false, L"typed"},
        // Once typed, the line is all the run can make: it must never add it.
        {"with de-duplication, typing a line the run then makes", true, L"q\r"},
    };
    std::string words1, words2;
    for (int i = 0; i < 1000; ++i) words1.append(i ? "\r\n" : "").append("w" + std::to_string(i));
    for (int i = 0; i < 300; ++i) words2.append(i ? "\r\n" : "").append("v" + std::to_string(i));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::SetChecked(app::IdOf(app::kDedupBox), c.dedup);
        ui::SetText(app::IdOf(app::kColumn1Edit), c.dedup ? words1 : "x");
        ui::SetText(app::IdOf(app::kColumn2Edit), words2);
        ui::SetChecked(app::IdOf(app::kColumn2Check), c.dedup);
        HWND box = ui::WindowNamed(app::kResultBox);
        Generate("200000");
        for (const wchar_t* ch = c.typed; *ch; ++ch) {
            const int bar = BarPos();
            ASSERT_TRUE(PumpUntil([&] { return BarPos() > bar || !CombinationRunActive(); }, kRunMs));
            SendMessageW(box, WM_CHAR, *ch, 1);
        }
        if (c.dedup) {
            ui::SetText(app::IdOf(app::kColumn1Edit), "q");
            ui::SetChecked(app::IdOf(app::kColumn2Check), false);
        }
        ASSERT_TRUE(PumpUntil([] { return !CombinationRunActive(); }, kRunMs));
        EXPECT_EQ(BarPos(), 200000);
        const std::wstring typed = std::wstring(c.typed) + (c.dedup ? L"\n" : L"");
        const std::wstring text = BoxText(app::kResultBox);
        DWORD selStart = 0, selEnd = 0;
        SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
        EXPECT_EQ(selStart, typed.size());
        EXPECT_EQ(selEnd, typed.size());
        EXPECT_EQ(SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0), 0);
        ASSERT_EQ(text.compare(0, typed.size(), typed), 0) << "the typing is not where the user put it";
        if (!c.dedup) {
            std::wstring expected = typed;
            for (int i = 0; i < 200000; ++i) expected += L"x\r\n";
            EXPECT_TRUE(text == expected) << "the run's lines are not whole after the typing";
        } else {
            std::set<std::wstring> seen;
            std::size_t lines = 0;
            for (std::size_t at = 0; at < text.size();) {
                const std::size_t cut = text.find(L"\r\n", at);
                ASSERT_NE(cut, std::wstring::npos);
                seen.insert(text.substr(at, cut - at));
                ++lines;
                at = cut + 2;
            }
            EXPECT_EQ(seen.size(), lines) << "a line repeats";
            EXPECT_GT(lines, 1000u);
        }
        ui::SetChecked(app::IdOf(app::kDedupBox), false);
        ui::SetChecked(app::IdOf(app::kColumn2Check), false);
    }
}

TEST_F(GenerateRunTest, AResetDuringADedupRunLetsTheRunAddItsLinesAgain) {
    std::string words;
    for (int i = 0; i < 20000; ++i) words.append(i ? "\r\n" : "").append("w" + std::to_string(i));
    ui::SetChecked(app::IdOf(app::kDedupBox), true);
    ui::SetText(app::IdOf(app::kColumn1Edit), words);
    Generate("100000");
    ASSERT_TRUE(PumpUntil([] { return ResultLines() > 0; }, kRunMs));
    const std::wstring before = BoxText(app::kResultBox);
    SendMessageW(ui::WindowNamed(app::kResetButton), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([] { return !CombinationRunActive(); }, kRunMs));
    EXPECT_EQ(BarPos(), 100000);
    const std::wstring text = BoxText(app::kResultBox);
    auto cut = [](const std::wstring& t) {
        std::vector<std::wstring> lines;
        for (std::size_t at = 0, end; (end = t.find(L"\r\n", at)) != std::wstring::npos; at = end + 2)
            lines.push_back(t.substr(at, end - at));
        return lines;
    };
    const std::vector<std::wstring> lines = cut(text);
    const std::set<std::wstring> after(lines.begin(), lines.end());
    EXPECT_EQ(after.size(), lines.size()) << "a line repeats";
    // The lines of before the reset are gone from the box, so the run adds
    // them again when it draws them: almost all of them, after 98,000 passes.
    std::size_t again = 0, earlier = 0;
    for (const std::wstring& line : cut(before)) {
        ++earlier;
        again += after.count(line);
    }
    EXPECT_GT(earlier, 0u);
    EXPECT_GT(again * 10, earlier * 9) << again << " of " << earlier;
    ui::SetChecked(app::IdOf(app::kDedupBox), false);
}

TEST_F(GenerateRunTest, ASecondRequestReplacesTheRunUnderWay) {
    ui::SetText(app::IdOf(app::kColumn1Edit), "a\r\nb");
    Generate("1000000");
    ASSERT_TRUE(PumpUntil([] { return ResultLines() > 0; }, kRunMs));
    ui::SetText(app::IdOf(app::kColumn1Edit), "z");
    Generate("3");
    ASSERT_TRUE(PumpUntil([] { return !CombinationRunActive(); }, kRunMs));
    EXPECT_EQ(BoxText(app::kResultBox), L"z\r\nz\r\nz\r\n");
    EXPECT_EQ(BarPos(), 3);
    EXPECT_EQ(BarMax(), 3);
}

TEST_F(GenerateRunTest, ADedupRunChecksItsBatchAgainstTextChangedUnderIt) {
    // Every possible line is put into the box between the run's start and its
    // first batch: the batch made against the empty box must be made again,
    // and then adds nothing.
    struct Case {
        const char* how;
        void (*change)(HWND box, const wchar_t* text);
    };
    const Case cases[] = {
        {"written whole", [](HWND box, const wchar_t* text) { SetWindowTextW(box, text); }},
        {"typed", [](HWND box, const wchar_t* text) {
             SendMessageW(box, EM_SETSEL, 0, -1);
             SendMessageW(box, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ui::SetChecked(app::IdOf(app::kDedupBox), true);
        ui::SetText(app::IdOf(app::kColumn1Edit), "a\r\nb\r\nc\r\nd\r\ne");
        ui::SetText(app::IdOf(app::kResultBox), "old\r\n");
        Generate("50000");
        ASSERT_TRUE(PumpUntil(
            [] { return BarMax() == 50000 && GetWindowTextLengthW(ui::WindowNamed(app::kResultBox)) == 0; }, kRunMs));
        c.change(ui::WindowNamed(app::kResultBox), L"e\r\nd\r\nc\r\nb\r\na\r\n");
        ASSERT_TRUE(PumpUntil([] { return !CombinationRunActive(); }, kRunMs));
        EXPECT_EQ(BoxText(app::kResultBox), L"e\r\nd\r\nc\r\nb\r\na\r\n");
        EXPECT_EQ(BarPos(), 50000);
        ui::SetChecked(app::IdOf(app::kDedupBox), false);
    }
}

// Every combination of two columns of three words, asked for with
// 2,000,000,000 passes (minutes of passes that could add nothing): the run
// ends once it has drawn them all, the bar at its end.
TEST_F(GenerateRunTest, ADedupRunEndsOnceItHasEveryCombination) {
    ui::SetChecked(app::IdOf(app::kDedupBox), true);
    ui::SetText(app::IdOf(app::kColumn1Edit), "甲\r\n乙\r\n丙");
    ui::SetText(app::IdOf(app::kColumn2Edit), "一\r\n二\r\n三");
    ui::SetChecked(app::IdOf(app::kColumn2Check), true);
    Generate("2000000000");
    ASSERT_TRUE(PumpUntil([] { return !CombinationRunActive(); }, kRunMs));
    EXPECT_EQ(BarMax(), 2000000000);
    EXPECT_EQ(BarPos(), 2000000000);
    const std::wstring text = BoxText(app::kResultBox);
    std::set<std::wstring> lines;
    std::size_t count = 0;
    for (std::size_t at = 0, end; (end = text.find(L"\r\n", at)) != std::wstring::npos; at = end + 2, ++count)
        lines.insert(text.substr(at, end - at));
    EXPECT_EQ(count, 9u);
    EXPECT_EQ(lines, (std::set<std::wstring>{L"甲一", L"甲二", L"甲三", L"乙一", L"乙二", L"乙三", L"丙一", L"丙二",
                                             L"丙三"}));
    ui::SetChecked(app::IdOf(app::kDedupBox), false);
    ui::SetChecked(app::IdOf(app::kColumn2Check), false);
}

TEST_F(GenerateRunTest, TheEndOfTheProgramStopsARunAndWaitsForIt) {
    ui::SetText(app::IdOf(app::kColumn1Edit), "a\r\nb");
    Generate("1000000");
    ASSERT_TRUE(PumpUntil([] { return ResultLines() > 0; }, kRunMs));
    ASSERT_TRUE(CombinationRunActive());
    const int lines = ResultLines();
    DestroyWindow(main_);
    const DWORD start = GetTickCount();
    StopCombinationRuns();
    EXPECT_LT(GetTickCount() - start, 3000u);
    EXPECT_FALSE(CombinationRunActive());
    EXPECT_GT(lines, 0);
}
