// Timing helpers the Windows benchmarks share.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

namespace yz::bench {

// A raw performance-counter reading; only the difference of two readings means anything, and Ms
// turns it into milliseconds.
inline LARGE_INTEGER Now() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
}

// Milliseconds from a to b.
inline double Ms(LARGE_INTEGER a, LARGE_INTEGER b) {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return 1000.0 * static_cast<double>(b.QuadPart - a.QuadPart) / static_cast<double>(f.QuadPart);
}

// Dispatches every message already queued and returns as soon as none is left, so posted painting
// and notifications finish before the next timing.
inline void Pump() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Sorts its own copy; for an even count it takes the upper middle, e.g. four values give v[2].
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A plain top-level window of this process to hold the controls measured.
inline HWND HostWindow(const wchar_t* className, const wchar_t* caption, int x, int y, int width, int height) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = className;
    // A repeated registration of the same name fails and is ignored; creation then uses the class
    // already registered.
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, caption, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, width, height, nullptr,
                           nullptr, wc.hInstance, nullptr);
}

inline double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

}  // namespace yz::bench
