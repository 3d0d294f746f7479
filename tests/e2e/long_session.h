// A long session against the real program, shared by the end-to-end test and
// the benchmark: runs of a fixed size with a user's edits between them, and
// the program's private memory read after chosen runs.
#pragma once

// Version 2: GetProcessMemoryInfo from kernel32, no psapi.dll to link.
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2
#endif
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "tests/e2e/driver.h"
#include "app/window_tables.h"

namespace yz::e2e {

// Private bytes of another process (what it has committed for itself).
inline std::size_t PrivateBytes(DWORD pid) {
    HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid);
    if (!h) throw std::runtime_error("OpenProcess failed: " + std::to_string(GetLastError()));
    PROCESS_MEMORY_COUNTERS_EX pmc = {};
    pmc.cb = sizeof pmc;
    const BOOL ok = GetProcessMemoryInfo(h, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&pmc), sizeof pmc);
    CloseHandle(h);
    if (!ok) throw std::runtime_error("GetProcessMemoryInfo failed: " + std::to_string(GetLastError()));
    return pmc.PrivateUsage ? pmc.PrivateUsage : pmc.PagefileUsage;
}

inline void CloseAnyMessageBox(App& app, Millis within) {
    if (HWND box = app.FindMessageBox("提示", within)) app.CloseMessageBox(box);
}

// `runs` runs of `lines` lines each; between them the columns get new words,
// an include box and 去重 flip, and the result is copied, exported and reset.
// Gives the private bytes after each run named in `measureAfter`.
inline std::map<int, std::size_t> LongSession(App& app, int runs, int lines, const std::set<int>& measureAfter) {
    std::map<int, std::size_t> bytes;
    const std::string count = std::to_string(lines);
    for (int r = 1; r <= runs; ++r) {
        std::string words;
        for (int i = 0; i < 200; ++i) words.append("w").append(std::to_string(r * 1000 + i)).append("\r\n");
        app.TypeAsUser(yz::app::kColumn1Edit, words);
        app.TypeAsUser(yz::app::kColumn2Edit, words + "x");
        if (r % 3 == 0) app.Click(yz::app::kColumn2Check);
        if (r % 4 == 0) {
            app.Click(yz::app::kDedupBox);
            if (app.Checked(yz::app::kDedupBox)) CloseAnyMessageBox(app, 5000);
        }
        app.SetText(yz::app::kCountBox, count);
        app.Click(yz::app::kGenerateButton);
        const int n = lines;
        if (!WaitFor([&] { return app.ProgressMax() == n && app.ProgressPos() == n; }, 60000))
            throw std::runtime_error("run " + std::to_string(r) + " did not end within 60 s");
        if (r % 5 == 0) {
            app.Click(yz::app::kCopyButton);
            app.Click(yz::app::kExportButton);
            CloseAnyMessageBox(app, 5000);
        }
        if (measureAfter.count(r)) {
            // Let the run's thread end and its batch go.
            Sleep(300);
            app.Settle();
            bytes[r] = PrivateBytes(app.pid());
        }
        if (r < runs) app.Click(yz::app::kResetButton);
    }
    return bytes;
}

}  // namespace yz::e2e
