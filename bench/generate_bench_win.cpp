// Drives the real program through combination runs and compares each, in the
// same session, with two floors: one SetWindowText of the same final text
// into a system edit control of the result box's size and style (in this
// process), and making the same lines in memory with the program's own core.
// Reports the worst time the main window or the result box took to answer a
// message sent during the run, the program's peak private memory, and the
// time from a click on 导出 / 复制 to done, beside what Wine alone takes for
// their last steps: showing the message, and taking the clipboard's blocks.
//
//   generate_bench_win.exe --app=<program> [--manifest=app.manifest]
//                          [--lines=N] [--dedup] [--words=K] [--long-word] [--no-edit-floor]
//
// Without --lines: 100,000 lines, 1,000,000 lines without and with
// de-duplication, 10,000,000 lines (no edit floor: it would take an hour),
// column 1 holding one word of 1 MB, N = 10, and every combination asked for
// with de-duplication: columns of 3 and 3 words with N = 2,000,000,000, and
// of 1,000 and 1,000 words with N = 100,000,000. Columns hold 1,000 words
// unless --words says otherwise. --manifest selects the edit control of
// common controls 6 for the floor, as the program's manifest does.
// Run under Wine with a display (see docs/performance.md).
#define PSAPI_VERSION 2
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>
#include <shellapi.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "bench/bench_win.h"
#include "columns/column_store.h"
#include "generator/combination_run.h"
#include "tests/e2e/driver.h"
#include "text/word_list.h"
#include "app/window_tables.h"

using namespace yz::e2e;
namespace ui = yz::ui;

namespace {

double Now() {
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(frequency.QuadPart);
}

// A GBK word of `chars` level-1 hanzi, different for each i below 3755.
std::string Word(int i, int chars) {
    std::string w;
    for (int k = 0; k < chars; ++k) {
        const int n = (i * (k * 2 + 1) + k * 977) % 3755;  // 0xB0A1 .. 0xD7F9, 94 per row
        w.push_back(char(0xB0 + n / 94));
        w.push_back(char(0xA1 + n % 94));
    }
    return w;
}

std::string Column(int words, int salt) {
    std::string text;
    for (int i = 0; i < words; ++i) {
        if (i) text += "\r\n";
        text += Word(i + salt, 3);
    }
    return text;
}

// Sends a message to the main window and the result box by turns every
// ~20 ms and keeps the worst reply time.
class Prober {
public:
    Prober(HWND main, HWND box) : main_(main), box_(box), thread_([this] { Loop(); }) {}
    ~Prober() {
        stop_ = true;
        thread_.join();
    }
    double Worst() const { return worst_.load(); }
    int Probes() const { return probes_.load(); }

private:
    void Loop() {
        bool text = false;
        while (!stop_) {
            DWORD_PTR result = 0;
            const double t0 = Now();
            SendMessageTimeoutW(text ? box_ : main_, text ? WM_GETTEXTLENGTH : WM_NULL, 0, 0, SMTO_NORMAL, 600000,
                                &result);
            const double t = Now() - t0;
            if (t > worst_.load()) worst_.store(t);
            ++probes_;
            text = !text;
            Sleep(20);
        }
    }
    HWND main_, box_;
    std::atomic<bool> stop_{false};
    std::atomic<double> worst_{0};
    std::atomic<int> probes_{0};
    std::thread thread_;
};

struct Case {
    const char* name;
    int passes;
    bool dedup;
    bool longWord;    // column 1: one word of 1 MB; else columns 1 and 2 of `words` words
    bool editFloor;
    int words = 1000;
};

struct Figures {
    double run = 0, worstReply = 0, editFloor = -1, memoryFloor = 0, exportMs = 0, copyMs = 0;
    // Export: click to the file in place (renamed over the target); the
    // message alone (an export of the empty box, before the run); copy: the
    // same blocks put on the clipboard by this process (Wine's hand-over).
    double exportFileMs = 0, messageFloorMs = 0, clipboardFloorMs = 0;
    int probes = 0;
    long lines = 0;
    std::size_t bytes = 0;
    double peakPrivateMb = 0;
};


// The export file, in the program's folder (砚舟词语组合导出结果.txt).
std::wstring ExportPath(const App& app) { return app.InFolder("砚舟词语组合导出结果.txt"); }

// Click on 导出 to the message; with file, also to the file in place (the
// program renames a complete file over the target, so it exists whole or
// not at all).
double ExportToMessage(App& app, const std::wstring* file, double* fileMs) {
    if (file) DeleteFileW(file->c_str());
    const double t0 = Now();
    app.Post(app.Control(yz::app::kExportButton), BM_CLICK);
    if (file && fileMs) {
        while (GetFileAttributesW(file->c_str()) == INVALID_FILE_ATTRIBUTES && Now() - t0 < 60) Sleep(1);
        *fileMs = (Now() - t0) * 1000;
    }
    HWND box = app.FindMessageBox("提示", 60000);
    const double ms = (Now() - t0) * 1000;
    if (box) app.CloseMessageBox(box);
    return ms;
}

// Puts the text's clipboard blocks, made beforehand, on the clipboard: what
// Wine's hand-over of blocks of that size costs, without the program.
double ClipboardFloor(const std::string& gbk) {
    const std::wstring units = Wide(gbk);
    auto Block = [](const void* data, std::size_t size) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
        if (void* p = h ? GlobalLock(h) : nullptr) {
            std::memcpy(p, data, size);
            GlobalUnlock(h);
        }
        return h;
    };
    HGLOBAL unicode = Block(units.c_str(), (units.size() + 1) * sizeof(wchar_t));
    HGLOBAL bytes = Block(gbk.c_str(), gbk.size() + 1);
    const LCID lcid = MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT);
    HGLOBAL locale = Block(&lcid, sizeof lcid);
    const double t0 = Now();
    if (!OpenClipboard(nullptr)) return -1;
    EmptyClipboard();
    SetClipboardData(CF_UNICODETEXT, unicode);
    SetClipboardData(CF_TEXT, bytes);
    SetClipboardData(CF_LOCALE, locale);
    CloseClipboard();
    return (Now() - t0) * 1000;
}

// The same lines made in this process by the program's core.
double MemoryFloor(const Case& c, const std::string& column1, const std::string& column2) {
    yz::ColumnStore store;
    store.ReplaceWordList(1, std::make_shared<const yz::WordList>(yz::WordList::FromText(column1)));
    if (!column2.empty()) {
        store.ReplaceWordList(2, std::make_shared<const yz::WordList>(yz::WordList::FromText(column2)));
        store.SetTicked(2, true);
    }
    const double t0 = Now();
    yz::CombinationRun run(store, {c.passes, c.dedup, 12345u});
    std::string out;
    while (!run.Done()) {
        out.clear();
        run.Next(out, INT32_MAX, SIZE_MAX, 1 << 20);
    }
    return Now() - t0;
}

// One SetWindowText of the text into a system edit control of the result
// box's size, style and font, painted.
double EditFloor(const std::string& gbk, const std::wstring& manifest) {
    const std::wstring text = Wide(gbk);
    HWND main = yz::bench::HostWindow(L"GenerateBenchFloor", L"floor", 600, 50, 200, 460);
    ShowWindow(main, SW_SHOWNOACTIVATE);
    HANDLE ctx = INVALID_HANDLE_VALUE;
    ULONG_PTR cookie = 0;
    if (!manifest.empty()) {
        ACTCTXW act{};
        act.cbSize = sizeof act;
        act.lpSource = manifest.c_str();
        ctx = CreateActCtxW(&act);
        if (ctx != INVALID_HANDLE_VALUE) ActivateActCtx(ctx, &cookie);
    }
    HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, L"Edit", L"",
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_LEFT | ES_MULTILINE | ES_AUTOVSCROLL |
                                   ES_WANTRETURN | WS_VSCROLL,
                               10, 10, 136, 392, main, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (ctx != INVALID_HANDLE_VALUE) DeactivateActCtx(0, cookie);
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
    UpdateWindow(main);
    const double t0 = Now();
    SetWindowTextW(box, text.c_str());
    UpdateWindow(box);
    const double t = Now() - t0;
    DestroyWindow(main);
    return t;
}

Figures Measure(const Case& c, const std::wstring& manifest) {
    Figures f;
    App app;
    const std::string column1 = c.longWord ? Word(7, 1 << 19) : Column(c.words, 0);
    const std::string column2 = c.longWord ? std::string() : Column(c.words, 1777);
    app.TypeAsUser(yz::app::kColumn1Edit, column1);
    if (!column2.empty()) {
        app.TypeAsUser(yz::app::kColumn2Edit, column2);
        app.Click(yz::app::kColumn2Check);
    }
    if (c.dedup) {
        app.Click(yz::app::kDedupBox);
        if (HWND box = app.FindMessageBox("提示")) app.CloseMessageBox(box);
    }
    app.SetText(yz::app::kCountBox, std::to_string(c.passes));
    f.messageFloorMs = ExportToMessage(app, nullptr, nullptr);
    const HWND result = app.Control(yz::app::kResultBox);
    const HWND bar = app.Control(yz::app::kProgressBar);
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, app.pid());
    {
        Prober prober(app.hwnd(), result);
        const double t0 = Now();
        app.Post(app.Control(yz::app::kGenerateButton), BM_CLICK);
        for (;;) {
            DWORD_PTR pos = 0, max = 0;
            SendMessageTimeoutW(bar, PBM_GETPOS, 0, 0, SMTO_NORMAL, 600000, &pos);
            SendMessageTimeoutW(bar, PBM_GETRANGE, FALSE, 0, SMTO_NORMAL, 600000, &max);
            if (int(max) == c.passes && int(pos) == c.passes) break;
            if (!app.Running() || Now() - t0 > 3600) {
                std::printf("  stopped at %d of %d (program %s)\n", int(pos), int(max),
                            app.Running() ? "still running" : "ended");
                break;
            }
            Sleep(2);
        }
        // The text in place and painted: the box answers once it has.
        app.Send(result, WM_NULL);
        f.run = Now() - t0;
        f.worstReply = prober.Worst();
        f.probes = prober.Probes();
    }
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    if (process && GetProcessMemoryInfo(process, &pmc, sizeof pmc)) f.peakPrivateMb = double(pmc.PeakPagefileUsage) / 1048576.0;
    if (process) CloseHandle(process);
    f.lines = long(app.Send(result, EM_GETLINECOUNT)) - 1;

    // Export and copy, click to done.
    const std::wstring exportFile = ExportPath(app);
    f.exportMs = ExportToMessage(app, &exportFile, &f.exportFileMs);
    EmptyTheClipboard();
    const double t0 = Now();
    app.Click(yz::app::kCopyButton);
    f.copyMs = (Now() - t0) * 1000;
    const std::string text = ClipboardBytes(CF_TEXT).value_or(std::string());
    f.bytes = text.size();
    EmptyTheClipboard();
    f.clipboardFloorMs = ClipboardFloor(text);
    app.Close();
    app.WaitExit(60000);

    f.memoryFloor = MemoryFloor(c, column1, column2);
    if (c.editFloor) f.editFloor = EditFloor(text, manifest);
    return f;
}

void Report(const Case& c, const std::wstring& manifest) {
    std::printf("%s: %d passes, de-duplication %s", c.name, c.passes, c.dedup ? "on" : "off");
    if (!c.longWord) std::printf(", columns of %d and %d words", c.words, c.words);
    std::printf("\n");
    std::fflush(stdout);
    const Figures f = Measure(c, manifest);
    std::printf("  %ld lines, %.1f MB: click to bar at N, text in place %.3f s; worst reply %.0f ms (%d probes); "
                "peak private %.0f MB\n",
                f.lines, double(f.bytes) / 1e6, f.run, f.worstReply * 1000, f.probes, f.peakPrivateMb);
    std::printf("  floors: lines made in memory %.3f s", f.memoryFloor);
    if (f.editFloor >= 0)
        std::printf(", one SetWindowText into a system edit control %.2f s (run / edit floor 1/%.0f)", f.editFloor,
                    f.run > 0 ? f.editFloor / f.run : 0.0);
    std::printf("\n  export: file in place %.0f ms, message shown %.0f ms (the message alone, for the empty box: "
                "%.0f ms); copy %.0f ms (these blocks put on the clipboard by this process: %.0f ms); click to done\n",
                f.exportFileMs, f.exportMs, f.messageFloorMs, f.copyMs, f.clipboardFloorMs);
    std::fflush(stdout);
}

}  // namespace

int main() {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    int lines = 0;
    bool dedup = false, longWord = false, editFloor = true;
    int words = 1000;
    std::wstring manifest;
    for (int i = 1; i < argc; ++i) {
        std::wstring a = argv[i];
        if (a.rfind(L"--lines=", 0) == 0) lines = _wtoi(a.c_str() + 8);
        if (a.rfind(L"--manifest=", 0) == 0) manifest = a.substr(11);
        if (a == L"--dedup") dedup = true;
        if (a.rfind(L"--words=", 0) == 0) words = _wtoi(a.c_str() + 8);
        if (a == L"--long-word") longWord = true;
        if (a == L"--no-edit-floor") editFloor = false;
    }
    LocalFree(argv);
    try {
        if (lines > 0) {
            Report({"custom", lines, dedup, longWord, editFloor, words}, manifest);
        } else {
            Report({"100k", 100000, false, false, true}, manifest);
            Report({"1M", 1000000, false, false, true}, manifest);
            Report({"1M", 1000000, true, false, true}, manifest);
            // A 100 KB line alone takes the edit control about 45 s: no floor here.
            Report({"1 MB word", 10, false, true, false}, manifest);
            Report({"10M", 10000000, false, false, false}, manifest);
            // The run ends once it has every combination.
            Report({"every combination", 2000000000, true, false, false, 3}, manifest);
            Report({"every combination", 100000000, true, false, false, 1000}, manifest);
        }
    } catch (const std::exception& e) {
        std::printf("failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
