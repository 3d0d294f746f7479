// The program's directory from its module path.
#include "ui/module_directory.h"

#include <gtest/gtest.h>

#include <string>

namespace yz::ui {
namespace {

TEST(DirectoryOfModulePath, CutsBeforeTheLastRealBackslash) {
    const struct {
        std::string path;
        std::string dir;
    } cases[] = {
        {"C:\\Tools\\a.exe", "C:\\Tools"},
        {"D:\\a.exe", "D:"},
        {"a.exe", ""},
        {"", ""},
        {"\\\\server\\share\\a.exe", "\\\\server\\share"},
        // 乗 (81 5C) and 淺 (9C 5C) end in the byte of a backslash.
        {"C:\\乗\\a.exe", "C:\\乗"},
        {"C:\\Tools\\淺.exe", "C:\\Tools"},
        {"C:\\淺", "C:"},
        {"乗.exe", ""},
        {"C:\\工具\\表\\b.exe", "C:\\工具\\表"},
        // The euro sign is one byte: the backslash after it is a real one.
        {"C:\\€\\a.exe", "C:\\€"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DirectoryOfModulePath(c.path), c.dir) << testing::PrintToString(c.path);
    }
}

}  // namespace
}  // namespace yz::ui
