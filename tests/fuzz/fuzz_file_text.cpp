// The byte walk of a dropped file against a reference that first marks the
// character starts and then looks for the end; then the whole way a dropped
// file takes into a column (decoding, conversion, mended line ends).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "columns/file_text.h"
#include "text/line_ends.h"
#include "text/text.h"
#include "text/word_list.h"

namespace {

// Stands in for code page 936: ASCII as it is, every other unit one
// two-byte character, every 7th one missing from "GBK".
std::size_t FakeGbk(std::u16string_view units, std::string& out) {
    std::size_t replaced = 0;
    for (char16_t u : units) {
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u % 7 == 0) {
            out.push_back('?');
            ++replaced;
        } else {
            out += "\xB0\xA1";
        }
    }
    return replaced;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    // The length of the text: the first 00 or 1A at a character start, or a
    // lead byte whose trail is 00; else everything (a final lead byte kept).
    std::size_t end = size;
    for (std::size_t i = 0; i < size;) {
        const unsigned char b = data[i];
        if (b == 0x00 || b == 0x1A) {
            end = i;
            break;
        }
        if (yz::IsLeadByte(b) && i + 1 < size && data[i + 1] == 0x00) {
            end = i;
            break;
        }
        i += yz::IsLeadByte(b) ? 2 : 1;
    }
    const std::string text = yz::TextFromFileBytes(bytes, size);
    if (text != std::string(bytes, end)) std::abort();
    if (text.find('\0') != std::string::npos) std::abort();  // a text never holds a zero byte
    // Whatever a file holds, the column gets a list and a count.
    const yz::WordList list = yz::WordListFromText(text);
    if (list.MemberCount() < 0) std::abort();

    const yz::FileText file = yz::TextFromFile(std::string(bytes, size), FakeGbk);
    if (file.text.find('\0') != std::string::npos) std::abort();
    if (file.replaced > size) std::abort();
    // Mended, the column has no bare CR or LF left where a character starts,
    // and mending again changes nothing.
    const std::string column = yz::CrLfLineEnds(file.text);
    for (std::size_t i = 0; i < column.size();) {
        const unsigned char b = static_cast<unsigned char>(column[i]);
        if (b == '\n') std::abort();
        if (b == '\r') {
            if (i + 1 >= column.size() || column[i + 1] != '\n') std::abort();
            i += 2;
            continue;
        }
        i += yz::IsLeadByte(b) ? 2 : 1;
    }
    if (yz::CrLfLineEnds(column) != column) std::abort();
    return 0;
}
