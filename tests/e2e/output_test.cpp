// Copy, export and reset of the result, against the real program in a
// temporary folder: the export file beside the exe, the clipboard, the
// messages, and what reset leaves alone.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/driver.h"
#include "app/window_tables.h"

using namespace yz::e2e;
namespace ui = yz::ui;

namespace {

constexpr const char* kExportName = "砚舟词语组合导出结果.txt";

// No temporary file of an export may stay in the program's folder.
bool NoTemporaryFiles(const App& app) {
    for (const std::wstring& name : FolderEntries(app.Folder()))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, L".tmp") == 0) return false;
    return true;
}

// Presses a button that must answer with a message box; gives its text and
// closes it.
std::string ClickForMessage(App& app, const char* button) {
    app.Click(button);
    HWND box = app.FindMessageBox("提示");
    if (!box) return "<no message>";
    std::string text = app.MessageText(box);
    app.CloseMessageBox(box);
    return text;
}

std::string Export(App& app) { return ClickForMessage(app, yz::app::kExportButton); }

std::optional<std::string> ExportFile(const App& app) { return ReadFileBytes(app.InFolder(kExportName)); }

// A window of the test's own, so that holding the clipboard really keeps the
// program out (Wine lets two openers without a window share it).
class ClipboardHolder {
public:
    ClipboardHolder() {
        own_ = CreateWindowW(L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
        held_ = WaitFor([&] { return OpenClipboard(own_) != 0; }, 2000);
    }
    ~ClipboardHolder() {
        if (held_) CloseClipboard();
        DestroyWindow(own_);
    }
    bool held() const { return held_; }

private:
    HWND own_ = nullptr;
    bool held_ = false;
};

}  // namespace

TEST(ResultOutput, ExportsAndCopiesExactlyTheBoxText) {
    App app;
    app.SetText(yz::app::kResultBox, "ab\r\ncd\r\n");
    EXPECT_EQ(Export(app), "导出成功");
    EXPECT_EQ(ExportFile(app), std::optional<std::string>("ab\r\ncd\r\n"));  // 8 bytes, no BOM, no zero
    EXPECT_TRUE(NoTemporaryFiles(app));

    ASSERT_TRUE(SetClipboardBytes("earlier"));
    app.Click(yz::app::kCopyButton);
    EXPECT_TRUE(app.ExpectNoMessageBox()) << "a successful copy shows nothing";
    EXPECT_EQ(ClipboardBytes(CF_TEXT), std::optional<std::string>("ab\r\ncd\r\n"));

    // GBK words, one with the trail byte 0x5C, stay byte for byte.
    app.SetText(yz::app::kResultBox, "砚舟\r\n乗表\r\n");
    EXPECT_EQ(Export(app), "导出成功");
    EXPECT_EQ(ExportFile(app), std::optional<std::string>("砚舟\r\n乗表\r\n"));
    app.Click(yz::app::kCopyButton);
    EXPECT_EQ(ClipboardBytes(CF_TEXT), std::optional<std::string>("砚舟\r\n乗表\r\n"));
}

// Another program reads the copy in every form: the GBK bytes, the same
// text as Unicode (converted with code page 936 by the program, not with the
// code page of the input language) and the locale Chinese (PRC). The program
// is asked to switch to English (US) first; Wine 8 keeps its layout, Windows
// switches.
TEST(ResultOutput, CopyPlacesUnicodeAndTheChineseLocale) {
    App app;
    app.Post(app.hwnd(), WM_INPUTLANGCHANGEREQUEST, 0, static_cast<LPARAM>(0x04090409));
    app.SetText(yz::app::kResultBox, "砚舟€\r\n乗表\r\n");
    ASSERT_TRUE(SetClipboardBytes("earlier"));
    app.Click(yz::app::kCopyButton);
    EXPECT_TRUE(app.ExpectNoMessageBox());
    EXPECT_EQ(ClipboardBytes(CF_TEXT), std::optional<std::string>("砚舟€\r\n乗表\r\n"));
    EXPECT_EQ(ClipboardUnicode(), std::optional<std::wstring>(L"砚舟\u20AC\r\n乗表\r\n"));
    EXPECT_EQ(ClipboardLocale(), std::optional<DWORD>(0x0804));
}

TEST(ResultOutput, EmptyBoxExportsZeroBytesAndEmptiesTheClipboard) {
    App app;
    ASSERT_TRUE(SetClipboardBytes("earlier"));
    EXPECT_EQ(Export(app), "导出成功");
    EXPECT_EQ(ExportFile(app), std::optional<std::string>(""));
    app.Click(yz::app::kCopyButton);
    EXPECT_TRUE(app.ExpectNoMessageBox());
    EXPECT_EQ(ClipboardBytes(CF_TEXT), std::optional<std::string>(""));
}

TEST(ResultOutput, EachExportReplacesTheWholeFile) {
    App app;
    app.SetText(yz::app::kResultBox, "a much longer first result\r\nline two\r\n");
    EXPECT_EQ(Export(app), "导出成功");
    app.SetText(yz::app::kResultBox, "x\r\n");
    EXPECT_EQ(Export(app), "导出成功");
    EXPECT_EQ(ExportFile(app), std::optional<std::string>("x\r\n"));
    EXPECT_TRUE(NoTemporaryFiles(app));
}

TEST(ResultOutput, HandEditedBoxIsWhatIsExportedAndCopied) {
    App app;
    app.SetText(yz::app::kResultBox, "ab\r\ncd\r\n");
    app.TypeAsUser(yz::app::kResultBox, "手改\r\n");
    app.TypeChars(yz::app::kResultBox, L"z");
    EXPECT_EQ(Export(app), "导出成功");
    EXPECT_EQ(ExportFile(app), std::optional<std::string>("手改\r\nz"));
    app.Click(yz::app::kCopyButton);
    EXPECT_EQ(ClipboardBytes(CF_TEXT), std::optional<std::string>("手改\r\nz"));
}

TEST(ResultOutput, FileHeldOpenByAnotherProgramFailsAndKeepsTheEarlierExport) {
    App app;
    app.SetText(yz::app::kResultBox, "earlier\r\n");
    ASSERT_EQ(Export(app), "导出成功");
    const std::wstring path = app.InFolder(kExportName);
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    app.SetText(yz::app::kResultBox, "later\r\n");
    const std::string message = Export(app);
    CloseHandle(held);
    EXPECT_EQ(message.rfind("导出失败", 0), 0u) << message;
    EXPECT_NE(message.find(kExportName), std::string::npos) << "the message names the file";
    EXPECT_EQ(ExportFile(app), std::optional<std::string>("earlier\r\n"));
    EXPECT_TRUE(NoTemporaryFiles(app));

    // Released, the same export goes through.
    EXPECT_EQ(Export(app), "导出成功");
    EXPECT_EQ(ExportFile(app), std::optional<std::string>("later\r\n"));
}

TEST(ResultOutput, ExportFileThatCannotBeCreatedFails) {
    App app;
    // A folder where the file should be: no file can take its name. (Wine
    // ignores most access rights, so a read-only folder proves nothing there.)
    ASSERT_TRUE(CreateDirectoryW(app.InFolder(kExportName).c_str(), nullptr));
    app.SetText(yz::app::kResultBox, "ab\r\n");
    const std::string message = Export(app);
    EXPECT_EQ(message.rfind("导出失败", 0), 0u) << message;
    EXPECT_NE(message.find(kExportName), std::string::npos);
    EXPECT_TRUE(GetFileAttributesW(app.InFolder(kExportName).c_str()) & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_TRUE(NoTemporaryFiles(app));
    EXPECT_TRUE(app.Running());
}

// The program in a folder whose name GBK cannot spell: it starts there, its
// export lands beside it under that very name, and a failed export names the
// file with "?" for each character GBK lacks, never a look-alike.
TEST(ResultOutput, ExportsBesideAProgramInAFolderGbkCannotSpell) {
    const std::wstring name = L"Bj\u00F6rn \u00D8 \uAE40\uCCA0\uC218 \U0001F600";
    App app(App::Start::Now, name);
    const std::wstring above = app.Folder().substr(0, app.Folder().size() - name.size());
    ASSERT_EQ(app.Folder(), above + name);
    EXPECT_EQ(app.CurrentDirectory(), app.Folder());

    app.SetText(yz::app::kResultBox, "砚舟\r\n乗表\r\n");
    EXPECT_EQ(Export(app), "导出成功");
    EXPECT_EQ(ExportFile(app), std::optional<std::string>("砚舟\r\n乗表\r\n"));
    EXPECT_EQ(FolderEntries(app.Folder()).size(), 2u) << "the exe and the export file, nothing else";

    // A folder in the file's place: the export fails and says where.
    ASSERT_TRUE(DeleteFileW(app.InFolder(kExportName).c_str()));
    ASSERT_TRUE(CreateDirectoryW(app.InFolder(kExportName).c_str(), nullptr));
    const std::string message = Export(app);
    const std::string start = "导出失败，无法写入文件：" + Gbk(above) + "Bj?rn ? ??? ?";
    const std::string end = std::string("\\") + kExportName;
    // The emoji is a surrogate pair: Wine gives "??" for it, Windows "?" or "??".
    EXPECT_TRUE(message == start + end || message == start + "?" + end) << message;
    EXPECT_TRUE(NoTemporaryFiles(app));
}

TEST(ResultOutput, CopyWhileAnotherProgramHoldsTheClipboardSaysSo) {
    App app;
    ASSERT_TRUE(SetClipboardBytes("kept"));
    app.SetText(yz::app::kResultBox, "ab\r\n");
    std::string message;
    {
        ClipboardHolder holder;
        ASSERT_TRUE(holder.held());
        message = ClickForMessage(app, yz::app::kCopyButton);
    }
    EXPECT_EQ(message.rfind("复制失败", 0), 0u) << message;
    EXPECT_EQ(ClipboardBytes(CF_TEXT), std::optional<std::string>("kept"));
    // Free again, the copy works and says nothing.
    app.Click(yz::app::kCopyButton);
    EXPECT_TRUE(app.ExpectNoMessageBox());
    EXPECT_EQ(ClipboardBytes(CF_TEXT), std::optional<std::string>("ab\r\n"));
}

TEST(ResultOutput, ResetEmptiesResultCountAndBarOnly) {
    App app;
    app.TypeAsUser(yz::app::kColumn1Edit, "甲\r\n乙");
    app.TypeAsUser(yz::app::kColumn2Edit, "丙");
    app.Click(yz::app::kColumn2Check);
    app.Click(yz::app::kDedupBox);
    if (HWND box = app.FindMessageBox("提示", 1000)) app.CloseMessageBox(box);  // the de-duplication note
    app.SetText(yz::app::kResultBox, "甲丙\r\n");
    app.SetText(yz::app::kCountBox, "25");
    HWND bar = app.Control(yz::app::kProgressBar);
    app.Send(bar, PBM_SETRANGE32, 0, 40);
    app.Send(bar, PBM_SETPOS, 30);

    const char* kept[] = {yz::app::kColumn1Edit, yz::app::kColumn2Edit, yz::app::kColumn3Edit, yz::app::kColumn4Edit,
                          yz::app::kColumn1Label, yz::app::kColumn2Label, yz::app::kColumn3Label, yz::app::kColumn4Label};
    std::vector<std::string> before;
    for (const char* name : kept) before.push_back(app.Text(name));
    const char* boxes[] = {yz::app::kColumn1Check, yz::app::kColumn2Check, yz::app::kColumn3Check, yz::app::kColumn4Check, yz::app::kDedupBox};
    std::vector<bool> ticked;
    for (const char* name : boxes) ticked.push_back(app.Checked(name));

    app.Click(yz::app::kResetButton);
    EXPECT_TRUE(app.ExpectNoMessageBox());
    EXPECT_EQ(app.Text(yz::app::kResultBox), "");
    EXPECT_EQ(app.Text(yz::app::kCountBox), "0");
    EXPECT_EQ(app.ProgressPos(), 0);
    EXPECT_EQ(app.ProgressMax(), 40) << "the bar's range stays";
    for (std::size_t i = 0; i < std::size(kept); ++i) EXPECT_EQ(app.Text(kept[i]), before[i]) << i;
    for (std::size_t i = 0; i < std::size(boxes); ++i) EXPECT_EQ(app.Checked(boxes[i]), ticked[i]) << i;
}

// A reset during a run, which goes on into the emptied box, is covered with
// the run itself in generate_test.cpp.

// 3,000,000 lines (36 MB) made by a run, then exported and copied: each takes
// the box's text whole, byte for byte. The times are printed, not asserted
// (generate_bench_win measures them against floors).
TEST(ResultOutput, ExportAndCopyAResultOfSeveralMillionLines) {
    App app;
    constexpr int kLines = 3'000'000;
    const std::string line = "词语组合词\r\n";  // 12 bytes
    app.TypeAsUser(yz::app::kColumn1Edit, "词语组合词");
    app.SetText(yz::app::kCountBox, std::to_string(kLines));
    app.Click(yz::app::kGenerateButton);
    ASSERT_TRUE(WaitFor([&] { return app.ProgressMax() == kLines && app.ProgressPos() == kLines; }, 120000))
        << "bar " << app.ProgressPos();
    ASSERT_EQ(app.Send(app.Control(yz::app::kResultBox), WM_GETTEXTLENGTH), LRESULT(7) * kLines);
    std::string expected;
    expected.reserve(line.size() * kLines);
    for (int i = 0; i < kLines; ++i) expected += line;

    LARGE_INTEGER f, t0, t1, t2, t3;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    app.Click(yz::app::kExportButton);
    HWND box = app.FindMessageBox("提示", 30000);
    QueryPerformanceCounter(&t1);
    ASSERT_TRUE(box);
    EXPECT_EQ(app.MessageText(box), "导出成功");
    app.CloseMessageBox(box);
    ASSERT_TRUE(EmptyTheClipboard());
    QueryPerformanceCounter(&t2);
    app.Click(yz::app::kCopyButton);
    QueryPerformanceCounter(&t3);
    std::printf("36 MB in the result box: export %.0f ms (click to message), copy %.0f ms (click handled)\n",
                1000.0 * double(t1.QuadPart - t0.QuadPart) / double(f.QuadPart),
                1000.0 * double(t3.QuadPart - t2.QuadPart) / double(f.QuadPart));
    EXPECT_TRUE(ExportFile(app) == expected) << "the export is not the box's text";
    EXPECT_TRUE(ClipboardBytes(CF_TEXT) == expected) << "the clipboard does not hold the box's text";
    EXPECT_TRUE(NoTemporaryFiles(app));
}
