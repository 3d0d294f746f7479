// The export file's name.
#include "output/program_directory.h"

#include <gtest/gtest.h>

#include <string>

namespace yz {
namespace {

TEST(ExportFilePath, DirectoryThenTheFixedName) {
    EXPECT_EQ(ExportFilePath("C:\\Tools"), "C:\\Tools\\砚舟词语组合导出结果.txt");
    EXPECT_EQ(ExportFilePath("D:"), "D:\\砚舟词语组合导出结果.txt");
    // The name's GBK bytes, as iconv gives them.
    EXPECT_EQ(ExportFilePath(""),
              "\\\xD1\xE2\xD6\xDB\xB4\xCA\xD3\xEF\xD7\xE9\xBA\xCF\xB5\xBC\xB3\xF6\xBD\xE1\xB9\xFB.txt");
}

}  // namespace
}  // namespace yz
