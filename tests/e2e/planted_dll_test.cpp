// A DLL saved beside the program under the name of a system DLL that the
// program uses is not loaded, neither at start-up nor when the DLL is first
// needed (a screen reader asking a column box for its accessible object).
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/driver.h"
#include "tests/support/accessible_text.h"
#include "app/window_tables.h"

using namespace yz::e2e;
namespace ui = yz::ui;

namespace {

// Sets an environment variable of this process, which the program inherits,
// for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name) {
        wchar_t old[1024];
        const DWORD n = GetEnvironmentVariableW(name, old, 1024);
        if (n > 0 && n < 1024) old_ = old;
        had_ = n > 0 && n < 1024;
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

private:
    const wchar_t* name_;
    std::wstring old_;
    bool had_ = false;
};

bool UnderWine() {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

}  // namespace

TEST(PlantedDll, ADllBesideTheProgramIsNotLoaded) {
    App app(App::Start::Later);
    const std::wstring planted = app.Folder() + L"\\oleacc.dll";
    const std::wstring marker = app.Folder() + L"\\planted-dll-ran";
    ASSERT_TRUE(CopyFileW(BesideTheTests(L"planted\\oleacc.dll").c_str(), planted.c_str(), FALSE));
    {
        // The program inherits where the DLL leaves its mark.
        ScopedVariable mark(L"YZ_PLANTED_MARKER", marker);
        app.Launch();
    }
    // Wine prefers its own oleacc to any file of that name unless told to
    // prefer a native one (scripts/env.sh does); then it searches as Windows
    // does, the program's folder first.
    if (UnderWine()) {
        wchar_t overrides[1024] = {};
        GetEnvironmentVariableW(L"WINEDLLOVERRIDES", overrides, 1024);
        EXPECT_NE(std::wstring(overrides).find(L"oleacc=n"), std::wstring::npos)
            << "under Wine this test proves nothing without WINEDLLOVERRIDES=oleacc=n,b";
    }

    // The accessible object is made by the system's oleacc, loaded now, and
    // reaches this process through COM.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    app.TypeAsUser(yz::app::kColumn1Edit, "砚舟\r\n词语");
    const yz::test::AccessibleText seen = yz::test::ReadAccessibleText(app.Control(yz::app::kColumn1Edit));
    ASSERT_EQ(seen.found, S_OK);
    EXPECT_EQ(seen.role, ROLE_SYSTEM_TEXT);
    EXPECT_EQ(seen.value, L"砚舟\r\n词语");
    CoUninitialize();

    EXPECT_FALSE(FileExists(marker)) << "the program loaded the oleacc.dll beside it";
    EXPECT_TRUE(app.Running());

    // The marker would have shown it: the same DLL under a name this process
    // has not loaded yet leaves it when loaded.
    const std::wstring copy = app.Folder() + L"\\planted-check.dll";
    ASSERT_TRUE(CopyFileW(planted.c_str(), copy.c_str(), FALSE));
    ScopedVariable mark(L"YZ_PLANTED_MARKER", marker);
    HMODULE loaded = LoadLibraryW(copy.c_str());
    ASSERT_NE(loaded, nullptr);
    FreeLibrary(loaded);
    EXPECT_TRUE(FileExists(marker));
}
