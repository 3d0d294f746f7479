// What a window's control table is made of: the runtime's vocabulary for
// describing a window and its controls (ui/runtime.h builds windows from it;
// the program's own tables are in app/window_tables.h). Plain data without
// <windows.h>, so that the end-to-end driver reads the same tables.
//
// Rows are in z-order, topmost first. Positions are client coordinates of the
// window, except for a control with a parent, whose position is relative to
// that parent control. Names and captions are GBK bytes like every text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace yz::ui {

enum class Kind {
    Edit,              // one line, scrolls horizontally
    MultiEdit,         // several lines, wraps, vertical scroll bar, Enter = new line
    TextBox,           // the same, the program's own box (ui/text_box_win.h):
                       // a keystroke into a million lines, or a run's
                       // appended lines, stay cheap
    Label,
    TransparentLabel,  // text only, the parent shows through
    CheckBox,
    Button,
    ProgressBar,       // range 0 to 100 when created, position 0
    GroupBox,
    DropObject,        // not a window: a drop target bound to a column box
};

// Behaviour a row may ask for besides its kind's.
enum ControlFlag : unsigned {
    // Edit: of the typed characters (codes 32 and above) only the digits and
    // the minus sign are taken; control keys and pasted text pass.
    kTypedDigitsOnly = 1u << 0,
    // TextBox: every text that comes in other than by typing has its bare CR
    // and LF turned into CR LF, so that words are cut where the user sees
    // lines end.
    kCrLfLines = 1u << 1,
    // TransparentLabel: top-aligned text that wraps at the label's width and
    // at each CR LF, instead of one line centred vertically.
    kWrapped = 1u << 2,
};

// A colour as red, green and blue bytes (the layout of a Windows COLORREF).
constexpr std::uint32_t Rgb(unsigned red, unsigned green, unsigned blue) {
    return red | (green << 8) | (blue << 16);
}

struct ControlSpec {
    const char* name;
    Kind kind;
    const char* caption;
    int x, y, width, height;
    int id;               // dialog control id; unique within its window
    const char* parent;   // nullptr: the window itself
    bool checked;         // initial state of a check box
    unsigned flags = 0;   // ControlFlag bits
    // TextBox: what screen readers call the box (a caption beside it; the
    // text inside is the box's value). nullptr: nothing.
    const char* accessibleName = nullptr;
    // TransparentLabel: the colour of its text.
    std::uint32_t textColour = Rgb(0, 0, 0);
};

struct WindowSpec {
    const char* caption;
    int width, height;    // outer size, frame and title bar included
    const char* icon;     // icon resource of the program, big and small; nullptr: none
};

// Compile-time checks of tables against each other (static_assert in the
// tables' own files): a name that no row has is a typo.
template <std::size_t N>
constexpr bool HasControl(const ControlSpec (&table)[N], std::string_view name) {
    for (const ControlSpec& c : table)
        if (name == c.name) return true;
    return false;
}

template <std::size_t N>
constexpr bool NamesAndIdsAreUnique(const ControlSpec (&table)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (std::string_view(table[i].name) == table[j].name || table[i].id == table[j].id) return false;
    return true;
}

// Every parent a row names is a row of the same table.
template <std::size_t N>
constexpr bool ParentsExist(const ControlSpec (&table)[N]) {
    for (const ControlSpec& c : table)
        if (c.parent && !HasControl(table, c.parent)) return false;
    return true;
}

}  // namespace yz::ui
