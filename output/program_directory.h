// Where the export file goes.
#pragma once

#include <string>
#include <string_view>

namespace yz {

// ProgramDirectory + "\" + the export file name.
std::string ExportFilePath(std::string_view programDirectory);

}  // namespace yz
