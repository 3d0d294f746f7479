// What the Unicode conversions cost: a copy of a 1,000,000-line result with
// its Unicode form and locale against a copy of the bytes alone, and the
// reading of a 10 MB UTF-8 word file, also with an emoji on every line,
// against the same words saved as GBK.
// Each against its floor measured in the same run.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_win.h"
#include "columns/drop_win.h"
#include "output/result_io_win.h"
#include "text/word_list.h"
#include "ui/clipboard_win.h"
#include "ui/runtime.h"

using namespace yz;
using namespace yz::bench;

namespace {

// The copy as it was: the bytes as CF_TEXT and nothing else.
bool PutBytesOnly(const std::string& text) {
    if (!ui::OpenClipboardWithRetry(nullptr)) return false;
    EmptyClipboard();
    bool placed = false;
    if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, text.size() + 1)) {
        std::memcpy(GlobalLock(block), text.data(), text.size());
        GlobalUnlock(block);
        placed = SetClipboardData(CF_TEXT, block) != nullptr;
        if (!placed) GlobalFree(block);
    }
    CloseClipboard();
    return placed;
}

template <class F>
std::vector<double> Time(int rounds, F f) {
    std::vector<double> ms;
    for (int r = 0; r < rounds; ++r) {
        const LARGE_INTEGER a = Now();
        f();
        ms.push_back(Ms(a, Now()));
    }
    return ms;
}

void Report(const char* what, const std::vector<double>& floor, const std::vector<double>& ms) {
    std::printf("%-44s floor best %7.1f ms median %7.1f | measured best %7.1f ms median %7.1f | added %6.1f ms, %.2fx\n",
                what, Best(floor), Median(floor), Best(ms), Median(ms), Best(ms) - Best(floor),
                Best(ms) / Best(floor));
}

std::wstring TempFile(const wchar_t* name, const std::string& bytes) {
    wchar_t dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    const std::wstring path = std::wstring(dir) + name;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(h);
    return path;
}

}  // namespace

int main() {
    constexpr int kRounds = 7;
    struct Result {
        const char* what;
        std::string line;
    } results[] = {
        {"copy, 1,000,000 Chinese lines (13 MB)", "词语组合词5\r\n"},
        {"copy, 1,000,000 ASCII lines (12 MB)", "word1234567\r\n"},
    };
    for (const Result& r : results) {
        std::string text;
        text.reserve(r.line.size() * 1'000'000);
        for (int i = 0; i < 1'000'000; ++i) text += r.line;
        const auto floor = Time(kRounds, [&] { PutBytesOnly(text); });
        const auto full = Time(kRounds, [&] { PutClipboardText(text); });
        Report(r.what, floor, full);
        // Where the added time goes: filling a fresh block of the Unicode
        // form's size with zeros, against converting into it.
        const std::size_t units = text.size() + 1;
        auto fresh = [&](bool convert) {
            HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, units * sizeof(wchar_t));
            auto* p = static_cast<wchar_t*>(GlobalLock(block));
            if (convert)
                MultiByteToWideChar(936, 0, text.data(), int(text.size()), p, int(text.size()));
            else
                std::memset(p, 0, units * sizeof(wchar_t));
            GlobalUnlock(block);
            GlobalFree(block);
        };
        Report("  of it: a fresh block, zeroed vs converted", Time(kRounds, [&] { fresh(false); }),
               Time(kRounds, [&] { fresh(true); }));
    }

    // 1,000,000 lines of four Chinese characters and a number, as GBK and
    // as UTF-8 with a byte-order mark.
    std::wstring words;
    for (int i = 0; i < 1'000'000; ++i) words += L"词语组合" + std::to_wstring(i % 10) + L"\r\n";
    std::string gbk(words.size() * 2, '\0'), utf8(words.size() * 3 + 3, '\0');
    gbk.resize(WideCharToMultiByte(936, 0, words.data(), int(words.size()), gbk.data(), int(gbk.size()), nullptr,
                                   nullptr));
    utf8 = "\xEF\xBB\xBF" + std::string(utf8.size(), '\0');
    utf8.resize(3 + WideCharToMultiByte(CP_UTF8, 0, words.data(), int(words.size()), utf8.data() + 3,
                                        int(utf8.size() - 3), nullptr, nullptr));
    const std::wstring gbkFile = TempFile(L"yz_bench_gbk.txt", gbk);
    const std::wstring utf8File = TempFile(L"yz_bench_utf8.txt", utf8);
    const auto floor = Time(kRounds, [&] { ReadTextFile(gbkFile); });
    const auto decoded = Time(kRounds, [&] { ReadTextFile(utf8File); });
    char what[80];
    std::snprintf(what, sizeof what, "read a dropped file, %.1f MB UTF-8 vs GBK", utf8.size() / 1e6);
    Report(what, floor, decoded);

    // A dropped 10 MB word file of 1,000,000 ASCII lines as the column gets
    // it: read, walked, split and counted, against reading it alone.
    {
        std::string ascii;
        ascii.reserve(10'000'000);
        char line[16];
        for (int i = 0; i < 1'000'000; ++i) {
            std::snprintf(line, sizeof line, "w%07d\r\n", i);
            ascii += line;
        }
        const std::wstring asciiFile = TempFile(L"yz_bench_ascii.txt", ascii);
        int count = 0;
        const auto read = Time(kRounds, [&] { ReadTextFile(asciiFile); });
        const auto counted = Time(kRounds, [&] {
            const ImportPlan plan = PlanImport(FilesFromNames({asciiFile}));
            count = WordListFromText(plan.text).MemberCount();
        });
        Report("a 10 MB word file read, split and counted", read, counted);
        if (count != 1'000'000) std::printf("  (counted %d words, not 1,000,000)\n", count);
        DeleteFileW(asciiFile.c_str());
    }

    // The same lines with an emoji, which GBK lacks, at the end of each:
    // every line has a character to count and turn into "?".
    std::wstring marked;
    for (int i = 0; i < 1'000'000; ++i) marked += L"词语组合" + std::to_wstring(i % 10) + L"😀\r\n";
    std::string emoji(marked.size() * 3 + 3, '\0');
    emoji = "\xEF\xBB\xBF" + std::string(emoji.size(), '\0');
    emoji.resize(3 + WideCharToMultiByte(CP_UTF8, 0, marked.data(), int(marked.size()), emoji.data() + 3,
                                         int(emoji.size() - 3), nullptr, nullptr));
    const std::wstring emojiFile = TempFile(L"yz_bench_emoji.txt", emoji);
    const auto replaced = Time(kRounds, [&] { ReadTextFile(emojiFile); });
    std::snprintf(what, sizeof what, "UTF-8, an emoji on every line, %.1f MB vs GBK", emoji.size() / 1e6);
    Report(what, floor, replaced);
    DeleteFileW(gbkFile.c_str());
    DeleteFileW(utf8File.c_str());
    DeleteFileW(emojiFile.c_str());
    return 0;
}
