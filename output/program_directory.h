// Where the export file goes, by UTF-16 names: a folder whose name GBK cannot
// spell (Björn, 김철수) is still the folder the program is in. Only what the
// user is shown goes through GBK.
#pragma once

#include <string>
#include <string_view>

namespace yz {

// A module path cut before its last backslash: "C:\Tools\a.exe" -> "C:\Tools",
// "D:\a.exe" -> "D:", "\\server\share\a.exe" -> "\\server\share". No
// backslash: "".
std::wstring DirectoryOfModulePath(std::wstring_view modulePath);

// programDirectory + "\" + the export file name. "" for an empty directory:
// "\name" alone would be the root of whatever drive is current.
std::wstring ExportFilePath(std::wstring_view programDirectory);

}  // namespace yz
