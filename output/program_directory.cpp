#include "output/program_directory.h"

#include "text/text.h"

namespace yz {

std::string ExportFilePath(std::string_view programDirectory) {
    // "\" + the export file name in GBK: 砚舟词语组合导出结果.txt
    static constexpr char kName[] =
        "\\\xD1\xE2\xD6\xDB\xB4\xCA\xD3\xEF\xD7\xE9\xBA\xCF\xB5\xBC\xB3\xF6\xBD\xE1\xB9\xFB.txt";
    return JoinTexts({programDirectory, std::string_view(kName, sizeof kName - 1)});
}

}  // namespace yz
