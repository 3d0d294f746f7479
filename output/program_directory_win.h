// The folder of the running program file, as Windows names it.
#pragma once

#include <string>

namespace yz {

// The full UTF-16 path of the exe cut before its last backslash, without a
// trailing one ("D:" for a drive's root); "" when Windows gives no path.
// Read at each call: the path of a running exe does not change.
std::wstring ProgramDirectory();

}  // namespace yz
