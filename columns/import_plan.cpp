/*
 * Turns a drop of some number of files into an ImportPlan: none gives Nothing, several give a Tell
 * with a fixed refusal, and a single file is read through readOne, whose status picks either a
 * Write of its text or a Tell that names the file.
 */
#include "columns/import_plan.h"

#include "text/text.h"

namespace yz {

std::string ReplacedMessage(std::size_t replaced) {
    // "文件中有" N "个字符无法用GBK表示，已替换为“?”"
    return JoinTexts({"\xCE\xC4\xBC\xFE\xD6\xD0\xD3\xD0", std::to_string(replaced),
                      "\xB8\xF6\xD7\xD6\xB7\xFB\xCE\xDE\xB7\xA8\xD3\xC3GBK\xB1\xED\xCA\xBE\xA3\xAC"
                      "\xD2\xD1\xCC\xE6\xBB\xBB\xCE\xAA\xA1\xB0?\xA1\xB1"});
}

ImportPlan PlanImport(std::size_t fileCount, const std::function<FileRead()>& readOne, std::string_view shownName) {
    ImportPlan plan;
    // Zero files keeps the default plan (Nothing, no text, empty message), and readOne is never
    // called.
    if (fileCount == 0) return plan;
    if (fileCount > 1) {
        plan.action = ImportPlan::Tell;
        // "一次只能拖入一个文件"
        plan.message = "\xD2\xBB\xB4\xCE\xD6\xBB\xC4\xDC\xCD\xCF\xC8\xEB\xD2\xBB\xB8\xF6\xCE\xC4\xBC\xFE";
        return plan;
    }
    FileRead read = readOne();
    if (read.status == FileRead::Ok) {
        plan.action = ImportPlan::Write;
        plan.text = std::move(read.text);
        // The note appears only when something was replaced, so a clean read leaves the message
        // empty.
        if (read.replaced != 0) plan.message = ReplacedMessage(read.replaced);
        return plan;
    }
    // CannotOpen and ReadError share the second reason; only TooLarge gets a reason of its own.
    plan.action = ImportPlan::Tell;
    // "文件太大，无法导入：" or "无法读取文件：", then the name.
    const std::string_view reason =
        read.status == FileRead::TooLarge
            ? "\xCE\xC4\xBC\xFE\xCC\xAB\xB4\xF3\xA3\xAC\xCE\xDE\xB7\xA8\xB5\xBC\xC8\xEB\xA3\xBA"
            : "\xCE\xDE\xB7\xA8\xB6\xC1\xC8\xA1\xCE\xC4\xBC\xFE\xA3\xBA";
    plan.message = JoinTexts({reason, shownName});
    return plan;
}

}  // namespace yz
