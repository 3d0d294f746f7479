// What a screen reader reads of a window's client area, for the Win32-layer
// tests and the end-to-end tests alike (link oleacc; COM initialised).
#pragma once

#include <windows.h>
#include <oleacc.h>

#include <string>

namespace yz::test {

struct AccessibleText {
    HRESULT found = E_FAIL;   // AccessibleObjectFromWindow's result
    long role = 0;
    std::wstring value;
};

inline AccessibleText ReadAccessibleText(HWND hwnd) {
    AccessibleText out;
    IAccessible* acc = nullptr;
    out.found = AccessibleObjectFromWindow(hwnd, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&acc));
    if (FAILED(out.found) || !acc) return out;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    VARIANT role;
    VariantInit(&role);
    if (SUCCEEDED(acc->get_accRole(self, &role)) && role.vt == VT_I4) out.role = role.lVal;
    BSTR value = nullptr;
    if (SUCCEEDED(acc->get_accValue(self, &value)) && value) out.value = value;
    SysFreeString(value);
    acc->Release();
    return out;
}

}  // namespace yz::test
