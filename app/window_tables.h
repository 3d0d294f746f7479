// The program's windows: every control with its name, kind, caption, place,
// id, initial state and look. The features reach the controls they read and
// write by the ids their own headers give them (a column's box, the count
// box, the result box...); the names are the controls' names, by which tests
// and the end-to-end driver find them. Plain data: the driver reads the same
// tables. The row's fields are described in ui/control_spec.h; the events of
// the controls are in app/main_window_win.cpp.
#pragma once

#include <string_view>

#include "columns/columns_win.h"
#include "generator/generate_win.h"
#include "output/result_box_win.h"
#include "ui/control_spec.h"

namespace yz::app {

using ui::ControlSpec;
using ui::Kind;
using ui::Rgb;
using ui::WindowSpec;
using ui::kCrLfLines;
using ui::kTypedDigitsOnly;
using ui::kWrapped;

// Control names. Code names a control by its constant, never by a literal:
// a mistyped constant does not compile, and the tables are built from them.
inline constexpr char kDedupBox[] = "选择框_去重";
inline constexpr char kExportButton[] = "按钮_导出";
inline constexpr char kColumn1Drop[] = "拖放对象_第一列";
inline constexpr char kColumn2Drop[] = "拖放对象_第二列";
inline constexpr char kColumn3Drop[] = "拖放对象_第三列";
inline constexpr char kColumn4Drop[] = "拖放对象_第四列";
inline constexpr char kColumn1Clear[] = "按钮_清空第一列";
inline constexpr char kColumn2Clear[] = "按钮_清空第二列";
inline constexpr char kColumn3Clear[] = "按钮_清空第三列";
inline constexpr char kColumn4Clear[] = "按钮_清空第四列";
inline constexpr char kProgressBar[] = "进度条1";
inline constexpr char kHelpLink[] = "透明标签_说明";
inline constexpr char kColumn1Label[] = "标签_第一列";
inline constexpr char kColumn2Label[] = "标签_第二列";
inline constexpr char kColumn3Label[] = "标签_第三列";
inline constexpr char kColumn4Label[] = "标签_第四列";
inline constexpr char kColumn1Check[] = "选择框_第一列";
inline constexpr char kColumn2Check[] = "选择框_第二列";
inline constexpr char kColumn3Check[] = "选择框_第三列";
inline constexpr char kColumn4Check[] = "选择框_第四列";
inline constexpr char kColumn1Edit[] = "编辑框_第一列";
inline constexpr char kColumn2Edit[] = "编辑框_第二列";
inline constexpr char kColumn3Edit[] = "编辑框_第三列";
inline constexpr char kColumn4Edit[] = "编辑框_第四列";
inline constexpr char kHelpGroup[] = "分组框1";
inline constexpr char kResetButton[] = "按钮_重置";
inline constexpr char kCountBox[] = "编辑框_输出条数";
inline constexpr char kCountCaption[] = "标签_输出条数";
inline constexpr char kResultCaption[] = "标签_输出结果";
inline constexpr char kCopyButton[] = "按钮_复制";
inline constexpr char kResultBox[] = "编辑框_结果";
inline constexpr char kGenerateButton[] = "按钮_输出";
// The help window's one label.
inline constexpr char kHelpText[] = "透明标签1";

// Column c (1..4) -> its controls.
inline constexpr const char* kColumnEdit[5] = {nullptr, kColumn1Edit, kColumn2Edit, kColumn3Edit, kColumn4Edit};
inline constexpr const char* kColumnLabel[5] = {nullptr, kColumn1Label, kColumn2Label, kColumn3Label, kColumn4Label};
inline constexpr const char* kColumnCheck[5] = {nullptr, nullptr, kColumn2Check, kColumn3Check, kColumn4Check};
inline constexpr const char* kColumnClear[5] = {nullptr, kColumn1Clear, kColumn2Clear, kColumn3Clear, kColumn4Clear};
inline constexpr const char* kColumnDrop[5] = {nullptr, kColumn1Drop, kColumn2Drop, kColumn3Drop, kColumn4Drop};

inline constexpr WindowSpec kMainWindow = {"砚舟词语组合器 V1.1", 525, 638, "DEFAULT_ICON"};

inline constexpr ControlSpec kMainControls[] = {
    {kDedupBox, Kind::CheckBox, "去重", 457, 472, 80, 24, kDedupBoxId, nullptr, false},
    {kExportButton, Kind::Button, "导出", 417, 432, 38, 32, 1002, nullptr, false},
    {kColumn4Drop, Kind::DropObject, "", 160, 472, 26, 26, 1003, nullptr, false},
    {kColumn3Drop, Kind::DropObject, "", 160, 424, 26, 26, 1004, nullptr, false},
    {kColumn2Drop, Kind::DropObject, "", 160, 384, 26, 26, 1005, nullptr, false},
    {kColumn1Drop, Kind::DropObject, "", 160, 344, 26, 26, 1006, nullptr, false},
    {kColumn4Clear, Kind::Button, "清空", 280, 512, 48, 24, 1007, nullptr, false},
    {kColumn3Clear, Kind::Button, "清空", 104, 512, 48, 24, 1008, nullptr, false},
    {kColumn2Clear, Kind::Button, "清空", 280, 248, 48, 24, 1009, nullptr, false},
    {kColumn1Clear, Kind::Button, "清空", 104, 248, 48, 24, 1010, nullptr, false},
    {kProgressBar, Kind::ProgressBar, "", 11, 578, 499, 22, kProgressBarId, nullptr, false},
    {kHelpLink, Kind::TransparentLabel, "说明", 22, 2, 72, 40, 1012, kHelpGroup, false, 0, nullptr, Rgb(0, 128, 0)},
    {kColumn4Label, Kind::Label, "当前词数0个", 193, 540, 88, 24, kColumnIds[4].count, nullptr, false},
    {kColumn4Check, Kind::CheckBox, "第四列", 195, 313, 80, 24, kColumnIds[4].include, nullptr, false},
    {kColumn4Edit, Kind::TextBox, "", 193, 338, 136, 200, kColumnIds[4].box, nullptr, false, kCrLfLines, "第四列"},
    {kHelpGroup, Kind::GroupBox, "", 14, 3, 490, 38, 1016, nullptr, false},
    {kResetButton, Kind::Button, "重置", 467, 431, 38, 32, 1017, nullptr, false},
    {kCountBox, Kind::Edit, "0", 405, 475, 40, 20, kCountBoxId, nullptr, false, kTypedDigitsOnly},
    {kCountCaption, Kind::Label, "词个数", 363, 472, 43, 24, 1019, nullptr, false},
    {kResultCaption, Kind::Label, "输出结果", 368, 48, 80, 24, 1020, nullptr, false},
    {kColumn3Label, Kind::Label, "当前词数0个", 16, 542, 88, 24, kColumnIds[3].count, nullptr, false},
    {kColumn2Label, Kind::Label, "当前词数0个", 192, 275, 72, 24, kColumnIds[2].count, nullptr, false},
    {kColumn1Label, Kind::Label, "当前词数0个", 16, 275, 72, 24, kColumnIds[1].count, nullptr, false},
    {kCopyButton, Kind::Button, "复制", 367, 432, 38, 32, 1024, nullptr, false},
    {kResultBox, Kind::TextBox, "", 368, 72, 136, 392, kResultBoxId, nullptr, false, 0, "输出结果"},
    {kGenerateButton, Kind::Button, "随机组合", 368, 504, 128, 56, 1026, nullptr, false},
    {kColumn3Check, Kind::CheckBox, "第三列", 18, 314, 80, 24, kColumnIds[3].include, nullptr, false},
    {kColumn3Edit, Kind::TextBox, "", 16, 340, 136, 200, kColumnIds[3].box, nullptr, false, kCrLfLines, "第三列"},
    {kColumn2Check, Kind::CheckBox, "第二列", 194, 45, 80, 24, kColumnIds[2].include, nullptr, false},
    {kColumn2Edit, Kind::TextBox, "", 192, 72, 136, 200, kColumnIds[2].box, nullptr, false, kCrLfLines, "第二列"},
    {kColumn1Check, Kind::CheckBox, "第一列", 18, 45, 80, 24, 1031, nullptr, true},
    {kColumn1Edit, Kind::TextBox, "", 16, 72, 136, 200, kColumnIds[1].box, nullptr, false, kCrLfLines, "第一列"},
};

static_assert(ui::NamesAndIdsAreUnique(kMainControls) && ui::ParentsExist(kMainControls));

// Tab and Shift+Tab cycle through these, wrapping at both ends.
inline constexpr const char* kMainTabOrder[] = {
    kColumn1Edit, kColumn1Check, kColumn2Edit, kColumn2Check,
    kColumn3Edit, kColumn3Check, kGenerateButton, kResultBox,
    kCopyButton, kCountBox, kResetButton, kColumn4Edit,
    kColumn4Check, kColumn1Clear, kColumn2Clear, kColumn3Clear,
    kColumn4Clear, kExportButton, kDedupBox,
};

static_assert([] {
    for (const char* name : kMainTabOrder)
        if (!ui::HasControl(kMainControls, name)) return false;
    return true;
}());

inline constexpr WindowSpec kHelpWindow = {"说明", 313, 229, "DEFAULT_ICON"};

inline constexpr ControlSpec kHelpControls[] = {
    {kHelpText, Kind::TransparentLabel,
     "砚舟词语随机组合软件，可通过多列关键词随机组合。每列框中关键词一行一个，支持TXT文本拖放导入。\r\n\r\n"
     "去重功能将会降低组合词速度，若组合词数量大，可以组合后复制到wps进行去重。\r\n\r\n",
     8, 16, 288, 176, 2001, nullptr, false, kWrapped},
};
static_assert(ui::NamesAndIdsAreUnique(kHelpControls) && ui::ParentsExist(kHelpControls));

// The runtime finds a control by its id among all the windows loaded.
static_assert([] {
    for (const ControlSpec& h : kHelpControls)
        for (const ControlSpec& m : kMainControls)
            if (h.id == m.id) return false;
    return true;
}(), "the two windows' ids are distinct");

// The id of the main window's control of that name (0: none), for tests that
// reach the program's controls by name.
constexpr int IdOf(std::string_view name) {
    for (const ControlSpec& c : kMainControls)
        if (name == c.name) return c.id;
    for (const ControlSpec& c : kHelpControls)
        if (name == c.name) return c.id;
    return 0;
}

}  // namespace yz::app
