// Counts the GDI objects this test program creates and deletes: Wine keeps
// no count per process (GetGuiResources), so the program's own calls are
// counted instead. The test program links the whole Win32 layer, so every
// font, brush, pen, bitmap and memory DC the program makes goes through the
// import table patched here.
#pragma once

#include <windows.h>

#include <map>

namespace yz::test {

// Live installs the hooks on its first call, so only objects made after that are counted; deleting
// a handle that was never recorded erases nothing.
class GdiCount {
public:
    // Objects created and not deleted yet, by GetObjectType kind (OBJ_FONT,
    // OBJ_BRUSH, OBJ_PEN, OBJ_BITMAP, OBJ_MEMDC).
    static std::map<DWORD, int> Live() {
        Install();
        std::map<DWORD, int> out;
        // Tallies the recorded handles by kind, so the map has no entry for a kind with no live
        // objects.
        for (const auto& [object, kind] : Objects()) ++out[kind];
        return out;
    }

private:
    static std::map<HGDIOBJ, DWORD>& Objects() {
        // A function-local static, built on first use and shared by every hook.
        static std::map<HGDIOBJ, DWORD> objects;
        return objects;
    }
    static HGDIOBJ Made(HGDIOBJ h) {
        // A failed creation returns null and is not recorded; a handle value reused after a delete
        // is simply recorded again.
        if (h) Objects()[h] = GetObjectType(h);
        return h;
    }
    static BOOL Gone(HGDIOBJ h, BOOL ok) {
        // Only a delete that succeeds removes the handle, so a failed DeleteObject leaves it
        // counted.
        if (ok) Objects().erase(h);
        return ok;
    }
    // gdi32's own function: the import table points at the counters below.
    template <class Fn>
    static Fn Real(const char* name) {
        // GetProcAddress reads gdi32's own exports, not this module's patched import slots, so the
        // counters call the real function and do not call themselves.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"gdi32.dll"), name)));
    }
    static HFONT WINAPI Font(const LOGFONTW* lf) {
        // Resolved once, on this hook's first call.
        static const auto real = Real<decltype(&CreateFontIndirectW)>("CreateFontIndirectW");
        return static_cast<HFONT>(Made(real(lf)));
    }
    static HBRUSH WINAPI Brush(COLORREF c) {
        static const auto real = Real<decltype(&CreateSolidBrush)>("CreateSolidBrush");
        return static_cast<HBRUSH>(Made(real(c)));
    }
    static HBRUSH WINAPI BrushIndirect(const LOGBRUSH* b) {
        static const auto real = Real<decltype(&CreateBrushIndirect)>("CreateBrushIndirect");
        return static_cast<HBRUSH>(Made(real(b)));
    }
    static HPEN WINAPI Pen(int style, int width, COLORREF c) {
        static const auto real = Real<decltype(&CreatePen)>("CreatePen");
        return static_cast<HPEN>(Made(real(style, width, c)));
    }
    static HBITMAP WINAPI Bitmap(HDC dc, int w, int h) {
        static const auto real = Real<decltype(&CreateCompatibleBitmap)>("CreateCompatibleBitmap");
        return static_cast<HBITMAP>(Made(real(dc, w, h)));
    }
    static HBITMAP WINAPI Dib(HDC dc, const BITMAPINFO* bi, UINT usage, void** bits, HANDLE section, DWORD offset) {
        static const auto real = Real<decltype(&CreateDIBSection)>("CreateDIBSection");
        return static_cast<HBITMAP>(Made(real(dc, bi, usage, bits, section, offset)));
    }
    static HDC WINAPI Dc(HDC dc) {
        static const auto real = Real<decltype(&CreateCompatibleDC)>("CreateCompatibleDC");
        return static_cast<HDC>(Made(real(dc)));
    }
    static BOOL WINAPI DeleteDc(HDC dc) {
        static const auto real = Real<decltype(&DeleteDC)>("DeleteDC");
        return Gone(dc, real(dc));
    }
    static BOOL WINAPI Delete(HGDIOBJ h) {
        static const auto real = Real<decltype(&DeleteObject)>("DeleteObject");
        return Gone(h, real(h));
    }

    // Points this module's imports of gdi32 at the counting functions above,
    // once.
    static void Install() {
        static bool done = false;
        // The flag makes later calls return at once, so each slot is patched a single time.
        if (done) return;
        done = true;
        static const struct {
            const char* name;
            void* counter;
        } kHooks[] = {
            {"CreateFontIndirectW", reinterpret_cast<void*>(&Font)},
            {"CreateSolidBrush", reinterpret_cast<void*>(&Brush)},
            {"CreateBrushIndirect", reinterpret_cast<void*>(&BrushIndirect)},
            {"CreatePen", reinterpret_cast<void*>(&Pen)},
            {"CreateCompatibleBitmap", reinterpret_cast<void*>(&Bitmap)},
            {"CreateDIBSection", reinterpret_cast<void*>(&Dib)},
            {"CreateCompatibleDC", reinterpret_cast<void*>(&Dc)},
            {"DeleteDC", reinterpret_cast<void*>(&DeleteDc)},
            {"DeleteObject", reinterpret_cast<void*>(&Delete)},
        };
        HMODULE gdi = GetModuleHandleW(L"gdi32.dll");
        // GetModuleHandleW(nullptr) gives the executable's base, so only the executable's imports
        // are patched, not those of the DLLs it loads.
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
        const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        // The import descriptors run until one with a zero Name.
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress); d->Name; ++d) {
            if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), "gdi32.dll") != 0) continue;
            // FirstThunk is the import address table, which holds the addresses bound at load, so
            // they can be compared with gdi32's exports.
            auto* slot = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            for (; slot->u1.Function; ++slot) {
                for (const auto& hook : kHooks) {
                    if (reinterpret_cast<void*>(slot->u1.Function) !=
                        reinterpret_cast<void*>(GetProcAddress(gdi, hook.name)))
                        continue;
                    DWORD old = 0;
                    // The table may be read-only: it is made writable for the write, then the old
                    // protection is put back.
                    VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, PAGE_READWRITE, &old);
                    slot->u1.Function = reinterpret_cast<DWORD_PTR>(hook.counter);
                    VirtualProtect(&slot->u1.Function, sizeof slot->u1.Function, old, &old);
                }
            }
        }
    }
};

}  // namespace yz::test
