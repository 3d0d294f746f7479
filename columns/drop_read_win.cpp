// Reading a dropped file and deciding what the drop does to the column.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "columns/drop_win.h"
#include "columns/file_text.h"

namespace yz {
namespace {

struct HandleCloser {
    void operator()(HANDLE h) const { CloseHandle(h); }
};
using FileHandle = std::unique_ptr<void, HandleCloser>;

// Lengths from 2^31 on do not fit the texts' signed 32-bit lengths.
constexpr LONGLONG kTooLarge = 0x80000000LL;

// The GBK bytes of every character of the Basic Multilingual Plane, from
// one conversion of them all with code page 936 without best-fit
// look-alikes: a file converts a unit at a time without a call, however
// many characters GBK lacks (converting those one by one through the system
// made a file full of emoji take seconds).
class GbkTable {
public:
    static constexpr std::uint16_t kLacks = 0xFFFF;  // no GBK code has lead byte 0xFF

    GbkTable() : codes_(0x10000, kLacks) {
        codes_[0] = 0;
        std::u16string all;
        all.reserve(0x10000);
        for (char32_t u = 1; u < 0x10000; ++u)
            if (u < 0xD800 || u > 0xDFFF) all.push_back(static_cast<char16_t>(u));
        std::string bytes(all.size() * 2, '\0');
        const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(all.data()),
                                          static_cast<int>(all.size()), bytes.data(), static_cast<int>(bytes.size()),
                                          "?", nullptr);
        if (n <= 0) throw std::runtime_error("code page 936 is missing");
        // Each character gave one GBK character: a lead byte and its trail,
        // or one byte; "?" stands for a character GBK lacks, but for "?".
        std::size_t at = 0;
        for (char16_t u : all) {
            if (at >= static_cast<std::size_t>(n)) break;
            const unsigned char b = static_cast<unsigned char>(bytes[at]);
            if (b >= 0x81 && b <= 0xFE && at + 1 < static_cast<std::size_t>(n)) {
                codes_[u] = static_cast<std::uint16_t>((b << 8) | static_cast<unsigned char>(bytes[at + 1]));
                at += 2;
            } else {
                if (b != '?' || u == u'?') codes_[u] = b;
                at += 1;
            }
        }
    }

    // Appends the GBK of the units; each character GBK lacks (a surrogate
    // pair is one character, an unpaired surrogate one too) becomes one "?".
    // Gives how many did.
    std::size_t Encode(std::u16string_view units, std::string& out) const {
        std::size_t replaced = 0;
        const std::size_t base = out.size();
        out.resize(base + units.size() * 2);  // a unit never takes more than two bytes
        char* p = out.data() + base;
        const std::size_t n = units.size();
        for (std::size_t k = 0; k < n; ++k) {
            const char16_t u = units[k];
            const std::uint16_t code = codes_[u];
            if (code == kLacks) {
                if (u >= 0xD800 && u <= 0xDBFF && k + 1 < n && units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF) ++k;
                *p++ = '?';
                ++replaced;
            } else if (code > 0xFF) {
                *p++ = static_cast<char>(code >> 8);
                *p++ = static_cast<char>(code & 0xFF);
            } else {
                *p++ = static_cast<char>(code);
            }
        }
        out.resize(static_cast<std::size_t>(p - out.data()));
        return replaced;
    }

private:
    std::vector<std::uint16_t> codes_;
};

// The GbkEncoder of dropped Unicode files.
std::size_t EncodeGbk(std::u16string_view units, std::string& out) {
    static const GbkTable table;  // made once, by the first drop of a Unicode file
    return table.Encode(units, out);
}

}  // namespace

FileRead ReadTextFile(const std::wstring& name) {
    FileRead result;
    if (name.empty()) return result;
    // Other programs may go on reading and writing the file; a file that does
    // not exist is never created.
    HANDLE raw = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (raw == INVALID_HANDLE_VALUE) {
        result.status = FileRead::CannotOpen;
        return result;
    }
    FileHandle file(raw);
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(raw, &size) || size.QuadPart < 0) {
        result.status = FileRead::ReadError;
        return result;
    }
    if (size.QuadPart >= kTooLarge) {
        result.status = FileRead::TooLarge;
        return result;
    }
    if (size.QuadPart == 0) return result;

    const DWORD wanted = static_cast<DWORD>(size.QuadPart);
    std::string bytes;
    try {
        bytes.resize(wanted);
    } catch (const std::bad_alloc&) {
        result.status = FileRead::TooLarge;
        return result;
    }
    DWORD got = 0;
    if (!ReadFile(raw, bytes.data(), wanted, &got, nullptr)) {
        result.status = FileRead::ReadError;
        return result;
    }
    file.reset();  // the text is read: the file is not held any longer
    bytes.resize(got);
    try {
        FileText text = TextFromFile(std::move(bytes), EncodeGbk);
        result.text = std::move(text.text);
        result.replaced = text.replaced;
    } catch (const std::bad_alloc&) {
        result.status = FileRead::TooLarge;
    }
    return result;
}

ImportPlan PlanImport(const DroppedFiles& files) {
    const std::string& shown = files.gbkNames.empty() ? files.listText : files.gbkNames[0];
    return PlanImport(files.names.size(), [&] {
        // A blank name from a malformed list names no file at all.
        return files.names[0].empty() ? FileRead{FileRead::CannotOpen, {}} : ReadTextFile(files.names[0]);
    }, shown);
}

}  // namespace yz
