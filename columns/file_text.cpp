#include "columns/file_text.h"

#include <cstring>
#include <string_view>
#include <utility>

#include "text/text.h"

namespace yz {

std::string TextFromFileBytes(const char* data, std::size_t size) {
    if (data == nullptr) return {};
    std::size_t i = 0;
    while (i < size) {
        const unsigned char b = static_cast<unsigned char>(data[i]);
        if (b == 0x00 || b == 0x1A) break;
        if (IsLeadByte(b)) {
            // A lead byte as the very last byte is kept: it is a byte of the
            // file, and dropping it would change the file's content silently;
            // the text rules drop a half character where they need to.
            if (i + 1 >= size) {
                i = size;
                break;
            }
            if (data[i + 1] == 0x00) break;  // the text ends before the lead byte
            i += 2;
        } else {
            i += 1;
        }
    }
    return std::string(data, i);
}

FileText TextFromFile(std::string bytes, GbkEncoder encode) {
    FileText result;
    const DetectedEncoding detected = DetectEncoding(bytes);
    if (detected.encoding == TextEncoding::Gbk) {
        // Without a 0x00 or 0x1A byte anywhere the walk takes every byte:
        // keep the bytes rather than copy 10 MB of words once more.
        if (std::memchr(bytes.data(), 0x00, bytes.size()) == nullptr &&
            std::memchr(bytes.data(), 0x1A, bytes.size()) == nullptr) {
            result.text = std::move(bytes);
        } else {
            result.text = TextFromFileBytes(bytes.data(), bytes.size());
        }
        return result;
    }
    const std::string_view body = std::string_view(bytes).substr(detected.markLength);
    std::u16string units;
    switch (detected.encoding) {
    case TextEncoding::Utf8: units = DecodeUtf8(body); break;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: units = DecodeUtf16(body, detected.encoding == TextEncoding::Utf16Be); break;
    case TextEncoding::Utf32Le:
    case TextEncoding::Utf32Be: units = DecodeUtf32(body, detected.encoding == TextEncoding::Utf32Be); break;
    case TextEncoding::Gbk: break;
    }
    std::string().swap(bytes);  // the file's bytes are not needed any longer
    for (std::size_t k = 0; k < units.size(); ++k) {
        if (units[k] == 0x0000 || units[k] == 0x001A) {
            units.resize(k);
            break;
        }
    }
    result.replaced = encode(units, result.text);
    return result;
}

}  // namespace yz
