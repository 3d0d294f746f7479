// The clipboard and the export file.
#include "output/result_io_win.h"

#include <windows.h>

#include <cstring>

#include "ui/clipboard_win.h"
#include "ui/gbk_win.h"

namespace yz {

namespace {

bool WriteAll(HANDLE file, std::string_view bytes) {
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : static_cast<DWORD>(left);
        DWORD written = 0;
        if (!WriteFile(file, p, chunk, &written, nullptr) || written == 0) return false;
        p += written;
        left -= written;
    }
    return true;
}

// The text as UTF-16, converted with code page 936 in one call straight into
// the clipboard's block: a result of a million lines is copied in one pass.
// nullptr when it cannot be had; Windows then makes the Unicode form from
// CF_TEXT with the code page of CF_LOCALE.
HGLOBAL UnicodeBlock(std::string_view text) {
    // Every GBK character is one UTF-16 unit and at least one byte.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    if (!block) return nullptr;
    auto* units = static_cast<wchar_t*>(GlobalLock(block));
    if (!units) {
        GlobalFree(block);
        return nullptr;
    }
    const int n = text.empty() ? 0
                               : MultiByteToWideChar(936, 0, text.data(), static_cast<int>(text.size()), units,
                                                     static_cast<int>(text.size()));
    units[n > 0 ? n : 0] = 0;
    GlobalUnlock(block);
    if (n <= 0 && !text.empty()) {
        GlobalFree(block);
        return nullptr;
    }
    // Chinese takes one unit for two bytes: give back the unused half.
    const SIZE_T used = (static_cast<SIZE_T>(n) + 1) * sizeof(wchar_t);
    if (used * 4 < GlobalSize(block) * 3)
        if (HGLOBAL smaller = GlobalReAlloc(block, used, GMEM_MOVEABLE)) block = smaller;
    return block;
}

// Chinese (PRC): the text's language, whatever the user's input language.
HGLOBAL LocaleBlock() {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(LCID));
    if (!block) return nullptr;
    if (auto* lcid = static_cast<LCID*>(GlobalLock(block))) {
        *lcid = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);
        GlobalUnlock(block);
        return block;
    }
    GlobalFree(block);
    return nullptr;
}

// The GBK bytes and a zero.
HGLOBAL GbkBlock(std::string_view text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    if (!block) return nullptr;
    auto* bytes = static_cast<char*>(GlobalLock(block));
    if (!bytes) {
        GlobalFree(block);
        return nullptr;
    }
    if (!text.empty()) std::memcpy(bytes, text.data(), text.size());
    bytes[text.size()] = 0;
    GlobalUnlock(block);
    return block;
}

// Hands a block to the open clipboard, which owns it from then on; a block it
// does not take is freed. False when nothing was placed.
bool Place(UINT format, HGLOBAL block) {
    if (!block) return false;
    if (SetClipboardData(format, block)) return true;
    GlobalFree(block);
    return false;
}

}  // namespace

CopyOutcome PutClipboardText(std::string_view text) {
    // Every block is made before the clipboard is opened: emptying it sends
    // the previous owner a message, and while this thread waits for the answer
    // it serves messages sent to it, which may change the text the view
    // points into (a new run empties the result box).
    HGLOBAL unicode = UnicodeBlock(text);
    HGLOBAL gbk = GbkBlock(text);
    HGLOBAL locale = LocaleBlock();
    if (!ui::OpenClipboardWithRetry(nullptr)) {
        for (HGLOBAL block : {unicode, gbk, locale})
            if (block) GlobalFree(block);
        return CopyOutcome::Busy;
    }
    EmptyClipboard();
    // The Unicode form and the locale are placed beside the GBK bytes, so that
    // a Unicode program on a system of another language does not convert the
    // bytes with its own code page.
    Place(CF_UNICODETEXT, unicode);
    const bool placed = Place(CF_TEXT, gbk);
    Place(CF_LOCALE, locale);
    CloseClipboard();
    return placed ? CopyOutcome::Placed : CopyOutcome::NotPlaced;
}

bool WriteWholeFile(std::wstring_view path, std::string_view bytes, void (*beforeReplace)()) {
    if (path.empty()) return false;
    const std::wstring target(path);
    // Beside the target, so that the final rename stays on one volume; the
    // process id keeps two running copies of the program apart.
    const std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";

    HANDLE file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    bool ok = WriteAll(file, bytes);
    ok = ok && FlushFileBuffers(file);
    ok = CloseHandle(file) && ok;
    if (ok && beforeReplace) beforeReplace();
    // Only a complete file may take the place of the earlier export; a file
    // another program holds open makes the rename fail and stays as it was.
    ok = ok && MoveFileExW(temp.c_str(), target.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) DeleteFileW(temp.c_str());
    return ok;
}

std::string CopyMessage(CopyOutcome outcome) {
    switch (outcome) {
        case CopyOutcome::Placed: return {};
        case CopyOutcome::Busy: return "复制失败，剪贴板正被其他程序占用，请稍后再试";
        case CopyOutcome::NotPlaced: break;
    }
    return "复制失败，无法把结果放到剪贴板上，请稍后再试";
}

std::string ExportMessage(bool written, std::wstring_view path) {
    if (written) return "导出成功";
    std::string message = "导出失败，无法写入文件：";
    // Without best fit: "?" says a character is missing, where a look-alike
    // ("o" for "ö") would name a folder that is not there.
    message += ui::GbkFromWide(path);
    return message;
}

}  // namespace yz
