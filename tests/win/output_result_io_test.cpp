// The export file writer and the clipboard, against the real file system and
// clipboard (under Wine in CI).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>

#include "output/result_io_win.h"
#include "tests/win/win_test_support.h"

namespace yz {
using yz::test::FolderEntries;
using yz::test::ClipboardBytes;
using yz::test::ClipboardUnicode;
using yz::test::OpenClipboardSoon;
using yz::test::PutClipboardUnicode;
using yz::test::ReadFileBytes;

namespace {

// <chrono> does not compile with the GBK execution character set (its
// "\u00b5s" suffix has no GBK form): time with the performance counter.
double NowMs() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return 1000.0 * static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

// The temporary folder, without its final backslash.
std::wstring TempFolder() {
    std::wstring dir(MAX_PATH + 1, L'\0');
    dir.resize(GetTempPathW(static_cast<DWORD>(dir.size()), dir.data()));
    if (!dir.empty() && dir.back() == L'\\') dir.pop_back();
    return dir;
}

// A fresh folder whose name GBK can only partly spell: Chinese with the
// trail byte 0x5C, letters and Hangul that GBK lacks, a character beyond the
// BMP. The file must be found by its UTF-16 name.
class ExportFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = TempFolder() + L"\\导出测试乗 Bj\u00F6rn \uAE40\uCCA0\uC218 \U0001F600 " +
               std::to_wstring(GetCurrentProcessId());
        RemoveTree(dir_);
        ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
        path_ = dir_ + L"\\砚舟词语组合导出结果.txt";
    }
    void TearDown() override { RemoveTree(dir_); }

    static void RemoveTree(const std::wstring& dir) {
        for (const std::wstring& name : FolderEntries(dir)) {
            const std::wstring p = dir + L"\\" + name;
            if (GetFileAttributesW(p.c_str()) & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(p);
            else DeleteFileW(p.c_str());
        }
        RemoveDirectoryW(dir.c_str());
    }

    std::wstring dir_, path_;
};

TEST_F(ExportFileTest, WritesExactlyTheBytesAndReplacesTheWholeFile) {
    struct Case { const char* what; std::string bytes; };
    const Case cases[] = {
        {"two lines", "ab\r\ncd\r\n"},
        {"GBK words, one with the trail byte 0x5C", "砚舟\r\n乗\r\n"},
        {"empty result gives 0 bytes", ""},
        {"no final line break", "x"},
        {"longer again", std::string(100000, 'a') + "\r\n"},
        {"shorter after longer", "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(WriteWholeFile(path_, c.bytes));
        EXPECT_EQ(ReadFileBytes(path_), c.bytes);
        EXPECT_EQ(FolderEntries(dir_).size(), 1u) << "a temporary file stayed behind";
    }
}

TEST_F(ExportFileTest, FileHeldOpenWithoutSharingFailsAndStaysAsItWas) {
    ASSERT_TRUE(WriteWholeFile(path_, "earlier\r\n"));
    HANDLE held = CreateFileW(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(WriteWholeFile(path_, "later\r\n"));
    CloseHandle(held);
    EXPECT_EQ(ReadFileBytes(path_), "earlier\r\n");
    EXPECT_EQ(FolderEntries(dir_).size(), 1u) << "a temporary file stayed behind";
    // Once released the export works again.
    EXPECT_TRUE(WriteWholeFile(path_, "later\r\n"));
    EXPECT_EQ(ReadFileBytes(path_), "later\r\n");
}

TEST_F(ExportFileTest, PathsThatCannotBeWrittenFail) {
    // A folder in the file's place cannot be replaced by a file.
    ASSERT_TRUE(CreateDirectoryW(path_.c_str(), nullptr));
    EXPECT_FALSE(WriteWholeFile(path_, "ab\r\n"));
    EXPECT_EQ(FolderEntries(dir_).size(), 1u) << "a temporary file stayed behind";
    EXPECT_TRUE(GetFileAttributesW(path_.c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    // A folder that does not exist, and no name at all.
    EXPECT_FALSE(WriteWholeFile(dir_ + L"\\没有的文件夹\\a.txt", "ab"));
    EXPECT_FALSE(WriteWholeFile(L"", "ab"));
}

// The folder vanishes mid-export, after the new text is written and before
// it takes the old file's place: the export fails, the earlier export is
// whole (it went with the folder), and once the folder is back the export
// goes through.
std::wstring g_vanishFrom, g_vanishTo;
bool g_vanished = false;
TEST_F(ExportFileTest, FolderVanishingMidExportFailsAndKeepsTheEarlierFile) {
    ASSERT_TRUE(WriteWholeFile(path_, "earlier\r\n"));
    g_vanishFrom = dir_;
    g_vanishTo = dir_ + L"-moved";
    g_vanished = false;
    const bool written = WriteWholeFile(path_, "later\r\n", [] {
        g_vanished = MoveFileW(g_vanishFrom.c_str(), g_vanishTo.c_str());
    });
    ASSERT_TRUE(g_vanished) << GetLastError();
    EXPECT_FALSE(written);
    EXPECT_EQ(GetFileAttributesW(dir_.c_str()), INVALID_FILE_ATTRIBUTES) << "the export made the folder again";
    EXPECT_EQ(ReadFileBytes(g_vanishTo + L"\\砚舟词语组合导出结果.txt"), "earlier\r\n");

    ASSERT_TRUE(MoveFileW(g_vanishTo.c_str(), dir_.c_str()));
    EXPECT_TRUE(WriteWholeFile(path_, "later\r\n"));
    EXPECT_EQ(ReadFileBytes(path_), "later\r\n");
    EXPECT_EQ(FolderEntries(dir_).size(), 1u) << "a temporary file stayed behind";
}

TEST(ExportMessageTest, SuccessOnlyWhenWrittenAndFailureNamesTheFile) {
    EXPECT_EQ(ExportMessage(true, L"C:\\a\\b.txt"), "导出成功");
    const struct {
        std::wstring path;
        std::string shown;
    } failures[] = {
        {L"C:\\工具\\砚舟词语组合导出结果.txt", "C:\\工具\\砚舟词语组合导出结果.txt"},
        // No look-alikes ("A" for "À", "e" for "ë"): "?" for each character
        // GBK lacks, the rest as it is.
        {L"D:\\\u00C0x\u00EB \uAE40\uCCA0\uC218\\乗.txt", "D:\\?x? ???\\乗.txt"},
    };
    for (const auto& f : failures) EXPECT_EQ(ExportMessage(false, f.path), "导出失败，无法写入文件：" + f.shown);
    EXPECT_EQ(CopyMessage(CopyOutcome::Placed), "");
    EXPECT_EQ(CopyMessage(CopyOutcome::Busy).rfind("复制失败", 0), 0u);
    EXPECT_EQ(CopyMessage(CopyOutcome::NotPlaced).rfind("复制失败", 0), 0u);
}

TEST(ClipboardTest, PlacesTheBytesAsTheyAreAndReplacesWhatWasThere) {
    const std::string cases[] = {"ab\r\ncd\r\n", "砚舟词语\r\n表\r\n", ""};
    for (const std::string& text : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(PutClipboardUnicode(L"earlier content"));
        ASSERT_EQ(PutClipboardText(text), CopyOutcome::Placed);
        EXPECT_EQ(ClipboardBytes(), text);
    }
}


LCID ClipboardLocale() {
    if (!OpenClipboardSoon()) return 0;
    LCID lcid = 0;
    if (HANDLE h = GetClipboardData(CF_LOCALE)) {
        if (const auto* p = static_cast<const LCID*>(GlobalLock(h))) {
            lcid = *p;
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return lcid;
}

// With the thread's input language English (US), a Unicode program pasting
// must still get the Chinese text: the Unicode form is placed, converted
// with code page 936, and the locale says Chinese (PRC).
TEST(ClipboardTest, PlacesUnicodeAndTheChineseLocaleBesideTheBytes) {
    const HKL before = GetKeyboardLayout(0);
    // Wine 8 keeps its X11 layout (LoadKeyboardLayout gives the current one
    // back); Windows switches.
    LoadKeyboardLayoutW(L"00000409", KLF_ACTIVATE);
    std::printf("[ info ] input language during the copy: %08lx\n",
                static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(GetKeyboardLayout(0))));
    const struct {
        std::string gbk;
        std::wstring unicode;
    } cases[] = {
        {"砚舟\r\n乗表\r\n", L"砚舟\r\n乗表\r\n"},   // 乗 ends in the byte 0x5C
        {"a€\r\n", L"a\u20AC\r\n"},                    // the euro sign is the byte 0x80
        {"", L""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gbk);
        ASSERT_TRUE(PutClipboardUnicode(L"earlier content"));
        ASSERT_EQ(PutClipboardText(c.gbk), CopyOutcome::Placed);
        EXPECT_EQ(ClipboardBytes(), c.gbk);
        EXPECT_EQ(ClipboardUnicode(), c.unicode);
        EXPECT_EQ(ClipboardLocale(), 0x0804u);
    }
    ActivateKeyboardLayout(before, 0);
}

TEST(ClipboardTest, HeldByAnotherThreadGivesBusyAfterBriefRetriesAndChangesNothing) {
    ASSERT_TRUE(PutClipboardUnicode(L"kept"));
    HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // Another program holds it through a window of its own (Wine lets two
    // openers without a window share it).
    std::thread holder([&] {
        HWND own = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        bool ok = false;
        for (int i = 0; i < 50 && !ok; ++i) {
            ok = OpenClipboard(own);
            if (!ok) Sleep(10);
        }
        SetEvent(opened);
        WaitForSingleObject(release, 10000);
        if (ok) CloseClipboard();
        DestroyWindow(own);
    });
    WaitForSingleObject(opened, 10000);
    const double start = NowMs();
    const CopyOutcome outcome = PutClipboardText("new");
    const double ms = NowMs() - start;
    SetEvent(release);
    holder.join();
    CloseHandle(opened);
    CloseHandle(release);
    EXPECT_EQ(outcome, CopyOutcome::Busy);
    EXPECT_GE(ms, 60) << "gave up without retrying";
    EXPECT_LT(ms, 500) << "kept the user waiting";
    EXPECT_EQ(ClipboardBytes(), "kept");
}

// 1,000,000 lines of 12 bytes, as a long run leaves them, go out whole: one
// write of the file, one block on the clipboard. (How long they take is
// measured by generate_bench_win.)
TEST(ResultOutputTest, TwelveMegabytesGoOutWhole) {
    std::string text;
    text.reserve(12'000'000);
    for (int i = 0; i < 1'000'000; ++i) text += "词语组合词5\r\n";
    const std::wstring path = TempFolder() + L"\\砚舟速度" + std::to_wstring(GetCurrentProcessId()) + L".txt";

    ASSERT_TRUE(WriteWholeFile(path, text));
    EXPECT_TRUE(ReadFileBytes(path).value_or("") == text);
    DeleteFileW(path.c_str());
    ASSERT_EQ(PutClipboardText(text), CopyOutcome::Placed);
    EXPECT_TRUE(ClipboardBytes() == text);
}

}  // namespace
}  // namespace yz
