#include "text/unicode.h"

#include <cstdint>
#include <cstring>

namespace yz {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// The sequence at p (left >= 1 bytes): its length and code point when valid;
// otherwise 0, with bad set to the bytes to skip (the lead byte and the
// continuation bytes that still fitted), so one U+FFFD stands for them.
std::size_t Utf8Sequence(const unsigned char* p, std::size_t left, char32_t& cp, std::size_t& bad) {
    const unsigned char b = p[0];
    bad = 1;
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) {
        need = 1;
        cp = b & 0x1Fu;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need = 2;
        cp = b & 0x0Fu;
        if (b == 0xE0) lo = 0xA0;   // overlong
        if (b == 0xED) hi = 0x9F;   // surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        need = 3;
        cp = b & 0x07u;
        if (b == 0xF0) lo = 0x90;   // overlong
        if (b == 0xF4) hi = 0x8F;   // above U+10FFFF
    } else {
        return 0;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        if (k >= left) return 0;
        const unsigned char c = p[k];
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 0;
        cp = (cp << 6) | (c & 0x3Fu);
        bad = k + 1;
    }
    return need + 1;
}

void AppendCodePoint(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
    } else {
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes, bool& multiByte) {
    multiByte = false;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Word lists are mostly ASCII: eight bytes at a time where they are.
        std::uint64_t eight;
        if (n - i >= 8 && (std::memcpy(&eight, p + i, 8), (eight & 0x8080808080808080u) == 0)) {
            i += 8;
            continue;
        }
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        std::size_t bad;
        const std::size_t len = Utf8Sequence(p + i, n - i, cp, bad);
        if (len == 0) return false;
        multiByte = true;
        i += len;
    }
    return true;
}

DetectedEncoding DetectEncoding(std::string_view bytes) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return {TextEncoding::Utf8, 3};
    // FF FE 00 00 would be UTF-16 starting with U+0000, which ends the text
    // at once: a UTF-32 mark is the reading that keeps the words.
    if (bytes.substr(0, 4) == std::string_view("\xFF\xFE\0\0", 4)) return {TextEncoding::Utf32Le, 4};
    if (bytes.substr(0, 4) == std::string_view("\0\0\xFE\xFF", 4)) return {TextEncoding::Utf32Be, 4};
    if (bytes.substr(0, 2) == "\xFF\xFE") return {TextEncoding::Utf16Le, 2};
    if (bytes.substr(0, 2) == "\xFE\xFF") return {TextEncoding::Utf16Be, 2};
    bool multiByte = false;
    if (IsValidUtf8(bytes, multiByte) && multiByte) return {TextEncoding::Utf8, 0};
    return {};
}

std::u16string DecodeUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        if (p[i] < 0x80) {
            out.push_back(p[i++]);
            continue;
        }
        char32_t cp;
        std::size_t bad;
        const std::size_t len = Utf8Sequence(p + i, n - i, cp, bad);
        if (len == 0) {
            out.push_back(kReplacement);
            i += bad;
        } else {
            AppendCodePoint(out, cp);
            i += len;
        }
    }
    return out;
}

std::u16string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 2 + 1);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t pairs = bytes.size() / 2;
    for (std::size_t k = 0; k < pairs; ++k) {
        const unsigned a = p[2 * k], b = p[2 * k + 1];
        out.push_back(static_cast<char16_t>(bigEndian ? (a << 8) | b : (b << 8) | a));
    }
    if (bytes.size() % 2 != 0) out.push_back(kReplacement);  // half a unit
    return out;
}

std::u16string DecodeUtf32(std::string_view bytes, bool bigEndian) {
    std::u16string out;
    out.reserve(bytes.size() / 4 + 1);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t units = bytes.size() / 4;
    for (std::size_t k = 0; k < units; ++k) {
        const unsigned char* u = p + 4 * k;
        const char32_t cp = bigEndian ? (char32_t{u[0]} << 24) | (char32_t{u[1]} << 16) | (char32_t{u[2]} << 8) | u[3]
                                      : (char32_t{u[3]} << 24) | (char32_t{u[2]} << 16) | (char32_t{u[1]} << 8) | u[0];
        const bool valid = cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        AppendCodePoint(out, valid ? cp : kReplacement);
    }
    if (bytes.size() % 4 != 0) out.push_back(kReplacement);  // part of a unit
    return out;
}

}  // namespace yz
