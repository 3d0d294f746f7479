// The program's folder and the export file's path, by UTF-16 names.
#include "output/program_directory.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

// Names GBK cannot spell: Latin letters outside it, Hangul, a character
// beyond the BMP (a surrogate pair on Windows).
constexpr const wchar_t* kForeign = L"Bj\u00F6rn \u00D8 \uAE40\uCCA0\uC218 \U0001F600";

TEST(ProgramDirectory, CutsTheModulePathBeforeItsLastBackslash) {
    const std::wstring foreign = kForeign;
    const struct {
        std::wstring path;
        std::wstring dir;
    } cases[] = {
        {L"C:\\Tools\\a.exe", L"C:\\Tools"},
        {L"D:\\a.exe", L"D:"},
        {L"\\\\server\\share\\a.exe", L"\\\\server\\share"},
        {L"a.exe", L""},
        {L"", L""},
        {L"C:\\" + foreign + L"\\a.exe", L"C:\\" + foreign},
        {L"C:\\" + foreign + L"\\" + foreign + L".exe", L"C:\\" + foreign},
        // 乗 and 淺 end in the byte 0x5C in GBK; as UTF-16 they are no backslash.
        {L"C:\\乗\\淺.exe", L"C:\\乗"},
    };
    for (const auto& c : cases) EXPECT_EQ(DirectoryOfModulePath(c.path), c.dir) << testing::PrintToString(c.path);
}

TEST(ProgramDirectory, ExportFileIsTheFixedNameInTheDirectory) {
    EXPECT_EQ(ExportFilePath(L"C:\\Tools"), L"C:\\Tools\\砚舟词语组合导出结果.txt");
    EXPECT_EQ(ExportFilePath(L"D:"), L"D:\\砚舟词语组合导出结果.txt");
    EXPECT_EQ(ExportFilePath(std::wstring(L"C:\\") + kForeign),
              std::wstring(L"C:\\") + kForeign + L"\\\u781A\u821F\u8BCD\u8BED\u7EC4\u5408\u5BFC\u51FA\u7ED3\u679C.txt");
    // No directory names no file: never the root of the current drive.
    EXPECT_EQ(ExportFilePath(L""), L"");
}

}  // namespace
}  // namespace yz
