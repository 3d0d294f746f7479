// What screen readers see of the program's own text box: the system's
// standard object for a window's client area, except that the box says it is
// editable text, gives its caption as its name and its text as its value,
// and takes a new value as its text, as the system's edit boxes do.
#include <windows.h>
#include <oleacc.h>

#include <string>

#include "ui/com_object_win.h"
#include "ui/system_library_win.h"
#include "ui/text_box_win.h"

namespace yz::ui {
namespace {

// True only for the object itself: a VT_I4 holding CHILDID_SELF. Any other child id, or any other
// variant type, is answered by the standard object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// Wraps the system's standard client object for the box's window. It answers role, value and name
// for the box itself and takes a new value as WM_SETTEXT. Every other call, and every call about a
// child, goes unchanged to standard_.
class TextBoxAccessible final : public ComObject<IAccessible, IID_IDispatch, IID_IAccessible> {
public:
    // Takes over the caller's reference to standard. The destructor releases it once, so the
    // caller must not release it as well.
    TextBoxAccessible(HWND hwnd, IAccessible* standard) : hwnd_(hwnd), standard_(standard) {}

    // IDispatch: the standard object's.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { return standard_->GetTypeInfoCount(count); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return standard_->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
        return standard_->GetIDsOfNames(riid, names, n, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* info, UINT* arg) override {
        return standard_->Invoke(id, riid, lcid, flags, params, result, info, arg);
    }

    // IAccessible: role and value are the box's own, the rest is standard.
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
        // The standard client object gives a generic role; here the box itself reports
        // ROLE_SYSTEM_TEXT, which is what edit boxes report.
        if (!IsSelf(child)) return standard_->get_accRole(child, role);
        if (!role) return E_POINTER;
        VariantInit(role);
        role->vt = VT_I4;
        role->lVal = ROLE_SYSTEM_TEXT;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override {
        if (!IsSelf(child)) return standard_->get_accValue(child, value);
        if (!value) return E_POINTER;
        // The text is read through the window's own WM_GETTEXTLENGTH and WM_GETTEXT, so it comes
        // out as the box decodes it. The buffer has one extra place for the terminating zero
        // WM_GETTEXT writes. For a length of 5 the buffer holds 6, WM_GETTEXT returns 5, and the
        // BSTR gets those 5.
        const auto length = static_cast<int>(SendMessageW(hwnd_, WM_GETTEXTLENGTH, 0, 0));
        std::wstring text(static_cast<size_t>(length) + 1, L'\0');
        const auto got = static_cast<int>(
            SendMessageW(hwnd_, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
        *value = SysAllocStringLen(text.data(), static_cast<UINT>(got > 0 ? got : 0));
        // A zero or negative count from WM_GETTEXT gives an empty BSTR; only a failed allocation
        // is an error.
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override {
        return standard_->get_accChild(child, out);
    }
    // The box's caption, when the program gave it one.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        // The caption replaces the standard name only for the box itself, and only when
        // TextBoxAccessibleName returns one; a nullptr falls back to the standard name.
        const std::wstring* caption = IsSelf(child) ? TextBoxAccessibleName(hwnd_) : nullptr;
        if (!caption) return standard_->get_accName(child, name);
        if (!name) return E_POINTER;
        *name = SysAllocStringLen(caption->data(), static_cast<UINT>(caption->size()));
        return *name ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override {
        return standard_->get_accDescription(child, text);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
        return standard_->get_accState(child, state);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* help) override {
        return standard_->get_accHelp(child, help);
    }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* keys) override {
        return standard_->get_accKeyboardShortcut(child, keys);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override { return standard_->get_accFocus(focus); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override {
        return standard_->get_accSelection(selection);
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
        return standard_->get_accDefaultAction(child, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override {
        return standard_->accSelect(flags, child);
    }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* w, long* h, VARIANT child) override {
        return standard_->accLocation(x, y, w, h, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long dir, VARIANT start, VARIANT* end) override {
        return standard_->accNavigate(dir, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
        return standard_->accDoDefaultAction(child);
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override {
        return standard_->put_accName(child, name);
    }
    // A new text, as WM_SETTEXT writes it; a read-only box refuses.
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override {
        if (!IsSelf(child)) return standard_->put_accValue(child, value);
        // The style is read at call time, so a change made through EM_SETREADONLY applies at once.
        if (GetWindowLongW(hwnd_, GWL_STYLE) & ES_READONLY) return E_ACCESSDENIED;
        // A null BSTR is taken as empty text. Going through WM_SETTEXT runs the box's own handler,
        // so the model and the display update as for any program-set text. The answer is S_OK
        // whatever that message returns.
        SendMessageW(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(value ? value : L""));
        return S_OK;
    }

private:
    // Private, so nothing outside the class can delete the object directly. It drops the reference
    // to the standard object taken over in the constructor.
    ~TextBoxAccessible() override { standard_->Release(); }

    // Not owned; the window may be gone before the last reference is released.
    HWND hwnd_;
    // One counted reference, owned by this object.
    IAccessible* standard_;
};

}  // namespace

// Makes the LRESULT for an accessibility object request, passing wParam through to
// LresultFromObject. It returns 0 when oleacc, either of its two functions or the standard object
// is missing, and also when LresultFromObject fails.
LRESULT TextBoxAccessibleObject(HWND hwnd, WPARAM wParam) {
    // oleacc is no known DLL: loaded from the system folder when a screen
    // reader first asks, never imported (ui/system_library_win.h).
    static const auto createStandard =
        SystemFunction<decltype(&CreateStdAccessibleObject)>(L"oleacc.dll", "CreateStdAccessibleObject");
    // Both look-ups happen once, on the first request, and are kept for the process's life.
    static const auto lresultFromObject =
        SystemFunction<decltype(&LresultFromObject)>(L"oleacc.dll", "LresultFromObject");
    if (!createStandard || !lresultFromObject) return 0;
    IAccessible* standard = nullptr;
    // The standard object for the client area supplies everything the wrapper does not override.
    if (FAILED(createStandard(hwnd, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&standard))) ||
        !standard)
        return 0;
    auto* box = new TextBoxAccessible(hwnd, standard);
    // LresultFromObject keeps its own reference to the object, so the one held here is dropped
    // right after. If it failed, that release leaves nothing holding the box.
    const LRESULT r = lresultFromObject(IID_IAccessible, wParam, static_cast<IAccessible*>(box));
    box->Release();
    // LresultFromObject gives a negative HRESULT on failure; it is turned into 0.
    return r > 0 ? r : 0;
}

}  // namespace yz::ui
