// The loader of Windows' own DLLs beyond those the exe imports.
#include <windows.h>
#include <oleacc.h>

#include <gtest/gtest.h>

#include <string>

#include "ui/system_library_win.h"

using namespace yz::ui;

TEST(SystemLibrary, LoadsFromTheSystemFolderAndGivesNothingForWhatIsMissing) {
    HMODULE oleacc = LoadSystemLibrary(L"oleacc.dll");
    ASSERT_NE(oleacc, nullptr);
    wchar_t system[MAX_PATH], loaded[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // The module's full path holds the system folder's n characters plus a backslash and the file
    // name, so it must be longer than n; the next check then compares only those first n
    // characters, ignoring case.
    ASSERT_GT(GetModuleFileNameW(oleacc, loaded, MAX_PATH), n);
    EXPECT_EQ(_wcsnicmp(loaded, system, n), 0) << "loaded from elsewhere";

    // SystemFunction gives a pointer of the requested type, looked up by name in a library loaded
    // through the same loader; a name the library lacks and a library that is not there both give
    // null.
    EXPECT_NE(SystemFunction<decltype(&CreateStdAccessibleObject)>(L"oleacc.dll", "CreateStdAccessibleObject"),
              nullptr);
    EXPECT_EQ(SystemFunction<FARPROC>(L"oleacc.dll", "NoSuchFunction"), nullptr);
    EXPECT_EQ(LoadSystemLibrary(L"yz-no-such-library.dll"), nullptr);
    EXPECT_EQ(SystemFunction<FARPROC>(L"yz-no-such-library.dll", "F"), nullptr);
}
