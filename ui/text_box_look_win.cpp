// How the text box looks: its lines painted with the selection, and the
// font with the metrics and margins it brings.
#include <windows.h>

#include <algorithm>

#include "ui/text_box_parts_win.h"

namespace yz::ui::textbox {

namespace {

void PaintLines(Box& box, HDC dc, const RECT& client) {
    HWND parent = GetParent(box.hwnd);
    const bool enabled = IsWindowEnabled(box.hwnd);
    // A disabled or read-only box asks for the colours of static text, as
    // the system's edit box does: grey unless the parent says otherwise.
    const UINT colourMessage = enabled && !ReadOnly(box) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC;
    HBRUSH bg = nullptr;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(colourMessage == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE));
    const auto dcParam = reinterpret_cast<WPARAM>(dc);
    const auto selfParam = reinterpret_cast<LPARAM>(box.hwnd);
    if (parent) {
        bg = reinterpret_cast<HBRUSH>(SendMessageW(parent, colourMessage, dcParam, selfParam));
        if (!bg) bg = reinterpret_cast<HBRUSH>(DefWindowProcW(parent, colourMessage, dcParam, selfParam));
    }
    if (!bg) bg = GetSysColorBrush(colourMessage == WM_CTLCOLOREDIT ? COLOR_WINDOW : COLOR_BTNFACE);
    if (!enabled) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    const COLORREF text = GetTextColor(dc), back = GetBkColor(dc);
    FillRect(dc, &client, bg);
    HGDIOBJ oldFont = SelectObject(dc, box.font ? box.font : GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);

    const RECT area = TextRect(box);
    const std::string& t = box.model.Text();
    const std::size_t selStart = box.model.SelectionStart(), selEnd = box.model.SelectionEnd();
    const bool showSelection = box.focused && selStart != selEnd;
    const std::size_t last = std::min(box.model.LineCount(), box.top + VisibleLines(box) + 1);
    for (std::size_t line = box.top; line < last; ++line) {
        const int y = area.top + static_cast<int>(line - box.top) * box.lineHeight;
        if (y >= client.bottom) break;
        const std::size_t from = box.model.LineStart(line), to = box.model.LineContentEnd(line);
        box.lineText.clear();
        box.advances.clear();
        std::size_t selA = 0, selB = 0;   // selected units of this line
        int x = 0, selX0 = 0, selX1 = 0;
        for (std::size_t p = from; p < to; p += box.model.CharLength(p)) {
            const int w = box.model.Advance(p, x);
            if (showSelection && p == selStart) {
                selA = box.lineText.size();
                selX0 = x;
            }
            if (showSelection && p == selEnd) {
                selB = box.lineText.size();
                selX1 = x;
            }
            const unsigned code = CodeAt(t, p);
            box.lineText += code == '\t' ? L' ' : Decode(code);
            box.advances.push_back(w);
            x += w;
        }
        const std::size_t units = box.lineText.size();
        if (showSelection) {
            if (selStart <= from) {
                selA = 0;
                selX0 = 0;
            } else if (selStart >= to) {
                selA = units;
                selX0 = x;
            }
            if (selEnd >= to) {
                selB = units;
                selX1 = x;
            } else if (selEnd <= from) {
                selB = 0;
                selX1 = 0;
            }
        }
        if (units == 0) continue;
        RECT clip{area.left, y, area.right, y + box.lineHeight};
        if (!showSelection || selA >= selB) {
            SetTextColor(dc, text);
            ExtTextOutW(dc, area.left, y, ETO_CLIPPED, &clip, box.lineText.data(), static_cast<UINT>(units),
                        box.advances.data());
            continue;
        }
        // Before, inside and after the selection.
        if (selA > 0) {
            SetTextColor(dc, text);
            ExtTextOutW(dc, area.left, y, ETO_CLIPPED, &clip, box.lineText.data(), static_cast<UINT>(selA),
                        box.advances.data());
        }
        RECT sel{area.left + selX0, y, std::min<LONG>(area.left + selX1, area.right), y + box.lineHeight};
        SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        ExtTextOutW(dc, area.left + selX0, y, ETO_CLIPPED | ETO_OPAQUE, &sel, box.lineText.data() + selA,
                    static_cast<UINT>(selB - selA), box.advances.data() + selA);
        SetBkColor(dc, back);
        if (selB < units) {
            SetTextColor(dc, text);
            ExtTextOutW(dc, area.left + selX1, y, ETO_CLIPPED, &clip, box.lineText.data() + selB,
                        static_cast<UINT>(units - selB), box.advances.data() + selB);
        }
    }
    SetTextColor(dc, text);
    SelectObject(dc, oldFont);
}

}  // namespace

void Paint(Box& box, HDC target) {
    RECT client;
    GetClientRect(box.hwnd, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    // Drawn off screen first: no flicker while typing.
    HDC dc = CreateCompatibleDC(target);
    HBITMAP bitmap = CreateCompatibleBitmap(target, client.right, client.bottom);
    HGDIOBJ old = SelectObject(dc, bitmap);
    PaintLines(box, dc, client);
    BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

namespace {

bool IsTrueType(const TEXTMETRICW& tm) { return (tm.tmPitchAndFamily & (TMPF_VECTOR | TMPF_TRUETYPE)) != 0; }

bool IsChineseJapaneseKorean(HDC dc) {
    FONTSIGNATURE fs{};
    const int charset = GetTextCharsetInfo(dc, &fs, 0);
    CHARSETINFO csi{};
    if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(charset)), &csi, TCI_SRCCHARSET))
        switch (csi.ciACP) {
        case 932: case 936: case 949: case 950: case 1361: return true;
        default: break;
        }
    constexpr DWORD kDoubleByte = FS_JISJAPAN | FS_CHINESESIMP | FS_WANSUNG | FS_CHINESETRAD | FS_JOHAB;
    return charset != DEFAULT_CHARSET && (fs.fsCsb[0] & kDoubleByte) != 0;
}

}  // namespace

// The margins EC_USEFONTINFO asks for: half an average letter on each side
// for a TrueType font, unless the box is too narrow for them (then they stay
// as they are); none for a raster font.
void FontInfoMargins(const Box& box, int& left, int& right) {
    left = right = 0;
    TEXTMETRICW tm{};
    GetTextMetricsW(box.measureDc, &tm);
    if (!IsTrueType(tm)) return;
    constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    SIZE size{};
    GetTextExtentPoint32W(box.measureDc, kLetters, 52, &size);
    const int width = (static_cast<int>(size.cx) / 26 + 1) / 2;
    left = right = width / 2;
    RECT client;
    GetClientRect(box.hwnd, &client);
    const int clientWidth = IsRectEmpty(&client) ? 80 : static_cast<int>(client.right - client.left);
    if (clientWidth < left + right + width * 2) {
        left = box.leftMargin;
        right = box.rightMargin;
    }
}

namespace {

// The margins a new font brings: for a TrueType font with Chinese, Japanese
// or Korean characters, as far as the first 256 characters overhang their
// cells; otherwise those of EC_USEFONTINFO.
void FontMargins(Box& box) {
    TEXTMETRICW tm{};
    GetTextMetricsW(box.measureDc, &tm);
    ABC abc[256];
    if (IsTrueType(tm) && IsChineseJapaneseKorean(box.measureDc) && GetCharABCWidthsW(box.measureDc, 0, 255, abc)) {
        int left = 0, right = 0;
        for (const ABC& a : abc) {
            left = std::max(left, -a.abcC);
            right = std::max(right, -a.abcA);
        }
        box.leftMargin = left;
        box.rightMargin = right;
        return;
    }
    FontInfoMargins(box, box.leftMargin, box.rightMargin);
}

}  // namespace

// The font, its metrics and margins, the formatting rectangle over the
// client area, and the text laid out once for all of them. Should memory
// run out for the layout, all of it stays as it was: the measuring device
// context keeps the font the layout was made with.
void ApplyFont(Box& box, HFONT font) {
    const HFONT oldFont = box.font;
    const int oldHeight = box.lineHeight, oldWidth = box.charWidth;
    const int oldLeft = box.leftMargin, oldRight = box.rightMargin;
    const RECT oldFormat = box.format;
    box.font = font;
    SelectObject(box.measureDc, font ? font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW tm{};
    GetTextMetricsW(box.measureDc, &tm);
    box.lineHeight = std::max(1, static_cast<int>(tm.tmHeight));
    box.charWidth = std::max(1, static_cast<int>(tm.tmAveCharWidth));
    FontMargins(box);
    RECT client;
    GetClientRect(box.hwnd, &client);
    SetFormatRect(box, client);
    const RECT r = TextRect(box);
    try {
        // Tab stops every eight average characters, as in the system's boxes.
        box.model.SetMeasure(MeasureChar, &box, box.charWidth * 8, std::max(1, static_cast<int>(r.right - r.left)));
    } catch (...) {
        box.font = oldFont;
        SelectObject(box.measureDc, oldFont ? oldFont : GetStockObject(SYSTEM_FONT));
        box.lineHeight = oldHeight;
        box.charWidth = oldWidth;
        box.leftMargin = oldLeft;
        box.rightMargin = oldRight;
        box.format = oldFormat;
        throw;
    }
}

}  // namespace yz::ui::textbox
