#include "text/line_ends.h"

#include "text/text.h"

namespace yz {

namespace {

// The offset of the first bare CR or LF at a character start, or the size.
std::size_t FirstBareLineEnd(const std::string& text) {
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\r') {
            if (i + 1 < n && text[i + 1] == '\n') {
                i += 2;
                continue;
            }
            return i;
        }
        if (b == '\n') return i;
        i += IsLeadByte(b) && i + 1 < n ? 2 : 1;
    }
    return n;
}

}  // namespace

std::string CrLfLineEnds(std::string text) {
    // Most texts are fine already: a dropped file of megabytes is not copied.
    std::size_t i = FirstBareLineEnd(text);
    const std::size_t n = text.size();
    if (i == n) return text;
    std::string out;
    out.reserve(n + n / 8 + 2);
    out.append(text, 0, i);
    while (i < n) {
        const unsigned char b = static_cast<unsigned char>(text[i]);
        if (b == '\r' || b == '\n') {
            out += "\r\n";
            i += b == '\r' && i + 1 < n && text[i + 1] == '\n' ? 2 : 1;
        } else if (IsLeadByte(b) && i + 1 < n) {
            out.append(text, i, 2);
            i += 2;
        } else {
            out.push_back(static_cast<char>(b));
            ++i;
        }
    }
    return out;
}

}  // namespace yz
