// The GB2312 font rule, and the fonts each window keeps at its DPI.
#include "ui/fonts_win.h"

#include <cstdlib>
#include <cwchar>
#include <map>
#include <set>
#include <vector>

#include "ui/dpi_win.h"
#include "ui/window_dpi_win.h"

namespace yz::ui {
namespace {

struct MadeFont {
    HWND window;
    int characterHeight96;   // 0: the default GUI font's size and weight
    int weight;
    int dpi;
    HFONT font;
    bool owned;              // false for the stock object
    // Replaced at a change of DPI, but kept for a control that could not take
    // its successor (memory ran out for the text box's new layout).
    bool retired = false;
};

std::vector<MadeFont> g_fonts;   // window thread only

LOGFONTW StockGuiFont() {
    LOGFONTW lf{};
    GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf);
    return lf;
}

// Windows keeps the stock font at its 96-DPI size; Wine sizes it for the
// system DPI. No default GUI font is below 10 pixels at 96 DPI (it is 11 or
// 12), so a stock font that would be is still at its 96-DPI size.
int DpiOfStockFont() {
    const int system = SystemDpi();
    if (system == 96) return 96;
    return MulDiv(std::abs(static_cast<int>(StockGuiFont().lfHeight)), 96, system) >= 10 ? system : 96;
}

bool SameFont(const LOGFONTW& a, const LOGFONTW& b) {
    return a.lfHeight == b.lfHeight && a.lfWidth == b.lfWidth && a.lfEscapement == b.lfEscapement &&
           a.lfOrientation == b.lfOrientation && a.lfWeight == b.lfWeight && a.lfItalic == b.lfItalic &&
           a.lfUnderline == b.lfUnderline && a.lfStrikeOut == b.lfStrikeOut && a.lfCharSet == b.lfCharSet &&
           a.lfOutPrecision == b.lfOutPrecision && a.lfClipPrecision == b.lfClipPrecision &&
           a.lfQuality == b.lfQuality && a.lfPitchAndFamily == b.lfPitchAndFamily &&
           std::wcsncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

MadeFont Make(HWND window, int characterHeight96, int weight, int dpi) {
    MadeFont made{window, characterHeight96, weight, dpi, nullptr, false};
    LOGFONTW lf{};
    if (characterHeight96 == 0) {
        const LOGFONTW stock = StockGuiFont();
        lf = stock;
        const int from = DpiOfStockFont();
        if (dpi != from) {
            lf.lfHeight = MulDiv(lf.lfHeight, dpi, from);
            lf.lfWidth = MulDiv(lf.lfWidth, dpi, from);
        }
        lf = ChineseFont(lf);
        // A Chinese Windows at the stock font's DPI: the stock font itself.
        if (SameFont(lf, stock)) {
            made.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
            return made;
        }
    } else {
        lf.lfHeight = -ScaleForDpi(characterHeight96, dpi);   // without the internal leading
        lf.lfWeight = weight;
        lf.lfOutPrecision = OUT_DEFAULT_PRECIS;
        lf.lfClipPrecision = CLIP_DEFAULT_PRECIS;
        lf.lfQuality = DEFAULT_QUALITY;
        lf.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
        lf = ChineseFont(lf);
    }
    made.font = CreateFontIndirectW(&lf);
    made.owned = made.font != nullptr;
    // Without memory for a font the GUI font's controls keep the stock one.
    if (!made.font && characterHeight96 == 0) made.font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    return made;
}

// Deletes the fonts for which gone() holds and forgets them.
template <class Gone>
void DeleteFonts(Gone gone) {
    for (auto it = g_fonts.begin(); it != g_fonts.end();) {
        if (!gone(*it)) {
            ++it;
            continue;
        }
        if (it->owned) DeleteObject(it->font);
        it = g_fonts.erase(it);
    }
}

using NewFontFor = std::map<HFONT, HFONT>;   // old font -> its successor

BOOL CALLBACK CollectFont(HWND child, LPARAM param) {
    reinterpret_cast<std::set<HFONT>*>(param)->insert(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
    return TRUE;
}

BOOL CALLBACK HandOver(HWND child, LPARAM param) {
    const NewFontFor& newFor = *reinterpret_cast<const NewFontFor*>(param);
    const auto old = reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0));
    auto it = old ? newFor.find(old) : newFor.end();
    if (it != newFor.end()) SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(it->second), FALSE);
    return TRUE;
}

}  // namespace

LOGFONTW ChineseFont(LOGFONTW base) {
    base.lfCharSet = GB2312_CHARSET;
    // The face's Chinese name; Windows of every language knows SimSun by it.
    if (StockGuiFont().lfCharSet != GB2312_CHARSET) std::wcsncpy(base.lfFaceName, L"宋体", LF_FACESIZE);
    return base;
}

HFONT WindowFont(HWND window, int characterHeight96, int weight) {
    const int dpi = WindowDpi(window);
    if (characterHeight96 == 0) weight = 0;
    for (const MadeFont& f : g_fonts)
        if (f.window == window && !f.retired && f.characterHeight96 == characterHeight96 && f.weight == weight &&
            f.dpi == dpi)
            return f.font;
    const MadeFont made = Make(window, characterHeight96, weight, dpi);
    if (!made.font) return nullptr;
    g_fonts.push_back(made);
    return made.font;
}

void RemakeWindowFonts(HWND window, int dpi) {
    NewFontFor newFor;
    std::vector<MadeFont> replaced;
    for (MadeFont& f : g_fonts) {
        if (f.window != window || f.retired || f.dpi == dpi) continue;
        const MadeFont made = Make(window, f.characterHeight96, f.weight, dpi);
        if (!made.font) continue;   // no memory: it keeps the old one
        replaced.push_back(f);
        newFor[f.font] = made.font;
        f = made;
    }
    // Fonts kept at an earlier change go to the same successors.
    for (const MadeFont& r : g_fonts)
        for (const MadeFont& f : g_fonts)
            if (r.window == window && r.retired && f.window == window && !f.retired &&
                f.characterHeight96 == r.characterHeight96 && f.weight == r.weight)
                newFor[r.font] = f.font;
    EnumChildWindows(window, HandOver, reinterpret_cast<LPARAM>(&newFor));
    for (MadeFont& f : replaced) {
        f.retired = true;
        g_fonts.push_back(f);
    }
    std::set<HFONT> inUse;
    EnumChildWindows(window, CollectFont, reinterpret_cast<LPARAM>(&inUse));
    DeleteFonts([&](const MadeFont& f) { return f.window == window && f.retired && !inUse.count(f.font); });
}

void ReleaseWindowFonts(HWND window) {
    DeleteFonts([&](const MadeFont& f) { return f.window == window; });
}

}  // namespace yz::ui
