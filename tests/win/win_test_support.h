// Small helpers the Win32-layer tests share.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/win_files.h"

namespace yz::test {

// Handles what is queued for this thread's windows.
inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Handles this thread's messages one at a time until done() or ms
// milliseconds have passed; gives done(). A timer message that comes once
// done() holds is not handled: a run's next batch waits for the test (a
// worker's call is served inside PeekMessage, so done() is asked again
// before a timer hands the run its next batch).
template <class F>
bool PumpUntil(F done, int ms = 5000) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (done()) return true;
        if (GetTickCount() - start > static_cast<DWORD>(ms)) return false;
        MSG msg;
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            continue;
        }
        if (msg.message == WM_TIMER && done()) return true;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Closes this process's message boxes from another thread, keeping their
// texts: the window thread is inside the box's modal loop meanwhile.
class MessageBoxCloser {
public:
    MessageBoxCloser() : thread_([this] { Loop(); }) {}
    ~MessageBoxCloser() {
        stop_ = true;
        thread_.join();
    }
    MessageBoxCloser(const MessageBoxCloser&) = delete;
    MessageBoxCloser& operator=(const MessageBoxCloser&) = delete;
    int Count() const { return count_.load(); }
    // The i-th box's text; read once Count() says it is there.
    std::wstring Text(int i) const {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_.at(static_cast<std::size_t>(i));
    }
    std::wstring Last() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_.empty() ? std::wstring() : texts_.back();
    }

private:
    void Loop() {
        while (!stop_) {
            HWND box = nullptr;
            while ((box = FindWindowExW(nullptr, box, L"#32770", nullptr)) != nullptr) {
                DWORD pid = 0;
                GetWindowThreadProcessId(box, &pid);
                if (pid != GetCurrentProcessId() || !IsWindowVisible(box)) continue;
                wchar_t text[512] = {};
                GetDlgItemTextW(box, 0xFFFF, text, 512);
                {
                    std::lock_guard<std::mutex> lock(mutex_);
                    texts_.push_back(text);
                }
                ++count_;
                PostMessageW(box, WM_COMMAND, IDOK, 0);
                while (IsWindow(box) && !stop_) Sleep(5);
            }
            Sleep(10);
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<int> count_{0};
    mutable std::mutex mutex_;
    std::vector<std::wstring> texts_;
    std::thread thread_;
};

// Wine's clipboard manager may hold the clipboard for a moment.
inline bool OpenClipboardSoon(HWND owner = nullptr) {
    for (int i = 0; i < 100; ++i) {
        if (OpenClipboard(owner)) return true;
        Sleep(10);
    }
    return false;
}

// A visible pop-up window of class className (registered here with proc)
// to hold the boxes a suite tests.
inline HWND PopupHost(const wchar_t* className, WNDPROC proc) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = className;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, L"", WS_POPUP | WS_VISIBLE, 60, 60, 400, 300, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A window's whole text, as GetWindowText gives it.
inline std::wstring WindowText(HWND h) {
    std::wstring s(static_cast<std::size_t>(GetWindowTextLengthW(h)) + 1, L'\0');
    s.resize(static_cast<std::size_t>(GetWindowTextW(h, s.data(), static_cast<int>(s.size()))));
    return s;
}

// Puts text on the clipboard as CF_UNICODETEXT, as another program copies;
// false when the clipboard could not be had.
inline bool PutClipboardUnicode(std::wstring_view text, HWND owner = nullptr) {
    if (!OpenClipboardSoon(owner)) return false;
    EmptyClipboard();
    const std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
    bool placed = false;
    if (auto* units = block ? static_cast<wchar_t*>(GlobalLock(block)) : nullptr) {
        std::memcpy(units, text.data(), text.size() * sizeof(wchar_t));
        units[text.size()] = 0;
        GlobalUnlock(block);
        placed = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (block && !placed) GlobalFree(block);
    CloseClipboard();
    return placed;
}

// The clipboard's CF_UNICODETEXT or CF_TEXT up to the first zero; a text in
// angle brackets says why there is none.
template <class Char>
std::basic_string<Char> ClipboardText(UINT format, HWND owner = nullptr) {
    auto Say = [](const char* why) { return std::basic_string<Char>(why, why + std::strlen(why)); };
    if (!OpenClipboardSoon(owner)) return Say("<clipboard busy>");
    std::basic_string<Char> out = Say("<no such format>");
    if (HANDLE data = GetClipboardData(format)) {
        if (const auto* p = static_cast<const Char*>(GlobalLock(data))) {
            out = p;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return out;
}
inline std::wstring ClipboardUnicode(HWND owner = nullptr) { return ClipboardText<wchar_t>(CF_UNICODETEXT, owner); }
inline std::string ClipboardBytes(HWND owner = nullptr) { return ClipboardText<char>(CF_TEXT, owner); }

// Shift, Ctrl and Alt as GetKeyState sees them on this thread, for one key
// press.
class Modifiers {
public:
    Modifiers(bool shift, bool ctrl, bool alt = false) {
        GetKeyboardState(saved_);
        BYTE keys[256];
        std::memcpy(keys, saved_, sizeof keys);
        keys[VK_SHIFT] = shift ? 0x80 : 0;
        keys[VK_CONTROL] = ctrl ? 0x80 : 0;
        keys[VK_MENU] = alt ? 0x80 : 0;
        SetKeyboardState(keys);
    }
    ~Modifiers() { SetKeyboardState(saved_); }
    Modifiers(const Modifiers&) = delete;
    Modifiers& operator=(const Modifiers&) = delete;

private:
    BYTE saved_[256];
};

}  // namespace yz::test
