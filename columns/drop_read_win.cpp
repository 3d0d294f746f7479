// Reading a dropped file and deciding what the drop does to the column.
#include <windows.h>

#include <algorithm>
#include <memory>
#include <new>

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

// Units of a character: a surrogate pair is one, anything else one unit.
std::size_t CharUnits(std::u16string_view units, std::size_t k) {
    const bool pair = units[k] >= 0xD800 && units[k] <= 0xDBFF && k + 1 < units.size() &&
                      units[k + 1] >= 0xDC00 && units[k + 1] <= 0xDFFF;
    return pair ? 2 : 1;
}

// Code page 936 without best-fit look-alikes: a character GBK lacks is a
// "?" and is counted. usedDefault is set when one was met.
int ToGbk(const char16_t* units, std::size_t count, char* out, int room, BOOL& usedDefault) {
    usedDefault = FALSE;
    return WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(units),
                               static_cast<int>(count), out, room, "?", &usedDefault);
}

// The GbkEncoder of dropped Unicode files. Whole chunks convert in one call;
// only a chunk that met a character GBK lacks is done again a character at
// a time, so that each such character is one "?" and counted exactly (a
// "?" of the file itself is not).
std::size_t EncodeGbk(std::u16string_view units, std::string& out) {
    constexpr std::size_t kChunk = 1 << 16;
    std::size_t replaced = 0;
    std::size_t k = 0;
    while (k < units.size()) {
        std::size_t end = std::min(units.size(), k + kChunk);
        if (end < units.size() && units[end - 1] >= 0xD800 && units[end - 1] <= 0xDBFF) --end;
        const std::size_t base = out.size();
        out.resize(base + (end - k) * 2);  // a unit never takes more than two bytes
        BOOL usedDefault = FALSE;
        int n = ToGbk(units.data() + k, end - k, out.data() + base, static_cast<int>((end - k) * 2), usedDefault);
        out.resize(base + static_cast<std::size_t>(std::max(n, 0)));
        if (usedDefault) {
            out.resize(base);
            for (std::size_t c = k; c < end;) {
                const std::size_t len = CharUnits(units, c);
                char bytes[8];
                n = ToGbk(units.data() + c, len, bytes, sizeof bytes, usedDefault);
                if (usedDefault || n <= 0) {
                    out.push_back('?');
                    ++replaced;
                } else {
                    out.append(bytes, static_cast<std::size_t>(n));
                }
                c += len;
            }
        }
        k = end;
    }
    return replaced;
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
