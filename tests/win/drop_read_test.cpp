// Reading a dropped file and what a drop does to the column, on real files.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <string>
#include <vector>

#include "columns/drop_win.h"
#include "columns/file_text.h"
#include "text/word_list.h"
#include "tests/support/utf16_bytes.h"
#include "tests/win/win_test_support.h"

namespace yz {
using yz::test::WriteFileBytes;

namespace {

// Each test gets a fresh folder under the temp path, named from the process id and tick count.
// Every file made through Write or Sized is recorded so TearDown can delete it.
class DropReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        dir_ = std::wstring(temp) + L"yz_drop_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
               std::to_wstring(GetTickCount());
        // An ASSERT in SetUp stops the test before its body runs, for example when a folder of
        // that name already exists.
        ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr));
    }
    void TearDown() override {
        // RemoveDirectoryW only removes an empty folder, so the recorded files go first.
        for (const std::wstring& f : files_) DeleteFileW(f.c_str());
        RemoveDirectoryW(dir_.c_str());
    }
    std::wstring Write(const std::wstring& name, const std::string& bytes) {
        const std::wstring path = dir_ + L"\\" + name;
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        files_.push_back(path);
        return path;
    }
    // A file of the given length that holds no data (sparse where the file
    // system allows).
    std::wstring Sized(const std::wstring& name, LONGLONG length) {
        const std::wstring path = dir_ + L"\\" + name;
        // CREATE_ALWAYS truncates any earlier file of that name. The sparse request's result is
        // not checked: where sparse files are unsupported, the length is still set.
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        DWORD unused = 0;
        DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
        LARGE_INTEGER at;
        at.QuadPart = length;
        // Moving the pointer to the wanted length and calling SetEndOfFile sizes the file without
        // writing any data.
        EXPECT_TRUE(SetFilePointerEx(h, at, nullptr, FILE_BEGIN));
        EXPECT_TRUE(SetEndOfFile(h));
        CloseHandle(h);
        files_.push_back(path);
        return path;
    }
    // Runs a one-name list through FilesFromNames and takes its listText. This is the form in
    // which the expected messages contain a path.
    static std::string Gbk(const std::wstring& wide) { return FilesFromNames({wide}).listText; }

    std::wstring dir_;
    std::vector<std::wstring> files_;
};

// Reading stops at the first zero byte or 0x1A that is not a trail byte. A lead byte carries the
// next byte with it, so in B0 1A the 1A stays and the cut falls at the later 1A after "x". GBK
// input gives replaced 0.
TEST_F(DropReadTest, ContentArrivesUpToTheFirstEndByte) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"CR LF lines", "a\r\nb\r\n", "a\r\nb\r\n"},
        // Line ends are the column box's to mend, not the reading's.
        {"LF lines stay LF", "a\nb\n", "a\nb\n"},
        {"GBK", "\xB4\xCA\xD3\xEF\r\n\xD7\xE9\xBA\xCF", "\xB4\xCA\xD3\xEF\r\n\xD7\xE9\xBA\xCF"},
        {"zero byte", std::string("abc\0def", 7), "abc"},
        {"Ctrl-Z", "abc\x1A" "def", "abc"},
        {"0x1A as a trail byte is kept", "\xB0\x1A" "x\x1A" "y", "\xB0\x1A" "x"},
        {"lead byte before a zero", std::string("ab\xB0\0cd", 6), "ab"},
        {"empty", "", ""},
        {"starts with zero", std::string("\0abc", 4), ""},
        {"starts with Ctrl-Z", "\x1A" "abc", ""},
        {"lead byte as the very last byte", "ab\x81", "ab\x81"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileRead read = ReadTextFile(Write(L"f.txt", c.bytes));
        EXPECT_EQ(read.status, FileRead::Ok);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.replaced, 0u);
        // A file without end bytes skips the walk; the result must not differ.
        EXPECT_EQ(read.text, TextFromFileBytes(c.bytes.data(), c.bytes.size()));
    }
}

// Unicode files through code page 936 itself: the euro sign is its byte
// 0x80, and each character it lacks is one "?", counted; a "?" of the file
// is not.
TEST_F(DropReadTest, UnicodeFilesAreConvertedWithCodePage936) {
    auto utf16 = [](std::wstring_view w, bool bigEndian) { return test::Utf16Bytes(w, bigEndian); };
    struct Case {
        const char* what;
        std::string bytes;
        std::string text;
        std::size_t replaced;
    };
    // The emoji, though two UTF-16 units, becomes one "?". Together with the Hangul character that
    // makes replaced 2, while the file's own "?" is not counted. A decoded U+0000 still ends the
    // text.
    const Case cases[] = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF\xE8\xAF\x8D\r\n", "词\r\n", 0},
        {"UTF-8 without a mark", "\xE8\xAF\x8D\xE8\xAF\xAD\xE2\x82\xAC", "词语€", 0},
        {"UTF-16 LE", utf16(L"词语\r\n€", false), "词语\r\n€", 0},
        {"UTF-16 BE", utf16(L"词语\r\n€", true), "词语\r\n€", 0},
        {"emoji, Hangul and a real ?", utf16(L"a\U0001F600\uD55C?\u00E9", false), "a???é", 2},
        {"unpaired surrogate", utf16(std::wstring(L"a\xD800" L"b"), false), "a?b", 1},
        {"zero after decoding", utf16(std::wstring(L"ab\0cd", 5), false), "ab", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileRead read = ReadTextFile(Write(L"u.txt", c.bytes));
        EXPECT_EQ(read.status, FileRead::Ok);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.replaced, c.replaced);
    }
    // Past the converter's chunk, with the misses far apart: still counted
    // one by one.
    std::wstring many;
    // The emoji falls at indexes 7, 50007, 100007 and 150007, four in all. The other 199996
    // characters take two bytes each and each emoji one "?" byte, giving 2 × 199996 + 4.
    for (int i = 0; i < 200000; ++i) many += i % 50000 == 7 ? L"\U0001F600" : L"词";
    const FileRead read = ReadTextFile(Write(L"many.txt", utf16(many, false)));
    EXPECT_EQ(read.replaced, 4u);
    EXPECT_EQ(read.text.size(), 2u * 199996u + 4u);
    // PlanImport puts the replacement count, here 1, into the message of a Write plan.
    EXPECT_EQ(PlanImport(FilesFromNames({Write(L"one.txt", utf16(L"a\U0001F600", false))})).message,
              "文件中有1个字符无法用GBK表示，已替换为“?”");
}

// Every character of the Basic Multilingual Plane (but U+0000 and U+001A,
// which end a text), then pairs and unpaired surrogates, converts as the
// system converts each character alone, and every "?" that is not a "?" of
// the file is counted.
TEST_F(DropReadTest, EveryCharacterConvertsAsTheSystemConvertsIt) {
    std::wstring all;
    // The loop ends when wchar_t wraps to 0 after 0xFFFF, so every unit from 1 up is tried; 0x1A
    // and all surrogates are skipped.
    for (wchar_t u = 1; u != 0; ++u)
        if (u != 0x1A && (u < 0xD800 || u > 0xDFFF)) all.push_back(u);
    // Two valid pairs, then a lone low surrogate, then a high surrogate followed by "x" so that it
    // pairs with nothing.
    all += L"\U0001F600\U00020000" + std::wstring(1, wchar_t(0xDC00)) + std::wstring(1, wchar_t(0xD800)) + L"x";
    std::string want;
    std::size_t lacking = 0;
    for (std::size_t k = 0; k < all.size();) {
        // The expected text converts one character at a time: a valid pair is passed as two units,
        // anything else as one.
        const bool pair = all[k] >= 0xD800 && all[k] <= 0xDBFF && k + 1 < all.size() && all[k + 1] >= 0xDC00 &&
                          all[k + 1] <= 0xDFFF;
        const int units = pair ? 2 : 1;
        char bytes[8];
        BOOL used = FALSE;
        // WC_NO_BEST_FIT_CHARS keeps look-alike substitutes out. The used flag or a failed call
        // marks a character code page 936 lacks, which becomes one counted "?".
        const int n = WideCharToMultiByte(936, WC_NO_BEST_FIT_CHARS, all.data() + k, units, bytes, sizeof bytes, "?",
                                          &used);
        if (used || n <= 0) {
            want += '?';
            ++lacking;
        } else {
            want.append(bytes, static_cast<std::size_t>(n));
        }
        k += static_cast<std::size_t>(units);
    }
    // The replaced check only tests something if several characters are actually lacking.
    ASSERT_GT(lacking, 4u);
    for (bool bigEndian : {false, true}) {
        const FileRead read = ReadTextFile(Write(L"all.txt", test::Utf16Bytes(all, bigEndian)));
        ASSERT_EQ(read.status, FileRead::Ok);
        // Comparing with == and printing only the offset of the first difference keeps a failure
        // from dumping the whole text.
        EXPECT_TRUE(read.text == want) << "first difference at byte "
                                       << std::mismatch(want.begin(), want.end(), read.text.begin(), read.text.end()).first - want.begin();
        EXPECT_EQ(read.replaced, lacking);
    }
}

// Each unreadable case yields its status and empty text. The size limit looks at the full 64-bit
// length, so 2^32 + 5 is not mistaken for 5 bytes.
TEST_F(DropReadTest, FilesThatCannotBeReadAreToldApart) {
    const std::wstring locked = Write(L"locked.txt", "x");
    // Share mode 0 makes every other open of the file fail while this handle lives. It is closed
    // only after the cases.
    HANDLE exclusive = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
    struct Case {
        const char* what;
        std::wstring name;
        FileRead::Status status;
    };
    const Case cases[] = {
        {"missing", dir_ + L"\\missing.txt", FileRead::CannotOpen},
        {"a folder", dir_, FileRead::CannotOpen},
        {"held without sharing", locked, FileRead::CannotOpen},
        {"2^31 bytes", Sized(L"big1", 0x80000000LL), FileRead::TooLarge},
        // Not taken for its length modulo 2^32 (5 bytes).
        {"2^32 + 5 bytes", Sized(L"big2", 0x100000005LL), FileRead::TooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FileRead read = ReadTextFile(c.name);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.text, "");
    }
    CloseHandle(exclusive);
}

TEST_F(DropReadTest, SharesTheFileAndLetsGoOfIt) {
    const std::wstring path = Write(L"shared.txt", "a\r\nb");
    // Another program holds the file open for writing, sharing it.
    HANDLE writer = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(ReadTextFile(path).text, "a\r\nb");
    CloseHandle(writer);
    // No handle is left behind: the file can now be opened exclusively and
    // deleted.
    HANDLE exclusive = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(exclusive, INVALID_HANDLE_VALUE);
    CloseHandle(exclusive);
    // TearDown tries to delete this path again; that second DeleteFileW just fails.
    EXPECT_TRUE(DeleteFileW(path.c_str()));
}

// PlanImport returns Write with the text for exactly one readable file, Tell with a message, or
// Nothing for no names. Any second name gives the one-file message, whatever the names are.
TEST_F(DropReadTest, WhatADropDoesToTheColumn) {
    const std::wstring good = Write(L"words.txt", "a\r\nb\r\n");
    const std::wstring empty = Write(L"empty.txt", "");
    // The name has characters outside GBK, yet the file opens and reads.
    const std::wstring odd = Write(L"\uD55C\u0E01.txt", "x\r\ny");  // Hangul and Thai: not in GBK
    const std::wstring big = Sized(L"big", 0x80000000LL);
    std::vector<std::wstring> thousand;
    // These 1,000 paths are never created; the count of names alone decides the outcome.
    for (int i = 0; i < 1000; ++i) thousand.push_back(dir_ + L"\\n" + std::to_wstring(i) + L".txt");

    struct Case {
        const char* what;
        std::vector<std::wstring> names;
        ImportPlan::Action action;
        std::string textOrMessage;
    };
    const Case cases[] = {
        {"a word file", {good}, ImportPlan::Write, "a\r\nb\r\n"},
        {"an empty file empties the column", {empty}, ImportPlan::Write, ""},
        {"a name outside GBK still opens", {odd}, ImportPlan::Write, "x\r\ny"},
        {"two files", {good, empty}, ImportPlan::Tell, "一次只能拖入一个文件"},
        {"a folder and two files", {dir_, good, empty}, ImportPlan::Tell, "一次只能拖入一个文件"},
        {"1,000 files", thousand, ImportPlan::Tell, "一次只能拖入一个文件"},
        {"a folder", {dir_}, ImportPlan::Tell, "无法读取文件：" + Gbk(dir_)},
        {"deleted before the drop", {dir_ + L"\\gone.txt"}, ImportPlan::Tell,
         "无法读取文件：" + Gbk(dir_ + L"\\gone.txt")},
        {"2^31 bytes", {big}, ImportPlan::Tell, "文件太大，无法导入：" + Gbk(big)},
        {"a blank name", {L""}, ImportPlan::Tell, "无法读取文件："},
        {"no names", {}, ImportPlan::Nothing, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ImportPlan plan = PlanImport(FilesFromNames(c.names));
        EXPECT_EQ(plan.action, c.action);
        // Only the field matching the action is compared: the message for Tell, the text for Write
        // and Nothing.
        EXPECT_EQ(plan.action == ImportPlan::Tell ? plan.message : plan.text, c.textOrMessage);
    }
}

// A 10 MB word file of 1,000,000 lines comes in whole: every byte, every
// word. (How long it takes is measured by encoding_bench_win.)
TEST_F(DropReadTest, TenMegabyteWordFileIsReadAndCountedWhole) {
    std::string bytes;
    // 1,000,000 lines of "w", seven digits and CR LF, 10 bytes each: exactly 10,000,000 bytes, so
    // the reserve avoids any regrowth.
    bytes.reserve(10'000'000);
    char line[16];
    for (int i = 0; i < 1'000'000; ++i) {
        std::snprintf(line, sizeof line, "w%07d\r\n", i);  // 10 bytes a line
        bytes += line;
    }
    const ImportPlan plan = PlanImport(FilesFromNames({Write(L"ten.txt", bytes)}));
    // ASSERT_TRUE on == keeps a failure from printing two 10 MB strings.
    ASSERT_TRUE(plan.text == bytes);
    const WordList list = WordListFromText(plan.text);
    // The final CR LF adds no empty member, so the count equals the number of lines.
    ASSERT_EQ(MemberCount(list), 1'000'000);
    EXPECT_EQ(list.Member(1'000'000), "w0999999");
}

}  // namespace
}  // namespace yz
