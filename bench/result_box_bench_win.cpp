// The program's own text box at the size of the result box (136 x 392)
// holding what a long run leaves in it: 10,000,000 lines of 12 bytes.
//   appending: the run's batches of 100,000 lines, each shown as a frame
//     would show it (append, then paint), against copying the same bytes
//     onto the end of a plain string;
//   position messages at 10,000,000 lines, against EM_GETLINECOUNT (a
//     message answered from a field: the cost of a message itself);
//   the view moved to a line anywhere (what a drag of the thumb does for
//     each position) and painted, against a repaint where it stands;
//   Enter typed at the start, middle and end of the full box;
//   one line of 1 MB without a break (500,000 two-byte characters) put in
//     and painted, against the same bytes cut into short lines;
//   the process's private bytes with the box full, against before;
//   appending again into a box that reserved the room first.
// Build with -DYZ_BENCH=ON (Release); run under Wine from the build folder:
//   wine bench/result_box_bench_win.exe [lines]
// Figures move with the machine's load: run it twice.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench/bench_win.h"
#include "ui/runtime.h"
#include "ui/text_box_win.h"

using namespace yz;
using namespace yz::bench;

namespace {

// Committed private memory of the process, from a walk of its address space
// (Wine leaves the private-bytes counter of GetProcessMemoryInfo at 0).
double PrivateMb() {
    double bytes = 0;
    MEMORY_BASIC_INFORMATION mbi{};
    for (const char* p = nullptr; VirtualQuery(p, &mbi, sizeof mbi) == sizeof mbi;) {
        if (mbi.State == MEM_COMMIT && mbi.Type == MEM_PRIVATE) bytes += static_cast<double>(mbi.RegionSize);
        const char* next = static_cast<const char*>(mbi.BaseAddress) + mbi.RegionSize;
        if (next <= p) break;
        p = next;
    }
    return bytes / (1024.0 * 1024.0);
}

HWND MakeBox(HWND host) {
    HWND box = CreateWindowExW(WS_EX_CLIENTEDGE, ui::kTextBoxClass, L"",
                               WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 8, 8,
                               136, 392, host, nullptr, GetModuleHandleW(nullptr), nullptr);
    SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), TRUE);
    // As the program's boxes: no limit (the edit box's default refuses typing
    // past 30,000 characters).
    SendMessageW(box, EM_SETLIMITTEXT, 0, 0);
    return box;
}

// Lines as a run makes them: two Chinese words and a number, 10 bytes and CR LF.
std::string Batch(int first, int count) {
    std::string out;
    out.reserve(static_cast<std::size_t>(count) * 12);
    char line[32];
    for (int i = first; i < first + count; ++i) {
        std::snprintf(line, sizeof line, "\xB4\xCA\xD3\xEF%06d\r\n", i % 1000000);   // "词语" + 6 digits
        out += line;
    }
    return out;
}

struct Timing {
    double mean = 0, worst = 0;
};

template <class F>
Timing Time(int rounds, F&& f) {
    Timing t;
    for (int i = 0; i < rounds; ++i) {
        const LARGE_INTEGER a = Now();
        f(i);
        const double ms = Ms(a, Now());
        t.mean += ms / rounds;
        t.worst = std::max(t.worst, ms);
    }
    return t;
}

// Gives the highest private memory seen after a batch.
double Appending(HWND box, int lines, bool reserved) {
    constexpr int kBatch = 100000;
    std::vector<double> batches, floors;
    std::string plain;
    double worst = 0, peak = 0;
    const LARGE_INTEGER start = Now();
    for (int at = 0; at < lines; at += kBatch) {
        const std::string batch = Batch(at, std::min(kBatch, lines - at));
        LARGE_INTEGER a = Now();
        if (!ui::AppendTextBoxText(box, batch)) {
            std::printf("append failed at line %d (out of memory)\n", at);
            break;
        }
        UpdateWindow(box);
        const double ms = Ms(a, Now());
        batches.push_back(ms);
        worst = std::max(worst, ms);
        a = Now();
        plain.append(batch);
        floors.push_back(Ms(a, Now()));
        peak = std::max(peak, PrivateMb() - static_cast<double>(plain.capacity()) / (1024.0 * 1024.0));
    }
    const double total = Ms(start, Now());
    std::printf("append %d lines in batches of %d%s: per batch median %.1f ms, worst %.1f ms "
                "(floor, the same bytes onto a plain string: median %.2f ms); whole run with making the lines %.0f ms\n",
                lines, kBatch, reserved ? ", room reserved first" : "", Median(batches), worst, Median(floors), total);
    return peak;
}

void PositionMessages(HWND box) {
    const auto lines = static_cast<int>(SendMessageW(box, EM_GETLINECOUNT, 0, 0));
    const auto chars = static_cast<int>(SendMessageW(box, WM_GETTEXTLENGTH, 0, 0));
    std::mt19937 rng(1);
    constexpr int kRounds = 2000;
    std::vector<int> someLine(kRounds), someChar(kRounds);
    for (int i = 0; i < kRounds; ++i) {
        someLine[i] = static_cast<int>(rng() % static_cast<unsigned>(lines));
        someChar[i] = static_cast<int>(rng() % static_cast<unsigned>(chars));
    }
    const struct {
        const char* what;
        UINT msg;
        bool byLine;
    } cases[] = {
        {"EM_GETLINECOUNT (floor)", EM_GETLINECOUNT, false}, {"EM_LINEINDEX", EM_LINEINDEX, true},
        {"EM_LINEFROMCHAR", EM_LINEFROMCHAR, false},         {"EM_LINELENGTH", EM_LINELENGTH, false},
        {"EM_POSFROMCHAR", EM_POSFROMCHAR, false},           {"WM_GETTEXTLENGTH", WM_GETTEXTLENGTH, false},
    };
    std::printf("position messages at %d lines (%d characters), %d calls each:\n", lines, chars, kRounds);
    for (const auto& c : cases) {
        const Timing t = Time(kRounds, [&](int i) {
            SendMessageW(box, c.msg, static_cast<WPARAM>(c.byLine ? someLine[i] : someChar[i]), 0);
        });
        std::printf("  %-24s mean %.4f ms, worst %.3f ms\n", c.what, t.mean, t.worst);
    }
    const Timing set = Time(kRounds, [&](int i) {
        SendMessageW(box, EM_SETSEL, static_cast<WPARAM>(someChar[i]), someChar[(i + 1) % kRounds]);
    });
    std::printf("  %-24s mean %.4f ms, worst %.3f ms\n", "EM_SETSEL", set.mean, set.worst);
    const Timing get = Time(kRounds, [&](int) {
        DWORD s = 0, e = 0;
        SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    });
    std::printf("  %-24s mean %.4f ms, worst %.3f ms\n", "EM_GETSEL", get.mean, get.worst);
    const Timing hit = Time(kRounds, [&](int i) { SendMessageW(box, EM_CHARFROMPOS, 0, MAKELPARAM(20 + i % 60, 5 + i % 300)); });
    std::printf("  %-24s mean %.4f ms, worst %.3f ms\n", "EM_CHARFROMPOS", hit.mean, hit.worst);
    SendMessageW(box, EM_SETSEL, 0, 0);
}

// A character typed into the full box and taken back with Backspace.
void Typing(HWND box) {
    const auto chars = static_cast<WPARAM>(SendMessageW(box, WM_GETTEXTLENGTH, 0, 0));
    const struct {
        const char* where;
        WPARAM at;
    } places[] = {{"start", 0}, {"middle", chars / 2}, {"end", chars}};
    for (const auto& p : places) {
        std::vector<double> typed;
        for (int round = 0; round < 5; ++round) {
            SendMessageW(box, EM_SETSEL, p.at, p.at);
            UpdateWindow(box);
            const LARGE_INTEGER a = Now();
            SendMessageW(box, WM_CHAR, L'\r', 1);
            UpdateWindow(box);
            typed.push_back(Ms(a, Now()));
            SendMessageW(box, WM_CHAR, VK_BACK, 1);
        }
        std::printf("Enter typed at the %s of the full box, painted: median %.1f ms\n", p.where, Median(typed));
    }
}

void ThumbDrag(HWND box) {
    const auto lines = static_cast<long long>(SendMessageW(box, EM_GETLINECOUNT, 0, 0));
    constexpr int kPositions = 200;
    std::vector<double> moved, still, whole;
    for (int i = 0; i < kPositions; ++i) {
        const long long target = lines * i / kPositions;
        const long long first = SendMessageW(box, EM_GETFIRSTVISIBLELINE, 0, 0);
        LARGE_INTEGER a = Now();
        SendMessageW(box, EM_LINESCROLL, 0, static_cast<LPARAM>(target - first));
        UpdateWindow(box);
        moved.push_back(Ms(a, Now()));
        a = Now();
        InvalidateRect(box, nullptr, FALSE);
        UpdateWindow(box);
        still.push_back(Ms(a, Now()));
        // What a move must draw besides the lines: the frame with the
        // scroll bar, whose thumb has moved (Wine draws it).
        a = Now();
        RedrawWindow(box, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
        whole.push_back(Ms(a, Now()));
    }
    auto Worst = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
    std::vector<double> sorted = moved;
    std::sort(sorted.begin(), sorted.end());
    std::printf("view moved to %d places through %lld lines and painted: median %.2f ms, 95th percentile %.2f ms, "
                "worst %.2f ms (floors where it stands: the lines repainted, median %.2f ms, worst %.2f ms; the "
                "lines, frame and scroll bar repainted, median %.2f ms, worst %.2f ms)\n",
                kPositions, lines, Median(moved), sorted[sorted.size() * 95 / 100], sorted.back(), Median(still),
                Worst(still), Median(whole), Worst(whole));
}

void LongLine(HWND host) {
    // 500,000 two-byte characters from a few hundred different ones.
    std::string line;
    line.reserve(1000000);
    for (int i = 0; i < 500000; ++i) {
        line += static_cast<char>(0xB0 + i % 40);
        line += static_cast<char>(0xA1 + (i / 40) % 90);
    }
    std::string cut;   // the same bytes as lines of 20 characters
    for (std::size_t i = 0; i < line.size(); i += 40) cut += line.substr(i, 40) + "\r\n";
    const struct {
        const char* what;
        const std::string* text;
    } cases[] = {{"the same bytes in lines of 20 characters (floor)", &cut}, {"one 1 MB line without a break", &line}};
    for (const auto& c : cases) {
        HWND box = MakeBox(host);
        UpdateWindow(box);
        LARGE_INTEGER a = Now();
        ui::SetTextBoxText(box, *c.text);
        UpdateWindow(box);
        const double shown = Ms(a, Now());
        // Typing in its middle, and the caret's line.
        SendMessageW(box, EM_SETSEL, 250000, 250000);
        a = Now();
        SendMessageW(box, WM_CHAR, L'x', 1);
        UpdateWindow(box);
        const double typed = Ms(a, Now());
        a = Now();
        SendMessageW(box, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0);
        const double lineOf = Ms(a, Now());
        std::printf("%s: put in and painted %.1f ms, a character typed in the middle %.2f ms, "
                    "EM_LINEFROMCHAR %.3f ms (%ld lines)\n",
                    c.what, shown, typed, lineOf, static_cast<long>(SendMessageW(box, EM_GETLINECOUNT, 0, 0)));
        DestroyWindow(box);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int lines = argc > 1 ? std::atoi(argv[1]) : 10000000;
    ui::RegisterTextBoxClass();
    HWND host = HostWindow(L"ResultBoxBench", L"result box bench", 40, 40, 200, 460);
    ShowWindow(host, SW_SHOW);
    Pump();
    LongLine(host);
    Pump();
    std::fflush(stdout);

    const double before = PrivateMb();
    HWND box = MakeBox(host);
    UpdateWindow(box);
    const double peak = Appending(box, lines, false);
    // The floor's plain string is not counted.
    std::printf("private memory: %.0f MB before the box, %.0f MB with %d lines in it (text %.0f MB); highest after "
                "a batch %.0f MB\n",
                before, PrivateMb(), lines, static_cast<double>(ui::TextBoxText(box)->size()) / (1024.0 * 1024.0), peak);
    std::fflush(stdout);
    PositionMessages(box);
    ThumbDrag(box);
    Typing(box);
    DestroyWindow(box);

    // The same with the room made at the start, as a run that knows its
    // size can: no batch moves the text.
    box = MakeBox(host);
    UpdateWindow(box);
    ui::ReserveTextBoxText(box, static_cast<std::size_t>(lines) * 12, static_cast<std::size_t>(lines) + 1);
    Appending(box, lines, true);
    DestroyWindow(host);
    Pump();
    return 0;
}
