// What a drop comes to, for every count of files and every outcome of the
// read.
#include "columns/import_plan.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

// Each case feeds a file count and a stubbed read outcome to PlanImport and gives the action,
// column text and message expected; each failed read ends in Tell, with the path in its message.
TEST(PlanImport, CountAndReadDecideWriteTellOrNothing) {
    struct Case {
        const char* what;
        std::size_t files;
        FileRead read;
        ImportPlan::Action action;
        // For Write the text is the read's text unchanged, and a message appears only when the
        // read's replaced count is nonzero: a count of 2 gives the GBK notice naming 2 characters.
        std::string text, message;
        // Whether the read callback must run: true in exactly the cases with one file.
        bool reads;
    } cases[] = {
        {"no files", 0, {}, ImportPlan::Nothing, "", "", false},
        {"two files", 2, {}, ImportPlan::Tell, "", "一次只能拖入一个文件", false},
        {"1,000 files", 1000, {}, ImportPlan::Tell, "", "一次只能拖入一个文件", false},
        {"a word file", 1, {FileRead::Ok, "a\r\nb", 0}, ImportPlan::Write, "a\r\nb", "", true},
        {"an empty file", 1, {FileRead::Ok, "", 0}, ImportPlan::Write, "", "", true},
        {"characters GBK lacks", 1, {FileRead::Ok, "?x?", 2}, ImportPlan::Write, "?x?",
         "文件中有2个字符无法用GBK表示，已替换为“?”", true},
        {"cannot open", 1, {FileRead::CannotOpen, "", 0}, ImportPlan::Tell, "", "无法读取文件：C:\\词.txt", true},
        {"read error", 1, {FileRead::ReadError, "", 0}, ImportPlan::Tell, "", "无法读取文件：C:\\词.txt", true},
        {"too large", 1, {FileRead::TooLarge, "", 0}, ImportPlan::Tell, "", "文件太大，无法导入：C:\\词.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set by the read callback, so the test sees whether PlanImport called it at all.
        bool read = false;
        // The read is handed over as a callable, not its result; for zero or several files it must
        // stay uncalled.
        const ImportPlan plan = PlanImport(c.files, [&] {
            read = true;
            return c.read;
        }, "C:\\词.txt");
        EXPECT_EQ(plan.action, c.action);
        EXPECT_EQ(plan.text, c.text);
        EXPECT_EQ(plan.message, c.message);
        EXPECT_EQ(read, c.reads) << "the file is read only when it is the one dropped";
    }
}

}  // namespace
}  // namespace yz
